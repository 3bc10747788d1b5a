// setwallpaper PICTURE: sets the picture, stretched, as the wallpaper of the session this runs
// in, through the backend Pictavo would choose for it, and says which that was. Exit status 0
// when set, 1 with the reason on standard error when not.
#include "platform/Failure.h"
#include "platform/WallpaperFactory.h"

#include <QGuiApplication>
#include <QProcessEnvironment>

#include <cstdio>

int main(int argc, char* argv[])
{
    // As in the program: the screens it sees name the monitors some desktops keep apart.
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fputs("usage: setwallpaper PICTURE\n", stderr);
        return 2;
    }
    const QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    QHash<QString, QString> environment;
    for (const QString& name : variables.keys())
        environment.insert(name, variables.value(name));
    prepareImageReaders();
    const WallpaperBackend backend = sessionWallpaperBackend(environment);
    std::printf("backend %d\n", int(backend));
    try {
        const std::unique_ptr<Wallpaper> wallpaper = makeWallpaper(backend, environment);
        wallpaper->setStyle(Wallpaper::StyleStretch);
        wallpaper->setPicture(QString::fromLocal8Bit(argv[1]));
        wallpaper->apply();
    } catch (const Failure& failure) {
        std::fprintf(stderr, "%s\n", qPrintable(failure.description()));
        return 1;
    }
    return 0;
}
