#include "app/Pictavo.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pictavo"));
    QApplication::setOrganizationName(QStringLiteral("Trelvane"));
    QApplication::setApplicationVersion(QStringLiteral(PICTAVO_VERSION));
    // The launcher this program is started from, for the desktop to tie its windows to.
    QGuiApplication::setDesktopFileName(QStringLiteral(PICTAVO_APP_ID));
    return runPictavo(application);
}
