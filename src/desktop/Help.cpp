/*
 * Shows two plain message boxes one after the other: a line saying where to ask questions, then
 * the three keyboard shortcuts.
 */
#include "Help.h"

#include "platform/Dialogs.h"

void Help::show(Dialogs& dialogs, const QString& title)
{
    dialogs.message(title,
                    QStringLiteral("Questions? Please contact Team Trelvane at ") + ContactPage,
                    Dialogs::Icon::None);
    // The shortcut lines are split by carriage returns only.
    dialogs.message(title,
                    QStringLiteral("Set Desktop Image To Blank = Ctrl+Shift+B\r"
                                   "Turn On /  Turn Off (Toggle) = Ctrl+Shift+T\r"
                                   "Change Background (Test) = Ctrl+Shift+C"),
                    Dialogs::Icon::None);
}
