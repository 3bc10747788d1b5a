#pragma once

#include "platform/InstanceChannel.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

class QSocketNotifier;

// How a later start of the program reaches the copy that runs: a local socket in the user's
// runtime folder, readable and writable by the user alone, that takes one short request line
// from a process of the same user and answers it with one line.

// Where the running copy listens: the runtime folder's pictavo.socket (see
// LockFileInstance::runtimeFolder()); empty when there is no folder to trust with it.
QString instanceChannelPath();

// The running copy's end. Requests longer than a line of kMaxRequest bytes, or from another
// user, are refused unread.
class InstanceServer final : public QObject
{
    Q_OBJECT

public:
    static constexpr int kMaxRequest = 64;
    using Answer = std::function<QByteArray(const QByteArray& request)>;

    explicit InstanceServer(Answer answer, QObject* parent = nullptr);
    ~InstanceServer() override;

    // Listens at path, taking the place of a socket left there by a copy that is gone (the
    // caller holds the instance lock, so no live copy listens there). False with the reason.
    bool listen(const QString& path, QString* error);

private:
    void serveOne();

    Answer m_answer;
    QString m_path;
    int m_socket = -1;
    QSocketNotifier* m_notifier = nullptr;
};

// A later start's end: sends request and waits up to timeoutMs for the answer.
InstanceReply askRunningCopy(const QString& path, const QByteArray& request, int timeoutMs = 5000);
