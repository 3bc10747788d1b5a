// Times a list edit (Move Up on the file list, which rebuilds the playlist) while the listed
// tree's folders are as the last rebuild found them, beside the rebuild of the same lists by a
// collection that has read nothing yet, rounds alternating in one run. The folder list is what
// "Add All Subfolders In Folder" makes of the tree. Prints the CPU time medians, their ratio
// and how many folders each read.
//   bench_list_edit FOLDER
#include "Rig.h"
#include "platform/linux/PosixFileSystem.h"

#include <algorithm>
#include <ctime>

namespace {
constexpr int kRounds = 7;

// The real file system, counting the folders it lists.
class CountingFileSystem final : public FileSystem
{
public:
    int listed = 0;

    std::optional<int> attributes(const QString& path) override { return m_real.attributes(path); }
    FolderListing listFolder(const QString& folder) override
    {
        ++listed;
        return m_real.listFolder(folder);
    }
    std::optional<FolderStamp> folderStamp(const QString& folder) override
    {
        return m_real.folderStamp(folder);
    }
    std::optional<bool> writable(const QString& path) override { return m_real.writable(path); }
    QList<std::optional<bool>> writableIn(const QString& folder, const QStringList& names) override
    {
        return m_real.writableIn(folder, names);
    }
    bool fileReallyExists(const QString& path) override { return m_real.fileReallyExists(path); }
    bool pathExists(const QString& path) override { return m_real.pathExists(path); }

private:
    PosixFileSystem m_real;
};

double cpuMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

double median(QList<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return ms.at(ms.size() / 2);
}

// Two pictures on the file list and the folders on the folder list.
void fill(CollectionRig& rig, const TextList& folders)
{
    rig.files.addMany({QStringLiteral("/nowhere/one.jpg"), QStringLiteral("/nowhere/two.jpg")});
    rig.folders.addAll(folders);
}

struct Timed
{
    double ms = 0;
    int listed = 0;
};

template<typename Job>
Timed timed(CountingFileSystem& fileSystem, Job job)
{
    const int listedBefore = fileSystem.listed;
    const double start = cpuMilliseconds();
    job();
    return {cpuMilliseconds() - start, fileSystem.listed - listedBefore};
}
} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    if (argc < 2) {
        QTextStream(stderr) << "usage: bench_list_edit FOLDER\n";
        return 2;
    }
    CountingFileSystem fileSystem;
    CollectionRig editing(fileSystem);
    fill(editing, {});
    editing.unattended.folderAnswer = QString::fromLocal8Bit(argv[1]);
    editing.collection.addAllSubfolders();

    QList<double> fresh, edits;
    Timed lastFresh, lastEdit;
    for (int round = 0; round < kRounds; ++round) {
        CollectionRig first(fileSystem);
        fill(first, editing.folders.all());
        lastFresh = timed(fileSystem, [&] { first.collection.CorrelateListviewsWrapper(); });
        fresh << lastFresh.ms;
        editing.files.select(2);
        lastEdit = timed(fileSystem, [&] { editing.collection.moveUp(); });
        edits << lastEdit.ms;
        // The edit swapped the two single pictures; past them both playlists are the same.
        if (first.playlist.texts().mid(2) != editing.playlist.texts().mid(2)) {
            QTextStream(stderr) << "the edit's playlist differs from the fresh rebuild's\n";
            return 1;
        }
    }
    QTextStream(stdout) << editing.folders.count() << " folders listed, "
                        << editing.playlist.count()
                        << " pictures in the playlist; CPU time medians of " << kRounds
                        << " rounds: list edit " << median(edits) << " ms (" << lastEdit.listed
                        << " folders read), fresh rebuild " << median(fresh) << " ms ("
                        << lastFresh.listed
                        << " folders read); edit / fresh = " << median(edits) / median(fresh)
                        << '\n';
    return 0;
}
