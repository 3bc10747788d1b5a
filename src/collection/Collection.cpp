/*
 * Keeps the file and folder lists and flattens them into the playlist: most actions end with
 * CorrelateListviewsWrapper, which puts the file list first and then each listed folder tree's
 * pictures. Folder trees are walked into m_listings, and each folder's pictures are kept in
 * m_pictures under the listing's key until the walk reads that folder again, so a rebuild re-lists
 * only changed folders. Hidden entries ("dot-files") split a folder's pictures into runs and are
 * checked again once per rebuild, with m_rebuilds numbering the rebuilds. Paths holding a stored
 * list's separator are refused, with one message per action, and the pointer's hourglass doubles
 * as the busy flag that several edits check first.
 */
#include "Collection.h"

#include "FolderWalk.h"
#include "Paths.h"
#include "Scramble.h"
#include "core/ErrorReport.h"
#include "core/Playlist.h"
#include "core/SettingsStore.h"
#include "platform/Dialogs.h"
#include "platform/EventPump.h"
#include "platform/Failure.h"
#include "platform/ListControl.h"
#include "platform/Pointer.h"
#include "platform/Shell.h"

#include <QPoint>

namespace {
const QByteArray kSampleKey = QByteArrayLiteral("quillbox");
// The one title both folder-browse dialogs show.
const QString kFolderTitle = QStringLiteral("Please select folder:");

// w without its final separator, and the file path d + separator + n.
QString folderOf(const QString& workEntry)
{
    // Expects the work entry to end in exactly one separator character, as Paths::withSeparator
    // leaves it; dropping that character gives the folder itself.
    return workEntry.chopped(1);
}
QString fileIn(const QString& folder, const QString& name)
{
    return folder + Paths::Separator + name;
}
bool isNetworkPath(const QString& path)
{
    // Paths like this are kept as chosen and are never passed through FixDoubleBackslashes, in
    // folderEntry and in addAllSubfolders.
    return path.startsWith(QStringLiteral("//"));
}

// Sets the hourglass for the life of a busy stretch and puts the default back after.
class Hourglass
{
public:
    // The destructor puts the default back even on an early return or a thrown failure. Copying is
    // deleted so that only one object resets the pointer.
    explicit Hourglass(Pointer& pointer) : m_pointer(pointer) { m_pointer.set(Pointer::Hourglass); }
    ~Hourglass() { m_pointer.set(Pointer::Default); }
    Hourglass(const Hourglass&) = delete;
    Hourglass& operator=(const Hourglass&) = delete;

private:
    Pointer& m_pointer;
};
} // namespace

Collection::Collection(CollectionLists lists, Tools tools)
    : m_lists(lists), m_tools(std::move(tools))
{
}

void Collection::CorrelateListviewsWrapper()
{
    const QString where = locationIn("Main.CorrelateListviewsWrapper");
    Hourglass busy(m_tools.pointer);
    // Counts this rebuild so that settledPicturesIn can tell which folders' dot-files were already
    // looked at in it.
    ++m_rebuilds;
    m_tools.errors.step(where, 2, [&] { m_lists.playlist.items().clear(); });
    m_tools.errors.step(where, 3, [&] { m_lists.playlist.items().addAll(m_lists.files.all()); });
    if (m_lists.folders.count() == 0) {
        keepOnlyWalked(); // no folder listed: nothing kept
        return;
    }

    const QStringList folders = m_lists.folders.texts();
    // Each folder's pictures as they are kept: the playlist shares them, copying none.
    QList<TextList> pictures;
    for (const QString& f : folders) {
        // Empty entries, and entries that are no longer folders, add nothing, but the rebuild
        // still goes on.
        if (!f.isEmpty() && m_tools.walk.IsFolder(f))
            pictures.append(picturesUnder(f));
    }
    m_tools.errors.step(where, 4, [&] { m_lists.playlist.items().addParts(pictures); });
    // Runs only after every walk of this rebuild, so whatever no listed folder reached is dropped
    // from the caches.
    keepOnlyWalked();
    tellLeftOutNames();
}

void Collection::keepOnlyWalked()
{
    // An entry is dropped when it has no read, or when the listing now holds a different read for
    // its folder. Filtering happens before the listings drop their unwalked folders, while
    // walkedRead still answers for the walked ones.
    m_pictures.removeIf([this](QHash<QString, FolderPictures>::iterator kept) {
        return !kept->read || m_listings.walkedRead(kept.key()) != kept->read;
    });
    m_listings.dropUnwalked();
}

