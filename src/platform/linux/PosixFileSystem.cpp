/*
 * Answers the platform's file system questions through POSIX calls on paths encoded with
 * QFile::encodeName, where an empty encoding counts as no path. listFolder reads a folder in one
 * readdir pass. It calls fstatat only for entries whose type readdir leaves unknown and for links,
 * and it calls realpath only for links that lead to folders, so it can mark those that point back
 * at the folder or above it. folderStamp gives a folder's identity and times only once they are
 * old enough to be trusted. The write checks turn access and faccessat results into yes, no or
 * unknown.
 */
#include "PosixFileSystem.h"

#include "platform/linux/Descriptor.h"

#include <QFile>
#include <QUtf8StringView>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The coarsest step of the times the file systems Linux mounts keep (FAT's are to two
// seconds): a folder whose times are within this of now may change again and keep them.
constexpr qint64 kCoarsestTimeStep = 2'000'000'000;

qint64 nanoseconds(const timespec& time)
{
    // For example, tv_sec 2 and tv_nsec 5 give 2000000005.
    return qint64(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

bool nameIsHidden(const QByteArray& path)
{
    // Decides by the last component once trailing slashes are dropped: "a/.cfg/" gives ".cfg",
    // which is hidden. A lone "/" stays, since the loop keeps one character.
    QByteArray trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith('/'))
        trimmed.chop(1);
    const qsizetype slash = trimmed.lastIndexOf('/');
    const QByteArray name = slash < 0 ? trimmed : trimmed.mid(slash + 1);
    return name.startsWith('.') && name != "." && name != "..";
}

ListingError listingError(int err)
{
    // Any errno not named here becomes PathFileAccess.
    switch (err) {
    case EACCES:
    case EPERM:
        return ListingError::PermissionDenied;
    case ENOENT:
    case ENOTDIR:
        return ListingError::PathNotFound;
    default:
        return ListingError::PathFileAccess;
    }
}

QByteArray realPath(const QByteArray& path)
{
    char resolved[PATH_MAX];
    // Empty when realpath fails, for a dangling link among other cases; isSelfOrAncestor then
    // answers false.
    if (!::realpath(path.constData(), resolved))
        return {};
    return QByteArray(resolved);
}

// True when target is folder itself or one of its ancestors.
bool isSelfOrAncestor(const QByteArray& target, const QByteArray& folder)
{
    if (target.isEmpty() || folder.isEmpty())
        return false;
    if (target == "/" || target == folder)
        return true;
    // The added slash keeps "/a/b" from counting as an ancestor of "/a/bc".
    return folder.startsWith(QByteArray(target + '/'));
}

} // namespace

std::optional<int> PosixFileSystem::attributes(const QString& path)
{
    const QByteArray native = encoded(path);
    struct stat st
    {
    };
    if (native.isEmpty() || ::lstat(native.constData(), &st) != 0)
        return std::nullopt;
    int value = 0;
    // A link is marked ReparsePoint and then described by its target; a dangling link keeps its
    // own mode and so counts as Archive.
    if (S_ISLNK(st.st_mode)) {
        value |= Attr::ReparsePoint;
        struct stat target
        {
        };
        if (::stat(native.constData(), &target) == 0)
            st = target;
    }
    value |= S_ISDIR(st.st_mode) ? Attr::Directory : Attr::Archive;
    if (nameIsHidden(native))
        value |= Attr::Hidden;
    // ReadOnly is set whenever access() fails, whatever the reason.
    if (::access(native.constData(), W_OK) != 0)
        value |= Attr::ReadOnly;
    return value;
}

