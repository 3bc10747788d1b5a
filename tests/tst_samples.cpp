/*
 * Tests the byte scrambling used to store text, and the sample list built from a Samples folder
 * under the program folder. The scramble tests call ScrambleText, UnscrambleText and their string
 * forms directly. The other tests use a Collection, usually the fixture's own, and create empty
 * files with makeSamples. They then call SaveSampleList to record the files, and check what
 * loadSamples adds, which question it asks through the fixture's dialogs, and what it opens
 * through the fixture's shell.
 */
#include "CollectionFixture.h"
#include "collection/Scramble.h"
#include "core/SettingsStore.h"
#include "platform/linux/IniSettings.h"

#include <QtTest>

class TestSamples : public QObject
{
    Q_OBJECT

    static void makeSamples(CollectionFixture& f, const QStringList& names)
    {
        // mkpath also succeeds when the folder exists, and an empty list leaves just the folder.
        QDir(f.fakes.programFolder.path()).mkpath(QStringLiteral("Samples"));
        for (const QString& name : names) {
            QFile file(f.fakes.programFolder.filePath(QStringLiteral("Samples/") + name));
            // Opening for writing creates the file empty.
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
    }
    static QString sample(CollectionFixture& f, const QString& name)
    {
        // Built by joining strings, so the name's case is kept and the file need not exist.
        return f.fakes.programFolder.path() + QStringLiteral("/Samples/") + name;
    }

private Q_SLOTS:
    void scrambleRoundTripsEveryByte()
    {
        QByteArray all;
        // Every byte value from 1 to 255; zero is left out of the input.
        for (int code = 1; code <= 255; ++code)
            all.append(static_cast<char>(code));
        const QByteArray key("quillbox");
        const QByteArray scrambled = ScrambleText(all, key);
        // Scrambling keeps the length, one output byte per input byte.
        QCOMPARE(scrambled.size(), all.size());
        // No output byte is zero, although every value from 1 to 255 goes in.
        QVERIFY(!scrambled.contains('\0'));
        QVERIFY(scrambled != all);
        QCOMPARE(UnscrambleText(scrambled, key), all);
    }

    void scrambleWrapsPast255()
    {
        // 'q' is 113: 200 + 113 = 313, which wraps to 58.
        QCOMPARE(ScrambleText(QByteArray(1, char(200)), "q"), QByteArray(1, char(58)));
        // Unscrambling takes 113 off and adds 255 back: 58 − 113 + 255 = 200. The wrap is by 255,
        // not 256 (313 − 256 would be 57), which fits an output range of 1 to 255.
        QCOMPARE(UnscrambleText(QByteArray(1, char(58)), "q"), QByteArray(1, char(200)));
        // The key is used cyclically.
        QCOMPARE(ScrambleText("AAA", "ab"), QByteArray("\xa2\xa3\xa2"));
    }

    void storedFormRoundTripsAnyPath()
    {
        // A '|'-joined list, as the sample list is stored, with quotes, an apostrophe, a dollar
        // sign and characters above 255.
        const QString paths =
            QStringLiteral("/opt/Pictavo/Samples/Zoë's \"1\".jpg|/opt/日本/€ $x.gif");
        const QString stored = scrambleForStore(paths, "quillbox");
        QCOMPARE(unscrambleFromStore(stored, "quillbox"), paths);
        // Every stored character is between 1 and 255, so the input's characters above 255 must
        // reach the stored form spread over several such characters.
        for (const QChar c : stored)
            QVERIFY(c.unicode() >= 1 && c.unicode() <= 255);
    }

    void firstStartRecordsTheSamplesInTheRealFile()
    {
        CollectionFixture f;
        makeSamples(f, {QStringLiteral("a.jpg"), QStringLiteral("b.bmp"), QStringLiteral("c.gif")});
        QTemporaryDir config;
        // A real INI file in a temporary folder, read back below through QSettings rather than
        // through the store.
        IniSettings ini(config.filePath(QStringLiteral("Trelvane.ini")));
        SettingsStore store(ini, f.errors);
        // Built here rather than taken from the fixture, so the list goes through this store into
        // the INI file.
        Collection collection({f.files, f.folders, f.queue},
                              {f.walk, f.fakes.dialogs, f.fakes.shell, store, f.errors, f.pointer,
                               f.pump, f.fakes.programFolder.path(), QStringLiteral("Pictavo")});
        collection.SaveSampleList();
        QSettings raw(ini.filePath(), QSettings::IniFormat);
        // The Snapshot key under the program's group holds the scrambled '|'-joined list.
        const QString stored = raw.value(QStringLiteral("Pictavo/Snapshot")).toString();
        const QStringList paths = unscrambleFromStore(stored, "quillbox").split(QLatin1Char('|'));
        // Compared as sets, so the order in which the files were listed is not checked.
        QCOMPARE(
            QSet<QString>(paths.begin(), paths.end()),
            QSet<QString>({sample(f, QStringLiteral("a.jpg")), sample(f, QStringLiteral("b.bmp")),
                           sample(f, QStringLiteral("c.gif"))}));
    }

    void loadingAddsEachSampleOnceAndAsks()
    {
        CollectionFixture f;
        makeSamples(f, {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
        f.collection.SaveSampleList();
        // Present before loading; the expected count of 3 shows that A.JPG and a.jpg count as
        // different files.
        f.files.add(sample(f, QStringLiteral("A.JPG"))); // differs in case only: no match
        // Set to 3 so that the expected position 1 after loading shows that loadSamples moved it.
        f.queue.setPosition(3);
        // The queued No answers the question asked during loading, so no folder opens.
        f.fakes.dialogs.yesNoAnswers.enqueue(false);
        f.collection.loadSamples();
        QCOMPARE(f.files.count(), 3);
        QVERIFY(ListContainsText(f.files, sample(f, QStringLiteral("a.jpg"))));
        // After loading, the playlist must hold the same texts as the files.
        QCOMPARE(f.playlist.texts(), f.files.texts());
        QCOMPARE(f.queue.position(), 1);
        const auto question = f.fakes.dialogs.asked.last();
        QCOMPARE(question.kind, QStringLiteral("yesno"));
        QCOMPARE(question.title, QStringLiteral("Pictavo"));
        QCOMPARE(question.text,
                 QStringLiteral(
                     "Would you like this software to open the folder where these sample "
                     "files are stored (so that you can view them before working with them)?"));
        QVERIFY(f.fakes.shell.opened.isEmpty());

        // Again, answering Yes: nothing new, and the folder opens.
        f.fakes.dialogs.yesNoAnswers.enqueue(true);
        f.collection.loadSamples();
        // Samples already listed are not added again.
        QCOMPARE(f.files.count(), 3);
        // The opened folder path ends in a slash.
        QCOMPARE(f.fakes.shell.opened,
                 QStringList{f.fakes.programFolder.path() + QStringLiteral("/Samples/")});
    }

    void removedSamplesAreSkipped()
    {
        CollectionFixture f;
        makeSamples(f, {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
        f.collection.SaveSampleList();
        // Deleted after the list was saved, so the stored list still names it.
        QFile::remove(sample(f, QStringLiteral("a.jpg")));
        f.collection.loadSamples();
        QCOMPARE(f.files.texts(), QStringList{sample(f, QStringLiteral("b.jpg"))});
        // A missing sample is passed over without any error box.
        QCOMPARE(f.errorBoxes(), 0);
    }

    void anEmptySampleFolderStillAsks()
    {
        CollectionFixture f;
        // Only the empty Samples folder is made.
        makeSamples(f, {});
        f.collection.SaveSampleList();
        // With no samples, the stored setting is empty.
        QCOMPARE(f.store.GetSetting(Key::Snapshot), QString());
        f.collection.loadSamples();
        QCOMPARE(f.files.count(), 0);
        // The question is still asked although nothing was added.
        QCOMPARE(f.fakes.dialogs.asked.last().kind, QStringLiteral("yesno"));
    }
};

QTEST_GUILESS_MAIN(TestSamples)
#include "tst_samples.moc"