QList<TextList> Collection::picturesUnder(const QString& folder)
{
    // Each entry is walked with its own fresh list, so nothing is listed twice across entries;
    // the folders' listings are kept from one rebuild to the next, and only the folders
    // changed since are read again.
    QStringList workList{Paths::withSeparator(folder)};
    // The walk appends every folder below the first entry to workList. The loop then goes through
    // them all, in walk order.
    m_tools.walk.GetSubDirectories2016(workList, true, &m_listings);
    QList<TextList> pictures;
    pictures.reserve(workList.size());
    for (const QString& w : std::as_const(workList)) {
        pictures.append(settledPicturesIn(w));
        // Lets pending events run between folders. A rebuild started from there can replace
        // m_pictures, which is why settledPicturesIn copies what it reads.
        m_tools.pump.soon();
    }
    return pictures;
}

TextList Collection::settledPicturesIn(const QString& workEntry)
{
    // A copy (shared, not deep): a rebuild started from the pump could replace the kept one.
    const FolderPictures found = picturesIn(workEntry);
    // Without dot-files there is just the one run, and nothing to settle.
    if (found.dotFiles.isEmpty())
        return found.runs.first();
    // Another entry already reached this folder in this rebuild, so its dot-files are taken as
    // settled then.
    if (found.settledIn == m_rebuilds)
        return found.settled;
    // Whether a dot-file is left out hangs on its own attributes, which can change without its
    // folder changing: looked at again at every rebuild, all of a folder's at once.
    const QList<std::optional<bool>> hidden =
        m_tools.walk.hiddenArchiveOnlyIn(found.folder, found.dotFiles);
    QList<bool> shown(found.dotFiles.size());
    for (qsizetype i = 0; i < found.dotFiles.size(); ++i) {
        bool skip = false;
        m_tools.errors.step(locationIn("Main.CorrelateListviewsWrapper"), 4, [&] {
            // No answer for this dot-file throws a failure, which is reported as step 4. skip is
            // then still false, so the dot-file counts as shown.
            if (!hidden.at(i))
                throw Failure(QStringLiteral("File not found: ") +
                              fileIn(found.folder, found.dotFiles[i].name));
            skip = *hidden.at(i);
        });
        shown[i] = !skip;
    }
    // Made again only when another dot-file shows than last time.
    TextList settled = found.settled;
    // Example: runs [a, b] and [c] around one dot-file x give a, b, c when x is left out, and a,
    // b, x, c when it shows.
    if (found.settledIn == 0 || shown != found.shown) {
        QList<TextList> parts{found.runs.first()};
        for (qsizetype i = 0; i < found.dotFiles.size(); ++i) {
            if (shown[i])
                parts.append(found.dotFilePaths[i]);
            parts.append(found.runs[i + 1]);
        }
        settled = TextList();
        settled.append(parts);
    }
    if (const auto kept = m_pictures.find(ListingCache::keyOf(workEntry));
        kept != m_pictures.end() && kept->read == found.read) {
        kept->settled = settled;
        kept->shown = shown;
        kept->settledIn = m_rebuilds;
    }
    return settled;
}

