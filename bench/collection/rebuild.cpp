// Runs the playlist rebuild the window uses on one folder entry and prints the count,
// so the whole process can be timed beside find(1) on the same tree.
#include "collection/Collection.h"
#include "collection/FolderWalk.h"
#include "core/ErrorReport.h"
#include "core/Playlist.h"
#include "core/SettingsStore.h"
#include "platform/Dialogs.h"
#include "platform/EventPump.h"
#include "platform/linux/PosixFileSystem.h"
#include "platform/ListControl.h"
#include "platform/Pointer.h"
#include "platform/Settings.h"
#include "platform/Shell.h"

#include <QCoreApplication>
#include <QTextStream>

#include <malloc.h>
#include <sys/resource.h>

namespace {
// No one to ask: the rebuild never asks anything.
class Unattended final : public Dialogs, public Shell, public Settings
{
public:
    void message(const QString&, const QString& text, Icon) override
    {
        QTextStream(stderr) << text << '\n';
    }
    bool askYesNo(const QString&, const QString&) override { return false; }
    std::optional<QString> askText(const QString&, const QString&, const QString&) override
    {
        return {};
    }
    QStringList openFiles(const QString&, const QString&) override { return {}; }
    QString chooseFolder(const QString&, const QString&) override { return {}; }
    bool openFolder(const QString&) override { return false; }
    std::optional<QString> read(const QString&) override { return {}; }
    Status write(const QString&, const QString&) override { return Status::Ok; }
    Status writeMany(const QList<std::pair<QString, QString>>&) override { return Status::Ok; }
    Status lastStatus() const override { return Status::Ok; }
    QString describe(Status) const override { return {}; }
};

double heapInUseMegabytes()
{
    return static_cast<double>(mallinfo2().uordblks) / (1024.0 * 1024.0);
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
    Unattended unattended;
    PosixFileSystem fileSystem;
    ErrorReport errors(unattended);
    SettingsStore store(unattended, errors);
    PlainPointer pointer;
    EventPump pump([] { QCoreApplication::processEvents(); });
    FolderWalk walk(fileSystem, errors, pump);
    StringListControl files, folders, playlist;
    Playlist queue(playlist);
    Collection collection({files, folders, queue},
                          {walk, unattended, unattended, store, errors, pointer, pump,
                           QCoreApplication::applicationDirPath(), QStringLiteral("Pictavo")});
    folders.add(QString::fromLocal8Bit(argv[1]));
    const long peakBefore = peakKilobytes();
    const double heapBefore = heapInUseMegabytes();
    collection.CorrelateListviewsWrapper();
    QTextStream out(stdout);
    out << playlist.count() << '\n';
    if (argc > 2 && QByteArray(argv[2]) == "--memory") {
        out << "the playlist of " << playlist.count() << " entries holds "
            << heapInUseMegabytes() - heapBefore << " MB of heap ("
            << (heapInUseMegabytes() - heapBefore) * 100000.0 / playlist.count()
            << " MB per 100,000); peak RSS during the rebuild grew by "
            << static_cast<double>(peakKilobytes() - peakBefore) / 1024.0 << " MB\n";
    }
    return 0;
}
