/*
 * Tests the collection's commands against a CollectionFixture whose dialogs answer from queues and
 * whose file system records each folder it lists and each file it asks about.
 * CorrelateListviewsWrapper rebuilds the playlist from the file list, then from a walk of each
 * folder entry. Many add, remove and move commands end in that rebuild, so the tests check the
 * playlist and the queue position after them. The listing tests share trees made once in
 * initTestCase, and compare an edit's rebuild, which reuses kept listings, with a fresh fixture
 * that reads every folder. The drag test runs FileListDrag over a list whose rows are read from y
 * coordinates.
 */
#include "CollectionFixture.h"
#include "collection/Paths.h"
#include "core/SettingsStore.h"

#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Builds a QStringList from UTF-8 literals, so data rows can be written as brace lists.
QStringList strings(std::initializer_list<const char*> list)
{
    QStringList out;
    for (const char* s : list)
        out << QString::fromUtf8(s);
    return out;
}
// What happens on disk between two list edits.
enum class Change {
    Nothing,
    PictureAdded,
    PictureRemoved,
    SubfolderAdded,
    SubfolderRemoved,
    SubfolderRenamed,
    FolderReplaced, // another folder (another node) put at the same path
    DotFileMadeReadOnly,
    LinkedPictureRemoved, // the picture a link in the tree leads to, elsewhere
    NameNotInUtf8,
};
// Counts the members, which holds only while NameNotInUtf8 stays last.
constexpr int kChanges = int(Change::NameNotInUtf8) + 1;
// Given to the dot-file through the fake file system, so that it counts as read-only without the
// disk being touched.
constexpr int kHiddenArchiveReadOnly = Attr::Hidden | Attr::Archive | Attr::ReadOnly;

// A list edit's playlist and what it told of left-out names, and the folders it read.
struct Rebuilt
{
    QStringList playlist;
    // Taken from the walk while the rebuild runs, as the last pump saw it.
    int leftOut = 0;
};

// The paths asked about, their doubled separators collapsed; fails the test when one was asked
// about twice.
QSet<QString> readOnce(const QStringList& asked)
{
    QSet<QString> once;
    for (const QString& path : asked) {
        // Paths that differ only by a doubled separator count as one. A repeat records a failure
        // and the loop goes on, so the caller's comparison still runs.
        const QString collapsed = Paths::FixDoubleBackslashes(path);
        if (once.contains(collapsed))
            QTest::qFail(qPrintable(collapsed + QStringLiteral(" asked about twice")), __FILE__,
                         __LINE__);
        once << collapsed;
    }
    return once;
}

Rebuilt rebuiltBy(CollectionFixture& f, const std::function<void()>& edit)
{
    Rebuilt rebuilt;
    // The pump hook holds a reference to the local Rebuilt, so it is cleared before returning;
    // otherwise a later pump would write to an object that no longer exists.
    f.onPump = [&] { rebuilt.leftOut = f.walk.leftOutCount(); };
    edit();
    f.onPump = nullptr;
    rebuilt.playlist = f.playlist.texts();
    return rebuilt;
}
} // namespace

// Lets Change serve as a QTest data column and be read with QFETCH.
Q_DECLARE_METATYPE(Change)

class TestCollection : public QObject
{
    Q_OBJECT

    // One tree per change, old enough by the first rebuild for its folders' listings to be kept.
    QTemporaryDir m_trees;
    // Byte paths of the non-UTF-8 files, kept so that cleanupTestCase can remove them.
    QList<QByteArray> m_latin1Names;

    // The folder list either holds the tree's top alone or, as "Add All Subfolders In Folder"
    // makes it, every folder of the tree: then each folder is reached by several entries,
    // under several spellings of its path ("Pics//a/", "Pics/a//").
    QString treeFor(Change change, bool everySubfolder = false) const
    {
        // Example: Change::PictureAdded, of value 1, with everySubfolder gives <trees>/1-all.
        return m_trees.filePath(QString::number(int(change)) +
                                (everySubfolder ? QStringLiteral("-all") : QString()));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Twice kChanges trees, so no row of the data-driven test sees another row's change.
        for (const bool everySubfolder : {false, true}) {
            for (int i = 0; i < kChanges; ++i) {
                const QString tree = treeFor(Change(i), everySubfolder);
                // Spare lies outside Pics. It is the target of the link, and the folder that
                // replaces Pics/b.
                for (const char* file : {"/Pics/top.jpg", "/Pics/a/x.jpg", "/Pics/a/.dot.jpg",
                                         "/Pics/b/y.gif", "/Spare/z.jpg"}) {
                    const QString path = tree + QString::fromUtf8(file);
                    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
                    QFile made(path);
                    QVERIFY(made.open(QIODevice::WriteOnly));
                }
            }
            const QString linked = treeFor(Change::LinkedPictureRemoved, everySubfolder);
            // Pics/a/link.jpg leads to Spare/z.jpg, outside the walked tree.
            QVERIFY(QFile::link(linked + QStringLiteral("/Spare/z.jpg"),
                                linked + QStringLiteral("/Pics/a/link.jpg")));
            m_latin1Names << QFile::encodeName(treeFor(Change::NameNotInUtf8, everySubfolder)) +
                                 "/Pics/b/caf\xe9.jpg";
            // creat returns -1 on failure and close(-1) fails as well, so 0 means the file was
            // both made and closed.
            QCOMPARE(::close(::creat(m_latin1Names.last().constData(), 0644)), 0);
        }
        // A folder changed within the file system's time step may change again and keep its
        // times, so its listing is not kept: the trees are left to settle first.
        QTest::qSleep(2500);
    }

    void cleanupTestCase()
    {
        // Qt cannot name a file whose name is not UTF-8, so it cannot remove it with the tree.
        for (const QByteArray& name : std::as_const(m_latin1Names))
            ::unlink(name.constData());
    }

    // --- the playlist rebuild ---

    void bothListsEmpty()
    {
        CollectionFixture f;
        // A stale row shows that the rebuild clears the playlist even when there is nothing to
        // add.
        f.playlist.add(QStringLiteral("stale"));
        f.collection.CorrelateListviewsWrapper();
        QCOMPARE(f.playlist.count(), 0);
        QCOMPARE(f.pointer.value(), int(Pointer::Default));
    }