const Collection::FolderPictures& Collection::picturesIn(const QString& workEntry)
{
    // Each pattern is listed separately, so a folder's .jpeg pictures come before its .jpg ones,
    // and so on down the list.
    static const QStringList imageExtensions{QStringLiteral("*.jpeg"), QStringLiteral("*.jpg"),
                                             QStringLiteral("*.bmp"), QStringLiteral("*.gif")};
    const std::optional<quint64> read = m_listings.walkedRead(workEntry);
    const QString key = ListingCache::keyOf(workEntry);
    if (const auto kept = m_pictures.constFind(key);
        read && kept != m_pictures.constEnd() && kept->read == read) {
        // A cached folder is not listed again, so its left-out count is handed back to the walk.
        // That keeps the left-out tally the same whether or not the folder was read.
        m_tools.walk.leftOut(workEntry, kept->leftOut);
        return *kept;
    }
    const QString d = folderOf(workEntry);
    // runs starts with one empty run. Each dot-file opens another, so runs stays one longer than
    // dotFiles.
    FolderPictures found{read, d, {TextList()}, {}, {}, 0, {}, {}, 0};
    const int leftOutBefore = m_tools.walk.leftOutCount();
    const QList<QList<FolderEntry>> byExtension =
        m_tools.walk.listFileEntries(d, imageExtensions, &m_listings);
    for (const QList<FolderEntry>& entries : byExtension) {
        for (const FolderEntry& n : entries) {
            // Names starting with '~' are never pictures here.
            if (n.name.startsWith(QLatin1Char('~')))
                continue;
            const QString p = fileIn(d, n.name);
            if (n.hidden) {
                found.dotFiles.append({n.name, n.knownAttributes});
                found.dotFilePaths.append(
                    TextList::fromStringList({Paths::FixDoubleBackslashes(p)}));
                found.runs.append(TextList());
            } else {
                found.runs.last().append(Paths::FixDoubleBackslashes(p));
            }
        }
    }
    // Only the names left out while listing this folder, taken as the walk counter's difference
    // across the listing.
    found.leftOut = m_tools.walk.leftOutCount() - leftOutBefore;
    // Replaces any stale entry under the same key. The returned reference is valid only until
    // m_pictures next changes.
    return *m_pictures.emplace(key, std::move(found));
}

void Collection::tellLeftOutNames()
{
    const FolderWalk::LeftOutNames names = m_tools.walk.takeLeftOutNames();
    // Told once, not again at every rebuild while nothing about it changes.
    const bool told =
        names.count == m_leftOutTold.count && names.firstFolder == m_leftOutTold.firstFolder;
    // Stored even when nothing is reported, so a count that drops to 0 and later comes back is
    // reported again.
    m_leftOutTold = names;
    if (names.count == 0 || told)
        return;
    // Example: a count of 3 reads "3 pictures or folders left out: their names are not valid
    // UTF-8…", naming the folder of the first one.
    m_tools.errors.report(
        locationIn("Main.CorrelateListviewsWrapper"), 5,
        QStringLiteral("%1 left out: %2 not valid UTF-8, which Pictavo cannot carry. The first "
                       "is in %3")
            .arg(names.count == 1 ? QStringLiteral("1 picture or folder")
                                  : QStringLiteral("%1 pictures or folders").arg(names.count),
                 names.count == 1 ? QStringLiteral("its name is")
                                  : QStringLiteral("their names are"),
                 Paths::FixDoubleBackslashes(names.firstFolder)));
}

void Collection::addImageFiles()
{
    const QString where = locationIn("Form1.PushButton9_Click");
    QStringList chosen;
    m_tools.errors.step(where, 1, [&] {
        chosen = m_tools.dialogs.openFiles(
            QStringLiteral("Add File(s) - Use Ctrl & Shift to select multiple files"),
            QStringLiteral("All Image Files (*.jpeg;*.jpg;*.bmp;*.gif)|*.jpeg;*.jpg;*.bmp;*.gif"));
    });
    if (chosen.isEmpty())
        return; // cancelled: nothing rebuilt, the position untouched
    // The dialog hands back full paths, in its own order, however many were chosen.
    m_tools.errors.step(where, 3, [&] {
        QStringList refused;
        // Files are added in the dialog's order; refused ones go only to the message.
        m_lists.files.addMany(acceptedFiles(chosen, refused));
        tellRefused(refused, Entries::Files);
    });
    CorrelateListviewsWrapper();
    // Playback starts again from the top of the rebuilt playlist.
    m_lists.playlist.rewind();
}

void Collection::addAllImageFilesInFolder()
{
    addFilesByExtension(locationIn("Form1.PushButton7_Click"));
    // Cancelling either question still rebuilds and starts playback from the top.
    CorrelateListviewsWrapper();
    m_lists.playlist.rewind();
}

