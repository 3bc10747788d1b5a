/*
 * Walks folder trees one level at a time, collecting each subfolder path with a separator at its
 * end, and matches a folder's files against wildcard patterns. Listings come straight from the
 * file system or through ListingCache, which keys them by the path with doubled separators
 * collapsed and reuses a listing while its folder's stamp is unchanged. During one
 * GetSubDirectories2016 call, m_known holds the attribute values that parent listings gave, so
 * most folders need no second look, and m_entered holds folder identities, so a folder reached
 * through links is entered once. Names the encoding cannot carry are counted in m_leftOut instead
 * of being returned.
 */
#include "FolderWalk.h"

#include "Paths.h"
#include "core/ErrorReport.h"
#include "platform/Dialogs.h"
#include "platform/EventPump.h"
#include "platform/Failure.h"
#include "platform/Wildcard.h"

#include <algorithm>

namespace {
const QString kWalkLocation = QStringLiteral("Marrowfen2021/08/31.AddFolder.GetSubDirectories2016");
// Attribute values are compared whole: a folder with exactly this value, or this plus the link
// bit, is not descended into unless it is the root.
constexpr int kHiddenSystemFolder = Attr::Directory | Attr::System | Attr::Hidden; // 22
constexpr int kHiddenSystemLink = kHiddenSystemFolder | Attr::ReparsePoint;        // 1046
// A file with exactly this value needs its read-only bit checked on disk, because the listing does
// not settle that bit.
constexpr int kHiddenArchive = Attr::Hidden | Attr::Archive;                       // 34
} // namespace

QString ListingCache::keyOf(const QString& folder)
{
    return Paths::FixDoubleBackslashes(folder);
}

// The indices follow entry order, so a walk sees the subfolders in the order the listing gave
// them.
ListingCache::Read::Read(FolderListing listing) : FolderListing(std::move(listing))
{
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].kind == FolderEntry::Kind::Folder)
            folders.push_back(i);
    }
}

ListingCache::Listing ListingCache::read(FileSystem& fileSystem, const QString& folder)
{
    const QString key = keyOf(folder);
    const auto kept = m_folders.find(key);
    // One look per folder between two drops: a folder reached again, by another entry or
    // another spelling of its path, gives what it gave the first time.
    if (kept != m_folders.end() && kept->walked)
        return kept->listing;
    // Not yet walked this round: the kept listing is reused only if the folder's current stamp
    // equals the kept one. A kept stamp of nothing, which listings with links get, never equals a
    // real stamp, so those folders are read afresh.
    const std::optional<FolderStamp> stamp = fileSystem.folderStamp(folder);
    if (stamp && kept != m_folders.end() && kept->stamp == stamp) {
        // Marking the entry walked makes later reads in this round return it without asking for
        // the stamp again.
        kept->walked = true;
        return kept->listing;
    }
    auto listing = std::make_shared<const Read>(fileSystem.listFolder(folder));
    // A failed read removes any older kept entry, so the next read goes to disk again; the failed
    // listing is still returned so that the caller sees the error.
    if (listing->error != ListingError::None) {
        m_folders.remove(key);
        return listing;
    }
    // What a link leads to can change with its folder's times left as they are.
    const bool links = std::any_of(listing->entries.cbegin(), listing->entries.cend(),
                                   [](const FolderEntry& entry) { return entry.link; });
    // insert replaces any stale entry. The new Kept starts walked, and ++m_reads gives this read a
    // number that no earlier read had, which walkedRead reports.
    m_folders.insert(key, Kept{links ? std::nullopt : stamp, listing, ++m_reads});
    return listing;
}

std::optional<quint64> ListingCache::walkedRead(const QString& folder) const
{
    const auto kept = m_folders.constFind(keyOf(folder));
    if (kept == m_folders.constEnd() || !kept->walked)
        return std::nullopt;
    return kept->read;
}

ListingCache::Listing ListingCache::walked(const QString& folder) const
{
    const auto kept = m_folders.constFind(keyOf(folder));
    return kept != m_folders.constEnd() && kept->walked ? kept->listing : nullptr;
}

// The order matters: entries untouched since the last call are forgotten first, then walked is
// cleared on the rest, so each must be confirmed again through read.
void ListingCache::dropUnwalked()
{
    m_folders.removeIf([](QHash<QString, Kept>::iterator kept) { return !kept->walked; });
    for (Kept& kept : m_folders)
        kept.walked = false;
}

