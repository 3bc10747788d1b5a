#pragma once

#include "platform/InstanceChannel.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <sys/types.h>
#include <vector>

class QSocketNotifier;

// How a later start of the program reaches the copy that runs: a local socket in the user's
// runtime folder, readable and writable by the user alone, that takes one short request line
// from a process of the same user.
//
// The copy answers with lines: "wait" while the request is held (the copy is starting, a box
// is open, or another request is being carried out), repeated so that the later start knows
// it is still heard; "taken" right before carrying the request out, which happens only if
// that line could be sent (a later start that has given up has shut its end, and the send
// fails); then the answer. A request the later start was told failed is never carried out.

// Where the running copy listens: the runtime folder's pictavo.socket (see
// LockFileInstance::runtimeFolder()); empty when there is no folder to trust with it.
QString instanceChannelPath();

// The running copy's end. It never waits on a peer: every connection is read and written
// without blocking, as the event loop reports it ready. Requests longer than a line of
// kMaxRequest bytes, not sent whole within kRequestTime, or from another user, are refused.
class InstanceServer final : public QObject
{
    Q_OBJECT

public:
    static constexpr int kMaxRequest = 64;
    // From its connection, a peer has this long for its whole request line.
    static constexpr std::chrono::milliseconds kRequestTime{1000};
    // A held request's peer hears "wait" this often (it gives up after some seconds of
    // silence).
    static constexpr std::chrono::milliseconds kWaitEvery{1000};
    // Connections open at once; one more takes the place of the oldest still sending its
    // request, or is closed when every one has sent its request.
    static constexpr std::size_t kMaxConnections = 16;

    using Answer = std::function<QByteArray(const QByteArray& request)>;
    // Whether a request may be carried out now; requests wait until it says so. Empty: always.
    using Ready = std::function<bool()>;

    explicit InstanceServer(Answer answer, Ready ready = {}, QObject* parent = nullptr);
    ~InstanceServer() override;

    // Listens at path, taking the place of a socket left there by a copy that is gone (the
    // caller holds the instance lock, so no live copy listens there). False with the reason.
    bool listen(const QString& path, QString* error);

private:
    struct Connection;

    void acceptAll();
    void readFrom(Connection* connection);
    void keepTime();
    void serveHeld();
    void drop(const Connection* connection);
    void makeRoom();
    void watchTime();
    void removeSocket();

    Answer m_answer;
    Ready m_ready;
    QString m_path;
    int m_socket = -1;
    dev_t m_device = 0; // the socket file bound, told apart from one put in its place
    ino_t m_inode = 0;
    QSocketNotifier* m_notifier = nullptr;
    QTimer m_clock;
    bool m_serving = false;
    quint64 m_arrivals = 0; // requests heard so far
    // In the order they were accepted.
    std::vector<std::unique_ptr<Connection>> m_connections;
};

// A later start's end: sends request and waits for the answer. The running copy may stay
// silent up to silenceMs, and each "wait" it sends gives it that long again; once it has
// taken the request, its answer is waited for as long as the connection lasts.
InstanceReply askRunningCopy(const QString& path, const QByteArray& request, int silenceMs = 5000);
