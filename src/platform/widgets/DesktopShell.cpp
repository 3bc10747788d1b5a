/*
 * Hands the folder to QDesktopServices as a file URL and returns whether opening it succeeded.
 */
#include "DesktopShell.h"

#include <QDesktopServices>
#include <QUrl>

bool DesktopShell::openFolder(const QString& folder)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}
