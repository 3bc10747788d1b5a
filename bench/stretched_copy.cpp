// Writes the screen-sized copy of a picture that pcmanfm-qt is handed, nothing else, so a
// benchmark can time it against drawing the same picture on the X root:
//   stretched_copy PICTURE WIDTHxHEIGHT FOLDER
// Older copies in FOLDER are removed, as after a change.
#include "platform/Failure.h"
#include "platform/linux/wallpaper/picture/StretchedCopy.h"
#include "platform/WallpaperFactory.h"

#include <QSize>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: stretched_copy PICTURE WIDTHxHEIGHT FOLDER\n");
        return 2;
    }
    const QStringList size = QString::fromLocal8Bit(argv[2]).split(u'x');
    const QSize screen(size.value(0).toInt(), size.value(1).toInt());
    if (screen.isEmpty()) {
        std::fprintf(stderr, "stretched_copy: the size is WIDTHxHEIGHT\n");
        return 2;
    }
    prepareImageReaders(); // as the program does at start-up
    try {
        const StretchedCopy copies(QString::fromLocal8Bit(argv[3]), QStringLiteral("lxqt-"));
        copies.keepOnly(copies.write(QString::fromLocal8Bit(argv[1]), screen));
    } catch (const Failure& failure) {
        std::fprintf(stderr, "stretched_copy: %s\n", qPrintable(failure.description()));
        return 1;
    }
    return 0;
}
