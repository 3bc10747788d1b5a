#pragma once

#include <QString>

#include <functional>

class Autostart;
class ErrorReport;
class SettingsStore;

// "Load this software on Windows startup": the stored choice, the session's autostart entry,
// and whether "Start in system tray" is offered beside it.
class StartWithSession
{
public:
    struct Tools
    {
        SettingsStore& store;
        ErrorReport& errors;
        Autostart& autostart;
        QString programFile; // the executable the entry starts
    };
    // offerStartInTray(true) shows the tray box; (false) clears and hides it.
    StartWithSession(Tools tools, std::function<void(bool)> offerStartInTray);

    // The box was ticked or cleared. While `restoring` the stored state nothing is written.
    void toggled(bool on, bool restoring);

private:
    Tools m_tools;
    std::function<void(bool)> m_offerStartInTray;
};
