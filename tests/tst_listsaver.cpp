/*
 * Checks ListSaver. After changed(), it waits out its delay, takes a snapshot of the lists through
 * the maker it was given, writes that snapshot on another thread through the write function, and
 * reports each status to the outcome callback. RecordingWrite stands in for the write: it keeps
 * every Values it gets and the thread it ran on, and can block each write on a semaphore.
 * EditDuringAWrite uses that block to hold a first write while a second edit arrives. The tests
 * cover coalescing of quick edits, skipping an unchanged snapshot, the deadline counted from the
 * first unsaved edit on a fake clock, retrying a failed write, and settle() waiting for the
 * running write and dropping the pending one.
 */
#include "FakeClock.h"
#include "core/ListSaver.h"
#include "platform/linux/IniSettings.h"
#include "platform/linux/SystemClock.h"

#include <QSemaphore>
#include <QSettings>
#include <QtTest>

#include <atomic>
#include <thread>

namespace {
using Values = ListSaver::Values;
using namespace std::chrono_literals;

// The two keys every test writes, Image Files and Listview5, holding the given values.
Values lists(const QString& files, const QString& folders)
{
    return {{QStringLiteral("Image Files"), files}, {QStringLiteral("Listview5"), folders}};
}

// A write that records what it was given and on which thread, and can be held.
struct RecordingWrite
{
    // Filled on the writer thread; the tests read these lists only once busy() is false.
    QList<Values> written;
    QList<std::thread::id> threads;
    QSemaphore* hold = nullptr; // when set, each write waits for one release
    // Atomic because the test thread polls it while a write runs on the other thread.
    std::atomic<int> started{0};
    Settings::Status status = Settings::Status::Ok;

    ListSaver::Write function()
    {
        // The lambda holds this, so the RecordingWrite must outlive the ListSaver that calls it;
        // every user here declares it before the saver.
        return [this](const Values& values) {
            ++started;
            // Counted before the wait, so started reaching 1 shows a write that is under way but
            // blocked.
            if (hold)
                hold->acquire();
            written.append(values);
            threads.append(std::this_thread::get_id());
            return status;
        };
    }
};
// A first write held under way while the list changes again.
struct EditDuringAWrite
{
    QSemaphore hold;
    RecordingWrite record;
    QString files = QStringLiteral("first");
    SystemClock clock;
    // Declared last, so record, files and clock exist when it is built and outlive it. The
    // snapshot maker reads files only when called, so it sees whatever files holds at that moment.
    ListSaver saver{clock,
                    [this] { return [v = lists(files, {})] { return v; }; },
                    record.function(),
                    {},
                    10ms};

    EditDuringAWrite()
    {
        // Set before the first changed(), so the first write blocks on hold until a test releases
        // it.
        record.hold = &hold;
        saver.changed();
        // Waits until the write is blocked, so the next change arrives during that write rather
        // than before it.
        QTRY_COMPARE(record.started.load(), 1);
        files = QStringLiteral("second");
        saver.changed();
    }
};
} // namespace

