/*
 * Restores the program's state at start-up and stores it at close. Form_Load runs a fixed sequence
 * of steps, each inside errors.step under its own number, which is what a reported failure refers
 * to; it takes the instance lock before it reads or writes any setting. Saves are held while the
 * controls are restored and let go at the end. usableEntries filters the stored file and folder
 * lists, and restoreSchedule sets the schedule controls from stored text. At close,
 * Form_QueryUnload stores only the lists marked as restored, stops switching, leaves the tray and
 * calls endProgram.
 */
#include "app/Lifetime.h"

#include "collection/Collection.h"
#include "collection/FolderWalk.h"
#include "collection/Paths.h"
#include "core/ErrorReport.h"
#include "core/Playlist.h"
#include "core/Services.h"
#include "core/SettingsStore.h"
#include "desktop/cSysTray.h"
#include "desktop/ProgramIcon.h"
#include "desktop/TrayMinimise.h"
#include "platform/Clock.h"
#include "platform/EventPump.h"
#include "platform/Failure.h"
#include "platform/FileSystem.h"
#include "platform/InstanceLock.h"
#include "platform/ListControl.h"
#include "switching/Schedule.h"
#include "switching/Switcher.h"

#include <QCoreApplication>

bool Lifetime::Form_Load()
{
    Services& services = m_tools.services;
    ErrorReport& errors = m_tools.errors;
    SettingsStore& store = m_tools.store;
    const QString where = locationIn("Form1.Form_Load");
    // This step runs before the lock is taken and touches no setting, so a second copy that leaves
    // at once has stored nothing.
    errors.step(where, 1, [&] {
        const QString skin = services.programFolder + QStringLiteral("/x/o.cjs");
        if (services.fileSystem.fileReallyExists(skin))
            m_tools.window.applySkin(skin);
    });
    // On this return m_loading is still false and writes were never held.
    if (!services.instanceLock.acquire())
        return false; // another copy runs: leave without a word, touching nothing
    // instanceLockTaken is optional and is called only when set.
    if (services.instanceLockTaken)
        services.instanceLockTaken();
    // loading() reports true from here until the end of Form_Load.
    m_loading = true;
    // The controls' own handlers save each value as it is restored. Held here, those saves are
    // gathered for the single write that storeRestoredSettings makes.
    store.holdWrites();
    errors.step(where, 4, [&] {
        const QString cursor = services.programFolder + QStringLiteral("/HAND-M.CUR");
        if (m_tools.walk.PathExists(cursor))
            m_tools.window.useHandPointer(cursor);
    });
    errors.step(where, 5, [&] {
        // secondsSinceMidnight lies in 0 to 86399, so the seed depends on the time of day of the
        // start.
        m_tools.switcher.seed(static_cast<unsigned>(services.clock.secondsSinceMidnight()));
    });
    errors.step(where, 6, [&] {
        if (store.GetSetting(Key::Snapshot).isEmpty())
            m_tools.collection.SaveSampleList();
    });
    errors.step(where, 7,
                [&] { m_tools.window.showIdentity(QStringLiteral("Pictavo"), programIcon()); });
    m_tools.pump.now();
    m_tools.pump.now();
    errors.step(where, 10, [&] {
        const QString state = store.GetSetting(Key::StartStopState);
        // Any other stored text, the empty one included, leaves the switcher as it is.
        if (state == QStringLiteral("Off")) {
            m_tools.switcher.turnOff();
            m_tools.controls.setStatus(QStringLiteral("Off."));
        } else if (state == QStringLiteral("On")) {
            m_tools.switcher.turnOn();
        }
    });
    errors.step(where, 11, [&] {
        m_tools.tray.setTrayTip(QStringLiteral("Pictavo"));
        m_tools.tray.setInTray(true);
    });
    errors.step(where, 12, [&] {
        m_tools.window.setStartupOptions(store.GetSetting(Key::WindowsStartup) ==
                                             QStringLiteral("On"),
                                         store.GetSetting(Key::Minimized) == QStringLiteral("On"));
    });
    // This is read back after setStartupOptions, so it follows what the window made of the stored
    // "Minimized" setting.
    m_startMinimised = m_tools.window.startInTray();
    errors.step(where, 14, [&] {
        // 15 is the step number a report about left-out entries will carry; the folder list uses
        // 18.
        m_tools.files.addAll(usableEntries(
            Key::ImageFiles, ListText::fileEntries(store.GetSetting(Key::ImageFiles)), 15));
    });
    // This flag is set once the step is over, whatever the step did. From here on, a close stores
    // the file list from the control instead of leaving the stored text.
    m_filesRestored = true;
    // The playlist is rewound only when there is at least one file.
    if (m_tools.files.count() > 0)
        m_tools.playlist.rewind();
    errors.step(where, 17, [&] {
        m_tools.folders.addAll(usableEntries(
            Key::Listview5, ListText::folderEntries(store.GetSetting(Key::Listview5)), 18));
    });
    m_foldersRestored = true;
    // The two lists are correlated only after both are filled.
    m_tools.collection.CorrelateListviewsWrapper();
    restoreSchedule();
    // Stored with the user's first change, or once the window is up.
    store.letGoWrites();
    m_loading = false;
    return true;
}