FolderWalk::FolderWalk(FileSystem& fileSystem, ErrorReport& errors, EventPump& pump)
    : m_fs(fileSystem), m_errors(errors), m_pump(pump)
{
}

bool FolderWalk::IsFolder(const QString& path)
{
    // A path whose attributes cannot be read counts as not a folder.
    const std::optional<int> attributes = m_fs.attributes(path);
    return attributes && (*attributes & Attr::Directory);
}

bool FolderWalk::qualifiesForDescent(const QString& folder, int attributes) const
{
    QString bare = folder;
    // Trailing separators are stripped down to one character, so "/" and "//" both test as the
    // root, which is always descended into.
    while (bare.size() > 1 && bare.endsWith(Paths::Separator))
        bare.chop(1);
    return Paths::isRoot(bare) ||
           (attributes != kHiddenSystemFolder && attributes != kHiddenSystemLink);
}

bool FolderWalk::isHiddenArchiveOnly(const QString& path, int knownAttributes)
{
    // For exactly hidden plus archive, the file qualifies when it is writable, meaning read-only
    // is not set; a path that no longer answers raises Failure.
    if (knownAttributes != kHiddenArchive)
        return false; // read-only can only add to the value
    const std::optional<bool> writable = m_fs.writable(path);
    if (!writable)
        throw Failure(QStringLiteral("File not found: ") + path);
    return *writable;
}

QList<std::optional<bool>> FolderWalk::hiddenArchiveOnlyIn(const QString& folder,
                                                           const QList<FileOfFolder>& files)
{
    // Only names with the hidden-archive value are asked about, in files order, and the answers
    // are matched back in that same order. Example: values [hidden-archive, other, hidden-archive]
    // ask two names and give [w0, false, w1].
    QStringList asked;
    for (const FileOfFolder& file : files) {
        if (file.knownAttributes == kHiddenArchive)
            asked.append(file.name);
    }
    const QList<std::optional<bool>> writable = m_fs.writableIn(folder, asked);
    QList<std::optional<bool>> answers;
    answers.reserve(files.size());
    qsizetype next = 0;
    for (const FileOfFolder& file : files)
        answers.append(file.knownAttributes == kHiddenArchive ? writable.value(next++) : false);
    return answers;
}

std::optional<int> FolderWalk::folderAttributes(const QString& folder) const
{
    const auto known = m_known.constFind(folder);
    // The listing leaves out only the read-only bit, which the two values compared against
    // don't carry; so anything else than those two is settled without asking again.
    if (known != m_known.constEnd() && *known != kHiddenSystemFolder && *known != kHiddenSystemLink)
        return *known;
    // Either the folder was not seen in a listing this walk, or its value is one of the two whose
    // read-only bit could change the outcome, so the file system is asked.
    return m_fs.attributes(folder);
}

void FolderWalk::GetSubDirectories2016(QStringList& workList, bool recursive, ListingCache* cache)
{
    // Clearing both sets limits m_known and m_entered to this one walk.
    m_known.clear();
    m_entered.clear();
    walkLevel(workList, recursive, cache);
    m_known.clear();
    m_entered.clear();
}

