#include "desktop/TrayMinimise.h"

#include "desktop/cSysTray.h"

TrayMinimise::TrayMinimise(TrayWindow& window, cSysTray& tray, std::function<bool()> trayAvailable)
    : m_window(window), m_tray(tray), m_trayAvailable(std::move(trayAvailable))
{
}

void TrayMinimise::minimised()
{
    if (m_sentToTray || m_closing)
        return;
    m_sentToTray = true;
    if (!m_trayAvailable())
        return;
    m_hiddenInTray = true;
    // Hidden only once the minimise is over; a click on the icon in between wins.
    QMetaObject::invokeMethod(
        &m_tray,
        [this] {
            if (!m_hiddenInTray)
                return;
            // Hidden, it still counts as minimised until the tray brings it back in normal
            // state (changing the state of a hidden window would have the window manager map it).
            m_window.hideInTray();
            m_tray.ShowBalloon(
                QStringLiteral("has been minimized to the system tray.\r\nClick on the "
                               "blue 'T' icon (T for Trelvane) to bring the software back."),
                QStringLiteral("Pictavo"), 5, true);
        },
        Qt::QueuedConnection);
}

void TrayMinimise::bringBack()
{
    m_hiddenInTray = false;
    m_window.restore();
}

void TrayMinimise::trayMouseUp(int button)
{
    if (button != cSysTray::Left || !(m_hiddenInTray || m_window.isMinimised()))
        return;
    m_hiddenInTray = false;
    m_window.restore();
}
