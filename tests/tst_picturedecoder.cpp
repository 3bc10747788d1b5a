#include "BlankPng.h"
#include "FailureOf.h"
#include "JpegFixtures.h"
#include "platform/Failure.h"
#include "platform/linux/wallpaper/picture/PictureDecoder.h"
#include "platform/WallpaperFactory.h"

#include <QImageWriter>
#include <QtTest>

#include <algorithm>
#include <cstring>
#include <random>

namespace {

// Keeps a copy of each run of rows as it is reported, to hold them against the rows the decoded
// picture ends up with.
class RecordingWatcher final : public RowsWatcher
{
public:
    struct Report
    {
        int from;
        int to;
        QByteArray rows; // as they were when reported
    };

    void rowsReady(const uchar* bits, qsizetype bytesPerLine, QSize size, int rows) override
    {
        const int from = m_reports.isEmpty() ? 0 : m_reports.last().to;
        m_reports.append({from, rows,
                          QByteArray(reinterpret_cast<const char*>(bits + from * bytesPerLine),
                                     (rows - from) * bytesPerLine)});
        m_bits = bits;
        m_bytesPerLine = bytesPerLine;
        m_size = size;
    }

    void rowsGone() override
    {
        // The rows are still there to be read now: after this they may not be.
        const Report& last = m_reports.last();
        m_stillThere = std::memcmp(m_bits + last.from * m_bytesPerLine, last.rows.constData(),
                                   size_t(last.rows.size())) == 0;
        ++m_gone;
    }

    const QList<Report>& reports() const { return m_reports; }
    QSize size() const { return m_size; }
    int gone() const { return m_gone; }
    bool stillThereWhenGone() const { return m_stillThere; }

private:
    QList<Report> m_reports;
    const uchar* m_bits = nullptr;
    qsizetype m_bytesPerLine = 0;
    QSize m_size;
    int m_gone = 0;
    bool m_stillThere = false;
};

// The most memory this process has held since peakMemoryFromNow(), in bytes (VmHWM).
qint64 peakMemory()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return -1;
}

// Starts peakMemory() over from what the process holds now.
bool peakMemoryFromNow()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

} // namespace