void Collection::addFilesByExtension(const QString& where)
{
    std::optional<QString> answer;
    m_tools.errors.step(where, 1, [&] {
        answer = m_tools.dialogs.askText(
            m_tools.appTitle,
            QStringLiteral("Enter file extension to load:\r\r(* for all files, txt for all "
                           "txt files, doc for all doc files, etc.)"),
            m_tools.store.GetSetting(Key::Extension));
    });
    // A cancelled or empty answer stops here, and the previous extension stays saved.
    if (!answer || answer->isEmpty())
        return;
    const QString extension = *answer;
    // Saved before the folder is asked for, so cancelling the folder dialog still keeps the new
    // extension.
    m_tools.store.SaveSetting(Key::Extension, extension);

    QString folder;
    m_tools.errors.step(where, 3, [&] {
        folder = BrowseForFolder(m_tools.dialogs, kFolderTitle,
                                 m_tools.store.GetSetting(Key::LastFolder));
    });
    if (folder.isEmpty())
        return;
    m_tools.store.SaveSetting(Key::LastFolder, folder);

    Hourglass busy(m_tools.pointer);
    QStringList workList{Paths::withSeparator(folder)};
    // A local cache, so this walk leaves the playlist's m_listings untouched.
    ListingCache listings;
    m_tools.walk.GetSubDirectories2016(workList, true, &listings);
    // Example: the answer "*" gives "*.*", and "txt" gives "*.txt".
    const QStringList pattern{QStringLiteral("*.") + extension};
    QStringList refused;
    for (const QString& w : std::as_const(workList)) {
        const QString d = folderOf(w);
        QStringList found;
        m_tools.errors.step(where, 7, [&] {
            const QList<FolderEntry> entries =
                m_tools.walk.listFileEntries(d, pattern, &listings).first();
            for (const FolderEntry& n : entries) {
                if (n.name.startsWith(QLatin1Char('~')))
                    continue;
                const QString p = fileIn(d, n.name);
                // Only files that exist and are not hidden-archive-only are added. Unlike the
                // playlist, this list never keeps dot-files.
                if (m_tools.walk.FileReallyExists(p) &&
                    !m_tools.walk.isHiddenArchiveOnly(p, n.knownAttributes))
                    found.append(Paths::FixDoubleBackslashes(p));
            }
        });
        // The folder's listing is freed as soon as it has been used.
        listings.remove(w);
        m_lists.files.addMany(acceptedFiles(found, refused));
        m_tools.pump.soon();
    }
    // Refusals from every folder are gathered into one message at the end.
    tellRefused(refused, Entries::Files);
}

QString Collection::folderEntry(const QString& chosen) const
{
    // Network paths get a separator appended as they are. Other paths get withSeparator and are
    // then collapsed.
    if (isNetworkPath(chosen))
        return chosen + Paths::Separator;
    return Paths::FixDoubleBackslashes(Paths::withSeparator(chosen));
}

QString Collection::chooseFolderForList(const QString& where)
{
    QString chosen;
    m_tools.errors.step(where, 1, [&] {
        chosen = BrowseForFolder(m_tools.dialogs, kFolderTitle,
                                 m_tools.store.GetSetting(Key::LastFolderDot));
    });
    // Both folder dialogs open where the last one ended.
    if (!chosen.isEmpty())
        m_tools.store.SaveSetting(Key::LastFolderDot, chosen);
    return chosen;
}

bool Collection::refusesFolder(const QString& path)
{
    // The stored folder list is joined with this separator: a folder whose path holds it would
    // come back as two wrong ones.
    return path.contains(ListText::FolderSeparator);
}

void Collection::tellRefused(const QStringList& refused, Entries entries)
{
    // Nothing was refused, so no message.
    if (refused.isEmpty())
        return;
    const bool files = entries == Entries::Files;
    const QString kind = files ? QStringLiteral("file") : QStringLiteral("folder");
    const QString why =
        QStringLiteral("holds \"%1\", which the saved %2 list puts between %2s. Rename the %3 "
                       "to add it.")
            .arg(files ? ListText::FileSeparator : ListText::FolderSeparator, kind,
                 files ? QStringLiteral("file (or its folder)") : kind);
    // Example: one refused folder reads "The folder "…" can't be added: its path holds "…", which
    // the saved folder list puts between folders. Rename the folder to add it."
    const QString text =
        refused.size() == 1
            ? QStringLiteral("The %1 \"%2\" can't be added: its path %3")
                  .arg(kind, refused.first(), why)
            : QStringLiteral("%1 %2s can't be added, the first being \"%3\": each one's path %4")
                  .arg(QString::number(refused.size()), kind, refused.first(), why);
    m_tools.dialogs.message(m_tools.appTitle, text, Dialogs::Icon::Warning);
}

QStringList Collection::acceptedFiles(const QStringList& paths, QStringList& refused)
{
    // The stored file list is joined with this separator: a file whose path holds it would
    // come back as two wrong ones.
    QStringList accepted;
    for (const QString& path : paths)
        (path.contains(ListText::FileSeparator) ? refused : accepted).append(path);
    return accepted;
}

