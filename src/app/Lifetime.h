#pragma once

#include "core/ListSaver.h"
#include "platform/TextList.h"
#include "switching/SwitchingControls.h"

#include <QIcon>
#include <QString>
#include <QTime>

class cSysTray;
class Collection;
class ErrorReport;
class EventPump;
class FolderWalk;
class ListControl;
class Playlist;
class SettingsStore;
class Switcher;
class TrayMinimise;
struct Services;

// The window as start-up restores it. Each control is set as the user would set it, so its
// own handler runs and writes the value back.
class StartupWindow
{
public:
    virtual ~StartupWindow() = default;

    // The style sheet file beside the program, over the button-face colours.
    virtual void applySkin(const QString& sheetFile) = 0;
    virtual void useHandPointer(const QString& cursorFile) = 0;
    // The title, the icon and the name the desktop shows for the program.
    virtual void showIdentity(const QString& title, const QIcon& icon) = 0;
    // "Load this software on Windows startup" and "Start in system tray".
    virtual void setStartupOptions(bool withSession, bool inTray) = 0;
    virtual bool startInTray() const = 0;
    virtual void setRandomOrder(bool on) = 0;
    virtual void setChosenTime(QTime time) = 0;
    // False when the day list has no such day.
    virtual bool chooseWeekday(const QString& day) = 0;
    virtual void setIntervalText(int box, const QString& text) = 0; // box 1 ... 3
    virtual void chooseMode(SwitchingControls::Mode mode) = 0;
};

// Start-up and close: what the program restores before its window is first shown, and what
// it stores and lets go of when it ends.
class Lifetime
{
public:
    struct Tools
    {
        Services& services;
        ErrorReport& errors;
        SettingsStore& store;
        EventPump& pump;
        FolderWalk& walk;
        Collection& collection;
        Switcher& switcher;
        cSysTray& tray;
        TrayMinimise& trayMinimise;
        StartupWindow& window;
        SwitchingControls& controls;
        ListControl& files;
        ListControl& folders;
        Playlist& playlist;
        ListSaver& listSaver; // keeps the lists on disk as they change
    };

    explicit Lifetime(Tools tools) : m_tools(tools) {}

    // Restores every control and both lists. False when another copy runs, in which case
    // nothing was read or written and the program ends.
    bool Form_Load();
    // What restoring the controls set, gathered by Form_Load, into the settings in one write
    // unless a change since has stored it; meant for once the window is up, so that showing
    // it waits for no rewrite of a file that may hold lists of many megabytes.
    void storeRestoredSettings();
    // Stores both lists, stops switching, takes the icon out of the tray and ends the program;
    // from its first step on, a failure is written to the error stream, never shown in a box.
    // Called at any point of start-up, it stores only the lists restored by then.
    void Form_QueryUnload();
    // The two lists into the settings, as a close stores them; a list start-up has not
    // restored yet is left as stored. Why they could not be stored, or nothing when they were.
    QString saveLists();
    // A copy of the lists, which gives the keys and texts saveLists stores.
    ListSaver::Prepare listsToStore() const;

    bool loading() const { return m_loading; }
    bool closing() const { return m_closing; }
    // Whether the window is to be shown minimised (and so go into the tray).
    bool startMinimised() const { return m_startMinimised; }

private:
    void restoreSchedule();
    // The stored entries of a list that can be paths; one report for those left out.
    TextList usableEntries(const QString& key, const TextList& stored, int line);

    Tools m_tools;
    bool m_loading = false;
    bool m_closing = false;
    bool m_startMinimised = false;
    bool m_filesRestored = false;
    bool m_foldersRestored = false;
};
