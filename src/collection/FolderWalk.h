#pragma once

#include "platform/FileSystem.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <utility>

class Dialogs;
class ErrorReport;
class EventPump;

// The listings walks read, by folder path as walked. Within a walk, the files of each folder
// are taken from the same single read; a later walk takes a kept listing again while its
// folder's stamp is unchanged, and reads only the folders that changed.
class ListingCache
{
public:
    // The folder's listing: the kept one when the folder's stamp still matches it, else a fresh
    // read, kept when whole. A refused or failed read is handed back in scratch, not kept.
    const FolderListing& read(FileSystem& fileSystem, const QString& folder,
                              FolderListing& scratch);
    // The listing read or confirmed since the last dropUnwalked(), if any.
    const FolderListing* walked(const QString& folder) const;
    void remove(const QString& folder) { m_folders.remove(folder); }
    // Forgets the folders not read or confirmed since the last call, so that only what the
    // lists still reach is kept.
    void dropUnwalked();

private:
    struct Kept
    {
        std::optional<FolderStamp> stamp; // nothing: not to be taken again by a later walk
        FolderListing listing;
        bool walked = true;
    };
    QHash<QString, Kept> m_folders;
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

    bool IsFolder(const QString& path);
    bool FileReallyExists(const QString& path) { return m_fs.fileReallyExists(path); }
    bool PathExists(const QString& path) { return m_fs.pathExists(path); }
    // True when the path's attribute value is exactly hidden + archive; hidden is taken from
    // the listing, so only dot-files cost a look at the disk.
    bool isHiddenArchiveOnly(const QString& path, bool hidden);

private:
    bool qualifiesForDescent(const QString& folder, int attributes) const;
    // A folder's attribute value, from the parent's listing where that settles it.
    std::optional<int> folderAttributes(const QString& folder) const;
    void walkLevel(QStringList& workList, bool recursive, ListingCache* cache);
    // The folder's listing, through the cache when there is one.
    const FolderListing& read(const QString& folder, ListingCache* cache, FolderListing& scratch);
    // False when the running walk has already entered this folder.
    bool enterOnce(const FolderIdentity& folder);
    void leftOut(const QString& folder);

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
