// Applies pictures as the X wallpaper through X11Wallpaper, nothing else, so a benchmark can
// time it against other wallpaper setters:
//   x11_apply [--repeat N] PICTURE [PICTURE2]
// With --repeat, applies N times in this one process, alternating the two pictures.
#include "platform/Failure.h"
#include "platform/linux/wallpaper/x11/X11Wallpaper.h"
#include "platform/WallpaperFactory.h"

#include <QStringList>

#include <cstdio>

int main(int argc, char** argv)
{
    // No QCoreApplication: the wallpaper code needs none, and timing one would time Qt.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    int repeat = 1;
    if (args.size() >= 2 && args.first() == QStringLiteral("--repeat")) {
        bool ok = false;
        repeat = args.at(1).toInt(&ok);
        if (!ok || repeat < 1) {
            std::fprintf(stderr, "x11_apply: --repeat needs a positive count\n");
            return 2;
        }
        args = args.mid(2);
    }
    if (args.isEmpty() || args.size() > 2) {
        std::fprintf(stderr, "usage: x11_apply [--repeat N] PICTURE [PICTURE2]\n");
        return 2;
    }
    prepareImageReaders(); // as the program does at start-up
    try {
        X11Wallpaper wallpaper;
        for (int i = 0; i < repeat; ++i) {
            wallpaper.setStyle(Wallpaper::StyleStretch);
            wallpaper.setPicture(args.at(i % args.size()));
            wallpaper.apply();
        }
    } catch (const Failure& failure) {
        std::fprintf(stderr, "x11_apply: %s\n", qPrintable(failure.description()));
        return 1;
    }
    return 0;
}
