/*
 * Runs the POSIX file system layer against a real temporary tree. It checks attribute values in
 * the Windows bit layout, write checks one by one and for a whole folder, existence tests, folder
 * listings (kinds, links, loops, names that are not UTF-8, errors) and folder stamps. It also
 * tests the wildcard matcher and how the folder of shipped program files is chosen. initTestCase
 * builds a shared tree once; later tests read it and some add their own files to it.
 */
#include "platform/FileSystem.h"
#include "platform/linux/PosixFileSystem.h"
#include "platform/ProgramFiles.h"
#include "platform/Wildcard.h"

#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Creates an empty file or truncates an existing one. A failed QVERIFY returns only from this
// helper, but QtTest still records the failure.
void touch(const QString& path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

// Linear search by exact name. The pointer refers into the listing, so it is valid only while that
// listing lives.
const FolderEntry* find(const FolderListing& listing, const QString& name)
{
    for (const FolderEntry& entry : listing.entries) {
        if (entry.name == name)
            return &entry;
    }
    return nullptr;
}
} // namespace

// One temporary directory serves every test in this class. Tests run in declaration order, so
// files added by earlier tests are still there for later ones.
class TestFileSystem : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    PosixFileSystem m_fs;
    // Joins a path relative to the temporary root.
    QString at(const QString& relative) const { return m_dir.filePath(relative); }