    void fileListComesFirstDuplicatesKept()
    {
        CollectionFixture f;
        f.make({QStringLiteral("Pics/b.gif"), QStringLiteral("Pics/a.jpg"),
                QStringLiteral("Pics/c.jpeg"), QStringLiteral("Pics/~tmp.jpg"),
                QStringLiteral("Pics/X.JPG"), QStringLiteral("Pics/d.png"),
                QStringLiteral("Pics/e.BMP")});
        // File-list entries come first, unchecked against the disk and with duplicates kept.
        f.files.addMany({QStringLiteral("/nowhere/a.png"), QStringLiteral("/nowhere/a.png")});
        f.folders.add(f.at(QStringLiteral("Pics/")));
        f.collection.CorrelateListviewsWrapper();
        const QStringList list = f.playlist.texts();
        QCOMPARE(list.mid(0, 2),
                 (QStringList{QStringLiteral("/nowhere/a.png"), QStringLiteral("/nowhere/a.png")}));
        // Per folder: every .jpeg, then .jpg, then .bmp, then .gif; no ~ files, no doubled
        // separator.
        QCOMPARE(list.size(), 7);
        QCOMPARE(list[2], f.at(QStringLiteral("Pics/c.jpeg")));
        // a.jpg and X.JPG share an extension, case ignored, and their order between themselves is
        // not fixed, so they are compared as a set. ~tmp.jpg and d.png are absent.
        QCOMPARE(QSet<QString>(list.begin() + 3, list.begin() + 5),
                 QSet<QString>(
                     {f.at(QStringLiteral("Pics/a.jpg")), f.at(QStringLiteral("Pics/X.JPG"))}));
        QCOMPARE(list[5], f.at(QStringLiteral("Pics/e.BMP")));
        QCOMPARE(list[6], f.at(QStringLiteral("Pics/b.gif")));
        QCOMPARE(f.pointer.value(), int(Pointer::Default));
    }

    void hiddenArchiveFilesAreLeftOut()
    {
        CollectionFixture f;
        f.make({QStringLiteral("Pics/.dot.jpg"), QStringLiteral("Pics/plain.jpg")});
        f.folders.add(f.at(QStringLiteral("Pics")));
        f.collection.CorrelateListviewsWrapper();
        QCOMPARE(f.playlist.texts(), QStringList{f.at(QStringLiteral("Pics/plain.jpg"))});
        // Skipped for root, since read permission alone does not stop root from writing.
        if (::geteuid() != 0) {
            // A read-only dot-file (35) is not "hidden + archive only" and counts.
            QFile::setPermissions(f.at(QStringLiteral("Pics/.dot.jpg")), QFileDevice::ReadOwner);
            f.collection.CorrelateListviewsWrapper();
            QCOMPARE(f.playlist.count(), 2);
        }
    }

    void missingFolderEntriesAreSkippedQuietly()
    {
        CollectionFixture f;
        f.make({QStringLiteral("B/b.jpg")});
        // A missing folder and an empty entry add nothing and raise no message box, yet both stay
        // in the list.
        f.folders.addMany({f.at(QStringLiteral("Gone/")), QString(), f.at(QStringLiteral("B/"))});
        f.collection.CorrelateListviewsWrapper();
        QCOMPARE(f.playlist.texts(), QStringList{f.at(QStringLiteral("B/b.jpg"))});
        QCOMPARE(f.folders.count(), 3);
        QCOMPARE(f.errorBoxes(), 0);
    }

    void folderEntriesInListOrderEachWalkedAfresh()
    {
        CollectionFixture f;
        f.make(
            {QStringLiteral("A/a.jpg"), QStringLiteral("A/sub/a2.jpg"), QStringLiteral("B/b.jpg")});
        f.folders.addMany({f.at(QStringLiteral("A/")), f.at(QStringLiteral("B/"))});
        f.collection.CorrelateListviewsWrapper();
        QCOMPARE(f.playlist.texts(),
                 f.atAll({QStringLiteral("A/a.jpg"), QStringLiteral("A/sub/a2.jpg"),
                          QStringLiteral("B/b.jpg")}));
        // Nested entries put the inner pictures in twice.
        f.folders.add(f.at(QStringLiteral("A/sub")));
        // A is walked together with its subfolder, and then A/sub is walked again.
        f.collection.CorrelateListviewsWrapper();
        QCOMPARE(f.playlist.texts().count(f.at(QStringLiteral("A/sub/a2.jpg"))), 2);
    }

    void theRootGivesSingleSeparatorPaths()
    {
        CollectionFixture f;
        // The fake listing answers for the root, so the real root is not read. The picture's path
        // must join as /name.jpg, not //name.jpg.
        f.fakes.fileSystem.attributeOverrides.insert(QStringLiteral("/"), 16);
        f.fakes.fileSystem.fakeListings.insert(
            QStringLiteral("/"),
            FolderListing{ListingError::None,
                          {FolderEntry{QStringLiteral("name.jpg"), FolderEntry::Kind::File}},
                          {}});
        f.folders.add(QStringLiteral("/"));
        f.collection.CorrelateListviewsWrapper();
        QCOMPARE(f.playlist.texts(), QStringList{QStringLiteral("/name.jpg")});
    }

    void aLoopingTreeEndsWithTheRightFiles()
    {
        CollectionFixture f;
        f.make({QStringLiteral("Pics/top.jpg"), QStringLiteral("Pics/a/x.jpg")});
        // Pics/a/up leads back to Pics, and Pics/b is a second name for Pics/a.
        QVERIFY(QFile::link(f.at(QStringLiteral("Pics")), f.at(QStringLiteral("Pics/a/up"))));
        QVERIFY(QFile::link(f.at(QStringLiteral("Pics/a")), f.at(QStringLiteral("Pics/b"))));
        f.folders.add(f.at(QStringLiteral("Pics/")));
        f.collection.CorrelateListviewsWrapper();
        // Pics/b is Pics/a under another name: its picture is listed once, under whichever
        // name the walk reached first.
        QStringList list = f.playlist.texts();
        // Sorted, because which name x.jpg appears under depends on the walk order.
        list.sort();
        QCOMPARE(list.size(), 2);
        QCOMPARE(list.last(), f.at(QStringLiteral("Pics/top.jpg")));
        QVERIFY(list.first() == f.at(QStringLiteral("Pics/a/x.jpg")) ||
                list.first() == f.at(QStringLiteral("Pics/b/x.jpg")));
    }

