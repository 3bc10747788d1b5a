#include "platform/linux/InstanceChannel.h"
#include "platform/linux/LockFileInstance.h"

#include <QLockFile>
#include <QProcess>
#include <QtTest>

#include <atomic>
#include <cstring>
#include <future>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {
using namespace std::chrono_literals;

// The later start's question, asked from another thread while this one serves.
std::future<InstanceReply> askLater(const QString& path, const QByteArray& request,
                                    int silenceMs = 3000)
{
    return std::async(std::launch::async, [path, request, silenceMs] {
        return askRunningCopy(path, request, silenceMs);
    });
}
bool answered(const std::future<InstanceReply>& asked)
{
    return asked.wait_for(0ms) == std::future_status::ready;
}
// Serves until asked has its reply.
InstanceReply replyTo(std::future<InstanceReply>& asked)
{
    while (!answered(asked))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return asked.get();
}
InstanceReply ask(const QString& path, const QByteArray& request)
{
    auto asked = askLater(path, request);
    return replyTo(asked);
}

// A later start as the server sees it, driven by hand: what it sends, when, and what it
// hears, with this thread's event loop running (the server's) while it waits.
class Peer
{
public:
    explicit Peer(const QString& path) : m_fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray native = QFile::encodeName(path);
        std::memcpy(address.sun_path, native.constData(), static_cast<size_t>(native.size()));
        m_connected =
            ::connect(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }
    ~Peer() { ::close(m_fd); }
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    bool connected() const { return m_connected; }
    bool send(const QByteArray& bytes)
    {
        return ::send(m_fd, bytes.constData(), static_cast<size_t>(bytes.size()), MSG_NOSIGNAL) ==
               bytes.size();
    }
    // What has come so far, and whether the server has ended the connection.
    const QByteArray& heard()
    {
        char buffer[256];
        ssize_t got = 0;
        while ((got = ::recv(m_fd, buffer, sizeof buffer, MSG_DONTWAIT)) > 0)
            m_heard.append(buffer, got);
        if (got == 0 || (got < 0 && errno != EAGAIN))
            m_ended = true;
        return m_heard;
    }
    bool ended()
    {
        heard();
        return m_ended;
    }
    // Serves until the server has said line (true), or within ms has not.
    bool hears(const QByteArray& line, int ms = 5000)
    {
        return QTest::qWaitFor([&] { return heard().split('\n').contains(line); }, ms);
    }
    bool endsWithin(int ms)
    {
        return QTest::qWaitFor([this] { return ended(); }, ms);
    }

private:
    int m_fd;
    bool m_connected = false;
    bool m_ended = false;
    QByteArray m_heard;
};

QByteArray shown(const QByteArray&)
{
    return QByteArrayLiteral("shown");
}

// A running copy's end that notes each request it carries out, answers it with answer, and
// carries requests out only while ready.
struct Recording
{
    QByteArrayList heard;
    bool ready = true;
    QByteArray answer = QByteArrayLiteral("shown");
    InstanceServer server{[this](const QByteArray& request) {
                              heard << request;
                              return answer;
                          },
                          [this] { return ready; }};
};
// Sets the variable `name` to `value` (unsets it when empty) until the end of the scope.
class ScopedVariable
{
public:
    ScopedVariable(const char* name, const QString& value)
        : m_name(name), m_was(qgetenv(name)), m_set(qEnvironmentVariableIsSet(name))
    {
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, QFile::encodeName(value));
    }
    ~ScopedVariable()
    {
        if (m_set)
            qputenv(m_name, m_was);
        else
            qunsetenv(m_name);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* m_name;
    QByteArray m_was;
    bool m_set;
};

void makeFolder(const QString& path, mode_t mode, uid_t owner = ::geteuid())
{
    QVERIFY(QDir().mkpath(path));
    const QByteArray native = QFile::encodeName(path);
    QCOMPARE(::chmod(native.constData(), mode), 0);
    QCOMPARE(::chown(native.constData(), owner, owner == ::geteuid() ? ::getegid() : owner), 0);
}
} // namespace

class TestInstanceChannel : public QObject
{
    Q_OBJECT

