#include "platform/linux/InstanceChannel.h"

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
