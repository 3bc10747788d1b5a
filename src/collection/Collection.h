#pragma once

#include "collection/FolderWalk.h"
#include "platform/TextList.h"

#include <QPoint>
#include <QString>
#include <QStringList>

class Dialogs;
class ErrorReport;
class EventPump;
class ListControl;
class Playlist;
class Pointer;
class SettingsStore;
class Shell;

// The three lists the collection lives in.
struct CollectionLists
{
    ListControl& files;   // ListView1: single pictures
    ListControl& folders; // ListView5: folders whose whole trees count
    Playlist& playlist;   // ListView3: what switching plays, rebuilt from both
};

// Everything that fills, edits and flattens the collection.
class Collection
{
public:
    // What the collection works with.
    struct Tools
    {
        FolderWalk& walk;
        Dialogs& dialogs;
        Shell& shell;
        SettingsStore& store;
        ErrorReport& errors;
        Pointer& pointer; // the hourglass is the busy flag
        EventPump& pump;
        QString programFolder;
        QString appTitle;
    };

    Collection(CollectionLists lists, Tools tools);

    // Throws the playlist away and builds it again: the file list as it stands, then every
    // existing listed folder's pictures, folder by folder in walk order.
    void CorrelateListviewsWrapper();

    void addImageFiles();            // "Add Image File(s)"
    void addAllImageFilesInFolder(); // "Add All Image File(s) In Folder"
    void addFolder();                // "Add Folder(s)"
    void addAllSubfolders();         // "Add All Subfolders In Folder"
    void dropOnFileList(const QStringList& paths);
    void dropOnFolderList(const QStringList& paths);

    void moveUp();       // "Move Up"
    void moveDown();     // "Move Down"
    void clearList();    // "Clear List"
    void removeFile();   // double-click on the file list
    void removeFolder(); // double-click or Delete on the folder list

    void SaveSampleList();
    void LoadSampleFiles(ListControl& list);
    void loadSamples(); // "Load Sample/Example Files"

    QString sampleFolder() const;

private:
    void move(int by);
    // Asks for an extension and a folder, then lists the folder tree's files of that extension.
    void addFilesByExtension(const QString& where);
    QString chooseFolderForList(const QString& where);
    QString folderEntry(const QString& chosen) const;
    static bool refusesFolder(const QString& path);
    // One report for the names the walks since the last one had to leave out.
    void tellLeftOutNames();
    // One message for the folders, or files, refused by one action.
    enum class Entries { Folders, Files };
    void tellRefused(const QStringList& refused, Entries entries = Entries::Folders);
    // The files the file list can store, in order; those it can't (their path holds the
    // stored file list's separator) go to refused.
    static QStringList acceptedFiles(const QStringList& paths, QStringList& refused);

    // What one folder's listing gives the playlist, kept while the walk keeps that listing:
    // the pictures in order, as runs between the dot-files, which are settled each time.
    struct FolderPictures
    {
        std::optional<quint64> read; // the listing's read it came from
        QString folder;              // as it was listed, where the dot-files are looked up
        QList<TextList> runs;        // one more than there are dot-files
        // The dot-files by name, with what the listing says of them, and the one text the
        // playlist shows of each.
        QList<FolderWalk::FileOfFolder> dotFiles;
        QList<TextList> dotFilePaths;
        int leftOut = 0; // matching names the file-name encoding cannot carry
        // The pictures with the dot-files settled, which dot-files showed, and in which rebuild:
        // every entry whose walk reaches the folder in that rebuild takes them as they are,
        // and a later rebuild that finds the same dot-files shown takes them again.
        TextList settled;
        QList<bool> shown;
        quint64 settledIn = 0; // 0: never
    };
    const FolderPictures& picturesIn(const QString& workEntry);
    // The pictures of the folder tree of one entry of the folder list, in walk order, folder
    // by folder.
    QList<TextList> picturesUnder(const QString& folder);
    // The folder's pictures in this rebuild, its dot-files looked at once however many entries
    // reach it.
    TextList settledPicturesIn(const QString& workEntry);
    // Drops what the last rebuild's walks did not reach.
    void keepOnlyWalked();

    CollectionLists m_lists;
    Tools m_tools;
    FolderWalk::LeftOutNames m_leftOutTold;
    // What the last rebuild read of the listed folders' trees.
    ListingCache m_listings;
    // By the folder's key in the listings: the pictures' paths, collapsed, are the same under
    // every spelling of the folder's path that has that key.
    QHash<QString, FolderPictures> m_pictures;
    quint64 m_rebuilds = 0;
};

// True when some item's text equals text exactly.
bool ListContainsText(const ListControl& list, const QString& text);

// Reordering the file list by dragging an item with the mouse.
class FileListDrag
{
public:
    FileListDrag(ListControl& list, Pointer& pointer) : m_list(list), m_pointer(pointer) {}

    void press() { m_dragging = true; }
    // A press on an item: that item is the one carried.
    void itemClick(int index);
    // The pointer moved to a point in the list's coordinates.
    void move(const QPoint& point);
    void release();

private:
    ListControl& m_list;
    Pointer& m_pointer;
    bool m_dragging = false;
    int m_carried = 0;
};
