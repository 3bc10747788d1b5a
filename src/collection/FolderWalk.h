#pragma once

#include "platform/FileSystem.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <memory>
#include <utility>

class Dialogs;
class ErrorReport;
class EventPump;

// The listings walks read, by folder path as walked with doubled separators collapsed, so that
// one folder reached under several spellings of its path ("a//b/", "a/b//") is read once.
// Within a walk, the files of each folder are taken from the same single read; a later walk
// takes a kept listing again while its folder's stamp is unchanged, and reads only the folders
// that changed.
class ListingCache
{
public:
    // A listing with the places of its folders among its entries, found once per read: a walk
    // that goes through it again steps over the files.
    struct Read : FolderListing
    {
        explicit Read(FolderListing listing);
        std::vector<std::size_t> folders;
    };
    using Listing = std::shared_ptr<const Read>;

    // The folder's listing: the one read or confirmed since the last dropUnwalked(), else the
    // kept one when the folder's stamp still matches it, else a fresh read, kept when whole (a
    // refused or failed read is not). Shared, so that it outlives a rebuild started while it
    // is being gone through (the walk keeps the events flowing).
    Listing read(FileSystem& fileSystem, const QString& folder);
    // The listing read or confirmed since the last dropUnwalked(), if any.
    Listing walked(const QString& folder) const;
    // Which read that listing came from, if any: every fresh read of a folder has a number of
    // its own, so what a caller made of a listing holds while the number is the same.
    std::optional<quint64> walkedRead(const QString& folder) const;
    void remove(const QString& folder) { m_folders.remove(keyOf(folder)); }
    // The key a folder's listing is kept under: paths with the same key name the same folder,
    // and the paths of the files in it read the same once their doubled separators are
    // collapsed.
    static QString keyOf(const QString& folder);
    // Forgets the folders not read or confirmed since the last call, so that only what the
    // lists still reach is kept.
    void dropUnwalked();

private:
    struct Kept
    {
        std::optional<FolderStamp> stamp; // nothing: not to be taken again by a later walk
        Listing listing;
        quint64 read = 0;
        bool walked = true;
    };
    QHash<QString, Kept> m_folders;
    quint64 m_reads = 0;
};

// The file-system layer of the collection: the folder walk, the wildcard file listing,
// the existence tests and the folder dialog.
class FolderWalk
{
public:
    FolderWalk(FileSystem& fileSystem, ErrorReport& errors, EventPump& pump);

    // Appends every reachable subfolder of the entries of workList, level by level, each
    // ending in a separator; removes entries whose listing is refused or missing.
    void GetSubDirectories2016(QStringList& workList, bool recursive,
                               ListingCache* cache = nullptr);

    // The names of the files in folder matching the wildcard pattern, in listing order.
    QStringList ListFiles(const QString& folder, const QString& pattern,
                          const ListingCache* cache = nullptr);
    // The same for several patterns at once: the matching file entries, one list per
    // pattern, from one read of the folder.
    QList<QList<FolderEntry>> listFileEntries(const QString& folder, const QStringList& patterns,
                                              const ListingCache* cache = nullptr);

    // Names on disk that the file-name encoding cannot carry are left out of every walk and
    // listing; this is how many were, and the first folder holding one, since the last take.
    struct LeftOutNames
    {
        int count = 0;
        QString firstFolder;
    };
    LeftOutNames takeLeftOutNames() { return std::exchange(m_leftOut, {}); }
    int leftOutCount() const { return m_leftOut.count; }
    // Counts names left out of the folder; for a caller that takes again what it made of a
    // listing instead of going through it.
    void leftOut(const QString& folder, int count = 1);

    bool IsFolder(const QString& path);
    bool FileReallyExists(const QString& path) { return m_fs.fileReallyExists(path); }
    bool PathExists(const QString& path) { return m_fs.pathExists(path); }
    // True when the attribute value of the file at path is exactly hidden + archive. Its
    // listing settles every bit but read-only (a file changed into a link or a folder changes
    // its folder too), so only hidden plain files cost a look at the disk, for that bit alone.
    bool isHiddenArchiveOnly(const QString& path, int knownAttributes);
    // The same for files of one folder, by name, with one look up of the folder: nothing for a
    // file that is not there.
    struct FileOfFolder
    {
        QString name;
        int knownAttributes;
    };
    QList<std::optional<bool>> hiddenArchiveOnlyIn(const QString& folder,
                                                   const QList<FileOfFolder>& files);

private:
    bool qualifiesForDescent(const QString& folder, int attributes) const;
    // A folder's attribute value, from the parent's listing where that settles it.
    std::optional<int> folderAttributes(const QString& folder) const;
    void walkLevel(QStringList& workList, bool recursive, ListingCache* cache);
    // The folder's listing, through the cache when there is one.
    ListingCache::Listing read(const QString& folder, ListingCache* cache);
    // False when the running walk has already entered this folder.
    bool enterOnce(const FolderIdentity& folder);

    // What the listings of the running walk said about the folders found.
    QHash<QString, int> m_known;
    // The real folders the running walk has entered.
    QSet<FolderIdentity> m_entered;
    LeftOutNames m_leftOut;

    FileSystem& m_fs;
    ErrorReport& m_errors;
    EventPump& m_pump;
};

// The folder dialog, opening at the start folder when it exists.
QString BrowseForFolder(Dialogs& dialogs, const QString& title, const QString& startFolder);