class TestPictureDecoder : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString at(const QString& name) const { return m_dir.filePath(name); }

    QString photo(const QString& name, QSize size)
    {
        const QString path = at(name);
        return savePhotoLikeJpeg(path, size) ? path : QString();
    }

    static bool write(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        prepareImageReaders(); // as the program does at start-up
    }

    void rowsAreReportedOnlyOnceFinal_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("fit");
        QTest::addColumn<QSize>("decoded"); // at 4/8, the smallest scale covering `fit`
        QTest::newRow("many megabytes")
            << QSize(3200, 2000) << QSize(1280, 800) << QSize(1600, 1000);
        QTest::newRow("under two megabytes")
            << QSize(1600, 1000) << QSize(640, 400) << QSize(800, 500);
    }
    void rowsAreReportedOnlyOnceFinal()
    {
        QFETCH(QSize, size);
        QFETCH(QSize, fit);
        QFETCH(QSize, decoded);
        const QString path = photo(QStringLiteral("photo.jpg"), size);
        QVERIFY(!path.isEmpty());
        RecordingWatcher watcher;
        const QImage picture = decodePicture(path, fit, &watcher);

        QCOMPARE(picture.size(), decoded);
        QCOMPARE(watcher.size(), picture.size());
        // Reported in many steps while decoding, not once at the end.
        QVERIFY2(watcher.reports().size() >= 10,
                 qPrintable(QString::number(watcher.reports().size())));
        int done = 0;
        for (const RecordingWatcher::Report& report : watcher.reports()) {
            QVERIFY(report.to > done);
            QVERIFY(report.to <= picture.height());
            const QByteArray now(reinterpret_cast<const char*>(picture.constScanLine(report.from)),
                                 (report.to - report.from) * picture.bytesPerLine());
            QVERIFY2(now == report.rows,
                     qPrintable(QStringLiteral("rows %1-%2 changed after being reported")
                                    .arg(report.from)
                                    .arg(report.to)));
            done = report.to;
        }
        QCOMPARE(watcher.gone(), 0);
    }

    void rowsAreNotReportedWhereTheyWillMove_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("fit");
        QTest::addColumn<int>("orientation"); // EXIF; 0 for none
        QTest::newRow("turned by EXIF") << "turned.jpg" << QSize(1280, 800) << 6;
        QTest::newRow("mirrored by EXIF") << "mirrored.jpg" << QSize(1280, 800) << 2;
        // Neither scaled nor prepared: the plugin's own image, left alone.
        QTest::newRow("no smaller than its size") << "small.jpg" << QSize(4000, 3000) << 0;
    }
    void rowsAreNotReportedWhereTheyWillMove()
    {
        QFETCH(QString, name);
        QFETCH(QSize, fit);
        QFETCH(int, orientation);
        QString path = photo(name, QSize(3200, 2000));
        QVERIFY(!path.isEmpty());
        if (orientation) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray turned = withExifOrientation(file.readAll(), quint16(orientation));
            file.close();
            QVERIFY(write(path, turned));
        }
        RecordingWatcher watcher;
        const QImage picture = decodePicture(path, fit, &watcher);
        QVERIFY(!picture.isNull());
        QCOMPARE(watcher.reports().size(), 0);
    }

    // The drawing thread stretches a band of the wallpaper as soon as rowsNeeded() rows of the
    // picture are decoded, while the rows below are still being written: the bilinear fetch
    // must read none of them. Here they are garbage, and every band has to come out as from
    // the whole picture.
    void stretchingABandReadsOnlyTheRowsItNeeds_data()
    {
        QTest::addColumn<QSize>("from");
        QTest::addColumn<QSize>("to");
        QTest::addColumn<int>("bandRows");
        QTest::newRow("4/8 of a photo on a screen") << QSize(1600, 1000) << QSize(1280, 800) << 51;
        QTest::newRow("twice the size") << QSize(2560, 1600) << QSize(1280, 800) << 51;
        QTest::newRow("odd sizes") << QSize(1601, 997) << QSize(1279, 803) << 7;
        QTest::newRow("enlarged") << QSize(1000, 700) << QSize(1280, 800) << 51;
        QTest::newRow("narrow monitor") << QSize(700, 1000) << QSize(380, 800) << 172;
        QTest::newRow("low monitor") << QSize(1600, 550) << QSize(1280, 300) << 51;
        QTest::newRow("a row at a time") << QSize(1600, 1000) << QSize(1280, 800) << 1;
    }
    void stretchingABandReadsOnlyTheRowsItNeeds()
    {
        QFETCH(QSize, from);
        QFETCH(QSize, to);
        QFETCH(int, bandRows);
        QVERIFY(stretchesByRows(from, to));
        QImage picture(from, QImage::Format_RGB32);
        std::mt19937 random(7);
        for (int y = 0; y < from.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
            for (int x = 0; x < from.width(); ++x)
                line[x] = 0xFF000000u | (random() & 0xFFFFFFu);
        }
        const QImage whole = stretchPicture(picture, to, QImage::Format_RGB32);

        // From the bottom band up, so that the rows not yet there only ever grow in number.
        QImage partial = picture.copy();
        int garbageFrom = from.height();
        QImage band(to.width(), bandRows, QImage::Format_RGB32);
        for (int top = (to.height() - 1) / bandRows * bandRows; top >= 0; top -= bandRows) {
            const int rows = std::min(bandRows, to.height() - top);
            const int needed = rowsNeeded(from, to, top + rows);
            QVERIFY(needed <= garbageFrom);
            for (; garbageFrom > needed; --garbageFrom)
                std::memset(partial.scanLine(garbageFrom - 1), 0xA5,
                            size_t(partial.bytesPerLine()));
            QImage part(band.bits(), band.width(), rows, band.bytesPerLine(), QImage::Format_RGB32);
            stretchRows(partial, to, top, part);
            for (int y = 0; y < rows; ++y) {
                if (std::memcmp(part.constScanLine(y), whole.constScanLine(top + y),
                                size_t(to.width()) * 4) != 0) {
                    QFAIL(qPrintable(QStringLiteral("row %1 of the stretched picture read rows "
                                                    "of the picture from %2 on")
                                         .arg(top + y)
                                         .arg(needed)));
                }
            }
        }
    }

    void aFailureHalfwayLetsTheWatcherGoFirst_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<double>("reportedAtMost"); // of the picture's rows
        // libjpeg cannot go past the marker, but only finds out after painting the rest grey.
        QTest::newRow("second start marker halfway") << "marker"
                                                     << "damaged" << 1.0;
        // The end marker where the data stop ends the picture there: nothing can follow it.
        QTest::newRow("data ending halfway in an end marker") << "cut"
                                                              << "incomplete" << 0.6;
    }
    void aFailureHalfwayLetsTheWatcherGoFirst()
    {
        QFETCH(QString, damage);
        QFETCH(QString, reason);
        QFETCH(double, reportedAtMost);
        const QString path = photo(QStringLiteral("damaged.jpg"), QSize(3200, 2000));
        QVERIFY(!path.isEmpty());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray whole = file.readAll();
        file.close();
        const QByteArray damaged = damage == QStringLiteral("marker")
                                       ? withMarkerHalfway(whole)
                                       : cutWithEndMarker(whole, 0.5);
        QVERIFY(!damaged.isEmpty());
        QVERIFY(write(path, damaged));

        RecordingWatcher watcher;
        const QString why = failureOf([&] { decodePicture(path, QSize(1280, 800), &watcher); });
        QVERIFY2(why.contains(reason), qPrintable(why));
        // The top half was reported, then given up while its rows could still be read.
        QVERIFY(!watcher.reports().isEmpty());
        QCOMPARE(watcher.gone(), 1);
        QVERIFY(watcher.stillThereWhenGone());
        const int reported = watcher.reports().last().to;
        QVERIFY2(reported <= qRound(reportedAtMost * watcher.size().height()),
                 qPrintable(QStringLiteral("%1 of %2 rows reported")
                                .arg(reported)
                                .arg(watcher.size().height())));
    }

    // The JPEG plugin's warnings are how a picture whose data end early is told; they are
    // heard whatever the logging rules say, and shown only as those say.
    void jpegWarningsAreHeardWhenTheRulesHideThem_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("reason");
        QTest::newRow("data ending halfway in an end marker") << "cut"
                                                              << "incomplete";
        QTest::newRow("second start marker halfway") << "marker"
                                                     << "damaged";
    }
    void jpegWarningsAreHeardWhenTheRulesHideThem()
    {
        QFETCH(QString, damage);
        QFETCH(QString, reason);
        const QString path = photo(QStringLiteral("hidden.jpg"), QSize(1600, 1000));
        QVERIFY(!path.isEmpty());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray whole = file.readAll();
        file.close();
        QVERIFY(write(path, damage == QStringLiteral("marker") ? withMarkerHalfway(whole)
                                                               : cutWithEndMarker(whole, 0.5)));

        QLoggingCategory::setFilterRules(QStringLiteral("qt.gui.imageio.jpeg.warning=false"));
        const auto rules = qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });
        QTest::failOnWarning(QRegularExpression(QStringLiteral("JPEG")));
        const QString why = failureOf([&] { decodePicture(path, QSize(1280, 800)); });
        QVERIFY2(why.contains(reason), qPrintable(why));
    }

    // Every block of a baseline JPEG takes at least two bits of picture data.
    void tooLittleDataForItsBlocksIsRefusedUnread_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason"); // empty: the picture is decoded

        // A real photo of 1600x1000 pixels whose header claims 65000x65000: decoded at 1/8,
        // within the memory allowed, its data would run out after the first rows.
        QTest::newRow("claiming far more blocks than it has") << "claims"
                                                              << "incomplete";
        // One colour, its Huffman codes made for it: two bits a block and hardly more, as
        // little as a whole picture can have.
        QTest::newRow("one colour in the fewest bits") << "flat" << QString();
    }
    void tooLittleDataForItsBlocksIsRefusedUnread()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        const QString path = at(QStringLiteral("blocks.jpg"));
        const QColor colour(200, 40, 40);
        if (kind == QStringLiteral("claims")) {
            QVERIFY(savePhotoLikeJpeg(path, QSize(1600, 1000)));
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray claims = withClaimedSize(file.readAll(), QSize(65000, 65000));
            file.close();
            QVERIFY(!claims.isEmpty());
            QVERIFY(write(path, claims));
        } else {
            QImage flat(4000, 3000, QImage::Format_RGB32);
            flat.fill(colour);
            QImageWriter writer(path, "jpeg");
            writer.setOptimizedWrite(true);
            QVERIFY2(writer.write(flat), qPrintable(writer.errorString()));
            // In 4:2:0, 281500 blocks, so at least 70375 bytes of picture data: hardly less
            // than the file.
            QVERIFY2(QFileInfo(path).size() < 72000,
                     qPrintable(QString::number(QFileInfo(path).size())));
        }

        RecordingWatcher watcher;
        QImage picture;
        const QString why =
            failureOf([&] { picture = decodePicture(path, QSize(1280, 800), &watcher); });
        if (reason.isEmpty()) {
            QVERIFY2(why.isEmpty(), qPrintable(why));
            const QColor shown = picture.pixelColor(picture.rect().center());
            QVERIFY2(qAbs(shown.red() - colour.red()) <= 4 &&
                         qAbs(shown.green() - colour.green()) <= 4 &&
                         qAbs(shown.blue() - colour.blue()) <= 4,
                     qPrintable(shown.name()));
        } else {
            QVERIFY2(why.contains(reason), qPrintable(why));
            // Told from the file, before any of it was decoded.
            QVERIFY(watcher.reports().isEmpty());
        }
    }

    // Small files that decode into hundreds of megabytes: while one is decoded the process
    // never holds more than the memory allowed, and one that would make it is refused before
    // it is decoded, its size named. Qt's scaling would otherwise copy the whole picture into
    // the premultiplied format it works in.
    void aPictureBombStaysWithinTheMemoryAllowed_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("bits"); // a channel
        QTest::newRow("8-bit RGBA, 244 MB decoded") << QSize(8000, 8000) << 8;
        QTest::newRow("16-bit RGBA, 191 MB decoded") << QSize(5000, 5000) << 16;
        QTest::newRow("8-bit RGBA, 309 MB decoded") << QSize(9000, 9000) << 8;
    }
    void aPictureBombStaysWithinTheMemoryAllowed()
    {
#ifdef PICTAVO_SANITIZED
        QSKIP("the memory a sanitizer holds of its own makes the peak meaningless");
#endif
        QFETCH(QSize, size);
        QFETCH(int, bits);
        const QString path = at(QStringLiteral("bomb.png"));
        QVERIFY(writeBlankPng(path, size, bits));
        QVERIFY(QFileInfo(path).size() < qint64(1024) * 1024);
        QVERIFY(peakMemoryFromNow());

        QImage picture;
        const QString why = failureOf([&] { picture = decodePicture(path, QSize(1920, 1080)); });
        const qint64 peak = peakMemory();
        QVERIFY2(peak > 0 && peak <= kMaxPictureBytes,
                 qPrintable(QStringLiteral("%1 MB at the most").arg(peak >> 20)));
        if (why.isEmpty()) {
            QCOMPARE(picture.size(), QSize(1920, 1080));
            QCOMPARE(picture.pixel(960, 540), qRgb(0, 0, 0));
        } else {
            QVERIFY2(why.contains(QStringLiteral("too large")), qPrintable(why));
            QVERIFY2(why.contains(QStringLiteral("%1x%2").arg(size.width()).arg(size.height())),
                     qPrintable(why));
        }
    }
};

QTEST_GUILESS_MAIN(TestPictureDecoder)
#include "tst_picturedecoder.moc"