FolderListing PosixFileSystem::listFolder(const QString& folder)
{
    FolderListing listing;
    QByteArray native = encoded(folder);
    if (native.isEmpty()) {
        listing.error = ListingError::PathNotFound;
        return listing;
    }
    DIR* dir = ::opendir(native.constData());
    if (!dir) {
        listing.error = listingError(errno);
        return listing;
    }
    const int fd = ::dirfd(dir);
    struct stat self
    {
    };
    // If fstat fails, identity stays unset and the entries are still listed.
    if (::fstat(fd, &self) == 0)
        listing.identity = FolderIdentity{quint64(self.st_dev), quint64(self.st_ino)};
    QByteArray folderReal; // resolved on the first link to a folder
    for (;;) {
        errno = 0; // readdir tells the end from a failure only by errno
        const dirent* entry = ::readdir(dir);
        if (!entry) {
            // A folder that fails halfway is as unreadable as one that can't be opened.
            if (errno != 0)
                listing.error = listingError(errno);
            break;
        }
        const char* name = entry->d_name;
        // Skips only "." and ".."; other dot names are kept and marked hidden.
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;
        const size_t length = std::strlen(name);
        FolderEntry out;
        const QUtf8StringView utf8(name, static_cast<qsizetype>(length));
        // A name that is not valid UTF-8 is still listed, converted with replacement, and flagged
        // by nameValid.
        out.nameValid = utf8.isValidUtf8();
        out.name = QString::fromUtf8(name, static_cast<qsizetype>(length));
        out.hidden = name[0] == '.';
        unsigned char type = entry->d_type;
        // Some file systems leave d_type unknown, so the entry is looked up from the open folder
        // without following links. A fifo, socket or device then counts as a regular file. If
        // fstatat fails, the type stays unknown.
        if (type == DT_UNKNOWN) {
            struct stat st
            {
            };
            if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0)
                type = S_ISLNK(st.st_mode) ? DT_LNK : S_ISDIR(st.st_mode) ? DT_DIR : DT_REG;
        }
        out.link = type == DT_LNK;
        if (type == DT_DIR) {
            out.kind = FolderEntry::Kind::Folder;
        } else if (type == DT_LNK) {
            struct stat st
            {
            };
            // Follows the link to learn where it leads; a dangling link leaves kind as FolderEntry
            // sets it.
            if (::fstatat(fd, name, &st, 0) == 0)
                out.kind =
                    S_ISDIR(st.st_mode) ? FolderEntry::Kind::Folder : FolderEntry::Kind::File;
            if (out.kind == FolderEntry::Kind::Folder) {
                if (folderReal.isEmpty())
                    folderReal = realPath(native);
                QByteArray linkPath = native;
                if (!linkPath.endsWith('/'))
                    linkPath += '/';
                // In /home/u/pics, a link to /home/u gives loopsBack true, while a link to
                // /home/u/pics/sub does not.
                out.loopsBack = isSelfOrAncestor(realPath(QByteArray(linkPath + name)), folderReal);
            }
        } else if (type != DT_UNKNOWN) {
            // Fifos, sockets and devices fall here with regular files.
            out.kind = FolderEntry::Kind::File;
        }
        // Only the attributes this listing itself shows: ReadOnly is left out, since it would take
        // an access() call for each entry.
        out.knownAttributes =
            (out.kind == FolderEntry::Kind::Folder ? Attr::Directory : Attr::Archive) |
            (out.hidden ? Attr::Hidden : 0) | (out.link ? Attr::ReparsePoint : 0);
        listing.entries.push_back(std::move(out));
    }
    ::closedir(dir);
    return listing;
}

std::optional<FolderStamp> PosixFileSystem::folderStamp(const QString& folder)
{
    const QByteArray native = encoded(folder);
    timespec now{}; // taken first: the listing read after the look is no older than this
    struct stat st
    {
    };
    if (native.isEmpty() || ::clock_gettime(CLOCK_REALTIME, &now) != 0 ||
        ::stat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return std::nullopt;
    const FolderStamp stamp{FolderIdentity{quint64(st.st_dev), quint64(st.st_ino)},
                            nanoseconds(st.st_mtim), nanoseconds(st.st_ctim)};
    // A folder changed within two seconds of now could change again and keep its times. With now
    // at 100.0 s and modified at 98.5 s, settled is 98.0 s, so no stamp is given.
    const qint64 settled = nanoseconds(now) - kCoarsestTimeStep;
    if (stamp.modified >= settled || stamp.changed >= settled)
        return std::nullopt;
    return stamp;
}

namespace {
// What access() or faccessat() told of a file's write permission.
std::optional<bool> writableBy(int result)
{
    if (result == 0)
        return true;
    // Only a missing path or a non-folder in the path means unknown; EACCES, EROFS and every other
    // error mean not writable.
    if (errno == ENOENT || errno == ENOTDIR)
        return std::nullopt;
    return false;
}
} // namespace

std::optional<bool> PosixFileSystem::writable(const QString& path)
{
    const QByteArray native = encoded(path);
    if (native.isEmpty())
        return std::nullopt;
    return writableBy(::access(native.constData(), W_OK));
}

QList<std::optional<bool>> PosixFileSystem::writableIn(const QString& folder,
                                                       const QStringList& names)
{
    if (names.isEmpty())
        return {};
    // The folder's path is looked up once; each file is then found from the folder itself.
    const QByteArray native = encoded(folder);
    // O_PATH opens the folder only so names can be resolved against it, without reading it.
    const Descriptor dir(
        native.isEmpty() ? -1 : ::open(native.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    // If the folder cannot be opened, the FileSystem base class's writableIn answers instead.
    if (dir.get() < 0)
        return FileSystem::writableIn(folder, names);
    QList<std::optional<bool>> answers;
    answers.reserve(names.size());
    for (const QString& name : names) {
        const QByteArray nativeName = encoded(name);
        // A name with a slash would reach through another folder rather than name an entry of this
        // one, so, like an empty name, it gets no answer.
        if (nativeName.isEmpty() || nativeName.contains('/'))
            answers.append(std::nullopt);
        else
            answers.append(writableBy(::faccessat(dir.get(), nativeName.constData(), W_OK, 0)));
    }
    // One answer for each name, in the order of names.
    return answers;
}

bool PosixFileSystem::fileReallyExists(const QString& path)
{
    const QByteArray native = encoded(path);
    struct stat st
    {
    };
    // True for anything stat reaches that is not a folder, following links; a dangling link gives
    // false.
    return !native.isEmpty() && ::stat(native.constData(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool PosixFileSystem::pathExists(const QString& path)
{
    const QByteArray native = encoded(path);
    struct stat st
    {
    };
    // Follows links as well, so a dangling link does not count as existing.
    return !native.isEmpty() && ::stat(native.constData(), &st) == 0;
}
