#pragma once

#include <QString>

class Dialogs;

namespace Help {
// Where the maker can be reached.
inline const QString ContactPage = QStringLiteral("https://pictavo.app/contact");

// The two help messages: who to ask, then the shortcuts.
void show(Dialogs& dialogs, const QString& title);
} // namespace Help
