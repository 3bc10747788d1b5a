/*
 * Builds the program icon from bundled PNGs at five sizes, 16 to 128 pixels.
 */
#include "ProgramIcon.h"

QIcon programIcon()
{
    QIcon icon;
    for (const int size : {16, 32, 48, 64, 128})
        icon.addFile(QStringLiteral(":/desktop/program-%1.png").arg(size), QSize(size, size));
    return icon;
}
