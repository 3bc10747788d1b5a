#pragma once

#include <functional>

class cSysTray;

// The window as the tray rule moves it.
class TrayWindow
{
public:
    virtual ~TrayWindow() = default;

    virtual bool isMinimised() const = 0;
    // Takes the window off the screen and the taskbar.
    virtual void hideInTray() = 0;
    // Shows the window in normal state, raised and active.
    virtual void restore() = 0;
};

// The first minimise of a run sends the window into the tray, with a balloon saying how to
// bring it back; a left click on the icon brings it back.
class TrayMinimise
{
public:
    // `trayAvailable` tells whether a tray host shows the icon; without one, the window stays
    // on the taskbar.
    TrayMinimise(TrayWindow& window, cSysTray& tray, std::function<bool()> trayAvailable);

    // The window has just become minimised.
    void minimised();
    // The mouse was released over the tray icon.
    void trayMouseUp(int button);
    // Shows the window wherever it is: hidden in the tray, minimised, or behind others.
    void bringBack();
    // From now on minimising does nothing: the program is ending.
    void closing() { m_closing = true; }

    bool hiddenInTray() const { return m_hiddenInTray; }

private:
    TrayWindow& m_window;
    cSysTray& m_tray;
    std::function<bool()> m_trayAvailable;
    bool m_sentToTray = false;   // the first minimise of a run has gone to the tray
    bool m_hiddenInTray = false; // hidden there, which counts as minimised
    bool m_closing = false;
};
