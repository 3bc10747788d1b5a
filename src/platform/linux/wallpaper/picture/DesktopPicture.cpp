#include "platform/linux/wallpaper/picture/DesktopPicture.h"

#include "platform/Failure.h"
#include "platform/Wallpaper.h"

#include <QDir>
#include <QFileInfo>

void requireStretch(int style, const QString& desktop)
{
    if (style != Wallpaper::StyleStretch)
        throw Failure(QStringLiteral("Cannot set the wallpaper style %1 on %2: only %3, stretch, "
                                     "is supported")
                          .arg(style)
                          .arg(desktop)
                          .arg(Wallpaper::StyleStretch));
}

QString existingPicture(const QString& path)
{
    if (path.isEmpty())
        throw Failure(QStringLiteral("Cannot set the wallpaper: no picture file was named"));
    // The desktop runs elsewhere, with its own working folder; a path cleaned or resolved
    // here could name another file, so an absolute path goes on untouched.
    QString absolute = QDir::isAbsolutePath(path) ? path : QDir::current().filePath(path);
    if (!QFileInfo::exists(absolute))
        throw Failure(QStringLiteral("Cannot set the wallpaper to \"%1\": the file does not exist")
                          .arg(path));
    return absolute;
}

void requirePicture(const QString& path, const QString& desktop)
{
    if (path.isEmpty())
        throw Failure(
            QStringLiteral("Cannot set the %1 wallpaper: no picture was set first").arg(desktop));
}