void Collection::addFolder()
{
    const QString where = locationIn("Form1.PushButton15_Click");
    QString r = chooseFolderForList(where);
    // A cancelled dialog returns an empty path, which is not refused. The empty check below then
    // skips the add.
    if (refusesFolder(r)) {
        tellRefused({r});
        r.clear();
    }
    if (!r.isEmpty()) {
        Hourglass busy(m_tools.pointer);
        m_tools.errors.step(where, 4, [&] { m_lists.folders.add(folderEntry(r)); });
    }
    // Rebuilds even when the dialog was cancelled or the folder refused.
    CorrelateListviewsWrapper();
}

void Collection::addAllSubfolders()
{
    const QString where = locationIn("Form1.PushButton21_Click");
    QString r = chooseFolderForList(where);
    if (refusesFolder(r)) {
        tellRefused({r}); // and so every folder below it
        r.clear();
    }
    if (!r.isEmpty()) {
        Hourglass busy(m_tools.pointer);
        const QString f = Paths::withSeparator(r);
        // A network folder is added alone, without walking the folders below it.
        if (isNetworkPath(f)) {
            m_tools.errors.step(where, 4, [&] { m_lists.folders.add(f); });
        } else {
            m_tools.errors.step(where, 5, [&] {
                m_lists.folders.add(Paths::FixDoubleBackslashes(f));
                QStringList workList{f};
                m_tools.walk.GetSubDirectories2016(workList, true);
                QStringList entries;
                QStringList refused;
                // workList[0] is the chosen folder, which is already added, so the subfolders
                // start at 1. Each is refused or kept on its own.
                for (qsizetype i = 1; i < workList.size(); ++i) {
                    const QString entry = Paths::FixDoubleBackslashes(workList[i]);
                    (refusesFolder(entry) ? refused : entries).append(entry);
                }
                m_lists.folders.addMany(entries);
                tellRefused(refused);
            });
        }
    }
    CorrelateListviewsWrapper();
}

void Collection::dropOnFileList(const QStringList& paths)
{
    // Taken as they come; they reach the playlist at the next rebuild.
    QStringList refused;
    // No rebuild here, unlike the button actions.
    m_lists.files.addMany(acceptedFiles(paths, refused));
    tellRefused(refused, Entries::Files);
}

void Collection::dropOnFolderList(const QStringList& paths)
{
    QStringList refused;
    for (const QString& path : paths) {
        // Dropped files and non-folders are skipped without a message.
        if (!m_tools.walk.IsFolder(path))
            continue;
        if (refusesFolder(path))
            refused.append(path);
        else
            m_lists.folders.add(folderEntry(path));
    }
    tellRefused(refused);
}

void Collection::move(int by)
{
    const QString where =
        locationIn(by < 0 ? "Form1.PushButton1_Click" : "Form1.PushButton5_Click");
    // While busy, or with an empty list, nothing moves and nothing is rebuilt.
    if (m_tools.pointer.busy() || m_lists.files.count() == 0)
        return;
    ListControl& list = m_lists.files;
    const int i = list.selectedIndex();
    const int n = list.count();
    // The code treats 0 as no selection. Moving up needs i ≥ 2, and moving down needs i < n.
    const bool atEdge = i == 0 || (by < 0 ? i < 2 : i >= n);
    if (!atEdge) {
        m_tools.errors.step(where, 5, [&] {
            const QString text = list.text(i);
            // Example, up from 3: the copy goes in at 2, which pushes the original to 4, where it
            // is removed; 2 is then selected.
            if (by < 0) {
                list.insert(i - 1, text);
                list.remove(i + 1);
            } else {
                // Example, down from 3: the copy goes in at 5, the original at 3 is removed, the
                // copy moves to 4, and 4 is selected.
                list.insert(i + 2, text);
                list.remove(i);
            }
            list.select(i + by);
            list.ensureVisible(i + by);
        });
    }
    list.takeFocus();
    // Rebuilds even when the item was at an edge and did not move.
    CorrelateListviewsWrapper();
}

void Collection::moveUp()
{
    move(-1);
}

void Collection::moveDown()
{
    move(+1);
}