class TestListSaver : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void editsReachTheRealFileOffTheWindowsThread()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Trelvane.ini"));
        IniSettings ini(path);
        QString files = QStringLiteral("/p/a.jpg");
        std::thread::id writer;
        QList<Settings::Status> outcomes;
        SystemClock clock;
        ListSaver saver(
            clock, [&] { return [v = lists(files, QStringLiteral("/p/F;x/"))] { return v; }; },
            [&](const Values& values) {
                writer = std::this_thread::get_id();
                return ini.writeMany(values);
            },
            [&](Settings::Status status) { outcomes.append(status); }, 50ms);
        saver.changed();
        // Changed after changed() but within the 50 ms delay, so the snapshot taken at the end of
        // the delay holds both files, as the comparison below expects.
        files = QStringLiteral("/p/a.jpg||MySeparator||/p/b.jpg");
        QTRY_VERIFY(!saver.busy());
        QCOMPARE(outcomes, QList<Settings::Status>{Settings::Status::Ok});
        QVERIFY(writer != std::this_thread::get_id());
        // What was in the lists when the edits paused, read back as any reader would.
        QSettings back(path, QSettings::IniFormat);
        // The test expects IniSettings to store both keys under the Pictavo group.
        QCOMPARE(back.value(QStringLiteral("Pictavo/Image Files")).toString(), files);
        QCOMPARE(back.value(QStringLiteral("Pictavo/Listview5")).toString(),
                 QStringLiteral("/p/F;x/"));
    }

    void editsInQuickSuccessionCostOneWrite()
    {
        RecordingWrite record;
        int edits = 0;
        SystemClock clock;
        ListSaver saver(
            clock, [&] { return [v = lists(QString::number(edits), {})] { return v; }; },
            record.function(), {}, 100ms);
        // When the loop ends, edits is 51. The snapshot, taken after the 100 ms delay, reads that
        // value, so 50 changes give one write of 51.
        for (edits = 1; edits <= 50; ++edits)
            saver.changed();
        QTRY_VERIFY(!saver.busy());
        QCOMPARE(record.written.size(), 1);
        QCOMPARE(record.written.first(), lists(QStringLiteral("51"), {}));

        // Nothing changed since: a change signal alone writes nothing again.
        saver.changed();
        QTRY_VERIFY(!saver.busy());
        QCOMPARE(record.written.size(), 1);
    }

    // However often the user goes on editing, each edit is on disk within the delay of the
    // first edit not yet stored: five edits 1.8 s apart are stored in three writes.
    void editsReachTheDiskWithinTheDelayOfTheFirst()
    {
        FakeClock clock;
        RecordingWrite record;
        int edits = 0;
        QList<qint64> snapshots; // the clock's time at each snapshot
        QList<Settings::Status> outcomes;
        ListSaver saver(
            clock,
            [&] {
                snapshots.append(clock.monotonic());
                return [v = lists(QString::number(edits), {})] { return v; };
            },
            record.function(), [&](Settings::Status status) { outcomes.append(status); }, 2000ms);
        QList<qint64> editTimes;
        // Edits fall at 0, 1800, 3600, 5400 and 7200. With a 2000 delay, the edit at 0 is due at
        // 2000, when edits is 2. The next unsaved edit, at 3600, is due at 5600 and takes in 5400
        // as 4. The edit at 7200 is due at 9200 as 5. A later edit never pushes back a due time.
        for (qint64 at = 0; at <= 12000; at += 100) {
            if (at % 1800 == 0 && edits < 5) {
                ++edits;
                editTimes.append(at);
                saver.changed();
            }
            clock.elapse(100);
            // Each write begun is finished and told before the time goes on.
            QTRY_COMPARE(outcomes.size(), snapshots.size());
        }
        QCOMPARE(editTimes, (QList<qint64>{0, 1800, 3600, 5400, 7200}));
        QCOMPARE(snapshots, (QList<qint64>{2000, 5600, 9200}));
        QCOMPARE(record.written,
                 (QList<Values>{lists(QStringLiteral("2"), {}), lists(QStringLiteral("4"), {}),
                                lists(QStringLiteral("5"), {})}));
        QVERIFY(!saver.busy());
    }

    void anEditDuringAWriteIsWrittenAfterIt()
    {
        EditDuringAWrite rig;
        // Two releases: one for the held first write and one for the write of second that follows
        // it.
        rig.hold.release(2);
        QTRY_VERIFY(!rig.saver.busy());
        QCOMPARE(rig.record.written, (QList<Values>{lists(QStringLiteral("first"), {}),
                                                    lists(QStringLiteral("second"), {})}));
    }

    void settlingWaitsForTheWriteAndDropsWhatIsPending()
    {
        EditDuringAWrite rig;
        // Releases the held write from another thread after 50 ms, because settle() blocks this
        // thread until that write ends.
        std::thread release([&rig] {
            std::this_thread::sleep_for(50ms);
            rig.hold.release();
        });
        rig.saver.settle(); // the close stores "second" itself, after this
        release.join();
        QCOMPARE(rig.record.written.size(), 1);
        QVERIFY(!rig.saver.busy());
        // Waits well past the 10 ms delay, to show the pending edit of second was dropped rather
        // than merely late.
        QTest::qWait(100);
        QCOMPARE(rig.record.written.size(), 1);
    }

    void aFailedWriteIsToldAndTriedAgainAtTheNextEdit()
    {
        RecordingWrite record;
        // The first write fails. The snapshot never changes, yet the next changed() writes it
        // again, so a snapshot that failed to write is not counted as already stored.
        record.status = Settings::Status::Unwritable;
        QList<Settings::Status> outcomes;
        SystemClock clock;
        ListSaver saver(
            clock, [] { return [] { return lists(QStringLiteral("same"), {}); }; },
            record.function(), [&](Settings::Status status) { outcomes.append(status); }, 10ms);
        saver.changed();
        QTRY_VERIFY(!saver.busy());
        record.status = Settings::Status::Ok;
        saver.changed();
        QTRY_VERIFY(!saver.busy());
        QCOMPARE(record.written.size(), 2);
        QCOMPARE(outcomes,
                 (QList<Settings::Status>{Settings::Status::Unwritable, Settings::Status::Ok}));
    }
};

QTEST_GUILESS_MAIN(TestListSaver)
#include "tst_listsaver.moc"