TextList Lifetime::usableEntries(const QString& key, const TextList& stored, int line)
{
    // A damaged or hand-made file can hold anything. No path is longer than the platform
    // allows, and a folder piece that is not a full path is what is left of a name that held
    // the separator (or was never a folder): it would be walked from wherever we started.
    const bool folders = key == Key::Listview5;
    int tooLong = 0;
    QStringList partial;
    // usable counts and records left-out entries as it goes, so it must run exactly once per
    // index. The first loop stops on firstLeftOut, which is already counted, and the second loop
    // starts after it.
    const auto usable = [&](qsizetype i) {
        if (stored.lengthAt(i) >= Paths::MaxPath) {
            ++tooLong;
            return false;
        }
        if (folders && !Paths::isAbsolute(stored.at(i))) {
            partial.append(stored.at(i));
            return false;
        }
        return true;
    };
    // Take the folders [a, b, "x", c] with "x" relative. The first loop stops at 2, kept gets a
    // and b, the second loop adds c, and partial holds "x".
    qsizetype firstLeftOut = 0;
    while (firstLeftOut < stored.size() && usable(firstLeftOut))
        ++firstLeftOut;
    // When nothing is left out, stored itself is returned.
    if (firstLeftOut == stored.size())
        return stored; // the usual case: all of it, and no copy
    TextList kept;
    for (qsizetype i = 0; i < firstLeftOut; ++i)
        kept.append(stored.at(i));
    for (qsizetype i = firstLeftOut + 1; i < stored.size(); ++i) {
        if (usable(i))
            kept.append(stored.at(i));
    }
    const auto entries = [](qsizetype n) {
        // entries(1) gives "1 entry" and entries(4) gives "4 entries".
        return n == 1 ? QStringLiteral("1 entry") : QStringLiteral("%1 entries").arg(n);
    };
    QStringList why;
    if (tooLong > 0)
        why.append(entries(tooLong) + QStringLiteral(" longer than any path can be"));
    if (!partial.isEmpty()) {
        // At most three names are quoted. For p, q, r, s the text reads 4 entries not a full
        // folder path ("p", "q", "r", …); for p and q it reads ("p", "q").
        constexpr qsizetype kNamed = 3;
        QString named = partial.mid(0, kNamed).join(QStringLiteral("\", \""));
        if (partial.size() > kNamed)
            named += QStringLiteral("\", …");
        else
            named += QLatin1Char('"');
        why.append(entries(partial.size()) + QStringLiteral(" not a full folder path (\"") + named +
                   QLatin1Char(')'));
    }
    if (!why.isEmpty())
        m_tools.errors.report(
            locationIn("Form1.Form_Load"), line,
            QStringLiteral("The stored list \"%1\" held %2. Left out; the rest of "
                           "the list was kept.")
                .arg(key, why.join(QStringLiteral(" and "))));
    return kept;
}

