/*
 * Qt Test cases that drive a settings store over a real INI file and check what reaches the disk:
 * defaults on an empty store, writes that replace the file by rename, skipped rewrites of
 * unchanged values, held writes, list text forms, unwritable or full disks, damaged files, foreign
 * bytes kept as they were, and threads writing at once. Most tests build a Store bundle on one
 * path inside a temporary folder, which cleanup empties after each test function and each data
 * row. Captured dialogs let a test count reports. The report-counting tests swap in scripted
 * settings and a hand-driven clock so that only the store's own episode logic decides what is
 * shown.
 */
#include "FakeDialogs.h"
#include "FakeSettings.h"
#include "TinyDisk.h"
#include "core/ErrorReport.h"
#include "core/SettingsStore.h"
#include "platform/linux/IniFile.h"
#include "platform/linux/IniSettings.h"

#include <QtTest>

#include <atomic>
#include <sys/stat.h>
#include <thread>

namespace {
// A file that can't be opened gives an empty array, so comparing against an empty array can't tell
// a missing file from an empty one.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Truncates first, so the file holds exactly the given bytes even if a longer file was there
// before; a failed open fails the calling test.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// The inode tells an in-place rewrite (same inode) from a new file renamed over the old one (new
// inode); the zero-initialized stat struct makes a failed stat return 0.
ino_t inodeOf(const QString& path)
{
    struct stat st
    {
    };
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_ino;
}

// One store over a real INI file.
struct Store
{
    // The initializers rely on declaration order: dialogs is built before errors uses it, and ini
    // and errors before store takes them, so reordering the fields would hand unbuilt objects
    // along.
    explicit Store(const QString& path) : ini(path), errors(dialogs), store(ini, errors) {}
    IniSettings ini;
    FakeDialogs dialogs;
    ErrorReport errors;
    SettingsStore store;
};
} // namespace

// Every test shares one temporary folder that lives as long as this object, and one file name in
// it, so a store pointed at path() finds what an earlier step in the same test wrote.
class TestSettingsStore : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString path() const { return m_dir.filePath(QStringLiteral("Trelvane.ini")); }

