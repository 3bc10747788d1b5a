#include "FailureOf.h"
#include "JpegFixtures.h"
#include "platform/Failure.h"
#include "platform/linux/wallpaper/x11/PictureDecoder.h"
#include "platform/WallpaperFactory.h"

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
        allowWallpaperSizedPictures(); // as the program does at start-up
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

    void aFailureHalfwayLetsTheWatcherGoFirst()
    {
        const QString path = photo(QStringLiteral("damaged.jpg"), QSize(3200, 2000));
        QVERIFY(!path.isEmpty());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray damaged = withMarkerHalfway(file.readAll());
        file.close();
        QVERIFY(write(path, damaged));

        RecordingWatcher watcher;
        const QString why = failureOf([&] { decodePicture(path, QSize(1280, 800), &watcher); });
        QVERIFY2(why.contains(QStringLiteral("damaged")), qPrintable(why));
        // The top half was reported, then given up while its rows could still be read.
        QVERIFY(!watcher.reports().isEmpty());
        QCOMPARE(watcher.gone(), 1);
        QVERIFY(watcher.stillThereWhenGone());
    }
};

QTEST_GUILESS_MAIN(TestPictureDecoder)
#include "tst_picturedecoder.moc"