    QTemporaryDir m_runtime;
    QString path() const { return m_runtime.filePath(QStringLiteral("pictavo.socket")); }

private Q_SLOTS:
    // Whatever a test left in the socket's place, a failed one too, is not the next one's.
    void cleanup()
    {
        const QByteArray native = QFile::encodeName(path());
        if (::unlink(native.constData()) != 0)
            ::rmdir(native.constData());
        QFile::remove(m_runtime.filePath(QStringLiteral("pictavo.lock")));
    }

    void aRequestIsAnsweredOverAUserOnlySocket()
    {
        QByteArrayList heard;
        {
            InstanceServer server([&heard](const QByteArray& request) {
                heard << request;
                return request == "show" ? QByteArrayLiteral("shown")
                                         : QByteArrayLiteral("refused");
            });
            QString error;
            QVERIFY2(server.listen(path(), &error), qPrintable(error));
            struct stat info
            {
            };
            QCOMPARE(::stat(QFile::encodeName(path()).constData(), &info), 0);
            QVERIFY(S_ISSOCK(info.st_mode));
            QCOMPARE(info.st_mode & 0777, mode_t(0600));

            const InstanceReply shown = ask(path(), "show");
            QCOMPARE(int(shown.outcome), int(InstanceReply::Answered));
            QCOMPARE(shown.text, QStringLiteral("shown"));
            QCOMPARE(ask(path(), "anything else").text, QStringLiteral("refused"));
            // Too long to be a request: refused unread.
            QCOMPARE(ask(path(), QByteArray(200, 'x')).text, QStringLiteral("refused"));
        }
        QCOMPARE(heard, (QByteArrayList{"show", "anything else"}));
        // Gone with the server: a later start finds no copy.
        QVERIFY(!QFile::exists(path()));
        QCOMPARE(int(askRunningCopy(path(), "show").outcome), int(InstanceReply::NoCopy));
    }

