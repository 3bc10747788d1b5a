/*
 * Checks that a folder is fit to hold this user's own files, and does all file work in it relative
 * to one open descriptor. folderProblem judges a stat result: a link, something other than a
 * folder, another owner, or group or other write permission. open() optionally makes the folder,
 * lstats the name, opens it with O_NOFOLLOW, and confirms by device and inode that it opened what
 * it checked. The constructor keeps that descriptor and the reason. Each file method then works
 * through openat, renameat, unlinkat or fstatat on it, and fails at once when the folder was not
 * opened.
 */
#include "platform/linux/PrivateFolder.h"

#include "platform/linux/DiskFull.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Why a folder with these attributes is no place for this user's own files; empty when it is.
QString folderProblem(const struct stat& info)
{
    // The attributes come from lstat or from a descriptor opened with O_NOFOLLOW, so a link is
    // seen as itself here rather than as the folder it points to.
    if (S_ISLNK(info.st_mode))
        return QStringLiteral("it is a symbolic link");
    if (!S_ISDIR(info.st_mode))
        return QStringLiteral("it is not a folder");
    // Compared with the effective user; for example, a folder owned by 65534 while running as 1000
    // gives "it belongs to user 65534, not to this user (1000)".
    if (info.st_uid != ::geteuid())
        return QStringLiteral("it belongs to user %1, not to this user (%2)")
            .arg(info.st_uid)
            .arg(::geteuid());
    // For example, mode 040775 has the group write bit and gives "others may write in it (mode
    // 0775)", since the & 07777 drops the file type and the result is printed in octal padded to
    // four digits; 040755 passes.
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return QStringLiteral("others may write in it (mode %1)")
            .arg(info.st_mode & 07777, 4, 8, QLatin1Char('0'));
    return {};
}

} // namespace

QString privateFolderProblem(const QString& path)
{
    struct stat info
    {
    };
    // lstat judges the name itself, so a link at `path` is reported rather than followed.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return systemError(errno);
    return folderProblem(info);
}

