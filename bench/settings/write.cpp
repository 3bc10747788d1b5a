// Times one Settings::writeMany of the two lists at their largest (200,000 picture files of about
// 60 characters, 2,000 folders) into a settings file that already holds them, beside a plain
// QSaveFile write of the same bytes to the same folder and QSettings storing the same, rounds
// alternating in one run; and the read of a file another writer replaced, beside QSettings and
// reading its bytes alone. Prints medians and ratios.
//   bench_settings_write FOLDER [--memory]
// --memory: in a fresh process, the peak memory one writeMany adds.
#include "core/SettingsStore.h"
#include "platform/linux/IniSettings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>
#include <QSettings>
#include <QTextStream>

#include <algorithm>
#include <sys/resource.h>

namespace {
constexpr int kFiles = 200'000;
constexpr int kFolders = 2'000;
constexpr int kRounds = 15;

QStringList pictureFiles(int round)
{
    QStringList files;
    files.reserve(kFiles);
    for (int i = 0; i < kFiles; ++i) {
        files << QStringLiteral("/home/someone/Pictures/Trip %1/Day %2, morning/IMG_%3.jpg")
                     .arg(i / 1000 + round, 3, 10, QLatin1Char('0'))
                     .arg(i / 100 % 10)
                     .arg(i, 8, 10, QLatin1Char('0'));
    }
    return files;
}

QStringList folders()
{
    QStringList list;
    for (int i = 0; i < kFolders; ++i)
        list << QStringLiteral("/home/someone/Pictures/Trip %1/").arg(i, 4, 10, QLatin1Char('0'));
    return list;
}

IniFile::Values theLists(int round)
{
    return {{Key::ImageFiles, ListText::joinFiles(pictureFiles(round))},
            {Key::Listview5, ListText::joinFolders(folders())}};
}

double median(QList<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return ms.at(ms.size() / 2);
}

long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    if (argc < 2) {
        QTextStream(stderr) << "usage: bench_settings_write FOLDER [--memory]\n";
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString path = folder + QStringLiteral("/Trelvane.ini");
    QTextStream out(stdout);

    if (argc > 2 && QByteArray(argv[2]) == "--memory") {
        // The file exists from a timed run; the lists are made first, as the window has them.
        const IniFile::Values lists = theLists(kRounds);
        IniSettings settings(path);
        (void)settings.read(Key::Text1); // the file read once, as at start-up
        const long before = peakKilobytes();
        const Settings::Status status = settings.writeMany(lists);
        out << "one writeMany raised the peak memory by "
            << static_cast<double>(peakKilobytes() - before) / 1024.0 << " MB (file "
            << static_cast<double>(QFile(path).size()) / (1024.0 * 1024.0) << " MB)"
            << (status == Settings::Status::Ok ? "" : " - the write failed") << '\n';
        return status == Settings::Status::Ok ? 0 : 1;
    }

    QFile::remove(path);
    IniSettings settings(path);
    settings.writeMany({{Key::StartStopState, QStringLiteral("On")},
                        {Key::Text2, QStringLiteral("30")},
                        {Key::Weekly, QStringLiteral("Monday")}});
    settings.writeMany(theLists(0));
    QList<IniFile::Values> batches;
    for (int round = 1; round <= kRounds; ++round)
        batches << theLists(round);

    const QString reference = folder + QStringLiteral("/reference.ini");
    QList<double> ours;
    QList<double> plain;
    QList<double> qsettings;
    QElapsedTimer timer;
    int round = 0;
    for (const IniFile::Values& batch : std::as_const(batches)) {
        timer.start();
        if (settings.writeMany(batch) != Settings::Status::Ok) {
            QTextStream(stderr) << "writeMany failed\n";
            return 1;
        }
        ours << static_cast<double>(timer.nsecsElapsed()) / 1e6;

        const QByteArray bytes = fileBytes(path);
        timer.start();
        {
            QSaveFile file(reference);
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() ||
                !file.commit())
                return 1;
        }
        plain << static_cast<double>(timer.nsecsElapsed()) / 1e6;

        // QSettings on a file of its own holding the lists, as the settings were kept before:
        // both keys set, one sync.
        const QString copy = folder + QStringLiteral("/qsettings-%1.ini").arg(++round);
        QFile::copy(path, copy);
        QSettings before(copy, QSettings::IniFormat);
        (void)before.value(QStringLiteral("Pictavo/Text2"));
        timer.start();
        for (const auto& [key, value] : batches.at(batches.size() - round))
            before.setValue(QStringLiteral("Pictavo/") + key, value);
        before.sync();
        qsettings << static_cast<double>(timer.nsecsElapsed()) / 1e6;
        QFile::remove(copy);
    }

    // Reading after another writer replaced the file: the whole file is read and checked.
    QList<double> reads;
    QList<double> qsettingsReads;
    QList<double> rawReads;
    for (round = 0; round < kRounds; ++round) {
        const QString copy = folder + QStringLiteral("/read-%1.ini").arg(round);
        QFile::copy(path, copy);
        timer.start();
        {
            IniSettings other(copy);
            if (!other.read(Key::ImageFiles))
                return 1;
        }
        reads << static_cast<double>(timer.nsecsElapsed()) / 1e6;
        timer.start();
        {
            const QSettings other(copy, QSettings::IniFormat);
            if (other.value(QStringLiteral("Pictavo/Image Files")).toString().isEmpty())
                return 1;
        }
        qsettingsReads << static_cast<double>(timer.nsecsElapsed()) / 1e6;
        timer.start();
        const QByteArray bytes = fileBytes(copy);
        rawReads << static_cast<double>(timer.nsecsElapsed()) / 1e6;
        QFile::remove(copy);
    }
    QFile::remove(reference);

    const double size = static_cast<double>(QFile(path).size()) / (1024.0 * 1024.0);
    const double write = median(ours);
    const double read = median(reads);
    out << "a file of " << size << " MB: " << kFiles << " files, " << kFolders << " folders\n"
        << "writeMany of both lists: median " << write << " ms\n"
        << "  QSaveFile of the same bytes: " << median(plain)
        << " ms, writeMany / QSaveFile = " << write / median(plain) << '\n'
        << "  QSettings, both keys and one sync: " << median(qsettings)
        << " ms, writeMany / QSettings = " << write / median(qsettings) << '\n'
        << "read of one key after another writer replaced the file: median " << read << " ms\n"
        << "  QSettings: " << median(qsettingsReads)
        << " ms, read / QSettings = " << read / median(qsettingsReads) << '\n'
        << "  QFile::readAll of the bytes: " << median(rawReads)
        << " ms, read / readAll = " << read / median(rawReads) << '\n';
    return 0;
}