    void crossLinkedFoldersAreEachWalkedOnce_data()
    {
        // Links from a folder into a sibling that links back: without a guard each level
        // doubles the paths until the kernel's link limit, or for ever.
        QTest::addColumn<QStringList>("links"); // "link=target", relative to L/
        // Each link points at the sibling folder; up points at L itself.
        QTest::newRow("one link each way") << strings({"a/x1=../b", "b/y1=../a"});
        QTest::newRow("two links each way")
            << strings({"a/x1=../b", "a/x2=../b", "b/y1=../a", "b/y2=../a"});
        QTest::newRow("a link to the top as well")
            << strings({"a/x1=../b", "a/x2=../b", "b/y1=../a", "b/y2=../a", "b/up=.."});
    }
    void crossLinkedFoldersAreEachWalkedOnce()
    {
        QFETCH(QStringList, links);
        CollectionFixture f;
        f.make({QStringLiteral("L/a/x.jpg"), QStringLiteral("L/b/")});
        for (const QString& link : std::as_const(links)) {
            const QStringList parts = link.split(QLatin1Char('='));
            // parts[1] is the link's target and parts[0] its place under L/.
            QVERIFY(QFile::link(parts[1], f.at(QStringLiteral("L/") + parts[0])));
        }
        f.folders.add(f.at(QStringLiteral("L/")));
        f.collection.CorrelateListviewsWrapper();
        QCOMPARE(f.playlist.texts(), QStringList{f.at(QStringLiteral("L/a/x.jpg"))});

        // Adding the tree's subfolders lists each real folder once too.
        f.folders.clear();
        f.fakes.dialogs.folderAnswers.enqueue(f.at(QStringLiteral("L")));
        f.collection.addAllSubfolders();
        // L, a and b: links that reach a folder already listed add no entry.
        QCOMPARE(f.folders.count(), 3);
    }

    void listEditsSeeTheWalkAsBusy()
    {
        CollectionFixture f;
        f.make({QStringLiteral("Pics/a/x.jpg"), QStringLiteral("Pics/b/y.jpg")});
        // select(2) gives moveUp something to swap, so an edit that slipped through would show in
        // the file order.
        f.files.addMany({QStringLiteral("/one.jpg"), QStringLiteral("/two.jpg")});
        f.files.select(2);
        f.folders.add(f.at(QStringLiteral("Pics/")));
        bool tried = false;
        // On the first pump of the walk, the pointer must show busy and both edits must be
        // ignored.
        f.onPump = [&] {
            if (tried)
                return;
            tried = true;
            QVERIFY(f.pointer.busy());
            f.collection.moveUp();
            f.collection.removeFile();
        };
        f.collection.CorrelateListviewsWrapper();
        QVERIFY(tried);
        QCOMPARE(f.files.texts(),
                 (QStringList{QStringLiteral("/one.jpg"), QStringLiteral("/two.jpg")}));
        // The two files plus x.jpg and y.jpg: the walk finished undisturbed.
        QCOMPARE(f.playlist.count(), 4);
    }