int PrivateFolder::open(const QString& path, Make make, QString* problem)
{
    const QByteArray native = QFile::encodeName(path);
    // `problem` must point somewhere: it is written on every path through this method.
    if (native.isEmpty()) {
        *problem = QStringLiteral("no folder is named");
        return -1;
    }
    if (make == Make::Yes) {
        // The folders above are the user's to choose; the last is made for this user alone.
        const QString parent = QFileInfo(path).absolutePath();
        // For example, "/home/u/.cache/app/run" makes "/home/u/.cache/app" and anything missing
        // above it with ordinary permissions; only the last folder gets 0700, and the umask may
        // narrow even that.
        if (!QDir().mkpath(parent)) {
            *problem = QStringLiteral("the folder %1 cannot be made").arg(parent);
            return -1;
        }
        // EEXIST is accepted because whatever already stands at the name is judged by the lstat
        // below. An existing folder with loose permissions, or a link, fails there instead.
        if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
            *problem = QStringLiteral("it cannot be made: %1").arg(systemError(errno));
            return -1;
        }
    }
    struct stat named
    {
    };
    if (::lstat(native.constData(), &named) != 0) {
        *problem = systemError(errno);
        return -1;
    }
    *problem = folderProblem(named);
    if (!problem->isEmpty())
        return -1;
    // If the name became a link after the lstat, O_NOFOLLOW makes this fail. O_DIRECTORY makes it
    // fail for anything that is not a folder.
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat opened
    {
    };
    // The problem is taken from errno before close(), which could overwrite errno.
    if (fd < 0 || ::fstat(fd, &opened) != 0) {
        *problem = systemError(errno);
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    // What was opened is what was checked, not something put in its place in between.
    *problem = opened.st_dev == named.st_dev && opened.st_ino == named.st_ino
                   ? folderProblem(opened)
                   : QStringLiteral("it was replaced while it was opened");
    if (!problem->isEmpty()) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Members are built in declaration order (m_path, m_problem, m_fd), so open() reads a built m_path
// and writes into a built m_problem.
PrivateFolder::PrivateFolder(QString path, Make make)
    : m_path(std::move(path)), m_fd(open(m_path, make, &m_problem))
{
}

int PrivateFolder::create(const QString& name, mode_t mode) const
{
    if (m_fd.get() < 0) {
        // Set so that callers reading errno after a -1 see a reason; replace() relies on errno
        // after create().
        errno = EBADF;
        return -1;
    }
    int fd = -1;
    // O_CREAT with O_EXCL fails with EEXIST for any existing entry, including a dangling link. The
    // open is retried only when a signal interrupted it.
    do
        fd = ::openat(m_fd.get(), QFile::encodeName(name).constData(),
                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

QString PrivateFolder::replace(const QString& name, const QByteArray& bytes) const
{
    if (m_fd.get() < 0)
        return m_problem;
    // A name of its own beside the file, taken by nobody else.
    QString temporary;
    int fd = -1;
    // Up to 100 names are tried, taking the next only when the name is taken; for example, name
    // "state" and pid 4321 give ".state.4321.0", then ".state.4321.1". Any error other than EEXIST
    // stops the loop.
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temporary = QStringLiteral(".%1.%2.%3").arg(name).arg(::getpid()).arg(attempt);
        fd = create(temporary);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    // errno here is EEXIST when all 100 names were taken, otherwise the error that stopped the
    // loop.
    if (fd < 0)
        return systemError(errno);
    const Descriptor file(fd);
    // A nonzero result is handled as an errno value, like the rename's error below.
    int error = writeWhole(file.get(), bytes);
    const QByteArray temporaryName = QFile::encodeName(temporary);
    // The rename happens only after every byte was written, and rename within one folder swaps the
    // name in a single step, so a reader sees either the old file or the whole new one.
    if (error == 0 && ::renameat(m_fd.get(), temporaryName.constData(), m_fd.get(),
                                 QFile::encodeName(name).constData()) != 0)
        error = errno;
    if (error != 0) {
        ::unlinkat(m_fd.get(), temporaryName.constData(), 0);
        return systemError(error);
    }
    return {};
}

std::optional<QByteArray> PrivateFolder::read(const QString& name, qsizetype limit) const
{
    if (m_fd.get() < 0)
        return std::nullopt;
    // O_NONBLOCK keeps the open from waiting when a FIFO sits at the name. The fstat below then
    // turns away anything that is not a regular file.
    const Descriptor file(::openat(m_fd.get(), QFile::encodeName(name).constData(),
                                   O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat info
    {
    };
    if (file.get() < 0 || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    // For example, a 10-byte file with limit 4096 reads 10 and then 0 and is cut to 10 bytes; a
    // larger file stops at `limit`. A read error other than EINTR keeps what was read so far.
    QByteArray bytes(limit, Qt::Uninitialized);
    qsizetype got = 0;
    while (got < limit) {
        const ssize_t read =
            ::read(file.get(), bytes.data() + got, static_cast<size_t>(limit - got));
        if (read < 0 && errno == EINTR)
            continue;
        if (read <= 0)
            break;
        got += read;
    }
    bytes.truncate(got);
    return bytes;
}

bool PrivateFolder::removeFile(const QString& name) const
{
    if (m_fd.get() < 0)
        return false;
    const QByteArray native = QFile::encodeName(name);
    struct stat info
    {
    };
    // A missing name, a failed stat or a failed unlink all give false.
    return ::fstatat(m_fd.get(), native.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISREG(info.st_mode) && ::unlinkat(m_fd.get(), native.constData(), 0) == 0;
}

QStringList PrivateFolder::names() const
{
    QStringList found;
    // A handle of its own, which closedir() closes, reading the folder from its start.
    const int fd =
        m_fd.get() < 0 ? -1 : ::openat(m_fd.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* folder = fd < 0 ? nullptr : ::fdopendir(fd);
    // When fdopendir fails the descriptor is still this method's, so it is closed here.
    if (!folder) {
        if (fd >= 0)
            ::close(fd);
        return found;
    }
    // The order is whatever readdir gives, and every kind of entry is listed, including
    // temporaries left by replace().
    while (const dirent* entry = ::readdir(folder)) {
        const QString name = QFile::decodeName(entry->d_name);
        if (name != QLatin1String(".") && name != QLatin1String(".."))
            found.append(name);
    }
    ::closedir(folder);
    return found;
}