private Q_SLOTS:
    // Qt Test runs this after every test function and every data row, so each row starts with no
    // settings file. Only plain files are removed, which is why the test that makes a folder at
    // the settings path removes it itself.
    void cleanup()
    {
        // The settings file and any copy of it kept aside.
        QDir dir(m_dir.path());
        for (const QString& name : dir.entryList(QDir::Files))
            dir.remove(name);
    }

    // One row per key, with the text GetSetting must give when no file exists; an empty QString
    // marks keys with no default.
    void defaultsOfAnEmptyStore_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("Snapshot") << Key::Snapshot << QString();
        QTest::newRow("StartStopState") << Key::StartStopState << QStringLiteral("On");
        QTest::newRow("Windows Startup") << Key::WindowsStartup << QStringLiteral("Off");
        QTest::newRow("Minimized") << Key::Minimized << QStringLiteral("Off");
        QTest::newRow("Image Files") << Key::ImageFiles << QString();
        QTest::newRow("Listview5") << Key::Listview5 << QString();
        QTest::newRow("Check1") << Key::Check1 << QStringLiteral("1");
        QTest::newRow("Weekly") << Key::Weekly << QStringLiteral("Monday");
        QTest::newRow("Text1") << Key::Text1 << QStringLiteral("0");
        QTest::newRow("Text2") << Key::Text2 << QStringLiteral("30");
        QTest::newRow("Text3") << Key::Text3 << QStringLiteral("0");
        QTest::newRow("Option1") << Key::Option1 << QStringLiteral("0");
        QTest::newRow("Option2") << Key::Option2 << QStringLiteral("0");
        QTest::newRow("Option3") << Key::Option3 << QStringLiteral("1");
        QTest::newRow("Extension") << Key::Extension << QStringLiteral("jpg");
        QTest::newRow("LastFolder") << Key::LastFolder << QString();
        QTest::newRow("LastFolderDot") << Key::LastFolderDot << QString();
    }
    // Besides the default value, the test requires that a read neither creates the file nor asks
    // anything through the dialogs.
    void defaultsOfAnEmptyStore()
    {
        QFETCH(QString, key);
        QFETCH(QString, expected);
        Store s(path());
        QCOMPARE(s.store.GetSetting(key), expected);
        QVERIFY2(!QFile::exists(path()), "reading must not create the file");
        QCOMPARE(s.dialogs.asked.size(), 0);
    }

    // The check goes through a separate QSettings reader, so the value must already be in the file
    // after SaveSetting returns, with no flush or destructor needed.
    void everyWriteReachesTheFileAtOnce()
    {
        Store s(path());
        s.store.SaveSetting(Key::StartStopState, QStringLiteral("Off"));
        s.store.SaveSetting(Key::WindowsStartup, QStringLiteral("On"));
        const QByteArray text = fileBytes(path());
        QVERIFY(text.contains("[Pictavo]"));
        QVERIFY(text.contains("StartStopState=Off"));
        // A fresh reader of the file, as the next start would be.
        QSettings raw(path(), QSettings::IniFormat);
        QCOMPARE(raw.value(QStringLiteral("Pictavo/Windows Startup")).toString(),
                 QStringLiteral("On"));
    }

    // The second save changes the value, so a write must happen; the inode comparison then
    // requires a rename, and the folder listing requires that no temporary file is left beside it.
    void aWriteReplacesTheFileWhole()
    {
        Store s(path());
        s.store.SaveSetting(Key::Text1, QStringLiteral("1"));
        const ino_t before = inodeOf(path());
        s.store.SaveSetting(Key::Text1, QStringLiteral("2"));
        // A new inode means the new content was renamed into place, never written over the old.
        QVERIFY(inodeOf(path()) != before);
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files),
                 QStringList{QStringLiteral("Trelvane.ini")});
    }

    // The first save creates the file; saving the same value again must keep the same inode.
    void aValueTheFileAlreadyHoldsIsNotWrittenAgain()
    {
        // Start-up sets every control to what the file holds: that must not rewrite a file
        // that may hold lists of many megabytes, once per control.
        Store s(path());
        s.store.SaveSetting(Key::Text1, QStringLiteral("1"));
        const ino_t written = inodeOf(path());
        // After another Store writes 7, saving 1 again from s must rewrite, so the skip has to
        // compare against the file's current content and not against what s last wrote.
        s.store.SaveSetting(Key::Text1, QStringLiteral("1"));
        QCOMPARE(inodeOf(path()), written);
        // What another writer changed meanwhile is seen: the value is written again.
        Store other(path());
        other.store.SaveSetting(Key::Text1, QStringLiteral("7"));
        s.store.SaveSetting(Key::Text1, QStringLiteral("1"));
        QCOMPARE(Store(path()).store.GetSetting(Key::Text1), QStringLiteral("1"));
        // So is a file removed meanwhile.
        QFile::remove(path());
        s.store.SaveSetting(Key::Text1, QStringLiteral("1"));
        QCOMPARE(Store(path()).store.GetSetting(Key::Text1), QStringLiteral("1"));
    }

    // While writes are held, reads from the same store must already return the newest held values
    // (Text2 ends at 4, not 3) and the file's inode must stay unchanged until releaseWrites stores
    // them all in one replacement.
    void heldWritesAreSeenAtOnceAndStoredTogether()
    {
        Store s(path());
        s.store.SaveSetting(Key::Text1, QStringLiteral("1"));
        const ino_t before = inodeOf(path());
        s.store.holdWrites();
        s.store.SaveSetting(Key::Text1, QStringLiteral("2"));
        s.store.SaveSetting(Key::Text2, QStringLiteral("3"));
        s.store.SaveSetting(Key::Text2, QStringLiteral("4"));
        QCOMPARE(s.store.GetSetting(Key::Text1), QStringLiteral("2"));
        QCOMPARE(s.store.GetSetting(Key::Text2), QStringLiteral("4"));
        QCOMPARE(inodeOf(path()), before); // nothing written yet
        s.store.releaseWrites();
        QVERIFY(inodeOf(path()) != before);
        Store next(path());
        QCOMPARE(next.store.GetSetting(Key::Text1), QStringLiteral("2"));
        QCOMPARE(next.store.GetSetting(Key::Text2), QStringLiteral("4"));
        // Released, writes go straight to the file again.
        s.store.SaveSetting(Key::Text3, QStringLiteral("5"));
        QCOMPARE(Store(path()).store.GetSetting(Key::Text3), QStringLiteral("5"));
        // Let go, what was gathered goes with the next write.
        s.store.holdWrites();
        s.store.SaveSetting(Key::Text1, QStringLiteral("8"));
        s.store.letGoWrites();
        QCOMPARE(Store(path()).store.GetSetting(Key::Text1), QStringLiteral("2"));
        s.store.SaveSetting(Key::Text2, QStringLiteral("9"));
        QCOMPARE(Store(path()).store.GetSetting(Key::Text1), QStringLiteral("8"));
        QCOMPARE(Store(path()).store.GetSetting(Key::Text2), QStringLiteral("9"));
        QCOMPARE(s.dialogs.messages().size(), 0);
    }

    // The settings path lies below a plain file, so no folder can be made there; both held saves
    // must stay silent and the one failure must surface once, at releaseWrites, naming the
    // blocking path.
    void aHeldWriteThatFailsIsReportedAtTheRelease()
    {
        const QString blocker = m_dir.filePath(QStringLiteral("not-a-folder"));
        writeBytes(blocker, "x");
        Store s(blocker + QStringLiteral("/Trelvane.ini"));
        s.store.holdWrites();
        s.store.SaveSetting(Key::Text1, QStringLiteral("2"));
        s.store.SaveSetting(Key::Text2, QStringLiteral("3"));
        QCOMPARE(s.dialogs.messages().size(), 0);
        s.store.releaseWrites();
        QCOMPARE(s.dialogs.messages().size(), 1);
        QVERIFY(s.dialogs.messages().first().text.contains(blocker));
        // Even though storing failed, the held value is still what the store returns.
        QCOMPARE(s.store.GetSetting(Key::Text2), QStringLiteral("3"));
    }

    // About 3000 paths with a non-ASCII letter make one long value. Each later write of another
    // key rewrites the whole file, and the value must come back intact from the same store, from a
    // fresh store, and after that fresh store writes too.
    void aLongValueReadsBackAfterOtherKeysAreWritten()
    {
        QStringList files;
        for (int i = 0; i < 3000; ++i)
            files << QStringLiteral("/home/u/Pictures/%1/pict\u00e9 %2.jpg").arg(i % 40).arg(i);
        const QString joined = ListText::joinFiles(files);
        Store s(path());
        s.store.SaveSetting(Key::ImageFiles, joined);
        s.store.SaveSetting(Key::Text1, QStringLiteral("2"));
        QCOMPARE(s.store.GetSetting(Key::ImageFiles), joined);
        Store next(path());
        QCOMPARE(next.store.GetSetting(Key::ImageFiles), joined);
        next.store.SaveSetting(Key::Text2, QStringLiteral("5"));
        QCOMPARE(next.store.GetSetting(Key::ImageFiles), joined);
        QCOMPARE(Store(path()).store.GetSetting(Key::ImageFiles), joined);
    }

    // Both stores share one file. Each read must reflect the other store's latest write, so a
    // value read earlier (the default 30) must not be cached past another writer's change.
    void readsSeeWhatAnotherWriterStored()
    {
        Store first(path());
        Store second(path());
        QCOMPARE(second.store.GetSetting(Key::Text2), QStringLiteral("30"));
        first.store.SaveSetting(Key::Text2, QStringLiteral("45"));
        QCOMPARE(second.store.GetSetting(Key::Text2), QStringLiteral("45"));
        second.store.SaveSetting(Key::Weekly, QStringLiteral("Friday"));
        QCOMPARE(first.store.GetSetting(Key::Weekly), QStringLiteral("Friday"));
        QCOMPARE(first.store.GetSetting(Key::Text2), QStringLiteral("45"));
    }

    // With XDG_CONFIG_HOME set to the temporary folder, the default path must be the settings file
    // name directly in that folder, which is exactly path().
    void defaultPathFollowsXdgConfigHome()
    {
        const QByteArray old = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", m_dir.path().toUtf8());
        QCOMPARE(IniSettings::defaultPath(), path());
        qputenv("XDG_CONFIG_HOME", old);
    }

    // Each row gives list items and their stored text, checked both ways: files are joined with
    // ListText::FileSeparator and folders with a semicolon, and an empty list is stored as an
    // empty string.
    void listTextForms_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("items");
        const QString sep = ListText::FileSeparator;
        QTest::newRow("three files")
            << "files"
            << (QStringLiteral("/p/a.jpg") + sep + QStringLiteral("/p/b.jpg") + sep +
                QStringLiteral("/p/c.jpg"))
            << QStringList{QStringLiteral("/p/a.jpg"), QStringLiteral("/p/b.jpg"),
                           QStringLiteral("/p/c.jpg")};
        QTest::newRow("one file") << "files" << QStringLiteral("/p/a.jpg")
                                  << QStringList{QStringLiteral("/p/a.jpg")};
        QTest::newRow("no files") << "files" << QString() << QStringList();
        QTest::newRow("one folder")
            << "folders" << QStringLiteral("/p/") << QStringList{QStringLiteral("/p/")};
        QTest::newRow("two folders") << "folders" << QStringLiteral("/p/;/q/")
                                     << QStringList{QStringLiteral("/p/"), QStringLiteral("/q/")};
        QTest::newRow("no folders") << "folders" << QString() << QStringList();
    }
    void listTextForms()
    {
        QFETCH(QString, kind);
        QFETCH(QString, stored);
        QFETCH(QStringList, items);
        // The kind column chooses the join and split pair for the row.
        const bool files = kind == QStringLiteral("files");
        QCOMPARE(files ? ListText::joinFiles(items) : ListText::joinFolders(items), stored);
        QCOMPARE(files ? ListText::splitFiles(stored) : ListText::splitFolders(stored), items);
    }

    // Splitting rules taken from the rows: for folders, empty and whitespace-only pieces are
    // dropped and the pieces kept are not trimmed; for files, only empty pieces are dropped, so a
    // piece of two spaces survives.
    void splittingDropsEmptyPieces_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("folders with empty and blank pieces")
            << "folders" << QStringLiteral("/A;;  ;/B")
            << QStringList{QStringLiteral("/A"), QStringLiteral("/B")};
        QTest::newRow("folder pieces are kept untrimmed")
            << "folders" << QStringLiteral(" /A ;/B")
            << QStringList{QStringLiteral(" /A "), QStringLiteral("/B")};
        QTest::newRow("doubled file separator")
            << "files" << QStringLiteral("/a.jpg||MySeparator||||MySeparator||/b.jpg")
            << QStringList{QStringLiteral("/a.jpg"), QStringLiteral("/b.jpg")};
        QTest::newRow("file pieces are not trimmed")
            << "files" << QStringLiteral(" /a.jpg||MySeparator||  ")
            << QStringList{QStringLiteral(" /a.jpg"), QStringLiteral("  ")};
        // The folder form has no escape for a semicolon, so a folder name holding one comes back
        // as two entries.
        QTest::newRow("a folder holding ; comes back as several")
            << "folders" << QStringLiteral("/x;y/")
            << QStringList{QStringLiteral("/x"), QStringLiteral("y/")};
    }
    void splittingDropsEmptyPieces()
    {
        QFETCH(QString, kind);
        QFETCH(QString, stored);
        QFETCH(QStringList, items);
        QCOMPARE(kind == QStringLiteral("files") ? ListText::splitFiles(stored)
                                                 : ListText::splitFolders(stored),
                 items);
    }

    // The rows hold characters that INI files give meaning to (=, commas, quotes, brackets,
    // backslash, semicolons, percent signs), text that looks like a section header, non-ASCII
    // letters, and a repeated file, which must also come back twice.
    void listsRoundTripThroughTheFile_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("folders");
        QTest::newRow("plain") << QStringList{QStringLiteral("/home/u/a.jpg"),
                                              QStringLiteral("/home/u/a.jpg")}
                               << QStringList{QStringLiteral("/home/u/Pictures/")};
        QTest::newRow("hostile characters")
            << QStringList{QStringLiteral("/home/u/my pics/x=1,2 \"q\".jpg"),
                           QStringLiteral("/tmp/@at #hash [b] \\back.gif"),
                           QStringLiteral("/tmp/semi;colon.bmp"),
                           QStringLiteral("/tmp/%20 %s $HOME `x`.jpg")}
            << QStringList{QStringLiteral("/home/u/a=b, \"c\"/"),
                           QStringLiteral("/tmp/[Pictavo]/")};
        QTest::newRow("non-ASCII letters")
            << QStringList{QStringLiteral("/home/zoë/Bilder/Ünïcödé/日本の写真.jpg"),
                           QStringLiteral("/srv/Фото/ñ.jpeg")}
            << QStringList{QStringLiteral("/home/zoë/Bilder/"), QStringLiteral("/srv/Фото/")};
        QTest::newRow("empty lists") << QStringList() << QStringList();
    }
    void listsRoundTripThroughTheFile()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, folders);
        {
            Store s(path());
            s.store.SaveSetting(Key::ImageFiles, ListText::joinFiles(files));
            s.store.SaveSetting(Key::Listview5, ListText::joinFolders(folders));
        }
        Store next(path());
        QCOMPARE(ListText::splitFiles(next.store.GetSetting(Key::ImageFiles)), files);
        QCOMPARE(ListText::splitFolders(next.store.GetSetting(Key::Listview5)), folders);
        QCOMPARE(next.dialogs.asked.size(), 0);
    }

    // The asBool column is 1 for true, 0 for false and -1 when toBool must give no value; for
    // example "-1" converts to true while "yes" and the empty string do not convert.
    void storedOptionsAndNumbersConvert_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("asBool"); // -1 means does not convert
        QTest::newRow("True") << QStringLiteral("True") << 1;
        QTest::newRow("False") << QStringLiteral("False") << 0;
        QTest::newRow("numeric default 1") << QStringLiteral("1") << 1;
        QTest::newRow("numeric default 0") << QStringLiteral("0") << 0;
        QTest::newRow("minus one") << QStringLiteral("-1") << 1;
        QTest::newRow("word") << QStringLiteral("yes") << -1;
        QTest::newRow("empty") << QString() << -1;
    }
    void storedOptionsAndNumbersConvert()
    {
        QFETCH(QString, text);
        QFETCH(int, asBool);
        const std::optional<bool> value = StoredValue::toBool(text);
        QCOMPARE(value.has_value(), asBool >= 0);
        if (value)
            QCOMPARE(*value, asBool == 1);
    }

    // Three saves that all fail must show exactly one dialog, titled "Application Error" and
    // naming the blocking path.
    void anUnwritableFolderCostsOneReport()
    {
        // A config folder that is really a file: nothing can be created below it, even as root.
        const QString blocker = m_dir.filePath(QStringLiteral("not-a-folder"));
        writeBytes(blocker, "x");
        Store s(blocker + QStringLiteral("/Trelvane.ini"));
        s.store.SaveSetting(Key::Text1, QStringLiteral("5"));
        s.store.SaveSetting(Key::Text2, QStringLiteral("6"));
        s.store.SaveSetting(Key::Text3, QStringLiteral("7"));
        QCOMPARE(s.dialogs.messages().size(), 1);
        QVERIFY(s.dialogs.messages().first().text.contains(blocker));
        QCOMPARE(s.dialogs.messages().first().title, QStringLiteral("Application Error"));
        // The run goes on with what the user set.
        QCOMPARE(s.store.GetSetting(Key::Text2), QStringLiteral("6"));
        // The blocking file must keep its single byte, so a failed save must not remove or
        // overwrite whatever is in the way.
        QCOMPARE(fileBytes(blocker), QByteArray("x"));
    }

    // On a full disk the report says so, and the file stays as it was, with nothing left
    // beside it; the run goes on with what the user set.
    void aFullDiskIsNamedAndTheFileKept_data()
    {
        QTest::addColumn<bool>("lists"); // the lists in one write, or a single setting
        QTest::newRow("a setting") << false;
        QTest::newRow("the lists") << true;
    }
    // Without a small file system of its own the test is skipped. Otherwise it fills that disk
    // after writing a known file, then saves a value of 200 repeated paths that can't fit.
    void aFullDiskIsNamedAndTheFileKept()
    {
        QFETCH(bool, lists);
        if (tinyDisk().isEmpty())
            QSKIP("A disk to fill up takes root, to mount a file system of the test's own");
        const QString file = tinyDisk() + QStringLiteral("/Trelvane.ini");
        const QString filler = tinyDisk() + QStringLiteral("/filler");
        const QByteArray before = "[Pictavo]\nText1=1\nImage%20Files=/a.jpg\n";
        writeBytes(file, before);
        Store s(file);
        QCOMPARE(s.store.GetSetting(Key::Text1), QStringLiteral("1"));
        QVERIFY(fillUp(filler));
        // The scope guard removes the filler on every way out of the test, including a failed
        // QCOMPARE that returns early, so later tests get free space back.
        const auto emptied = qScopeGuard([&] { QFile::remove(filler); });

        const QString longList =
            QStringLiteral("/pictures/a-long-name.jpg||MySeparator||").repeated(200);
        if (lists)
            s.store.SaveSettings({{Key::ImageFiles, longList}, {Key::Listview5, longList}});
        else
            s.store.SaveSetting(Key::Text1, longList);
        QCOMPARE(s.dialogs.messages().size(), 1);
        const QString report = s.dialogs.messages().first().text;
        QVERIFY2(report.contains(QStringLiteral("the disk is full")), qPrintable(report));
        QVERIFY2(report.contains(file), qPrintable(report));
        QCOMPARE(fileBytes(file), before);
        // Hidden files are listed too, so a leftover temporary file whose name starts with a dot
        // would show up in this listing.
        QStringList left = QDir(tinyDisk()).entryList(QDir::Files | QDir::Hidden);
        left.sort();
        QCOMPARE(left, (QStringList{QStringLiteral("Trelvane.ini"), QStringLiteral("filler")}));
        QCOMPARE(s.store.GetSetting(lists ? Key::ImageFiles : Key::Text1), longList);
    }

    // The section header lacks its closing bracket, so the value Off in the file is not honoured
    // and StartStopState reads back its default On; the damage costs one report and the save that
    // follows adds no second one.
    void aDamagedFileIsKeptAndDefaultsApply()
    {
        const QByteArray damaged = "[Pictavo\nStartStopState=Off\nImage%20Files=/keep/me.jpg\n";
        writeBytes(path(), damaged);
        Store s(path());
        QCOMPARE(s.store.GetSetting(Key::StartStopState), QStringLiteral("On"));
        QCOMPARE(s.store.GetSetting(Key::Text2), QStringLiteral("30"));
        QCOMPARE(s.dialogs.messages().size(), 1);
        s.store.SaveSetting(Key::Text2, QStringLiteral("10"));
        QCOMPARE(s.dialogs.messages().size(), 1);

        // The user's bytes survive, beside the new file.
        const QStringList kept =
            QDir(m_dir.path()).entryList({QStringLiteral("Trelvane.ini.broken-*")});
        QCOMPARE(kept.size(), 1);
        QCOMPARE(fileBytes(m_dir.filePath(kept.first())), damaged);
        QVERIFY(s.dialogs.messages().first().text.contains(kept.first()));
        QVERIFY(fileBytes(path()).contains("Text2=10"));
        QFile::remove(m_dir.filePath(kept.first()));
    }

    // Only one report is allowed, the value set stays readable from the store, and the folder must
    // still be there afterwards. It is removed by hand because cleanup deletes only files.
    void anUnreadableFileIsLeftAlone()
    {
        // A folder where the file should be: it can't be read, and must not be replaced.
        QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("Trelvane.ini")));
        Store s(path());
        QCOMPARE(s.store.GetSetting(Key::Weekly), QStringLiteral("Monday"));
        s.store.SaveSetting(Key::Weekly, QStringLiteral("Friday"));
        QCOMPARE(s.store.GetSetting(Key::Weekly), QStringLiteral("Friday"));
        QCOMPARE(s.dialogs.messages().size(), 1);
        QVERIFY(QFileInfo(path()).isDir());
        QVERIFY(QDir(m_dir.path()).rmdir(QStringLiteral("Trelvane.ini")));
    }

    // Damage anywhere in the file, also where Pictavo never reads, is found before anything is
    // written: the copy kept aside is the file as it was, and the values that could be read go on.
    void damageAnywhereIsFoundBeforeTheFirstWrite_data()
    {
        QTest::addColumn<QByteArray>("original");
        const QByteArray good = "[Pictavo]\nText1=7\nWeekly=Friday\n";
        QTest::newRow("a line without = in another section")
            << QByteArray("[Other]\nthis line has no equals sign\n\n" + good);
        QTest::newRow("random bytes after the settings")
            << QByteArray(good + QByteArray("\x00\x9f\xff garbage\x01\n\x80\x81\n", 16));
        QTest::newRow("a stray line among the settings")
            << QByteArray("[Pictavo]\nText1=7\nnot a setting\nWeekly=Friday\n");
        QTest::newRow("a quote never closed in another section")
            << QByteArray(good + "\n[Other]\nname=\"cut short\n");
    }
    // The first save has to find the damage, keep a copy holding the original bytes, and report it
    // with the word "damaged"; Weekly, which was never written in this test, must still read
    // Friday.
    void damageAnywhereIsFoundBeforeTheFirstWrite()
    {
        QFETCH(QByteArray, original);
        writeBytes(path(), original);
        {
            Store s(path());
            QCOMPARE(s.store.GetSetting(Key::Text1), QStringLiteral("7"));
            s.store.SaveSetting(Key::Text2, QStringLiteral("10"));
            QCOMPARE(s.dialogs.messages().size(), 1);
            QVERIFY2(s.dialogs.messages().first().text.contains(QStringLiteral("damaged")),
                     qPrintable(s.dialogs.messages().first().text));

            const QStringList kept =
                QDir(m_dir.path()).entryList({QStringLiteral("Trelvane.ini.broken-*")});
            QCOMPARE(kept.size(), 1);
            QCOMPARE(fileBytes(m_dir.filePath(kept.first())), original);
            QCOMPARE(s.store.GetSetting(Key::Weekly), QStringLiteral("Friday"));
        }
        // The fresh file holds what could be read and what was set since.
        QSettings raw(path(), QSettings::IniFormat);
        QCOMPARE(raw.value(QStringLiteral("Pictavo/Text1")).toString(), QStringLiteral("7"));
        QCOMPARE(raw.value(QStringLiteral("Pictavo/Weekly")).toString(), QStringLiteral("Friday"));
        QCOMPARE(raw.value(QStringLiteral("Pictavo/Text2")).toString(), QStringLiteral("10"));
        // A fresh store over the rewritten file gets no report, so the rebuilt file must parse
        // cleanly.
        Store next(path());
        QCOMPARE(next.store.GetSetting(Key::Text1), QStringLiteral("7"));
        QCOMPARE(next.dialogs.messages().size(), 0);
    }

    // The file holds a byte order mark, comments of two styles, other sections, a quoted value and
    // an indented line with a note. After two saves, the only changes allowed are Text1's value
    // and Text3 added after the last existing line of its section, ahead of the blank line.
    void aByteOrderMarkAndOtherSectionsAreKeptByteForByte()
    {
        const QByteArray before = "\xEF\xBB\xBF; Trelvane's programs keep their settings here\n"
                                  "[General]\n"
                                  "theme=dark\n"
                                  "\n"
                                  "[Pictavo]\n"
                                  "Text1=7\n"
                                  "; chosen by hand\n"
                                  "Weekly=Friday\n"
                                  "\n"
                                  "[Other%20Program]\n"
                                  "# its own kind of comment\n"
                                  "size=\"1, 2\"\n"
                                  "  indented = value ; and a note\n";
        writeBytes(path(), before);
        Store s(path());
        QCOMPARE(s.store.GetSetting(Key::Text1), QStringLiteral("7"));
        s.store.SaveSetting(Key::Text1, QStringLiteral("8"));
        s.store.SaveSetting(Key::Text3, QStringLiteral("9"));
        QByteArray after = before;
        after.replace("Text1=7\n", "Text1=8\n");
        after.replace("Weekly=Friday\n", "Weekly=Friday\nText3=9\n");
        QCOMPARE(fileBytes(path()), after);
        QCOMPARE(s.dialogs.messages().size(), 0);
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files),
                 QStringList{QStringLiteral("Trelvane.ini")});
    }

    // A kind of trouble is reported once while it lasts; once a write went through, the same
    // trouble coming back is news again.
    void eachEpisodeOfTroubleIsReportedOnce_data()
    {
        QTest::addColumn<QString>("through"); // the store's call the statuses come through
        QTest::addColumn<QList<int>>("statuses");
        QTest::addColumn<int>("reports");
        const int ok = static_cast<int>(Settings::Status::Ok);
        const int full = static_cast<int>(Settings::Status::Unwritable);
        const int damaged = static_cast<int>(Settings::Status::Unparsable);
        const QString one = QStringLiteral("SaveSetting");
        QTest::newRow("full, recovered, full again") << one << QList<int>{ok, full, ok, full} << 2;
        QTest::newRow("full all along") << one << QList<int>{full, full, full} << 1;
        QTest::newRow("full, then fine") << one << QList<int>{full, ok, ok} << 1;
        QTest::newRow("two kinds at once") << one << QList<int>{full, damaged, full, damaged} << 2;
        QTest::newRow("batches: full, recovered, full again")
            << QStringLiteral("SaveSettings") << QList<int>{full, ok, full} << 2;
        QTest::newRow("a worker's batches: full, recovered, full again")
            << QStringLiteral("reportStatus") << QList<int>{full, full, ok, full} << 2;
    }
    // Each status is set on the fake settings before the matching call, so it becomes the status
    // of that call's write.
    void eachEpisodeOfTroubleIsReportedOnce()
    {
        QFETCH(QString, through);
        QFETCH(QList<int>, statuses);
        QFETCH(int, reports);
        FakeSettings settings;
        FakeDialogs dialogs;
        qint64 now = 0; // a minute between writes: the report's own repeat filter stays out
        ErrorReport errors(dialogs, [&now] { return now; });
        SettingsStore store(settings, errors);
        for (const int status : statuses) {
            settings.nextStatus = static_cast<Settings::Status>(status);
            if (through == QStringLiteral("SaveSetting"))
                store.SaveSetting(Key::Text1, QStringLiteral("1"));
            else if (through == QStringLiteral("SaveSettings"))
                store.SaveSettings({{Key::ImageFiles, QStringLiteral("/a.jpg")},
                                    {Key::Listview5, QStringLiteral("/")}});
            else
                store.reportStatus(
                    settings.writeMany({{Key::ImageFiles, QStringLiteral("/a.jpg")}}),
                    "Main.SaveSettings");
            now += 60'000;
        }
        QCOMPARE(dialogs.messages().size(), reports);
        // The fake records writes as key=value text; the first two must be the two pairs
        // SaveSettings was given, in the order given.
        if (through == QStringLiteral("SaveSettings")) {
            QCOMPARE(settings.writes.mid(0, 2), (QStringList{QStringLiteral("Image Files=/a.jpg"),
                                                             QStringLiteral("Listview5=/")}));
        }
    }

    // The first failing save reports once. Removing the blocking file lets the next save succeed,
    // and that save must create the missing folder along with the file. When the blocking file
    // comes back, the failure is a new episode and has to be reported a second time.
    void aFolderThatBreaksAgainIsReportedAgain()
    {
        // A config folder that is really a file, then a real folder, then a file again.
        const QString config = m_dir.filePath(QStringLiteral("config"));
        writeBytes(config, "x");
        FakeDialogs dialogs;
        qint64 now = 0;
        ErrorReport errors(dialogs, [&now] { return now; });
        IniSettings ini(config + QStringLiteral("/Trelvane.ini"));
        SettingsStore store(ini, errors);
        store.SaveSetting(Key::Text1, QStringLiteral("1"));
        QCOMPARE(dialogs.messages().size(), 1);
        now += 60'000;
        QVERIFY(QFile::remove(config));
        store.SaveSetting(Key::Text1, QStringLiteral("2"));
        QVERIFY(QFile::exists(config + QStringLiteral("/Trelvane.ini")));
        now += 60'000;
        QVERIFY(QDir(config).removeRecursively());
        writeBytes(config, "x");
        store.SaveSetting(Key::Text1, QStringLiteral("3"));
        QCOMPARE(dialogs.messages().size(), 2);
    }

    // The expected bytes show the file's form: the new section goes after the existing one with a
    // blank line between, a space in a key becomes %20, values with spaces or semicolons are
    // quoted, and of two writes to Text1 in one batch the last one (2) wins.
    void manyValuesGoInOneWrite()
    {
        writeBytes(path(), "[Other]\nx=1\n");
        IniSettings ini(path());
        const QString files = QStringLiteral("/p/a b.jpg||MySeparator||/p/c;d.jpg");
        QCOMPARE(ini.writeMany({{Key::ImageFiles, files},
                                {Key::Listview5, QStringLiteral("/p/;/q/")},
                                {Key::Text1, QStringLiteral("1")},
                                {Key::Text1, QStringLiteral("2")}}),
                 Settings::Status::Ok);
        QCOMPARE(fileBytes(path()),
                 QByteArray("[Other]\nx=1\n\n[Pictavo]\n"
                            "Image%20Files=\"/p/a b.jpg||MySeparator||/p/c;d.jpg\"\n"
                            "Listview5=\"/p/;/q/\"\n"
                            "Text1=2\n"));
        QSettings raw(path(), QSettings::IniFormat);
        QCOMPARE(raw.value(QStringLiteral("Pictavo/Image Files")).toString(), files);
    }

    // A reader of the file never finds one value of a batch without the others.
    void aBatchIsSeenWholeOrNotAtAll()
    {
        IniSettings ini(path());
        std::atomic<bool> done{false};
        std::atomic<int> seen{0};
        std::atomic<int> mixed{0};
        std::thread reader([&] {
            while (!done.load()) {
                const IniFile::Document document =
                    IniFile::parse(fileBytes(path()), QStringLiteral("Pictavo"));
                const IniFile::Entry* first = document.find(Key::Text1);
                const IniFile::Entry* second = document.find(Key::Text2);
                // Rounds before the first write, or while the file is absent, have neither key and
                // are skipped without counting.
                if (!first || !second)
                    continue;
                ++seen;
                if (first->value != second->value)
                    ++mixed;
            }
        });
        bool allOk = true;
        for (int i = 0; i < 100; ++i) {
            const QString n = QString::number(i);
            allOk &= ini.writeMany({{Key::Text1, n}, {Key::Text2, n}}) == Settings::Status::Ok;
        }
        done = true;
        reader.join();
        QVERIFY(allOk);
        // seen must be above zero so the test can't pass with the reader never having looked at a
        // full file; mixed counts batches that were only partly visible.
        QVERIFY(seen.load() > 0);
        QCOMPARE(mixed.load(), 0);
    }

    // The window's thread reads and writes while a worker stores the lists: nothing is lost.
    void aWorkerAndTheWindowLoseNoWrite()
    {
        IniSettings ini(path());
        constexpr int kBatches = 60;
        QStringList files;
        for (int i = 0; i < 2000; ++i)
            files << QStringLiteral("/home/u/Pictures/%1/picture %2.jpg").arg(i % 40).arg(i);
        const QString joined = ListText::joinFiles(files);
        std::atomic<bool> workerDone{false};
        std::atomic<bool> workerOk{true};
        // The worker stores 60 batches, each a large file list ending in the batch number plus
        // that number for Listview5, while the loop below reads and sometimes writes on this
        // thread.
        std::thread worker([&] {
            for (int i = 0; i < kBatches; ++i) {
                const QString n = QString::number(i);
                if (ini.writeMany({{Key::ImageFiles, joined + n}, {Key::Listview5, n}}) !=
                    Settings::Status::Ok)
                    workerOk = false;
            }
            workerDone = true;
        });
        bool windowOk = true;
        int reads = 0;
        int written = 0;
        // At least one round, with a write, however soon the worker is done.
        do {
            const std::optional<QString> stored = ini.read(Key::ImageFiles);
            windowOk &= !stored || stored->startsWith(joined);
            windowOk &= ini.lastStatus() == Settings::Status::Ok;
            // Every 50th round (reads 0, 50, 100 and so on) writes the next number to Text1, and
            // written counts those writes.
            if (reads++ % 50 == 0)
                windowOk &=
                    ini.write(Key::Text1, QString::number(written++)) == Settings::Status::Ok;
        } while (!workerDone.load());
        worker.join();
        QVERIFY(workerOk.load());
        QVERIFY(windowOk);
        QVERIFY(written > 0);
        const QString last = QString::number(kBatches - 1);
        Store next(path());
        // Text1 must hold the last number this thread wrote and the lists must hold the worker's
        // last batch, so no write from either thread was lost to the other's file replacement.
        QCOMPARE(next.store.GetSetting(Key::Text1), QString::number(written - 1));
        QCOMPARE(next.store.GetSetting(Key::Listview5), last);
        QCOMPARE(next.store.GetSetting(Key::ImageFiles), joined + last);
        QCOMPARE(next.dialogs.messages().size(), 0);
    }
};

PICTAVO_TEST_WITH_TINY_DISK(TestSettingsStore)
#include "tst_settingsstore.moc"
