#include "platform/linux/InstanceChannel.h"
#include "platform/linux/LockFileInstance.h"

#include <QLockFile>
#include <QProcess>
#include <QtTest>

#include <cstring>
#include <future>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
// The later start's question, asked from another thread while this one serves.
InstanceReply ask(const QString& path, const QByteArray& request)
{
    auto asked = std::async(std::launch::async,
                            [path, request] { return askRunningCopy(path, request, 3000); });
    while (asked.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return asked.get();
}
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

    void aSocketOthersMayUseIsNotTrusted()
    {
        InstanceServer server([](const QByteArray&) { return QByteArrayLiteral("shown"); });
        QString error;
        QVERIFY(server.listen(path(), &error));
        QCOMPARE(::chmod(QFile::encodeName(path()).constData(), 0666), 0);
        const InstanceReply reply = ask(path(), "show");
        QCOMPARE(int(reply.outcome), int(InstanceReply::Failed));
        QVERIFY2(reply.text.contains(QStringLiteral("not a socket of this user's alone")),
                 qPrintable(reply.text));
    }

    void aPeerOfAnotherUserIsRefusedUnheard()
    {
        if (::geteuid() != 0)
            QSKIP("only root can ask as another user");
        const passwd* nobody = ::getpwnam("nobody");
        if (!nobody)
            QSKIP("there is no user nobody to ask as");
        QByteArrayList heard;
        InstanceServer server([&heard](const QByteArray& request) {
            heard << request;
            return QByteArrayLiteral("shown");
        });
        QString error;
        QVERIFY2(server.listen(path(), &error), qPrintable(error));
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

    void aFileInItsPlaceIsNeitherUsedNorRemoved()
    {
        QFile file(path());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("keep me");
        file.close();
        QCOMPARE(int(askRunningCopy(path(), "show").outcome), int(InstanceReply::Failed));
        InstanceServer server([](const QByteArray&) { return QByteArrayLiteral("shown"); });
        QString error;
        QVERIFY(!server.listen(path(), &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("keep me"));
        file.close();
        file.remove();
    }
};

QTEST_GUILESS_MAIN(TestInstanceChannel)
#include "tst_instancechannel.moc"
