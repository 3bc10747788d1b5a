/*
 * Tests how the collection finds folders and files through CollectionFixture, which pairs a real
 * temporary tree with fake dialogs and a fake file system that can override attributes, listings
 * and errors. GetSubDirectories2016 grows its list in place with every folder below the start,
 * level by level. It leaves out hidden system folders, names it cannot carry, links back up the
 * tree and folders whose listing was refused. The other tests cover path tidying, the check for
 * invalid characters, how often folders are read during a rebuild, file listing by pattern, and
 * the folder dialog.
 */
#include "CollectionFixture.h"
#include "collection/Paths.h"

#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

class TestFolderWalk : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Despite its name, the function works on forward slashes. A pair inside a path becomes one,
    // and runs of three or four become two. A leading run keeps two, so a network-style prefix
    // survives. A lone root or an empty string is unchanged.
    void fixDoubleBackslashes_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("tidy");
        QTest::newRow("doubled inside") << "/pics//x.jpg"
                                        << "/pics/x.jpg";
        QTest::newRow("three become two") << "/a///b"
                                          << "/a//b";
        QTest::newRow("four become two") << "/a////b"
                                         << "/a//b";
        QTest::newRow("network path keeps two") << "//server//share/a.gif"
                                                << "//server/share/a.gif";
        QTest::newRow("leading run becomes two") << "////x"
                                                 << "//x";
        QTest::newRow("separators only") << "///"
                                         << "//";
        QTest::newRow("root") << "/"
                              << "/";
        QTest::newRow("relative") << "a//b"
                                  << "a/b";
        QTest::newRow("empty") << ""
                               << "";
    }
    void fixDoubleBackslashes()
    {
        QFETCH(QString, path);
        QFETCH(QString, tidy);
        QCOMPARE(Paths::FixDoubleBackslashes(path), tidy);
    }

    // Control characters below 0x20, DEL, the C1 range around 0x85 and '?' make a name invalid.
    // 0xA0 and letters outside ASCII do not.
    void hasInvalidChars_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("invalid");
        QTest::newRow("plain") << "Holiday 2024" << false;
        QTest::newRow("non-ASCII") << "Ünïcödé 日本" << false;
        QTest::newRow("control") << QStringLiteral("a\x01z") << true;
        QTest::newRow("DEL") << QStringLiteral("a\x7fz") << true;
        QTest::newRow("C1 control") << QString(QChar(0x85)) << true;
        QTest::newRow("question mark") << "why?" << true;
        QTest::newRow("just above C1") << QString(QChar(0xA0)) << false;
    }
    void hasInvalidChars()
    {
        QFETCH(QString, name);
        QFETCH(bool, invalid);
        QCOMPARE(Paths::HasInvalidChars(name), invalid);
    }

    void walkIsBreadthFirst()
    {
        CollectionFixture f;
        f.make({QStringLiteral("Pics/A/A1/"), QStringLiteral("Pics/B/"),
                QStringLiteral("Pics/.hidden/"), QStringLiteral("Pics/file.jpg")});
        QStringList work{f.at(QStringLiteral("Pics/"))};
        // The second argument is true in every call here. The start entry stays first, and each
        // folder found is added with a trailing separator. Files are ignored and plain hidden
        // folders are kept.
        f.walk.GetSubDirectories2016(work, true);
        QCOMPARE(work.size(), 5);
        QCOMPARE(work[0], f.at(QStringLiteral("Pics/")));
        // The platform's listing order decides within a level; the levels come in order.
        QCOMPARE(QSet<QString>(work.begin() + 1, work.begin() + 4),
                 QSet<QString>({f.at(QStringLiteral("Pics/A/")), f.at(QStringLiteral("Pics/B/")),
                                f.at(QStringLiteral("Pics/.hidden/"))}));
        QCOMPARE(work[4], f.at(QStringLiteral("Pics/A/A1/")));
        // The fixture's pumped count must have grown while the walk ran.
        QVERIFY(f.pumped > 0);
        QCOMPARE(f.errorBoxes(), 0);
    }

    void hiddenSystemFoldersAreLeftOutWithTheirTrees()
    {
        CollectionFixture f;
        f.make({QStringLiteral("Pics/Sys/Below/"), QStringLiteral("Pics/Open/")});
        // No Linux folder carries the system bit, so the value is staged.
        f.fakes.fileSystem.attributeOverrides.insert(f.at(QStringLiteral("Pics/Sys/")), 22);
        QStringList work{f.at(QStringLiteral("Pics/"))};
        f.walk.GetSubDirectories2016(work, true);
        QCOMPARE(work,
                 (QStringList{f.at(QStringLiteral("Pics/")), f.at(QStringLiteral("Pics/Open/"))}));
    }

    void theRootIsEnteredWhateverItsAttributes()
    {
        CollectionFixture f;
        // The real root is far too big to walk in a test: its listing is made up.
        FolderEntry sub{QStringLiteral("sub"), FolderEntry::Kind::Folder};
        // The root carries the same hidden system value but is still listed. Its child is joined
        // as "/sub/", not "//sub/".
        f.fakes.fileSystem.attributeOverrides.insert(QStringLiteral("/"), 22);
        f.fakes.fileSystem.attributeOverrides.insert(QStringLiteral("/sub/"), 16);
        f.fakes.fileSystem.fakeListings.insert(QStringLiteral("/"),
                                               FolderListing{ListingError::None, {sub}, {}});
        f.fakes.fileSystem.fakeListings.insert(QStringLiteral("/sub/"), FolderListing{});
        QStringList work{QStringLiteral("/")};
        f.walk.GetSubDirectories2016(work, true);
        QCOMPARE(work, (QStringList{QStringLiteral("/"), QStringLiteral("/sub/")}));
    }

    void namesTheEncodingCannotCarryAreLeftOut()
    {
        CollectionFixture f;
        // A control character in a name and a Latin-1 byte name both drop the folder together with
        // its subtree. The Latin-1 folders are made and removed through raw byte paths.
        f.make({QStringLiteral("Pics/ok/"), QStringLiteral("Pics/bad\x01name/below/")});
        const QByteArray latin1 = QFile::encodeName(f.at(QStringLiteral("Pics"))) + "/caf\xe9";
        QCOMPARE(::mkdir(latin1.constData(), 0755), 0);
        QCOMPARE(::mkdir(QByteArray(latin1 + "/inner").constData(), 0755), 0);
        QStringList work{f.at(QStringLiteral("Pics/"))};
        f.walk.GetSubDirectories2016(work, true);
        QCOMPARE(work,
                 (QStringList{f.at(QStringLiteral("Pics/")), f.at(QStringLiteral("Pics/ok/"))}));
        ::rmdir(QByteArray(latin1 + "/inner").constData());
        ::rmdir(latin1.constData());
    }

    void linksBackUpTheTreeAreNotEntered_data()
    {
        QTest::addColumn<bool>("identity");
        QTest::newRow("each real folder known") << true;
        // Then only the listing's word that a link leads back up keeps the walk from going round.
        QTest::newRow("no folder's identity told") << false;
    }
    void linksBackUpTheTreeAreNotEntered()
    {
        QFETCH(bool, identity);
        CollectionFixture f;
        // With identity turned off, only the listing's loopsBack mark stops the walk from going
        // round.
        f.fakes.fileSystem.tellsIdentity = identity;
        f.make({QStringLiteral("Pics/a/x.jpg"), QStringLiteral("Other/o.jpg")});
        QVERIFY(QFile::link(f.at(QStringLiteral("Pics")), f.at(QStringLiteral("Pics/a/loop"))));
        QVERIFY(QFile::link(f.at(QStringLiteral("Pics/a")), f.at(QStringLiteral("Pics/a/self"))));
        QVERIFY(QFile::link(f.at(QStringLiteral("Other")), f.at(QStringLiteral("Pics/elsewhere"))));
        QStringList work{f.at(QStringLiteral("Pics/"))};
        f.walk.GetSubDirectories2016(work, true);
        // Compared as sets, because order within a level is the platform's. "loop" and "self" are
        // not entered. "elsewhere" leads outside the tree and is kept under the link's own path.
        QCOMPARE(QSet<QString>(work.begin(), work.end()),
                 QSet<QString>({f.at(QStringLiteral("Pics/")), f.at(QStringLiteral("Pics/a/")),
                                f.at(QStringLiteral("Pics/elsewhere/"))}));
    }

    void refusedFoldersAreRemoved_data()
    {
        QTest::addColumn<ListingError>("error");
        QTest::newRow("permission denied") << ListingError::PermissionDenied;
        QTest::newRow("path not found") << ListingError::PathNotFound;
    }
    void refusedFoldersAreRemoved()
    {
        QFETCH(ListingError, error);
        CollectionFixture f;
        f.make({QStringLiteral("Pics/Closed/inner/"), QStringLiteral("Pics/Open/")});
        // The staged error makes Closed's listing fail. The folder leaves the list, and its inner
        // folder is never reached.
        f.fakes.fileSystem.listingErrors.insert(f.at(QStringLiteral("Pics/Closed/")), error);
        QStringList work{f.at(QStringLiteral("Pics/"))};
        f.walk.GetSubDirectories2016(work, true);
        QCOMPARE(work,
                 (QStringList{f.at(QStringLiteral("Pics/")), f.at(QStringLiteral("Pics/Open/"))}));

        // Even the starting entry goes, leaving nothing.
        f.fakes.fileSystem.listingErrors.insert(f.at(QStringLiteral("Pics/")), error);
        QStringList start{f.at(QStringLiteral("Pics/"))};
        f.walk.GetSubDirectories2016(start, true);
        QVERIFY(start.isEmpty());
        // Refusals are dropped without showing any box.
        QCOMPARE(f.errorBoxes(), 0);
    }

    void otherListingErrorsKeepTheEntry()
    {
        CollectionFixture f;
        f.make({QStringLiteral("Pics/Flaky/inner/")});
        // Other listing errors keep the folder, but its subfolders stay unknown because the
        // listing failed.
        f.fakes.fileSystem.listingErrors.insert(f.at(QStringLiteral("Pics/Flaky/")),
                                                ListingError::PathFileAccess);
        QStringList work{f.at(QStringLiteral("Pics/"))};
        f.walk.GetSubDirectories2016(work, true);
        QCOMPARE(work,
                 (QStringList{f.at(QStringLiteral("Pics/")), f.at(QStringLiteral("Pics/Flaky/"))}));
    }

    void eachFolderIsReadOnceForTheRebuild()
    {
        CollectionFixture f;
        f.make({QStringLiteral("Pics/a.jpg"), QStringLiteral("Pics/b.gif"),
                QStringLiteral("Pics/s/c.bmp")});
        f.folders.add(f.at(QStringLiteral("Pics")));
        // Three files in two folders. Two listings in total mean each folder was read once, shared
        // by the walk and the file gathering.
        f.collection.CorrelateListviewsWrapper();
        QCOMPARE(f.playlist.count(), 3);
        QCOMPARE(f.fakes.fileSystem.listed.size(), 2);
    }

    void listFiles()
    {
        CollectionFixture f;
        f.make({QStringLiteral("Empty/")});
        QVERIFY(f.walk.ListFiles(f.at(QStringLiteral("Empty")), QStringLiteral("*.*")).isEmpty());
        QStringList names;
        for (int i = 0; i < 120; ++i)
            names << QStringLiteral("Many/img%1.jpg").arg(i);
        names << QStringLiteral("Many/other.png") << QStringLiteral("Many/folder.jpg/");
        f.make(names);
        // The 120 jpg files match. "*.*" adds the png to make 121, while folder.jpg is a folder
        // and never counted. A trailing separator on the folder is accepted.
        QCOMPARE(f.walk.ListFiles(f.at(QStringLiteral("Many")), QStringLiteral("*.jpg")).size(),
                 120);
        QCOMPARE(f.walk.ListFiles(f.at(QStringLiteral("Many/")), QStringLiteral("*.*")).size(),
                 121);
    }

    void folderDialogOpensAtTheStartFolder()
    {
        CollectionFixture f;
        // A queued empty answer acts as a cancelled dialog. The fake records the title, and the
        // start folder as extra.
        f.fakes.dialogs.folderAnswers.enqueue(QString());
        QCOMPARE(BrowseForFolder(f.fakes.dialogs, QStringLiteral("Please select folder:"),
                                 QStringLiteral("/srv")),
                 QString());
        QCOMPARE(f.fakes.dialogs.asked.last().title, QStringLiteral("Please select folder:"));
        QCOMPARE(f.fakes.dialogs.asked.last().extra, QStringLiteral("/srv"));
    }
};

QTEST_GUILESS_MAIN(TestFolderWalk)
#include "tst_folderwalk.moc"