    void listEditsReadOnlyTheFoldersThatChanged_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<bool>("everySubfolder");
        QTest::addColumn<QStringList>("read"); // the folders the edit reads, in the tree
        QTest::addColumn<QStringList>("in");   // pictures the playlist then holds
        QTest::addColumn<QStringList>("out");  // and does not
        // Each row is added twice, once with the top alone listed and once with every subfolder
        // listed.
        const auto row = [](const char* name, Change change, const QStringList& read,
                            const QStringList& in, const QStringList& out) {
            for (const bool everySubfolder : {false, true}) {
                QTest::addRow("%s, %s", name,
                              everySubfolder ? "every subfolder listed" : "top listed")
                    << change << everySubfolder << read << in << out;
            }
        };
        row("nothing", Change::Nothing, {}, strings({"Pics/b/y.gif"}), {});
        row("picture added", Change::PictureAdded, strings({"Pics/a/"}),
            strings({"Pics/a/new.jpg"}), {});
        row("picture removed", Change::PictureRemoved, strings({"Pics/a/"}), {},
            strings({"Pics/a/x.jpg"}));
        // The new subfolder is read as well as its parent, whose listing changed.
        row("subfolder added", Change::SubfolderAdded, strings({"Pics/a/", "Pics/a/c/"}),
            strings({"Pics/a/c/w.jpg"}), {});
        // Only Pics is read; b is gone together with its picture.
        row("subfolder removed", Change::SubfolderRemoved, strings({"Pics/"}), {},
            strings({"Pics/b/y.gif"}));
        row("subfolder renamed", Change::SubfolderRenamed, strings({"Pics/", "Pics/d/"}),
            strings({"Pics/d/y.gif"}), strings({"Pics/b/y.gif"}));
        // Pics/b is another folder now, so it is read even though its path is the same.
        row("folder replaced at the same path", Change::FolderReplaced,
            strings({"Pics/", "Pics/b/"}), strings({"Pics/b/z.jpg"}), strings({"Pics/b/y.gif"}));
        // Whether a dot-file counts hangs on its own attributes, not on its folder's.
        row("dot-file made read-only", Change::DotFileMadeReadOnly, {},
            strings({"Pics/a/.dot.jpg"}), {});
        // What a link leads to can change with its folder untouched: that folder is always read.
        row("linked picture removed elsewhere", Change::LinkedPictureRemoved, strings({"Pics/a/"}),
            {}, strings({"Pics/a/link.jpg"}));
        // The non-UTF-8 name changes nothing, so nothing is read, yet the name still counts as
        // left out.
        row("name not in UTF-8", Change::NameNotInUtf8, {}, strings({"Pics/b/y.gif"}), {});
    }
    void listEditsReadOnlyTheFoldersThatChanged()
    {
        QFETCH(Change, change);
        QFETCH(bool, everySubfolder);
        QFETCH(QStringList, read);
        QFETCH(QStringList, in);
        QFETCH(QStringList, out);
        // Each row has its own tree, so the changes below don't reach other rows.
        const QString tree = treeFor(change, everySubfolder) + QLatin1Char('/');
        CollectionFixture f;
        f.files.addMany(strings({"/nowhere/one.jpg", "/nowhere/two.jpg"}));
        // Either branch ends in a rebuild, which fills the kept listings that the edit will use.
        if (everySubfolder) {
            f.fakes.dialogs.folderAnswers.enqueue(tree + QStringLiteral("Pics"));
            f.collection.addAllSubfolders();
            // Pics, Pics/a and Pics/b; Spare is not below Pics.
            QCOMPARE(f.folders.count(), 3);
        } else {
            f.folders.add(tree + QStringLiteral("Pics"));
            f.collection.CorrelateListviewsWrapper();
        }

        QDir dir(tree);
        switch (change) {
        case Change::Nothing:
        case Change::NameNotInUtf8:
            break;
        case Change::PictureAdded:
            QVERIFY(QFile(tree + QStringLiteral("Pics/a/new.jpg")).open(QIODevice::WriteOnly));
            break;
        case Change::PictureRemoved:
            QVERIFY(dir.remove(QStringLiteral("Pics/a/x.jpg")));
            break;
        case Change::SubfolderAdded:
            QVERIFY(dir.mkpath(QStringLiteral("Pics/a/c")));
            QVERIFY(QFile(tree + QStringLiteral("Pics/a/c/w.jpg")).open(QIODevice::WriteOnly));
            break;
        case Change::SubfolderRemoved:
            QVERIFY(QDir(tree + QStringLiteral("Pics/b")).removeRecursively());
            break;
        case Change::SubfolderRenamed:
            QVERIFY(dir.rename(QStringLiteral("Pics/b"), QStringLiteral("Pics/d")));
            break;
        case Change::FolderReplaced:
            // Pics/b is moved to the tree's top as Gone and Spare takes its path, so Pics/b now
            // holds z.jpg.
            QVERIFY(dir.rename(QStringLiteral("Pics/b"), QStringLiteral("Gone")));
            QVERIFY(dir.rename(QStringLiteral("Spare"), QStringLiteral("Pics/b")));
            break;
        case Change::DotFileMadeReadOnly:
            // Staged: root may write to any file, read-only or not. Under every spelling of its
            // path a walk may ask with.
            for (const char* path : {"Pics/a/.dot.jpg", "Pics//a/.dot.jpg", "Pics/a//.dot.jpg"})
                f.fakes.fileSystem.attributeOverrides.insert(tree + QString::fromUtf8(path),
                                                             kHiddenArchiveReadOnly);
            break;
        case Change::LinkedPictureRemoved:
            QVERIFY(dir.remove(QStringLiteral("Spare/z.jpg")));
            break;
        }
        // From here on, only what the edit reads is recorded.
        f.fakes.fileSystem.listed.clear();
        f.fakes.fileSystem.askedWritable.clear();
        f.files.select(2);
        // moveUp on row 2 swaps the two files and ends in a rebuild, which is the edit being
        // measured.
        const Rebuilt edited = rebuiltBy(f, [&] { f.collection.moveUp(); });

        QSet<QString> expectedRead;
        for (const QString& folder : std::as_const(read))
            expectedRead << tree + folder;
        // readOnce also fails when the edit lists a folder twice, even where several entries reach
        // that folder.
        QCOMPARE(readOnce(f.fakes.fileSystem.listed), expectedRead);
        // The dot-file is asked about once, however many entries reach its folder.
        QCOMPARE(readOnce(f.fakes.fileSystem.askedWritable),
                 QSet<QString>{tree + QStringLiteral("Pics/a/.dot.jpg")});
        // Exactly what a collection that kept nothing finds, reading every folder once.
        CollectionFixture fresh;
        // The overrides are copied so that both fixtures see the same dot-file.
        fresh.fakes.fileSystem.attributeOverrides = f.fakes.fileSystem.attributeOverrides;
        fresh.files.addAll(f.files.all());
        fresh.folders.addAll(f.folders.all());
        const Rebuilt walked =
            rebuiltBy(fresh, [&] { fresh.collection.CorrelateListviewsWrapper(); });
        // The result is not needed; only its check that no folder is read twice matters.
        readOnce(fresh.fakes.fileSystem.listed);
        QCOMPARE(edited.playlist, walked.playlist);
        QCOMPARE(edited.leftOut, walked.leftOut);
        // Left out once for each entry whose walk reaches its folder, as it would be put in.
        QCOMPARE(edited.leftOut, change == Change::NameNotInUtf8 ? (everySubfolder ? 2 : 1) : 0);
        for (const QString& picture : std::as_const(in))
            QVERIFY2(edited.playlist.contains(tree + picture), qPrintable(picture));
        for (const QString& picture : std::as_const(out))
            QVERIFY2(!edited.playlist.contains(tree + picture), qPrintable(picture));
        // Nested entries put a subfolder's pictures in once for each entry reaching it.
        QCOMPARE(edited.playlist.count(tree + QStringLiteral("Pics/top.jpg")), 1);
        if (change != Change::PictureRemoved)
            QCOMPARE(edited.playlist.count(tree + QStringLiteral("Pics/a/x.jpg")),
                     everySubfolder ? 2 : 1);
    }

    void foldersNoLongerListedAreNotKept()
    {
        CollectionFixture f;
        // The Nothing tree is never changed, so its listings can be kept.
        const QString pics = treeFor(Change::Nothing) + QStringLiteral("/Pics/");
        f.folders.add(pics);
        f.collection.CorrelateListviewsWrapper();
        // Called twice: the second rebuild reads nothing, because the listings are kept.
        f.collection.CorrelateListviewsWrapper();
        QCOMPARE(f.fakes.fileSystem.listed.size(), 3); // Pics, a and b, once
        f.folders.clear();
        // A rebuild with no folder entries drops the kept listings, so adding Pics again reads all
        // three folders again.
        f.collection.CorrelateListviewsWrapper();
        f.folders.add(pics);
        f.collection.CorrelateListviewsWrapper();
        QCOMPARE(f.fakes.fileSystem.listed.size(), 6); // all three again
    }

    // --- adding files ---

    void addImageFilesTakesEveryChosenFile()
    {
        CollectionFixture f;
        QStringList chosen;
        // 25 paths, photo00.jpg to photo24.jpg, and every one must be taken.
        for (int i = 0; i < 25; ++i)
            chosen << QStringLiteral("/pics/photo%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
        f.fakes.dialogs.fileAnswers.enqueue(chosen);
        f.queue.setPosition(7);
        f.collection.addImageFiles();
        QCOMPARE(f.files.texts(), chosen);
        QCOMPARE(f.playlist.texts(), chosen);
        // Adding files sets the queue position to 1.
        QCOMPARE(f.queue.position(), 1);
        const auto asked = f.fakes.dialogs.asked.first();
        QCOMPARE(asked.title,
                 QStringLiteral("Add File(s) - Use Ctrl & Shift to select multiple files"));
        QCOMPARE(
            asked.extra,
            QStringLiteral("All Image Files (*.jpeg;*.jpg;*.bmp;*.gif)|*.jpeg;*.jpg;*.bmp;*.gif"));
        QCOMPARE(f.errorBoxes(), 0);
    }

    void cancellingTheFileDialogChangesNothing()
    {
        CollectionFixture f;
        f.playlist.add(QStringLiteral("stale"));
        f.queue.setPosition(3);
        // No file answer is queued, so the dialog counts as cancelled.
        f.collection.addImageFiles();
        QCOMPARE(f.playlist.texts(), QStringList{QStringLiteral("stale")});
        QCOMPARE(f.queue.position(), 3);
    }

    void addAllImageFilesInFolder()
    {
        CollectionFixture f;
        f.make({QStringLiteral("Pics/x.JPG"), QStringLiteral("Pics/~y.jpg"),
                QStringLiteral("Pics/s/z.jpg"), QStringLiteral("Pics/.h.jpg"),
                QStringLiteral("Pics/n.png")});
        f.fakes.dialogs.textAnswers.enqueue(QStringLiteral("jpg"));
        f.fakes.dialogs.folderAnswers.enqueue(f.at(QStringLiteral("Pics")));
        // Only .jpg files in any case, below Pics as well; ~y.jpg, .h.jpg and n.png are left out.
        f.collection.addAllImageFilesInFolder();
        QCOMPARE(f.files.texts(),
                 f.atAll({QStringLiteral("Pics/x.JPG"), QStringLiteral("Pics/s/z.jpg")}));
        QCOMPARE(f.playlist.texts(), f.files.texts());
        QCOMPARE(f.queue.position(), 1);
        const auto prompt = f.fakes.dialogs.asked[0];
        QCOMPARE(prompt.title, QStringLiteral("Pictavo"));
        QCOMPARE(prompt.text,
                 QStringLiteral("Enter file extension to load:\r\r(* for all files, txt for all "
                                "txt files, doc for all doc files, etc.)"));
        QCOMPARE(prompt.extra, QStringLiteral("jpg"));
        QCOMPARE(f.fakes.dialogs.asked[1].title, QStringLiteral("Please select folder:"));
        QCOMPARE(f.store.GetSetting(Key::LastFolder), f.at(QStringLiteral("Pics")));

        // The answer and the folder are offered next time.
        f.fakes.dialogs.textAnswers.enqueue(QStringLiteral("*"));
        f.fakes.dialogs.folderAnswers.enqueue(f.at(QStringLiteral("Pics/s")));
        f.collection.addAllImageFilesInFolder();
        // asked[2] is the second extension prompt; asked[3], the folder dialog, opens at the last
        // folder.
        QCOMPARE(f.fakes.dialogs.asked[3].extra, f.at(QStringLiteral("Pics")));
        QCOMPARE(f.store.GetSetting(Key::Extension), QStringLiteral("*"));
        // z.jpg is added again, this time matched by *.
        QCOMPARE(f.files.count(), 3);
    }

    void cancellingAddAllStillRebuilds_data()
    {
        QTest::addColumn<bool>("answerExtension");
        QTest::newRow("extension prompt cancelled") << false;
        QTest::newRow("folder dialog cancelled") << true;
    }
    void cancellingAddAllStillRebuilds()
    {
        QFETCH(bool, answerExtension);
        CollectionFixture f;
        // Without a text answer the prompt is cancelled; with one, the folder dialog is cancelled
        // instead.
        if (answerExtension)
            f.fakes.dialogs.textAnswers.enqueue(QStringLiteral("gif"));
        f.playlist.add(QStringLiteral("stale"));
        f.queue.setPosition(4);
        f.collection.addAllImageFilesInFolder();
        QCOMPARE(f.files.count(), 0);
        QCOMPARE(f.playlist.count(), 0);
        QCOMPARE(f.queue.position(), 1);
    }

    void aHostileNameSurvivesEveryStep()
    {
        CollectionFixture f;
        const QString name = QStringLiteral("it's \"a\" $HOME `x` ;ü 日本 %20 &.jpg");
        f.make({QStringLiteral("Pics/") + name});
        f.fakes.dialogs.textAnswers.enqueue(QStringLiteral("jpg"));
        f.fakes.dialogs.folderAnswers.enqueue(f.at(QStringLiteral("Pics")));
        f.collection.addAllImageFilesInFolder();
        const QString path = f.at(QStringLiteral("Pics/") + name);
        QCOMPARE(f.files.texts(), QStringList{path});
        f.folders.add(f.at(QStringLiteral("Pics/")));
        f.collection.CorrelateListviewsWrapper();
        // Once from the file list and once from the folder walk.
        QCOMPARE(f.playlist.texts(), (QStringList{path, path}));
        QVERIFY(f.walk.FileReallyExists(f.playlist.text(2)));
        // Joining the file list for storage and then splitting it again gives the path back.
        QCOMPARE(ListText::splitFiles(ListText::joinFiles(f.files.texts())), QStringList{path});
    }

    void dropsOnTheFileListAreTakenAsTheyCome()
    {
        CollectionFixture f;
        f.make({QStringLiteral("Pics/notes.txt"), QStringLiteral("Pics/")});
        f.queue.setPosition(2);
        f.playlist.add(QStringLiteral("stale"));
        const QStringList dropped =
            f.atAll({QStringLiteral("Pics"), QStringLiteral("Pics/notes.txt")});
        // Drops are taken without checks or a rebuild: a folder and a text file enter the file
        // list, and the stale playlist and the position stay.
        f.collection.dropOnFileList(dropped);
        QCOMPARE(f.files.texts(), dropped);
        QCOMPARE(f.playlist.texts(), QStringList{QStringLiteral("stale")});
        QCOMPARE(f.queue.position(), 2);
    }

    void dropsOnTheFolderListTakeFoldersOnly()
    {
        CollectionFixture f;
        f.make({QStringLiteral("Pics/a.jpg"), QStringLiteral("More/")});
        // Only existing folders are taken, each given a trailing separator. The picture and Gone
        // are left out, and nothing is rebuilt.
        f.collection.dropOnFolderList(f.atAll({QStringLiteral("Pics"), QStringLiteral("Pics/a.jpg"),
                                               QStringLiteral("More/"), QStringLiteral("Gone")}));
        QCOMPARE(f.folders.texts(), f.atAll({QStringLiteral("Pics/"), QStringLiteral("More/")}));
        QCOMPARE(f.playlist.count(), 0);
    }

    // --- adding folders ---

    void addFolderEntries_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("entry");
        QTest::newRow("plain folder") << "/srv/Pics"
                                      << "/srv/Pics/";
        QTest::newRow("the root") << "/"
                                  << "/";
        // The leading double separator is kept.
        QTest::newRow("network-style path") << "//server/share"
                                            << "//server/share/";
    }
    void addFolderEntries()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, entry);
        CollectionFixture f;
        // The rebuild that follows must not walk the real root.
        f.fakes.fileSystem.fakeListings.insert(QStringLiteral("/"), FolderListing{});
        f.fakes.dialogs.folderAnswers.enqueue(chosen);
        f.collection.addFolder();
        QCOMPARE(f.folders.texts(), QStringList{entry});
        // The setting holds the path as chosen, without the trailing separator.
        QCOMPARE(f.store.GetSetting(Key::LastFolderDot), chosen);
    }

    void addFolderTwiceGivesPicturesTwice()
    {
        CollectionFixture f;
        f.make({QStringLiteral("Pics/a.jpg")});
        for (int i = 0; i < 2; ++i)
            f.fakes.dialogs.folderAnswers.enqueue(f.at(QStringLiteral("Pics")));
        f.queue.setPosition(5);
        f.collection.addFolder();
        f.collection.addFolder();
        QCOMPARE(f.folders.count(), 2);
        QCOMPARE(f.playlist.count(), 2);
        // Adding a folder leaves the queue position alone, unlike adding files.
        QCOMPARE(f.queue.position(), 5);
        // The second dialog opened where the first one ended.
        QCOMPARE(f.fakes.dialogs.asked[1].extra, f.at(QStringLiteral("Pics")));
        QCOMPARE(f.fakes.dialogs.asked[0].title, QStringLiteral("Please select folder:"));
    }

    void cancellingAFolderDialogStillRebuilds()
    {
        CollectionFixture f;
        f.playlist.add(QStringLiteral("stale"));
        // No folder answers are queued, so both dialogs count as cancelled.
        f.collection.addFolder();
        QCOMPARE(f.playlist.count(), 0);
        f.playlist.add(QStringLiteral("stale"));
        f.collection.addAllSubfolders();
        QCOMPARE(f.playlist.count(), 0);
        QCOMPARE(f.folders.count(), 0);
    }

    void namesNotInUtf8AreLeftOutButNotSilently()
    {
        CollectionFixture f;
        f.make({QStringLiteral("Pics/good.jpg"), QStringLiteral("Pics/sub/")});
        // A Latin-1 "café.jpg", and a Latin-1 folder with a picture in it.
        const QByteArray sub = QFile::encodeName(f.at(QStringLiteral("Pics/sub")));
        // Made through byte paths, since Qt can't name them: a file whose name is not UTF-8, and a
        // folder of that kind holding in.jpg.
        QCOMPARE(::close(::creat(QByteArray(sub + "/caf\xe9.jpg").constData(), 0644)), 0);
        QCOMPARE(::mkdir(QByteArray(sub + "/d\xe9j\xe0").constData(), 0755), 0);
        QCOMPARE(::close(::creat(QByteArray(sub + "/d\xe9j\xe0/in.jpg").constData(), 0644)), 0);
        f.folders.add(f.at(QStringLiteral("Pics/")));
        f.collection.CorrelateListviewsWrapper();
        QCOMPARE(f.playlist.texts(), QStringList{f.at(QStringLiteral("Pics/good.jpg"))});
        // One box covers both names; the bad folder is counted once, without its contents.
        QCOMPARE(f.errorBoxes(), 1);
        const QString text = f.fakes.dialogs.messages().first().text;
        QVERIFY2(text.startsWith(QStringLiteral("2 pictures or folders left out: their names are "
                                                "not valid UTF-8, which Pictavo cannot carry. "
                                                "The first is in ") +
                                 f.at(QStringLiteral("Pics/sub/"))),
                 qPrintable(text));

        // Said once: rebuilding again with nothing changed adds no box.
        f.collection.CorrelateListviewsWrapper();
        QCOMPARE(f.errorBoxes(), 1);
        ::unlink(QByteArray(sub + "/d\xe9j\xe0/in.jpg").constData());
        ::rmdir(QByteArray(sub + "/d\xe9j\xe0").constData());
        ::unlink(QByteArray(sub + "/caf\xe9.jpg").constData());
    }

    void foldersWhosePathHoldsTheListSeparatorAreRefused_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QStringList>("added"); // relative to the fixture
        QTest::addColumn<QString>("refused");
        QTest::newRow("folder dialog")
            << QStringLiteral("add") << QStringList() << QStringLiteral("Pics/semi;dir");
        QTest::newRow("subfolders dialog, chosen")
            << QStringLiteral("all") << QStringList() << QStringLiteral("Pics/semi;dir");
        // The chosen folder and its good subfolder are added, and the refused folder is named with
        // its trailing separator.
        QTest::newRow("subfolders dialog, below")
            << QStringLiteral("all below") << strings({"Pics/", "Pics/ok/"})
            << QStringLiteral("Pics/semi;dir/");
        QTest::newRow("drop") << QStringLiteral("drop") << strings({"Pics/ok/"})
                              << QStringLiteral("Pics/semi;dir");
    }
    void foldersWhosePathHoldsTheListSeparatorAreRefused()
    {
        QFETCH(QString, how);
        QFETCH(QStringList, added);
        QFETCH(QString, refused);
        CollectionFixture f;
        f.make({QStringLiteral("Pics/semi;dir/a.jpg"), QStringLiteral("Pics/ok/b.jpg")});
        if (how == QStringLiteral("add")) {
            f.fakes.dialogs.folderAnswers.enqueue(f.at(QStringLiteral("Pics/semi;dir")));
            f.collection.addFolder();
        } else if (how == QStringLiteral("all")) {
            f.fakes.dialogs.folderAnswers.enqueue(f.at(QStringLiteral("Pics/semi;dir")));
            f.collection.addAllSubfolders();
        } else if (how == QStringLiteral("all below")) {
            f.fakes.dialogs.folderAnswers.enqueue(f.at(QStringLiteral("Pics")));
            f.collection.addAllSubfolders();
        } else {
            f.collection.dropOnFolderList(
                {f.at(QStringLiteral("Pics/semi;dir")), f.at(QStringLiteral("Pics/ok"))});
        }
        // The expected entries are made absolute here.
        QStringList expected;
        for (const QString& a : std::as_const(added))
            expected.append(f.at(a));
        QCOMPARE(f.folders.texts(), expected);
        const auto boxes = f.fakes.dialogs.messages();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first().icon, Dialogs::Icon::Warning);
        QVERIFY2(boxes.first().text.contains(QLatin1Char('"') + f.at(refused) +
                                             QStringLiteral("\" can't be added")),
                 qPrintable(boxes.first().text));
    }

    // The stored file list's separator in a file's path: refused with a box, the others added,
    // however the files come in.
    void filesWhosePathHoldsTheListSeparatorAreRefused_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QStringList>("added"); // relative to the fixture
        QTest::addColumn<QString>("refused");
        // The stored file list's separator, placed inside a file name.
        const QString odd = QStringLiteral("Pics/a||MySeparator||b.jpg");
        QTest::newRow("files dialog")
            << QStringLiteral("dialog") << strings({"Pics/ok.jpg"}) << odd;
        QTest::newRow("all files in a folder")
            << QStringLiteral("folder") << strings({"Pics/ok.jpg"}) << odd;
        // A separator in a folder's name refuses the files below that folder.
        QTest::newRow("all files in a folder, the separator in a folder's name")
            << QStringLiteral("folder below") << strings({"Pics/ok.jpg"})
            << QStringLiteral("Pics/x||MySeparator||y/c.jpg");
        QTest::newRow("drop") << QStringLiteral("drop") << strings({"Pics/ok.jpg"}) << odd;
    }
    void filesWhosePathHoldsTheListSeparatorAreRefused()
    {
        QFETCH(QString, how);
        QFETCH(QStringList, added);
        QFETCH(QString, refused);
        CollectionFixture f;
        f.make({QStringLiteral("Pics/ok.jpg"), refused});
        const QStringList both = f.atAll({QStringLiteral("Pics/ok.jpg"), refused});
        if (how == QStringLiteral("dialog")) {
            f.fakes.dialogs.fileAnswers.enqueue(both);
            f.collection.addImageFiles();
        } else if (how.startsWith(QStringLiteral("folder"))) {
            f.fakes.dialogs.textAnswers.enqueue(QStringLiteral("jpg"));
            f.fakes.dialogs.folderAnswers.enqueue(f.at(QStringLiteral("Pics")));
            f.collection.addAllImageFilesInFolder();
        } else {
            f.collection.dropOnFileList(both);
        }
        QCOMPARE(f.files.texts(), f.atAll(added));
        const auto boxes = f.fakes.dialogs.messages();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first().icon, Dialogs::Icon::Warning);
        QVERIFY2(boxes.first().text.contains(QLatin1Char('"') + f.at(refused) +
                                             QStringLiteral("\" can't be added")),
                 qPrintable(boxes.first().text));
        // Stored and read back, the list is what was added.
        QCOMPARE(ListText::splitFiles(ListText::joinFiles(f.files.texts())), f.atAll(added));
    }

    void addAllSubfolders()
    {
        CollectionFixture f;
        f.make({QStringLiteral("Pics/A/A1/deep.jpg"), QStringLiteral("Pics/A/a.jpg"),
                QStringLiteral("Pics/B/")});
        f.fakes.dialogs.folderAnswers.enqueue(f.at(QStringLiteral("Pics")));
        f.collection.addAllSubfolders();
        const QStringList entries = f.folders.texts();
        // The chosen folder first, then its children in either order, then the grandchild.
        QCOMPARE(entries.size(), 4);
        QCOMPARE(entries[0], f.at(QStringLiteral("Pics/")));
        QCOMPARE(QSet<QString>(entries.begin() + 1, entries.begin() + 3),
                 QSet<QString>({f.at(QStringLiteral("Pics/A/")), f.at(QStringLiteral("Pics/B/"))}));
        QCOMPARE(entries[3], f.at(QStringLiteral("Pics/A/A1/")));
        QCOMPARE(f.playlist.texts().count(f.at(QStringLiteral("Pics/A/a.jpg"))), 2);
        // deep.jpg is reached by the Pics, Pics/A and Pics/A/A1 entries.
        QCOMPARE(f.playlist.texts().count(f.at(QStringLiteral("Pics/A/A1/deep.jpg"))), 3);
        QCOMPARE(f.pointer.value(), int(Pointer::Default));
    }

    void addAllSubfoldersOfANetworkPathGivesOneEntry()
    {
        CollectionFixture f;
        f.fakes.dialogs.folderAnswers.enqueue(QStringLiteral("//server/share"));
        f.collection.addAllSubfolders();
        // A network-style path with nothing below it gives only its own entry.
        QCOMPARE(f.folders.texts(), QStringList{QStringLiteral("//server/share/")});
    }

    // --- editing ---

    void moveUpAndDown_data()
    {
        QTest::addColumn<bool>("up");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<int>("selectedAfter");
        // Rows are counted from 1, and 0 means nothing is selected.
        QTest::newRow("up from 3 of 5") << true << 3 << strings({"1", "3", "2", "4", "5"}) << 2;
        QTest::newRow("down from 3 of 5") << false << 3 << strings({"1", "2", "4", "3", "5"}) << 4;
        // Moves past either end change nothing and keep the selection.
        QTest::newRow("up from the first") << true << 1 << strings({"1", "2", "3", "4", "5"}) << 1;
        QTest::newRow("down from the last")
            << false << 5 << strings({"1", "2", "3", "4", "5"}) << 5;
        QTest::newRow("down with nothing selected")
            << false << 0 << strings({"1", "2", "3", "4", "5"}) << 0;
    }
    void moveUpAndDown()
    {
        QFETCH(bool, up);
        QFETCH(int, selected);
        QFETCH(QStringList, after);
        QFETCH(int, selectedAfter);
        CollectionFixture f;
        f.files.addMany(strings({"1", "2", "3", "4", "5"}));
        if (selected)
            f.files.select(selected);
        f.queue.setPosition(4);
        // Each move rebuilds the playlist, yet the queue position stays.
        up ? f.collection.moveUp() : f.collection.moveDown();
        QCOMPARE(f.files.texts(), after);
        QCOMPARE(f.files.selectedIndex(), selectedAfter);
        QCOMPARE(f.playlist.texts(), after); // rebuilt, in the new order
        QCOMPARE(f.queue.position(), 4);
        QCOMPARE(f.errorBoxes(), 0);
    }

    void movesDoNothingWhileBusy()
    {
        CollectionFixture f;
        f.files.addMany(strings({"1", "2"}));
        f.files.select(2);
        f.playlist.add(QStringLiteral("stale"));
        // The hourglass marks a walk in progress, so the move is refused and nothing is rebuilt.
        f.pointer.set(Pointer::Hourglass);
        f.collection.moveUp();
        QCOMPARE(f.files.texts(), strings({"1", "2"}));
        QCOMPARE(f.playlist.texts(), QStringList{QStringLiteral("stale")});
    }

    void clearList_data()
    {
        QTest::addColumn<bool>("busy");
        QTest::newRow("idle") << false;
        QTest::newRow("during a walk") << true;
    }
    void clearList()
    {
        QFETCH(bool, busy);
        CollectionFixture f;
        f.make({QStringLiteral("Pics/a.jpg")});
        f.files.addMany(strings({"/1.jpg", "/2.jpg"}));
        f.folders.add(f.at(QStringLiteral("Pics/")));
        f.queue.setPosition(2);
        if (busy)
            f.pointer.set(Pointer::Hourglass);
        f.collection.clearList();
        // A busy clear keeps the file list but still rebuilds, giving 2 files plus a.jpg, or a.jpg
        // alone when idle. The folder list is kept either way.
        QCOMPARE(f.files.count(), busy ? 2 : 0);
        QCOMPARE(f.folders.count(), 1);
        QCOMPARE(f.playlist.texts().last(), f.at(QStringLiteral("Pics/a.jpg")));
        QCOMPARE(f.playlist.count(), busy ? 3 : 1);
        QCOMPARE(f.queue.position(), 1);
    }

    void doubleClickRemovesAFileButKeepsThePlaylist()
    {
        CollectionFixture f;
        f.files.addMany(strings({"/1.jpg", "/2.jpg"}));
        f.collection.CorrelateListviewsWrapper();
        f.files.select(1);
        f.queue.setPosition(2);
        // Removes the selected file without a rebuild and resets the position to 1.
        f.collection.removeFile();
        QCOMPARE(f.files.texts(), strings({"/2.jpg"}));
        QCOMPARE(f.playlist.texts(), strings({"/1.jpg", "/2.jpg"}));
        QCOMPARE(f.queue.position(), 1);
    }

    void removingAFolderRebuilds()
    {
        CollectionFixture f;
        f.make({QStringLiteral("A/a.jpg"), QStringLiteral("B/b.jpg")});
        f.folders.addMany(f.atAll({QStringLiteral("A/"), QStringLiteral("B/")}));
        f.folders.select(1);
        f.collection.removeFolder();
        QCOMPARE(f.folders.texts(), f.atAll({QStringLiteral("B/")}));
        QCOMPARE(f.playlist.texts(), f.atAll({QStringLiteral("B/b.jpg")}));
        // An empty list only rebuilds.
        CollectionFixture g;
        g.playlist.add(QStringLiteral("stale"));
        // Nothing is selected in an empty folder list.
        g.collection.removeFolder();
        QCOMPARE(g.playlist.count(), 0);
    }

    void draggingSwapsTextsAsItGoes()
    {
        // The in-memory list has no geometry: rows are stood in for by a list whose
        // itemAt reads the y coordinate as the row.
        struct Rows final : public ListControl
        {
            // items holds the texts, and every list call passes through to it.
            StringListControl items;
            int count() const override { return items.count(); }
            QString text(int i) const override { return items.text(i); }
            void setText(int i, const QString& t) override { items.setText(i, t); }
            void add(const QString& t) override { items.add(t); }
            void addAll(const TextList& t) override { items.addAll(t); }
            TextList all() const override { return items.all(); }
            void insert(int i, const QString& t) override { items.insert(i, t); }
            void remove(int i) override { items.remove(i); }
            void clear() override { items.clear(); }
            int selectedIndex() const override { return items.selectedIndex(); }
            void select(int i) override { items.select(i); }
            void ensureVisible(int i) override { shown = i; }
            int itemAt(const QPoint& p) const override
            {
                // Rows 1 to count; 0 for anything off the list.
                return p.y() >= 1 && p.y() <= count() ? p.y() : 0;
            }
            // Rows 2 to 4 count as on screen, so moves at their edges scroll.
            int firstVisible() const override { return 2; }
            int lastVisible() const override { return 4; }
            void takeFocus() override {}
            int shown = 0;
        } rows;
        rows.addMany(strings({"a", "b", "b", "c", "d", "e"}));
        PlainPointer pointer;
        FileListDrag drag(rows, pointer);
        drag.press();
        drag.itemClick(1);
        // Row 1 dragged to row 2 swaps their texts.
        drag.move(QPoint(0, 2)); // a passes b
        QCOMPARE(rows.items.texts(), strings({"b", "a", "b", "c", "d", "e"}));
        // Row 2 is the first visible row, so the row above it is brought into view.
        QCOMPARE(rows.shown, 1); // at the first visible row: the row above comes into view
        drag.move(QPoint(0, 2)); // same place: nothing
        // From row 2 to row 5: a and d swap, the rows between stay as they are, and the selection
        // follows to 5.
        drag.move(QPoint(0, 5)); // skipping rows swaps directly
        QCOMPARE(rows.items.texts(), strings({"b", "d", "b", "c", "a", "e"}));
        QCOMPARE(rows.selectedIndex(), 5);
        drag.release();
        // After the release, moves do nothing.
        drag.move(QPoint(0, 1));
        QCOMPARE(rows.items.texts(), strings({"b", "d", "b", "c", "a", "e"}));
        // An item over one with the same text swaps nothing.
        drag.press();
        drag.itemClick(1);
        // Rows 1 and 3 both hold b; with equal texts nothing is swapped, and the selection stays
        // at 1.
        drag.move(QPoint(0, 3));
        QCOMPARE(rows.items.texts(), strings({"b", "d", "b", "c", "a", "e"}));
        QCOMPARE(rows.selectedIndex(), 1);
    }
};

QTEST_GUILESS_MAIN(TestCollection)
#include "tst_collection.moc"