void Collection::clearList()
{
    m_tools.errors.step(locationIn("Form1.PushButton3_Click"), 1, [&] {
        // The busy check sits inside the step, but the rebuild and rewind below run regardless.
        if (!m_tools.pointer.busy())
            m_lists.files.clear();
    });
    CorrelateListviewsWrapper();
    m_lists.playlist.rewind();
}

void Collection::removeFile()
{
    const int selected = m_lists.files.selectedIndex();
    // The playlist is not rebuilt here. It only rewinds, so it keeps the file until the next
    // rebuild.
    if (!m_tools.pointer.busy() && m_lists.files.count() > 0 && selected > 0)
        m_lists.files.remove(selected);
    m_lists.playlist.rewind();
}

void Collection::removeFolder()
{
    const int selected = m_lists.folders.selectedIndex();
    if (!m_tools.pointer.busy() && m_lists.folders.count() > 0 && selected > 0)
        m_lists.folders.remove(selected);
    CorrelateListviewsWrapper();
}

QString Collection::sampleFolder() const
{
    return m_tools.programFolder + QStringLiteral("/Samples");
}

void Collection::SaveSampleList()
{
    QStringList paths;
    // Every file in the Samples folder, whatever its type, with its full path.
    const QStringList names = m_tools.walk.ListFiles(sampleFolder(), QStringLiteral("*.*"));
    for (const QString& name : names)
        paths.append(sampleFolder() + Paths::Separator + name);
    m_tools.store.SaveSetting(
        Key::Snapshot, scrambleForStore(paths.join(QLatin1Char('|')), kSampleKey, &m_tools.pump));
}

void Collection::LoadSampleFiles(ListControl& list)
{
    const QString stored = m_tools.store.GetSetting(Key::Snapshot);
    const QString plain = unscrambleFromStore(stored, kSampleKey, &m_tools.pump);
    if (!plain.isEmpty()) {
        const QStringList pieces = plain.split(QLatin1Char('|'));
        for (const QString& piece : pieces) {
            // Pieces whose path no longer exists, and texts already listed, are skipped, so
            // loading twice adds nothing new.
            if (m_tools.walk.PathExists(piece) && !ListContainsText(list, piece))
                list.add(piece);
        }
    }
    // Asked even when nothing was stored or nothing was added.
    const bool open = m_tools.dialogs.askYesNo(
        m_tools.appTitle,
        QStringLiteral("Would you like this software to open the folder where these sample files "
                       "are stored (so that you can view them before working with them)?"));
    if (open)
        m_tools.shell.openFolder(sampleFolder() + Paths::Separator);
}

void Collection::loadSamples()
{
    m_tools.errors.step(locationIn("Form1.PushButton8_Click"), 1,
                        [&] { LoadSampleFiles(m_lists.files); });
    CorrelateListviewsWrapper();
    m_lists.playlist.rewind();
}

bool ListContainsText(const ListControl& list, const QString& text)
{
    return list.all().contains(text);
}

void FileListDrag::itemClick(int index)
{
    // Recorded even for 0, which the move below treats as nothing carried. Only a real item is
    // selected.
    m_carried = index;
    if (index > 0)
        m_list.select(index);
}

void FileListDrag::move(const QPoint& point)
{
    // Clears any custom pointer as the mouse moves, but leaves the hourglass alone.
    if (!m_pointer.busy())
        m_pointer.set(Pointer::Default);
    if (!m_dragging)
        return;
    const int hover = m_list.itemAt(point);
    if (hover == 0 || m_carried == 0 || m_carried > m_list.count())
        return;
    const QString carriedText = m_list.text(m_carried);
    const QString hoverText = m_list.text(hover);
    if (carriedText == hoverText)
        return;
    // Swaps the two items' texts and makes the hovered row the carried one. Dragging therefore
    // bubbles the item one swap at a time.
    m_list.setText(m_carried, hoverText);
    m_list.setText(hover, carriedText);
    m_list.select(hover);
    m_carried = hover;
    // Keep the carried item in sight at the edges of the visible rows.
    if (hover == m_list.firstVisible() && hover >= 2)
        m_list.ensureVisible(hover - 1);
    else if (hover == m_list.lastVisible() && m_list.count() >= hover + 1)
        m_list.ensureVisible(hover + 1);
}

void FileListDrag::release()
{
    // Ends the drag. Moves after this change nothing until the next press.
    m_dragging = false;
    m_carried = 0;
}
