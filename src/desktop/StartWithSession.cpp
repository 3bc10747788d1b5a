/*
 * Handles the start-with-session box. It records the choice, shows or hides the tray option, and
 * adds or removes the autostart entry, reporting a failure through the error report's step.
 */
#include "desktop/StartWithSession.h"

#include "core/ErrorReport.h"
#include "core/SettingsStore.h"
#include "platform/Autostart.h"
#include "platform/Failure.h"

StartWithSession::StartWithSession(Tools tools, std::function<void(bool)> offerStartInTray)
    : m_tools(std::move(tools)), m_offerStartInTray(std::move(offerStartInTray))
{
}

void StartWithSession::toggled(bool on, bool restoring)
{
    if (restoring)
        return; // restoring the box never touches the entry
    const QString where = locationIn("Form1.Check3_Click");
    const QString& program = m_tools.programFile;
    // The setting is saved and the tray box changed before the autostart call, so both follow the
    // box even when registering or unregistering fails.
    if (on) {
        m_offerStartInTray(true);
        m_tools.store.SaveSetting(Key::WindowsStartup, QStringLiteral("On"));
        m_tools.errors.step(where, 3, [&] {
            if (!m_tools.autostart.enable(program))
                throw Failure(
                    QStringLiteral("Could not register %1 to start with the session").arg(program));
        });
    } else {
        m_offerStartInTray(false);
        m_tools.store.SaveSetting(Key::WindowsStartup, QStringLiteral("Off"));
        m_tools.errors.step(where, 7, [&] {
            if (!m_tools.autostart.disable(program))
                throw Failure(
                    QStringLiteral("Could not stop %1 starting with the session").arg(program));
        });
    }
}
