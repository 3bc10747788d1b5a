#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

// A disk of a few hundred kilobytes for this test process to fill up: a tmpfs mounted in a
// mount namespace of the process's own, seen by nothing else and gone with the process. Only
// root can make it, and only before any thread starts (a process with threads can't take a
// namespace of its own): so from main(), before the application. Where it can't be made,
// tinyDisk() is empty, and the tests that need it skip.
inline QString& tinyDisk()
{
    static QString path;
    return path;
}

inline void mountTinyDisk()
{
    static char folder[] = "/tmp/pictavo-tiny-disk.XXXXXX";
    if (!::mkdtemp(folder))
        return;
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", folder, "tmpfs", MS_NOSUID | MS_NODEV, "size=256k,mode=700") != 0) {
        ::rmdir(folder);
        return;
    }
    tinyDisk() = QString::fromLocal8Bit(folder);
    std::atexit([] {
        ::umount2(folder, MNT_DETACH);
        ::rmdir(folder);
    });
}

// Takes all the room left on a disk with the file `filler`, made on it: true once a write failed
// for want of room.
inline bool fillUp(const QString& filler)
{
    const int fd = ::open(QFile::encodeName(filler).constData(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const QByteArray block(4096, '\0');
    ssize_t wrote = 0;
    do
        wrote = ::write(fd, block.constData(), size_t(block.size()));
    while (wrote > 0);
    const bool full = errno == ENOSPC;
    ::close(fd);
    return full;
}

// A main() for a test with a tiny disk.
#define PICTAVO_TEST_WITH_TINY_DISK(TestObject)                                                    \
    int main(int argc, char** argv)                                                                \
    {                                                                                              \
        mountTinyDisk();                                                                           \
        QCoreApplication app(argc, argv);                                                          \
        TestObject test;                                                                           \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
