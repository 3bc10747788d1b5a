// Times what a background save of the lists costs the window's own thread: the snapshot of a
// 200,000-entry file list and a 2,000-entry folder list, as shown in the window's list
// widgets. The reference, in the same run, is the joining of that snapshot into the stored
// texts, which the worker thread does before it writes. Prints medians and the ratio.
//   bench_list_snapshot   (runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise)
#include "core/SettingsStore.h"
#include "platform/widgets/ReportListControl.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>
#include <QTextStream>

#include <algorithm>

namespace {
constexpr int kFiles = 200'000;
constexpr int kFolders = 2'000;
constexpr int kRounds = 15;

double median(QList<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return ms.at(ms.size() / 2);
}
} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QStringList files;
    for (int i = 0; i < kFiles; ++i) {
        files << QStringLiteral("/home/someone/Pictures/Trip %1/Day %2, morning/IMG_%3.jpg")
                     .arg(i / 1000, 3, 10, QLatin1Char('0'))
                     .arg(i / 100 % 10)
                     .arg(i, 8, 10, QLatin1Char('0'));
    }
    QStringList folders;
    for (int i = 0; i < kFolders; ++i)
        folders
            << QStringLiteral("/home/someone/Pictures/Trip %1/").arg(i, 4, 10, QLatin1Char('0'));

    QTableView fileTree;
    QTableView folderTree;
    ReportListControl fileList(&fileTree);
    ReportListControl folderList(&folderTree);
    fileList.addColumn(QStringLiteral("Image File(s)"), 6500);
    folderList.addColumn(QStringLiteral("Image Folder(s)"), 6800);
    fileList.addMany(files);
    folderList.addMany(folders);

    QList<double> window;
    QList<double> worker;
    qsizetype characters = 0;
    QElapsedTimer timer;
    for (int round = 0; round < kRounds; ++round) {
        timer.start();
        const TextList fileTexts = fileList.all();
        const TextList folderTexts = folderList.all();
        window << static_cast<double>(timer.nsecsElapsed()) / 1e6;

        timer.start();
        const QString storedFiles = ListText::joinFiles(fileTexts);
        const QString storedFolders = ListText::joinFolders(folderTexts);
        worker << static_cast<double>(timer.nsecsElapsed()) / 1e6;
        characters = storedFiles.size() + storedFolders.size();
        if (storedFiles != ListText::joinFiles(files) ||
            storedFolders != ListText::joinFolders(folders))
            return 1;
    }
    QTextStream out(stdout);
    out << "save of " << kFiles << " files and " << kFolders << " folders ("
        << static_cast<double>(characters) / 1e6 << " M characters): the snapshot on the window's "
        << "thread " << median(window) << " ms; joining it, on the worker thread, "
        << median(worker) << " ms; ratio " << median(window) / median(worker) << '\n';
    return 0;
}
