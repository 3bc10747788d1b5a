#pragma once

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// Windows attribute bits, which the collection logic compares as whole values.
namespace Attr {
inline constexpr int ReadOnly = 1;
inline constexpr int Hidden = 2;
inline constexpr int System = 4;
inline constexpr int Directory = 16;
inline constexpr int Archive = 32;
inline constexpr int ReparsePoint = 1024;
} // namespace Attr

// One entry of a folder as a single read of that folder reports it.
struct FolderEntry
{
    enum class Kind { File, Folder, Other };
    QString name;
    Kind kind = Kind::Other; // what the entry is, links followed
    bool hidden = false;     // carries Attr::Hidden
    bool link = false;       // carries Attr::ReparsePoint
    bool nameValid = true;   // false when the on-disk name is not valid in the file-name encoding
    bool loopsBack = false;  // a link to the folder holding it or to one of that folder's ancestors
    // The attribute value as far as the listing knows it without a call of its own per
    // entry: every bit but read-only.
    int knownAttributes = 0;
};

// Why a folder could not be listed, numbered as the traditional file errors.
enum class ListingError {
    None = 0,
    PermissionDenied = 70,
    PathFileAccess = 75, // any other failure
    PathNotFound = 76,
};

// Which real folder a listing read, whatever path or links led to it.
struct FolderIdentity
{
    quint64 device = 0;
    quint64 node = 0;
    friend bool operator==(const FolderIdentity&, const FolderIdentity&) = default;
};

inline size_t qHash(const FolderIdentity& id, size_t seed = 0) noexcept
{
    return qHashMulti(seed, id.device, id.node);
}

// What tells a folder's listing from a later one: adding, removing or renaming an entry moves
// the folder's times, and a folder put in its place at the same path is another node.
struct FolderStamp
{
    FolderIdentity identity;
    qint64 modified = 0; // nanoseconds since the epoch
    qint64 changed = 0;  // the same for the node's last change
    friend bool operator==(const FolderStamp&, const FolderStamp&) = default;
};

struct FolderListing
{
    ListingError error = ListingError::None;
    std::vector<FolderEntry> entries;       // in the order the platform lists them
    std::optional<FolderIdentity> identity; // when the platform can tell
};

class FileSystem
{
public:
    virtual ~FileSystem() = default;

    // The path's attribute value in the Windows bit values, or nothing when it cannot be read.
    virtual std::optional<int> attributes(const QString& path) = 0;
    // Every entry of one folder, read once.
    virtual FolderListing listFolder(const QString& folder) = 0;
    // The folder's stamp, links followed, from one look at it; nothing when it cannot be read,
    // or when its times are so recent that a further change could still leave them as they are
    // (times are kept to the clock's tick, or coarser on some file systems): then only a fresh
    // read of the folder tells what it holds.
    virtual std::optional<FolderStamp> folderStamp(const QString& folder) = 0;
    // Whether the user may write to the file at path; nothing when there is no such file.
    virtual std::optional<bool> writable(const QString& path) = 0;
    // The same for files of one folder, by their names in it (no separator), in their order; a
    // platform may answer them all from one look up of the folder's path.
    virtual QList<std::optional<bool>> writableIn(const QString& folder, const QStringList& names)
    {
        QList<std::optional<bool>> answers;
        answers.reserve(names.size());
        for (const QString& name : names)
            answers.append(writable(folder + QLatin1Char('/') + name));
        return answers;
    }
    // True when path can be opened as an existing file (not a folder).
    virtual bool fileReallyExists(const QString& path) = 0;
    // True when the date and time of the file or folder can be read.
    virtual bool pathExists(const QString& path) = 0;
};