void Lifetime::restoreSchedule()
{
    ErrorReport& errors = m_tools.errors;
    SettingsStore& store = m_tools.store;
    StartupWindow& window = m_tools.window;
    const QString where = locationIn("Form1.Form_Load");
    errors.step(where, 19, [&] {
        // Only 0 or 1 is accepted. Anything else, such as "2" or "yes", throws a Failure that
        // carries the stored text.
        const std::optional<int> value = StoredValue::toInt16(store.GetSetting(Key::Check1));
        if (!value || *value < 0 || *value > 1)
            throw Failure(QStringLiteral("Invalid property value: \"Check1\" = \"%1\"")
                              .arg(store.GetSetting(Key::Check1)));
        window.setRandomOrder(*value == 1);
    });
    errors.step(where, 20, [&] {
        // When no time is stored, the current time of day is used, so a first start shows now.
        const QString text = store.GetSetting(
            Key::WeeklyTime, Schedule::timeToText(m_tools.services.clock.now().time()));
        const std::optional<QTime> time = Schedule::timeFromText(text);
        if (!time)
            throw Failure(
                QStringLiteral("Type mismatch: \"Weekly Time\" = \"%1\" is not a time").arg(text));
        window.setChosenTime(*time);
    });
    errors.step(where, 21, [&] {
        const QString day = store.GetSetting(Key::Weekly);
        // An unknown day, the empty text included, throws a Failure.
        if (!window.chooseWeekday(day))
            throw Failure(QStringLiteral("Invalid property value: \"Weekly\" = \"%1\" is not a day")
                              .arg(day));
    });
    const QString boxes[] = {Key::Text1, Key::Text2, Key::Text3};
    // These steps are numbered 22, 23 and 24 for boxes 1 to 3.
    for (int box = 1; box <= 3; ++box)
        errors.step(where, 21 + box,
                    [&] { window.setIntervalText(box, store.GetSetting(boxes[box - 1])); });
    using Mode = SwitchingControls::Mode;
    const std::pair<Mode, QString> options[] = {
        {Mode::Weekly, Key::Option1}, {Mode::Daily, Key::Option2}, {Mode::Interval, Key::Option3}};
    // The three options take steps 25, 26 and 27.
    int line = 25;
    for (const auto& [mode, key] : options) {
        errors.step(where, line++, [&, mode = mode, key = key] {
            const std::optional<bool> on = StoredValue::toBool(store.GetSetting(key));
            if (!on)
                throw Failure(QStringLiteral("Type mismatch: \"%1\" = \"%2\"")
                                  .arg(key, store.GetSetting(key)));
            // Each option stored as true is chosen in turn, so if several are true the last one
            // wins, Interval over Daily over Weekly. If none is true, the mode is left unchanged.
            if (*on)
                window.chooseMode(mode);
        });
    }
}

ListSaver::Prepare Lifetime::listsToStore() const
{
    // A list start-up has not restored yet is still only on disk: storing it now would
    // store it empty.
    return [files = m_filesRestored ? std::optional(m_tools.files.all()) : std::nullopt,
            folders = m_foldersRestored ? std::optional(m_tools.folders.all()) : std::nullopt] {
        ListSaver::Values values;
        if (files)
            values.append({Key::ImageFiles, ListText::joinFiles(*files)});
        if (folders)
            values.append({Key::Listview5, ListText::joinFolders(*folders)});
        return values;
    };
}

QString Lifetime::saveLists()
{
    const QString where = locationIn("Form1.Form_QueryUnload");
    m_tools.listSaver.settle(); // no older snapshot may land after this one
    // Both lists in one rewrite of the file.
    Settings::Status status = Settings::Status::Ok;
    m_tools.errors.step(where, 4, [&] {
        // The preparation is built and run at once.
        const ListSaver::Values lists = listsToStore()();
        // When neither list was restored, nothing is written and the status stays Ok.
        if (!lists.isEmpty())
            status = m_tools.store.SaveSettings(lists);
    });
    // An empty string means the lists were stored.
    return status == Settings::Status::Ok ? QString() : m_tools.store.describe(status);
}

void Lifetime::storeRestoredSettings()
{
    m_tools.store.releaseWrites();
}

void Lifetime::Form_QueryUnload()
{
    // A second call, such as an end request followed by the window's own close, returns here at
    // once.
    if (m_closing)
        return;
    m_closing = true;
    m_tools.errors.endingNow();
    m_tools.trayMinimise.closing();
    m_tools.store.releaseWrites(); // what start-up restored so far, should it not be done
    // Reported once already when the same trouble stopped an earlier write: this is the last
    // word on it, and goes with the program's end.
    const QString unsaved = saveLists();
    QCoreApplication::processEvents();
    // Interval 0 stops the switching before the icon leaves the tray.
    m_tools.switcher.setTimerInterval(0);
    m_tools.tray.setInTray(false);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // endProgram is optional. With Pictavo's services it releases the lock and ends the process,
    // with exit code 1 when unsaved is not empty.
    if (m_tools.services.endProgram)
        m_tools.services.endProgram(unsaved);
}