    void aSocketLeftByACopyThatIsGoneIsTakenOver()
    {
        // As a crash leaves it: bound, then its process gone without taking it away.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray native = QFile::encodeName(path());
        std::memcpy(address.sun_path, native.constData(), static_cast<size_t>(native.size()));
        QCOMPARE(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ::close(fd);
        QCOMPARE(::chmod(native.constData(), 0600), 0);
        QCOMPARE(int(askRunningCopy(path(), "show").outcome), int(InstanceReply::NoCopy));

        InstanceServer server([](const QByteArray&) { return QByteArrayLiteral("shown"); });
        QString error;
        QVERIFY2(server.listen(path(), &error), qPrintable(error));
        QCOMPARE(ask(path(), "show").text, QStringLiteral("shown"));
    }

    void aPeerOfAnotherUserIsRefusedUnheard()
    {
        if (::geteuid() != 0)
            QSKIP("only root can ask as another user");
        const passwd* nobody = ::getpwnam("nobody");
        if (!nobody)
            QSKIP("there is no user nobody to ask as");
        Recording copy;
        QString error;
        QVERIFY2(copy.server.listen(path(), &error), qPrintable(error));
        const QByteArrayList& heard = copy.heard;
        // The socket and its folder let anyone in, so that the server alone stands in the way.
        const QByteArray folder = QFile::encodeName(m_runtime.path());
        const QByteArray socket = QFile::encodeName(path());
        QCOMPARE(::chmod(folder.constData(), 0711), 0);
        QCOMPARE(::chmod(socket.constData(), 0666), 0);

        // The peer becomes nobody before it connects, in a process of its own.
        QProcess peer;
        peer.start(QCoreApplication::applicationDirPath() + QStringLiteral("/otheruserpeer"),
                   {path(), QString::number(nobody->pw_uid), QString::number(nobody->pw_gid),
                    QStringLiteral("show")});
        QVERIFY2(peer.waitForStarted(), qPrintable(peer.errorString()));
        while (peer.state() != QProcess::NotRunning)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCOMPARE(::chmod(folder.constData(), 0700), 0);
        QCOMPARE(::chmod(socket.constData(), 0600), 0);
        const QByteArray said = peer.readAllStandardError();
        // 0: it connected and the server closed the connection on it, not merely kept silent.
        QVERIFY2(peer.exitStatus() == QProcess::NormalExit && peer.exitCode() == 0,
                 qPrintable(QStringLiteral("exit %1: %2")
                                .arg(peer.exitCode())
                                .arg(QString::fromLocal8Bit(said))));
        QCOMPARE(peer.readAllStandardOutput(), QByteArray());
        QVERIFY(heard.isEmpty());

        // The same request from this user is answered.
        QCOMPARE(ask(path(), "show").text, QStringLiteral("shown"));
        QCOMPARE(heard, QByteArrayList{"show"});
    }

    // Where the lock and the socket go: a folder no one else can put a file or a link in, and
    // never the shared temporary folder itself, where any user may have left a pictavo.lock.
    void theRuntimeFolderIsTheUsersAlone_data()
    {
        // XDG_RUNTIME_DIR (relative to a test folder, "" for unset, "link" for a link to a
        // folder of the user's alone); what the temporary folder holds; the folder expected
        // ("TMP" the temporary folder, "" none).
        QTest::addColumn<QString>("runtime");
        QTest::addColumn<QString>("temporary");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("problem");
        const QString own = QStringLiteral("TMP/pictavo-%1").arg(::geteuid());
        QTest::newRow("the session's own") << "run"
                                           << ""
                                           << "run"
                                           << "";
        QTest::newRow("unset") << ""
                               << "" << own << "";
        QTest::newRow("unset, Qt's runtime-USER another user's")
            << ""
            << "runtime of nobody" << own << "";
        QTest::newRow("writable by all") << "shared"
                                         << "" << own << "";
        QTest::newRow("a link") << "link"
                                << "" << own << "";
        QTest::newRow("unset, pictavo-UID a link") << ""
                                                   << "own a link"
                                                   << ""
                                                   << "it is a symbolic link";
        QTest::newRow("unset, pictavo-UID writable by others")
            << ""
            << "own shared"
            << ""
            << "others may write in it (mode 0777)";
        QTest::newRow("unset, pictavo-UID another user's")
            << ""
            << "own of nobody"
            << ""
            << QStringLiteral("it belongs to user 65534, not to this user (%1)").arg(::geteuid());
    }
    void theRuntimeFolderIsTheUsersAlone()
    {
        QFETCH(QString, runtime);
        QFETCH(QString, temporary);
        QFETCH(QString, expected);
        QFETCH(QString, problem);
        if (temporary.contains(QLatin1String("nobody")) && ::geteuid() != 0)
            QSKIP("only root can make a folder of another user's");
        QTemporaryDir base;
        QVERIFY(base.isValid());
        const QString tmp = base.filePath(QStringLiteral("tmp"));
        makeFolder(tmp, 01777);
        const QString own = QStringLiteral("%1/pictavo-%2").arg(tmp).arg(::geteuid());
        makeFolder(base.filePath(QStringLiteral("run")), 0700);
        makeFolder(base.filePath(QStringLiteral("shared")), 0777);
        QVERIFY(QFile::link(base.filePath(QStringLiteral("run")),
                            base.filePath(QStringLiteral("link"))));
        if (temporary == QLatin1String("runtime of nobody")) {
            const passwd* user = ::getpwuid(::geteuid());
            QVERIFY(user);
            makeFolder(tmp + QStringLiteral("/runtime-") + QString::fromLocal8Bit(user->pw_name),
                       0700, 65534);
        } else if (temporary == QLatin1String("own a link")) {
            QVERIFY(QFile::link(base.filePath(QStringLiteral("run")), own));
        } else if (temporary == QLatin1String("own shared")) {
            makeFolder(own, 0777);
        } else if (temporary == QLatin1String("own of nobody")) {
            makeFolder(own, 0700, 65534);
        }
        // Another user's stray files, in the shared temporary folder itself.
        for (const char* name : {"pictavo.lock", "pictavo.socket"}) {
            QFile stray(tmp + u'/' + QLatin1String(name));
            QVERIFY(stray.open(QIODevice::WriteOnly));
            stray.write("not yours");
        }
        const ScopedVariable runtimeVariable(
            "XDG_RUNTIME_DIR", runtime.isEmpty() ? QString() : base.filePath(runtime));
        const ScopedVariable tmpVariable("TMPDIR", tmp);

        const QString socket = instanceChannelPath();
        const LockFileInstance::Folder folder = LockFileInstance::runtimeFolder();
        if (expected.isEmpty()) {
            QCOMPARE(socket, QString());
            QCOMPARE(folder.path, QString());
            QVERIFY2(folder.problem.contains(own) && folder.problem.endsWith(problem),
                     qPrintable(folder.problem));
            // Neither can a lock be taken, and the start is told why.
            LockFileInstance lock;
            QVERIFY(!lock.acquire());
            QCOMPARE(lock.problem(), folder.problem);
            return;
        }
        const QString expectedFolder = expected.startsWith(QLatin1String("TMP"))
                                           ? tmp + expected.mid(3)
                                           : base.filePath(expected);
        QCOMPARE(socket, expectedFolder + QStringLiteral("/pictavo.socket"));
        QCOMPARE(folder.path, expectedFolder);
        struct stat info
        {
        };
        QCOMPARE(::lstat(QFile::encodeName(expectedFolder).constData(), &info), 0);
        QVERIFY(S_ISDIR(info.st_mode));
        QCOMPARE(info.st_uid, ::geteuid());
        QCOMPARE(info.st_mode & 0777, mode_t(0700));
        // The lock is taken there, whatever strays lie in the temporary folder.
        LockFileInstance lock;
        QVERIFY2(lock.acquire(), qPrintable(lock.problem()));
        QVERIFY(QFile::exists(expectedFolder + QStringLiteral("/pictavo.lock")));
        lock.release();
    }

    // A later start ends quietly only while a copy that runs holds the lock; a lock file no
    // copy holds, which it cannot take over, is told.
    void aLockNoCopyHoldsIsToldApart()
    {
        const QString path = m_runtime.filePath(QStringLiteral("pictavo.lock"));
        LockFileInstance running(path);
        QVERIFY2(running.acquire(), qPrintable(running.problem()));
        LockFileInstance later(path);
        QVERIFY(!later.acquire());
        QCOMPARE(later.problem(), QString());
        running.release();

        QFile stray(path);
        QVERIFY(stray.open(QIODevice::WriteOnly));
        stray.write("\x01\x02 not a lock");
        stray.close();
        LockFileInstance start(path);
        QVERIFY(!start.acquire());
        QCOMPARE(start.problem(),
                 QStringLiteral("the instance lock %1 cannot be taken: it names no copy that "
                                "runs; remove it if no copy of Pictavo runs")
                     .arg(path));
        QVERIFY(QFile::remove(path));
        QVERIFY2(start.acquire(), qPrintable(start.problem()));
        QCOMPARE(start.problem(), QString());
        start.release();
    }

    // Two copies start at once: one has made the lock file but not yet written its process id
    // into it, or is just removing it as it ends. The other waits for the file to say, and
    // neither ends quietly nor reports a lock no copy holds while it does.
    void aLockBeingMadeOrRemovedIsWaitedFor_data()
    {
        QTest::addColumn<bool>("written");
        QTest::addColumn<bool>("taken");
        QTest::newRow("its process id is written") << true << false;
        QTest::newRow("it is removed") << false << true;
    }
    void aLockBeingMadeOrRemovedIsWaitedFor()
    {
        QFETCH(bool, written);
        QFETCH(bool, taken);
        // What a copy that runs writes, taken from a real lock.
        const QString held = m_runtime.filePath(QStringLiteral("held.lock"));
        LockFileInstance running(held);
        QVERIFY2(running.acquire(), qPrintable(running.problem()));
        QFile heldFile(held);
        QVERIFY(heldFile.open(QIODevice::ReadOnly));
        const QByteArray info = heldFile.readAll();
        QVERIFY(!info.isEmpty());

        const QString path = m_runtime.filePath(QStringLiteral("pictavo.lock"));
        QFile made(path);
        QVERIFY(made.open(QIODevice::NewOnly | QIODevice::WriteOnly));
        made.close();
        std::thread owner([&] {
            std::this_thread::sleep_for(150ms);
            if (written) {
                QFile file(path);
                if (file.open(QIODevice::WriteOnly | QIODevice::Append))
                    file.write(info);
            } else {
                QFile::remove(path);
            }
        });
        LockFileInstance start(path);
        const bool acquired = start.acquire();
        owner.join();
        QCOMPARE(acquired, taken);
        QCOMPARE(start.problem(), QString());
        start.release();
        running.release();
    }

    // What stands where the socket belongs is named, with what to do, by both ends; neither
    // uses it, and the server takes nothing but a socket away.
    void whatStandsInTheSocketsPlaceIsNamed_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("said");
        QTest::newRow("a folder") << "folder"
                                  << "is a folder, not a socket";
        QTest::newRow("a file") << "file"
                                << "is a file, not a socket";
        QTest::newRow("a link") << "link"
                                << "is a symbolic link, not a socket";
        QTest::newRow("a named pipe") << "pipe"
                                      << "is a named pipe, not a socket";
        QTest::newRow("a socket others may use") << "open socket"
                                                 << "is a socket other users may use too "
                                                    "(mode 0666)";
    }
    void whatStandsInTheSocketsPlaceIsNamed()
    {
        QFETCH(QString, kind);
        QFETCH(QString, said);
        const QByteArray native = QFile::encodeName(path());
        if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkdir(path()));
        } else if (kind == QLatin1String("file")) {
            QFile file(path());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("keep me");
        } else if (kind == QLatin1String("link")) {
            QVERIFY(QFile::link(m_runtime.path(), path()));
        } else if (kind == QLatin1String("pipe")) {
            QCOMPARE(::mkfifo(native.constData(), 0600), 0);
        }
        std::unique_ptr<InstanceServer> running;
        if (kind == QLatin1String("open socket")) {
            running = std::make_unique<InstanceServer>(shown);
            QString error;
            QVERIFY2(running->listen(path(), &error), qPrintable(error));
            QCOMPARE(::chmod(native.constData(), 0666), 0);
        }
        const QString expected =
            path() + u' ' + said + QStringLiteral("; remove it and restart Pictavo");
        const InstanceReply reply = ask(path(), "show");
        QCOMPARE(int(reply.outcome), int(InstanceReply::Failed));
        QCOMPARE(reply.text, QStringLiteral("could not ask the running copy: ") + expected);
        if (running)
            return; // a socket is taken over by a copy that holds the lock
        InstanceServer server(shown);
        QString error;
        QVERIFY(!server.listen(path(), &error));
        QCOMPARE(error, expected);
        struct stat info
        {
        };
        QCOMPARE(::lstat(native.constData(), &info), 0);
        QVERIFY(!S_ISSOCK(info.st_mode));
    }

    // A peer that sends its request a byte at a time, each well in time for a limit per byte, is
    // cut off by the one limit on its whole request, and the window's timers tick throughout.
    void aSlowPeerIsCutOffWhileTheEventLoopRuns()
    {
        InstanceServer server(shown);
        QString error;
        QVERIFY2(server.listen(path(), &error), qPrintable(error));
        Peer slow(path());
        QVERIFY(slow.connected());
        std::atomic<bool> stop = false;
        std::thread sender([&slow, &stop] {
            for (int i = 0; i < 25 && !stop && slow.send("x"); ++i)
                std::this_thread::sleep_for(300ms);
        });
        QElapsedTimer sinceTick;
        qint64 longestPause = 0;
        QTimer countdown;
        countdown.setInterval(50);
        QObject::connect(&countdown, &QTimer::timeout, &countdown,
                         [&] { longestPause = std::max(longestPause, sinceTick.restart()); });
        sinceTick.start();
        countdown.start();
        const bool cutOff = slow.endsWithin(5000);
        longestPause = std::max(longestPause, sinceTick.elapsed());
        stop = true;
        sender.join();
        QVERIFY(cutOff);
        QCOMPARE(slow.heard(), QByteArray("refused\n"));
        QVERIFY2(longestPause < 2000, qPrintable(QString::number(longestPause)));
    }

    void silentPeersDoNotHoldUpARequest()
    {
        InstanceServer server(shown);
        QString error;
        QVERIFY2(server.listen(path(), &error), qPrintable(error));
        constexpr std::size_t kSilent = 9;
        std::vector<std::unique_ptr<Peer>> silent;
        silent.reserve(kSilent);
        for (std::size_t i = 0; i < kSilent; ++i)
            silent.push_back(std::make_unique<Peer>(path()));
        const InstanceReply reply = ask(path(), "show");
        QCOMPARE(int(reply.outcome), int(InstanceReply::Answered));
        QCOMPARE(reply.text, QStringLiteral("shown"));
    }

    // Connections open at once are capped: a new one takes the place of the oldest still
    // sending its request; when every one has sent its request, the new one is closed.
    void theConnectionsAreCapped()
    {
        Recording copy;
        copy.ready = false;
        QString error;
        QVERIFY2(copy.server.listen(path(), &error), qPrintable(error));
        std::vector<std::unique_ptr<Peer>> peers;
        for (std::size_t i = 0; i < InstanceServer::kMaxConnections; ++i) {
            peers.push_back(std::make_unique<Peer>(path()));
            QVERIFY(peers.back()->connected());
        }
        // All silent: the first gives way to a request.
        peers[1]->send("show\n");
        QVERIFY(peers[1]->hears("wait"));
        Peer next(path());
        next.send("next\n");
        QVERIFY(next.hears("wait"));
        QVERIFY(peers[0]->endsWithin(5000));
        QVERIFY(!peers[2]->ended());
        // All have their request in: a new one is closed.
        for (std::size_t i = 2; i < peers.size(); ++i) {
            peers[i]->send("show\n");
            QVERIFY(peers[i]->hears("wait"));
        }
        const InstanceReply crowded = ask(path(), "blank");
        QCOMPARE(int(crowded.outcome), int(InstanceReply::Failed));
        QCOMPARE(crowded.text, QStringLiteral("the running copy closed the connection without an "
                                              "answer; --blank was not carried out"));
        QVERIFY(copy.heard.isEmpty());
        // Those held are carried out once the copy is ready, in the order they came in.
        copy.ready = true;
        QVERIFY(peers.back()->hears("shown"));
        QVERIFY(next.hears("shown"));
        QByteArrayList expected(qsizetype(peers.size() - 1), "show");
        expected.insert(1, "next");
        QCOMPARE(copy.heard, expected);
    }

    // One line is all a later start says: a peer that says more is dropped, and its request
    // with it.
    void aPeerThatSaysMoreIsDropped()
    {
        Recording copy;
        copy.ready = false;
        QString error;
        QVERIFY2(copy.server.listen(path(), &error), qPrintable(error));
        Peer chatty(path());
        chatty.send("show\n");
        QVERIFY(chatty.hears("wait"));
        chatty.send("show\n");
        QVERIFY(chatty.endsWithin(5000));
        copy.ready = true;
        QTest::qWait(300);
        QVERIFY(copy.heard.isEmpty());
    }

    // The copy's event loop stalls past the later start's patience, before it has read the
    // request or after it has said "wait": the later start is told it failed, and the request
    // is dropped when the loop runs again.
    void aRequestGivenUpOnIsNeverCarriedOut_data()
    {
        QTest::addColumn<bool>("heardFirst");
        QTest::newRow("before it was read") << false;
        QTest::newRow("while it was held") << true;
    }
    void aRequestGivenUpOnIsNeverCarriedOut()
    {
        QFETCH(bool, heardFirst);
        Recording copy;
        copy.ready = !heardFirst;
        copy.answer = "on";
        QString error;
        QVERIFY2(copy.server.listen(path(), &error), qPrintable(error));
        auto asked = askLater(path(), "toggle", 300);
        if (heardFirst)
            QTest::qWait(100);
        copy.ready = true;
        // Busy, with no event let through, for longer than the later start waits.
        while (!answered(asked))
            std::this_thread::sleep_for(10ms);
        const InstanceReply reply = asked.get();
        QCOMPARE(int(reply.outcome), int(InstanceReply::Failed));
        QTest::qWait(500);
        QVERIFY(copy.heard.isEmpty());
        QCOMPARE(reply.text, QStringLiteral("the running copy did not answer within 0.3 s; "
                                            "--toggle was not carried out"));
        QCOMPARE(ask(path(), "toggle").text, QStringLiteral("on"));
        QCOMPARE(copy.heard, QByteArrayList{"toggle"});
    }

    // A held request's later start hears "wait" often enough to wait for longer than it would
    // for silence, and then the real answer.
    void aHeldRequestWaitsUntilTheCopyIsReady()
    {
        Recording copy;
        copy.ready = false;
        QString error;
        QVERIFY2(copy.server.listen(path(), &error), qPrintable(error));
        auto asked = askLater(path(), "show", 3000);
        QTest::qWait(4500);
        QVERIFY(!answered(asked));
        QVERIFY(copy.heard.isEmpty());
        copy.ready = true;
        const InstanceReply reply = replyTo(asked);
        QCOMPARE(int(reply.outcome), int(InstanceReply::Answered));
        QCOMPARE(reply.text, QStringLiteral("shown"));
        QCOMPARE(copy.heard, QByteArrayList{"show"});
    }

    // Carrying a request out may open a box and let events through: requests that come
    // meanwhile wait their turn and are carried out after it, one by one, in their order.
    void requestsAreCarriedOutOneAtATimeInTheirOrder()
    {
        QByteArrayList heard;
        int depth = 0;
        int deepest = 0;
        InstanceServer server([&](const QByteArray& request) {
            heard << request;
            deepest = std::max(deepest, ++depth);
            QEventLoop box;
            QTimer::singleShot(300, &box, &QEventLoop::quit);
            box.exec();
            --depth;
            return QByteArrayLiteral("done");
        });
        QString error;
        QVERIFY2(server.listen(path(), &error), qPrintable(error));
        std::vector<std::unique_ptr<Peer>> peers;
        for (const char* request : {"next\n", "toggle\n", "blank\n"}) {
            peers.push_back(std::make_unique<Peer>(path()));
            peers.back()->send(request);
            QVERIFY(peers.back()->hears("wait"));
        }
        for (const auto& peer : peers) {
            QVERIFY(peer->hears("done"));
            QVERIFY2(peer->heard().endsWith("taken\ndone\n"), peer->heard().constData());
        }
        QCOMPARE(heard, (QByteArrayList{"next", "toggle", "blank"}));
        QCOMPARE(deepest, 1);
    }

    // What the later start's giving up rests on: on a local stream socket, the other end's
    // send fails once this end has shut its reading side, and what was sent before is still
    // there to be read.
    void aSendToAnEndThatHasShutItsReadingFails()
    {
        int ends[2];
        QCOMPARE(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
        const int server = ends[0];
        const int later = ends[1];
        QCOMPARE(::send(server, "wait\n", 5, MSG_NOSIGNAL), ssize_t(5));
        QCOMPARE(::shutdown(later, SHUT_RDWR), 0);
        errno = 0;
        QCOMPARE(::send(server, "taken\n", 6, MSG_NOSIGNAL | MSG_DONTWAIT), ssize_t(-1));
        QCOMPARE(errno, EPIPE);
        char buffer[16];
        QCOMPARE(::recv(later, buffer, sizeof buffer, MSG_DONTWAIT), ssize_t(5));
        QCOMPARE(QByteArray(buffer, 5), QByteArray("wait\n"));
        QCOMPARE(::recv(later, buffer, sizeof buffer, MSG_DONTWAIT), ssize_t(0));
        ::close(server);
        ::close(later);
    }

    // The server takes its socket away when it ends, but not one put in its place.
    void onlyItsOwnSocketIsRemoved()
    {
        auto server = std::make_unique<InstanceServer>(shown);
        QString error;
        QVERIFY2(server->listen(path(), &error), qPrintable(error));
        InstanceServer replacing(shown);
        QVERIFY2(replacing.listen(path(), &error), qPrintable(error));
        server.reset();
        QCOMPARE(ask(path(), "show").text, QStringLiteral("shown"));
    }
};

QTEST_GUILESS_MAIN(TestInstanceChannel)
#include "tst_instancechannel.moc"