private Q_SLOTS:
    // Builds the shared tree. QFile::link takes the target first and the link name second. The
    // links cover a file, a folder, three links inside sub (up to the root, back to sub itself,
    // and down into deeper) and a link whose target does not exist.
    void initTestCase()
    {
        QDir root(m_dir.path());
        QVERIFY(root.mkpath(QStringLiteral("sub/deeper")));
        QVERIFY(root.mkpath(QStringLiteral(".hiddenfolder")));
        touch(at(QStringLiteral("plain.jpg")));
        touch(at(QStringLiteral(".dotfile.jpg")));
        QVERIFY(QFile::link(at(QStringLiteral("plain.jpg")), at(QStringLiteral("link.jpg"))));
        QVERIFY(QFile::link(at(QStringLiteral("sub")), at(QStringLiteral("sublink"))));
        QVERIFY(QFile::link(m_dir.path(), at(QStringLiteral("sub/up"))));
        QVERIFY(QFile::link(at(QStringLiteral("sub")), at(QStringLiteral("sub/self"))));
        QVERIFY(QFile::link(at(QStringLiteral("sub/deeper")), at(QStringLiteral("sub/down"))));
        QVERIFY(QFile::link(at(QStringLiteral("missing")), at(QStringLiteral("dangling.jpg"))));
    }

    // The rows fix the values. A dot-file differs from a plain file by 2, the same step as from
    // folder to hidden folder. A link adds 1024 to its target's value (1056 = 1024 + 32, 1040 =
    // 1024 + 16). A trailing separator changes nothing.
    void attributesUseTheWindowsBits_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<int>("expected");
        QTest::newRow("writable file") << "plain.jpg" << 32;
        QTest::newRow("writable dot-file") << ".dotfile.jpg" << 34;
        QTest::newRow("folder") << "sub" << 16;
        QTest::newRow("folder with a trailing separator") << "sub/" << 16;
        QTest::newRow("hidden folder") << ".hiddenfolder" << 18;
        QTest::newRow("link to a file") << "link.jpg" << 1056;
        QTest::newRow("link to a folder") << "sublink" << 1040;
    }
    void attributesUseTheWindowsBits()
    {
        QFETCH(QString, relative);
        QFETCH(int, expected);
        QCOMPARE(m_fs.attributes(at(relative)), std::optional<int>(expected));
    }

    void readOnlyIsWhatTheUserMayNotWrite()
    {
        // Root may write any file, so the read-only bit would never appear.
        if (::geteuid() == 0)
            QSKIP("root may write every file, so nothing reads as read-only here");
        const QString file = at(QStringLiteral(".readonly.jpg"));
        touch(file);
        QCOMPARE(m_fs.writable(file), std::optional<bool>(true));
        // With only owner read left, the hidden dot-file's 34 gains 1 and becomes 35, and writable
        // turns false.
        QFile::setPermissions(file, QFileDevice::ReadOwner);
        QCOMPARE(m_fs.attributes(file), std::optional<int>(35));
        QCOMPARE(m_fs.writable(file), std::optional<bool>(false));
    }

    void aFolderIsAskedAboutAsItsFilesOneByOne()
    {
        // Every kind of name a folder's files can be asked by, in one folder, answered from one
        // look up of the folder as each file's own path would answer.
        const QString folder = at(QStringLiteral("asked"));
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/sub")));
        touch(folder + QStringLiteral("/plain.jpg"));
        touch(folder + QStringLiteral("/.dot.jpg"));
        touch(folder + QStringLiteral("/.kept.jpg"));
        // Under root the read-only mark would not bite, so it is not set. The expectation below
        // follows geteuid for the same reason.
        if (::geteuid() != 0)
            QFile::setPermissions(folder + QStringLiteral("/.kept.jpg"), QFileDevice::ReadOwner);
        QVERIFY(QFile::link(folder + QStringLiteral("/plain.jpg"),
                            folder + QStringLiteral("/.link.jpg")));
        QVERIFY(QFile::link(folder + QStringLiteral("/gone.jpg"),
                            folder + QStringLiteral("/.dangling.jpg")));
        const QStringList names{QStringLiteral("plain.jpg"),
                                QStringLiteral(".dot.jpg"),
                                QStringLiteral(".kept.jpg"),
                                QStringLiteral(".link.jpg"),
                                QStringLiteral(".dangling.jpg"),
                                QStringLiteral(".missing.jpg"),
                                QStringLiteral("sub")};
        QList<std::optional<bool>> oneByOne;
        for (const QString& name : names)
            oneByOne << m_fs.writable(folder + QLatin1Char('/') + name);
        // The batch call must give, position for position, the same answer as asking each path on
        // its own. That includes the hidden read-only file, a link, a dangling link, a missing
        // name and a subfolder.
        QCOMPARE(m_fs.writableIn(folder, names), oneByOne);
        QCOMPARE(oneByOne.first(), std::optional<bool>(true));
        QCOMPARE(oneByOne.at(2), std::optional<bool>(::geteuid() == 0));
        // A dangling link has no answer, because its target is missing.
        QCOMPARE(oneByOne.at(4), std::nullopt);
        // The same answers through a spelling of the folder with doubled separators, and none
        // for the files of a folder that is not there.
        QCOMPARE(m_fs.writableIn(m_dir.path() + QStringLiteral("//asked/"), names), oneByOne);
        // A folder that is not there, or a path that is a file, gives nullopt for each name. The
        // result has as many entries as the names passed.
        QCOMPARE(m_fs.writableIn(at(QStringLiteral("nothing-here")), names.mid(0, 2)),
                 (QList<std::optional<bool>>{std::nullopt, std::nullopt}));
        QCOMPARE(m_fs.writableIn(at(QStringLiteral("asked/plain.jpg")), names.mid(0, 1)),
                 QList<std::optional<bool>>{std::nullopt});
    }

    void missingPathsHaveNoAttributes()
    {
        // Missing paths, the empty string and a path below a file all give nullopt, not false.
        QCOMPARE(m_fs.attributes(at(QStringLiteral("nothing-here"))), std::nullopt);
        QCOMPARE(m_fs.attributes(QString()), std::nullopt);
        QCOMPARE(m_fs.writable(at(QStringLiteral("nothing-here"))), std::nullopt);
        QCOMPARE(m_fs.writable(at(QStringLiteral("plain.jpg/below"))), std::nullopt);
        QCOMPARE(m_fs.writable(QString()), std::nullopt);
    }

    // fileReallyExists is true only for files, including a link to a file. pathExists is also true
    // for folders. Both follow links, so a dangling link counts as missing.
    void existenceTests_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<bool>("fileExists");
        QTest::addColumn<bool>("pathExists");
        QTest::newRow("file") << "plain.jpg" << true << true;
        QTest::newRow("folder") << "sub" << false << true;
        QTest::newRow("link to file") << "link.jpg" << true << true;
        QTest::newRow("dangling link") << "dangling.jpg" << false << false;
        QTest::newRow("missing") << "nothing-here" << false << false;
    }
    void existenceTests()
    {
        QFETCH(QString, relative);
        QFETCH(bool, fileExists);
        QFETCH(bool, pathExists);
        QCOMPARE(m_fs.fileReallyExists(at(relative)), fileExists);
        QCOMPARE(m_fs.pathExists(at(relative)), pathExists);
    }

    void listingReportsKindsAndLinks()
    {
        // The listing path ends in a separator. The "." and ".." entries never appear. A leading
        // dot sets hidden. A link reports the kind of its target, and a dangling link has kind
        // Other.
        const FolderListing listing = m_fs.listFolder(m_dir.path() + QLatin1Char('/'));
        QCOMPARE(listing.error, ListingError::None);
        QVERIFY(!find(listing, QStringLiteral(".")));
        QVERIFY(!find(listing, QStringLiteral("..")));
        QCOMPARE(find(listing, QStringLiteral("plain.jpg"))->kind, FolderEntry::Kind::File);
        QVERIFY(find(listing, QStringLiteral(".dotfile.jpg"))->hidden);
        QCOMPARE(find(listing, QStringLiteral("sub"))->kind, FolderEntry::Kind::Folder);
        const FolderEntry* sublink = find(listing, QStringLiteral("sublink"));
        QVERIFY(sublink->link);
        QCOMPARE(sublink->kind, FolderEntry::Kind::Folder);
        QVERIFY(!sublink->loopsBack);
        QCOMPARE(find(listing, QStringLiteral("dangling.jpg"))->kind, FolderEntry::Kind::Other);
    }

    // The listing is of sub. "up" reaches the temporary root, an ancestor of sub. "self" reaches
    // sub itself. "down" reaches a descendant, so it is no loop.
    void linksBackToAnAncestorAreMarked_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("loops");
        QTest::newRow("to the parent's parent") << "up" << true;
        QTest::newRow("to its own folder") << "self" << true;
        QTest::newRow("down into a subfolder") << "down" << false;
    }
    void linksBackToAnAncestorAreMarked()
    {
        QFETCH(QString, name);
        QFETCH(bool, loops);
        const FolderListing listing = m_fs.listFolder(at(QStringLiteral("sub")));
        const FolderEntry* entry = find(listing, name);
        QVERIFY(entry);
        QCOMPARE(entry->loopsBack, loops);
    }

    // The file is made through raw open with a byte name, because that name has no UTF-8 spelling.
    // deeper is otherwise empty, so the listing has exactly one entry.
    void namesThatAreNotUtf8AreMarked()
    {
        const QByteArray folder = QFile::encodeName(at(QStringLiteral("sub/deeper")));
        const QByteArray bad = folder + "/caf\xe9.jpg"; // Latin-1 é
        const int fd = ::open(bad.constData(), O_CREAT | O_WRONLY, 0644);
        QVERIFY(fd >= 0);
        ::close(fd);
        const FolderListing listing = m_fs.listFolder(at(QStringLiteral("sub/deeper")));
        QCOMPARE(listing.entries.size(), std::size_t(1));
        QVERIFY(!listing.entries.front().nameValid);
    }

    // Listing a file as if it were a folder reports PathNotFound, the same as a missing path.
    void listingErrors()
    {
        QCOMPARE(m_fs.listFolder(at(QStringLiteral("nothing-here"))).error,
                 ListingError::PathNotFound);
        QCOMPARE(m_fs.listFolder(at(QStringLiteral("plain.jpg"))).error,
                 ListingError::PathNotFound);
        if (::geteuid() != 0) {
            const QString closed = at(QStringLiteral("closed"));
            QDir().mkdir(closed);
            // An empty permission set clears every bit, so the folder cannot be read. This is
            // skipped for root, who could read it anyway.
            QFile::setPermissions(closed, QFileDevice::Permissions());
            QCOMPARE(m_fs.listFolder(closed).error, ListingError::PermissionDenied);
        }
    }

    // A stamp is refused for a folder that was changed too recently, because a further change
    // might leave its times unchanged. A file or a missing path also gets no stamp.
    void folderStamps()
    {
        // Made a moment ago: a change now could leave the times as they are, so no stamp.
        QVERIFY(!m_fs.folderStamp(at(QStringLiteral("sub"))));
        QVERIFY(!m_fs.folderStamp(at(QStringLiteral("plain.jpg"))));
        QVERIFY(!m_fs.folderStamp(at(QStringLiteral("nothing-here"))));
        // Qt's headers were installed long ago: their folder has one, through a link as well.
        const QString old = QLibraryInfo::path(QLibraryInfo::HeadersPath);
        // Zero-initialised before stat fills it.
        struct stat st
        {
        };
        QCOMPARE(::stat(QFile::encodeName(old).constData(), &st), 0);
        const std::optional<FolderStamp> stamp = m_fs.folderStamp(old);
        QVERIFY(stamp);
        // The identity is the device and inode pair. The times are in nanoseconds, for example 2 s
        // and 5 ns give 2000000005.
        QCOMPARE(stamp->identity, (FolderIdentity{quint64(st.st_dev), quint64(st.st_ino)}));
        QCOMPARE(stamp->modified, qint64(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec);
        QCOMPARE(stamp->changed, qint64(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec);
        QVERIFY(QFile::link(old, at(QStringLiteral("headers"))));
        // The stamp read through a link equals the target's stamp, so folderStamp follows links.
        QCOMPARE(m_fs.folderStamp(at(QStringLiteral("headers"))), stamp);
    }

    // Matching ignores case, also for non-ASCII letters and for letters beyond U+FFFF. "*.*"
    // matches a name with no dot. "?" takes exactly one character. "*..jpg" needs a dot before
    // ".jpg". A semicolon is part of the pattern, not a separator between patterns. A star in the
    // name is an ordinary character.
    void wildcards_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("matches");
        QTest::newRow("extension") << "*.jpg"
                                   << "a.jpg" << true;
        QTest::newRow("upper-case extension") << "*.jpg"
                                              << "IMG_001.JPG" << true;
        QTest::newRow("mixed case") << "*.JpEg"
                                    << "x.jPeG" << true;
        QTest::newRow("other extension") << "*.jpg"
                                         << "a.jpeg" << false;
        QTest::newRow("double extension") << "*.jpg"
                                          << "a.png.jpg" << true;
        QTest::newRow("all, no dot") << "*.*"
                                     << "README" << true;
        QTest::newRow("question mark") << "?.gif"
                                       << "a.gif" << true;
        QTest::newRow("question mark needs one") << "?.gif"
                                                 << ".gif" << false;
        QTest::newRow("leading dot answer") << "*..jpg"
                                            << "a.jpg" << false;
        QTest::newRow("two extensions") << "*.jpg;png"
                                        << "a.jpg" << false;
        QTest::newRow("non-ASCII case") << "*.jpg"
                                        << "ÄBC.JPG" << true;
        QTest::newRow("non-ASCII folded") << "ä*.jpg"
                                          << "Äpfel.jpg" << true;
        // A star in the pattern is a wildcard even where the name has a star of its own.
        QTest::newRow("star facing a star") << "holiday*.jpg"
                                            << "holiday*2024.jpg" << true;
        QTest::newRow("second star facing a star") << "*x*.jpg"
                                                   << "ax*b.jpg" << true;
        QTest::newRow("star facing a star, no match") << "holiday*.jpg"
                                                      << "holiday*2024.png" << false;
        // Characters beyond U+FFFF, two UTF-16 units each: Deseret's capital and small
        // long I (U+10400, U+10428), and an emoji.
        QTest::newRow("case beyond U+FFFF") << "a?\U00010428.jpg"
                                            << "AB\U00010400.JPG" << true;
        QTest::newRow("case beyond U+FFFF, extension only") << "*.\U00010428"
                                                            << "x.\U00010400" << true;
        QTest::newRow("question mark, a character beyond U+FFFF") << "?.png"
                                                                  << "\U0001F600.png" << true;
        // Two question marks cannot split the two UTF-16 units of one emoji, because "?" counts
        // whole code points.
        QTest::newRow("question marks, half a character each") << "??.png"
                                                               << "\U0001F600.png" << false;
    }
    void wildcards()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, name);
        QFETCH(bool, matches);
        QCOMPARE(wildcardMatch(pattern, name), matches);
    }

    // The shipped files beside the executable win (the build tree, a copied folder); else the
    // installed layout's share folder; with neither, beside the executable.
    void programFilesAreFoundBesideOrWhereInstalled_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("expected");
        QTest::newRow("beside") << QStringList{QStringLiteral("bin/none.ico")} << "bin";
        QTest::newRow("installed")
            << QStringList{QStringLiteral("share/pictavo/none.ico")} << "share/pictavo";
        QTest::newRow("both: beside first")
            << QStringList{QStringLiteral("bin/none.ico"), QStringLiteral("share/pictavo/none.ico")}
            << "bin";
        QTest::newRow("neither") << QStringList{QStringLiteral("share/other/none.ico")} << "bin";
        QTest::newRow("a folder of that name is no file")
            << QStringList{QStringLiteral("bin/none.ico/x"),
                           QStringLiteral("share/pictavo/none.ico")}
            << "share/pictavo";
    }
    // Builds a tree with bin and the row's files. The marker none.ico counts only as a file. It is
    // looked for first in bin, then in bin's relative folder. When neither has it, the result is
    // bin.
    void programFilesAreFoundBesideOrWhereInstalled()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, expected);
        const QTemporaryDir tree;
        QDir root(tree.path());
        QVERIFY(root.mkpath(QStringLiteral("bin")));
        for (const QString& file : files) {
            QVERIFY(root.mkpath(QFileInfo(file).path()));
            touch(root.filePath(file));
        }
        // The expected path has no "bin/..", so the result comes back resolved.
        QCOMPARE(programFilesFolder(root.filePath(QStringLiteral("bin")),
                                    QStringLiteral("../share/pictavo")),
                 root.filePath(expected));
        // The install's own layout puts the files under share/pictavo beside bin.
        QCOMPARE(programFilesFolder(root.filePath(QStringLiteral("bin"))), root.filePath(expected));
    }
};

QTEST_GUILESS_MAIN(TestFileSystem)
#include "tst_filesystem.moc"
