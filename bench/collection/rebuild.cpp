// Runs the playlist rebuild the window uses on one folder entry and prints the count,
// so the whole process can be timed beside find(1) on the same tree.
#include "Rig.h"
#include "platform/linux/PosixFileSystem.h"

#include <malloc.h>
#include <sys/resource.h>

namespace {
// Blocks in use, the large ones malloc maps on their own among them.
double heapInUseMegabytes()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}
} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    if (argc < 2) {
        QTextStream(stderr) << "usage: rebuild FOLDER [--memory]\n";
        return 2;
    }
    PosixFileSystem fileSystem;
    CollectionRig rig(fileSystem);
    StringListControl& playlist = rig.playlist;
    rig.folders.add(QString::fromLocal8Bit(argv[1]));
    const long peakBefore = peakKilobytes();
    const double heapBefore = heapInUseMegabytes();
    rig.collection.CorrelateListviewsWrapper();
    QTextStream out(stdout);
    out << playlist.count() << '\n';
    if (argc > 2 && QByteArray(argv[2]) == "--memory") {
        out << "the playlist of " << playlist.count()
            << " entries and the listings kept for the next rebuild hold "
            << heapInUseMegabytes() - heapBefore << " MB of heap ("
            << (heapInUseMegabytes() - heapBefore) * 100000.0 / playlist.count()
            << " MB per 100,000); peak RSS during the rebuild grew by "
            << static_cast<double>(peakKilobytes() - peakBefore) / 1024.0 << " MB\n";
    }
    return 0;
}