void FolderWalk::walkLevel(QStringList& workList, bool recursive, ListingCache* cache)
{
    QStringList nextLevel;
    // The loop goes through a copy, because refused or repeated folders are removed from workList
    // while it runs.
    const QStringList present = workList;
    for (const QString& v : present) {
        const std::optional<int> attributes = folderAttributes(v);
        // Folders that are gone, are not folders, or are at least MaxPath characters long are
        // skipped and stay in workList.
        if (!attributes || !(*attributes & Attr::Directory) || v.size() >= Paths::MaxPath)
            continue;
        m_pump.soon();
        if (!qualifiesForDescent(v, *attributes))
            continue;
        const ListingCache::Listing held = read(v, cache);
        const ListingCache::Read& listing = *held;
        if (listing.error == ListingError::PermissionDenied ||
            listing.error == ListingError::PathNotFound) {
            // Refused or vanished: neither descended into nor, later, listed for files.
            workList.removeAt(workList.indexOf(v));
            continue;
        }
        // Links can lead to one folder by many paths, or round in a circle through siblings:
        // each real folder is taken once, under the first path that reached it.
        if (listing.identity && !enterOnce(*listing.identity)) {
            workList.removeAt(workList.indexOf(v));
            continue;
        }
        // A failure inside this loop is reported as step 24 and ends only this folder's loop;
        // subfolders added before it stay in nextLevel.
        m_errors.step(kWalkLocation, 24, [&] {
            for (const std::size_t folder : listing.folders) {
                const FolderEntry& entry = listing.entries[folder];
                m_pump.soon();
                const QString& n = entry.name;
                // A link back up the tree would make the walk go round for ever.
                if (entry.loopsBack)
                    continue;
                if (!entry.nameValid) {
                    // A name the encoding cannot carry is counted for this folder instead of being
                    // followed.
                    leftOut(v);
                    continue;
                }
                // Names that are too long, contain control characters or '?', or are the dot
                // entries are dropped without being counted. Example: folder "/a/" with subfolder
                // "b" gives "/a/b/".
                if (n.size() < Paths::MaxPath && !Paths::HasInvalidChars(n) &&
                    !n.contains(QLatin1Char('?')) && n != QStringLiteral(".") &&
                    n != QStringLiteral("..")) {
                    nextLevel.append(v + n + Paths::Separator);
                    m_known.insert(nextLevel.last(), entry.knownAttributes);
                }
            }
        });
    }
    // The recursive call appends the deeper folders to nextLevel itself, so they are already in
    // nextLevel when the loop below copies it into workList.
    if (recursive && !nextLevel.isEmpty())
        walkLevel(nextLevel, true, cache);
    m_errors.step(kWalkLocation, 40, [&] {
        for (const QString& w : nextLevel) {
            m_pump.soon();
            // nextLevel was filled unfiltered, so each path is checked here and only folders that
            // qualify reach workList; a failure is reported as step 40 and stops the appending.
            const std::optional<int> attributes = folderAttributes(w);
            if (attributes && (*attributes & Attr::Directory) &&
                qualifiesForDescent(w, *attributes))
                workList.append(w);
        }
    });
}

ListingCache::Listing FolderWalk::read(const QString& folder, ListingCache* cache)
{
    if (cache)
        return cache->read(m_fs, folder);
    // Without a cache, every call lists the folder afresh and nothing is kept.
    return std::make_shared<const ListingCache::Read>(m_fs.listFolder(folder));
}

void FolderWalk::leftOut(const QString& folder, int count)
{
    // firstFolder is set only by the call that first raises the count above zero; a count of zero
    // or less leaves it alone.
    if (m_leftOut.count == 0 && count > 0)
        m_leftOut.firstFolder = folder;
    m_leftOut.count += count;
}

bool FolderWalk::enterOnce(const FolderIdentity& folder)
{
    // A set does not grow for a duplicate, so comparing sizes tells whether the identity was new.
    const qsizetype before = m_entered.size();
    m_entered.insert(folder);
    return m_entered.size() != before;
}

QList<QList<FolderEntry>> FolderWalk::listFileEntries(const QString& folder,
                                                      const QStringList& patterns,
                                                      const ListingCache* cache)
{
    // One list per pattern, in patterns order; a file matching several patterns appears in each
    // list.
    QList<QList<FolderEntry>> found(patterns.size());
    const QString key = folder.endsWith(Paths::Separator) ? folder : folder + Paths::Separator;
    // The walk keeps a folder's listing under its path as walked: the folder and a separator.
    ListingCache::Listing listing = cache ? cache->walked(folder + Paths::Separator) : nullptr;
    if (!listing)
        listing = read(key, nullptr);
    for (const FolderEntry& entry : listing->entries) {
        // Only what opens as an existing file counts; folders and broken links do not.
        if (entry.kind != FolderEntry::Kind::File)
            continue;
        for (qsizetype i = 0; i < patterns.size(); ++i) {
            if (!wildcardMatch(patterns[i], entry.name))
                continue;
            if (entry.nameValid) {
                found[i].append(entry);
            } else {
                // An unreadable matching name is counted once and then stops being tested against
                // the remaining patterns.
                leftOut(key);
                break;
            }
        }
    }
    return found;
}

QStringList FolderWalk::ListFiles(const QString& folder, const QString& pattern,
                                  const ListingCache* cache)
{
    QStringList names;
    // One pattern gives exactly one list, so first() names it.
    const QList<FolderEntry> entries = listFileEntries(folder, QStringList{pattern}, cache).first();
    for (const FolderEntry& entry : entries)
        names.append(entry.name);
    return names;
}

QString BrowseForFolder(Dialogs& dialogs, const QString& title, const QString& startFolder)
{
    return dialogs.chooseFolder(title, startFolder);
}
