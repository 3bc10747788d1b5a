/*
 * Checks the X11 wallpaper against a live X server: each test writes a picture into a temporary
 * folder, has an X11Wallpaper take a style and the picture and apply them, then reads back what
 * the server holds through its own XCB connection (Screen) and compares it with what was drawn.
 * What is read back includes the root window's pixels, the root pixmap properties, pixmap geometry
 * and the number of clients. initTestCase opens that connection once and requires a 1280x800
 * screen, which every monitor layout below relies on. Monitors a test adds with xrandr are removed
 * in cleanup after each test. Failures from the wallpaper are caught as text by failureOf and
 * checked for a reason and, where given, the path.
 */
#include "BlankPng.h"
#include "FailureOf.h"
#include "JpegFixtures.h"
#include "UnderXvfb.h"
#include "platform/Failure.h"
#include "platform/linux/wallpaper/picture/PictureDecoder.h"
#include "platform/linux/wallpaper/x11/X11Wallpaper.h"
#include "platform/WallpaperFactory.h"

#include <QImageReader>
#include <QtEndian>
#include <QtTest>

#include <xcb/res.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>

namespace {

// Deleter for XCB replies: the library allocates each reply with malloc and leaves releasing it to
// the caller, who must use free.
struct Free
{
    void operator()(void* pointer) const { std::free(pointer); }
};
// Owns an XCB reply so that every early return below releases it; a failed request leaves the
// pointer empty, which each caller tests before use.
template<typename T>
using Reply = std::unique_ptr<T, Free>;

// Pure primaries keep every channel at 0 or 255, so with near()'s tolerance of 40 no two of them
// can be mistaken for each other even after JPEG or 16-bit rounding.
const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);
const QColor kGreen(0, 255, 0);
const QColor kBlack(0, 0, 0);

// The test's own view of the X server, sharing no code with the wallpaper it checks.
class Screen
{
public:
    // Connects to $DISPLAY (a null name) and keeps the screen xcb_connect reports as preferred; on
    // a connection error m_screen stays null, connected() then returns false, and the other
    // accessors must not be called.
    Screen()
    {
        int number = 0;
        m_c = xcb_connect(nullptr, &number);
        if (xcb_connection_has_error(m_c))
            return;
        auto screens = xcb_setup_roots_iterator(xcb_get_setup(m_c));
        // number is the screen index from the display name, 1 for ":0.1" for example, so the
        // iterator steps once from the first root to the second.
        for (; number > 0; --number)
            xcb_screen_next(&screens);
        m_screen = screens.data;
    }
    // xcb_connect returns a connection object even when it fails, so it is disconnected in every
    // case.
    ~Screen() { xcb_disconnect(m_c); }
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    // Both a screen and a healthy connection are needed; the connection can also break later,
    // which leaves m_screen set.
    bool connected() const { return m_screen && !xcb_connection_has_error(m_c); }
    xcb_connection_t* get() const { return m_c; }
    xcb_window_t root() const { return m_screen->root; }
    uint8_t depth() const { return m_screen->root_depth; }
    QSize size() const { return QSize(m_screen->width_in_pixels, m_screen->height_in_pixels); }

    // What the root window shows, read back from the server.
    QImage shown() const
    {
        // The whole root is fetched in Z-pixmap format with every plane (~0u) in one request, so
        // the pixels come back packed row by row.
        const QSize s = size();
        Reply<xcb_get_image_reply_t> image(
            xcb_get_image_reply(m_c,
                                xcb_get_image(m_c, XCB_IMAGE_FORMAT_Z_PIXMAP, root(), 0, 0,
                                              uint16_t(s.width()), uint16_t(s.height()), ~0u),
                                nullptr));
        // The visual gives the red, green and blue masks needed to unpack each pixel; without a
        // reply there is no visual id to look up and 0 is passed.
        const xcb_visualtype_t* visual = visualType(image ? image->visual : 0);
        if (!image || !visual)
            return {};
        // The bits per pixel and scanline padding of the image's depth come from the setup's
        // pixmap formats, since the reply itself gives only the depth.
        int bits = 0, pad = 0;
        for (auto it = xcb_setup_pixmap_formats_iterator(xcb_get_setup(m_c)); it.rem;
             xcb_format_next(&it)) {
            if (it.data->depth == image->depth) {
                bits = it.data->bits_per_pixel;
                pad = it.data->scanline_pad;
            }
        }
        // Only 16- and 32-bit pixels are unpacked; anything else gives a null image, which
        // twoColours and the tests report as nothing read back.
        if (bits != 16 && bits != 32)
            return {};
        // Each row is padded to a multiple of `pad` bits. With 1280 pixels of 32 bits and a 32-bit
        // pad that is (40960 + 31) / 32 * 32 / 8 = 5120 bytes; at 16 bits it is 2560.
        const int stride = (s.width() * bits + pad - 1) / pad * pad / 8;
        const uchar* data = xcb_get_image_data(image.get());
        QImage result(s, QImage::Format_RGB32);
        for (int y = 0; y < s.height(); ++y) {
            auto* out = reinterpret_cast<QRgb*>(result.scanLine(y));
            for (int x = 0; x < s.width(); ++x) {
                // The offset is computed in qsizetype so that y * stride cannot overflow an int on
                // large screens.
                const uchar* at = data + qsizetype(y) * stride + qsizetype(x) * bits / 8;
                const quint32 value =
                    bits == 32 ? qFromLittleEndian<quint32>(at) : qFromLittleEndian<quint16>(at);
                // Each channel is scaled up to 0..255 from however many bits its mask holds, so
                // 16-bit and 32-bit screens compare alike.
                out[x] = qRgb(channel(value, visual->red_mask), channel(value, visual->green_mask),
                              channel(value, visual->blue_mask));
            }
        }
        return result;
    }

    // only_if_exists is 0, so the atom is created when the server does not know it yet; XCB_NONE
    // comes back only when the request fails.
    xcb_atom_t atom(const char* name) const
    {
        Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
            m_c, xcb_intern_atom(m_c, 0, uint16_t(qstrlen(name)), name), nullptr));
        return reply ? reply->atom : XCB_NONE;
    }

    // Reads the first 32-bit unit of the root window's property of any type; only a single value
    // of type PIXMAP and format 32 counts, and an absent property or any other shape gives
    // XCB_NONE.
    xcb_pixmap_t pixmapProperty(const char* name) const
    {
        Reply<xcb_get_property_reply_t> value(xcb_get_property_reply(
            m_c, xcb_get_property(m_c, 0, root(), atom(name), XCB_ATOM_ANY, 0, 1), nullptr));
        if (!value || value->type != XCB_ATOM_PIXMAP || value->format != 32 ||
            xcb_get_property_value_length(value.get()) != 4)
            return XCB_NONE;
        return *static_cast<const xcb_pixmap_t*>(xcb_get_property_value(value.get()));
    }

    // How many clients the server holds, counting those kept after closing (RetainPermanent).
    int clients() const
    {
        // Uses the X-Resource extension; -1 when the query fails, which the tests then reject with
        // clients > 0.
        Reply<xcb_res_query_clients_reply_t> reply(
            xcb_res_query_clients_reply(m_c, xcb_res_query_clients(m_c), nullptr));
        return reply ? int(reply->num_clients) : -1;
    }

    // The size of a pixmap the server still holds.
    std::optional<QSize> pixmapSize(xcb_pixmap_t pixmap) const
    {
        // The error, if any, belongs to the caller and is freed at once; only whether a reply came
        // matters here.
        xcb_generic_error_t* error = nullptr;
        Reply<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, pixmap), &error));
        std::free(error);
        // A freed id gives no reply, and a drawable of another depth than the root also counts as
        // not a wallpaper pixmap.
        if (!geometry || geometry->depth != depth())
            return std::nullopt;
        return QSize(geometry->width, geometry->height);
    }

private:
    // Isolates a channel by its mask and stretches it to 0..255. For a 16-bit red mask 0xF800 the
    // shift is 11 and the field holds up to 31, so a field of 16 gives 16 * 255 / 31 = 131 and 31
    // gives 255. An empty mask gives 0.
    static int channel(quint32 value, quint32 mask)
    {
        if (!mask)
            return 0;
        const int shift = qCountTrailingZeroBits(mask);
        return int(((value & mask) >> shift) * 255 / (mask >> shift));
    }

    // Walks every depth the screen allows and every visual in it; null when no visual has the id,
    // as for id 0 when the image request failed.
    const xcb_visualtype_t* visualType(xcb_visualid_t id) const
    {
        for (auto depths = xcb_screen_allowed_depths_iterator(m_screen); depths.rem;
             xcb_depth_next(&depths)) {
            for (auto it = xcb_depth_visuals_iterator(depths.data); it.rem;
                 xcb_visualtype_next(&it)) {
                if (it.data->visual_id == id)
                    return it.data;
            }
        }
        return nullptr;
    }

    // Owned: opened in the constructor and closed in the destructor, which is why copying is
    // deleted.
    xcb_connection_t* m_c = nullptr;
    // Points into the connection's setup data and lives as long as m_c.
    xcb_screen_t* m_screen = nullptr;
};

// Each of red, green and blue may differ by up to the tolerance; alpha is not compared.
bool near(QColor got, QColor want)
{
    constexpr int tolerance = 40; // JPEG and 16-bit screens shift colours a little
    return qAbs(got.red() - want.red()) <= tolerance &&
           qAbs(got.green() - want.green()) <= tolerance &&
           qAbs(got.blue() - want.blue()) <= tolerance;
}

// Empty when `area` of `shown` holds `first` up to `fraction` of its width (Qt::Horizontal) or
// height (Qt::Vertical) and `second` beyond; else where it does not. Scaling and JPEG soften
// the boundary, so a band around it is not looked at.
QString twoColours(const QImage& shown, const QRect& area, Qt::Orientation along, double fraction,
                   QColor first, QColor second)
{
    // An image that could not be read back is reported as such rather than as a pixel mismatch.
    if (shown.isNull())
        return QStringLiteral("nothing could be read back from the screen");
    const int length = along == Qt::Horizontal ? area.width() : area.height();
    // The boundary and the band scale with the area. For a 1280-wide area split at 0.25 the
    // boundary is at 320 and the band is 1280 / 25 + 4 = 55, so positions 265 to 375 are skipped.
    const int boundary = qRound(length * fraction);
    const int band = length / 25 + 4;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            // Positions are relative to the area, so a monitor starting at x 640 has its own
            // boundary measured from its left edge.
            const int position = along == Qt::Horizontal ? x - area.left() : y - area.top();
            if (qAbs(position - boundary) <= band)
                continue;
            // Only the first mismatch is reported, with its screen coordinates and both colours,
            // so a failure names one pixel.
            const QColor want = position < boundary ? first : second;
            const QColor got = shown.pixelColor(x, y);
            if (!near(got, want))
                return QStringLiteral("(%1, %2) shows %3 instead of %4")
                    .arg(x)
                    .arg(y)
                    .arg(got.name(), want.name());
        }
    }
    return {};
}

// The bit depth of a PNG file's samples, as its header gives it.
int pngBitDepth(const QByteArray& png)
{
    // The signature (8 bytes), the header's length and type (8), width and height (8).
    return png.startsWith("\x89PNG") && png.size() > 24 ? uchar(png[24]) : 0;
}

// The standard CRC-32 that PNG chunks carry: bit-reflected, polynomial 0xEDB88320, starting from
// all ones and inverted at the end.
quint32 crc32(const QByteArray& bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= uchar(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// The same PNG with a header claiming `size` pixels, its checksum made to match.
QByteArray pngWithClaimedSize(QByteArray png, QSize size)
{
    // The header chunk's length sits at 8 and its type at 12, so width and height are at 16 and 20
    // and its 13 bytes of data end at 28; the checksum at 29 covers 4 + 13 = 17 bytes from 12.
    qToBigEndian(quint32(size.width()), png.data() + 16);
    qToBigEndian(quint32(size.height()), png.data() + 20);
    qToBigEndian(crc32(png.mid(12, 17)), png.data() + 29); // over the type and the data
    return png;
}

// The one route every drawing test takes to put a picture on screen, always stretched, so results
// differ only by picture and monitors.
void show(Wallpaper& wallpaper, const QString& path)
{
    wallpaper.setStyle(Wallpaper::StyleStretch);
    wallpaper.setPicture(path);
    wallpaper.apply();
}

} // namespace

// Qt Test runs each private slot as a test, and a slot named with _data supplies its rows; members
// are shared by all tests of one run.
class TestX11Wallpaper : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Made in initTestCase and kept for every test, so all read-backs share one connection.
    std::unique_ptr<Screen> m_screen;
    // Names are given in order as pictavo-test-0, -1 and so on, so each name in one test is
    // unique.
    QStringList m_monitors; // defined by a test, removed after it

    QString at(const QString& name) const { return m_dir.filePath(name); }

    // A picture of `first` up to `fraction` of its width or height and `second` beyond.
    // With 64-bit `pixels`, a PNG is written with 16 bits a sample.
    QString picture(const QString& name, QSize size, Qt::Orientation along, double fraction,
                    QColor first, QColor second, const char* format = nullptr,
                    QImage::Format pixels = QImage::Format_ARGB32)
    {
        // Drawn in ARGB32 whatever `pixels` asks for, then converted, so the colour split is
        // exactly the one twoColours checks: 400 wide at 0.5 puts the boundary at 200 in both.
        QImage image(size, QImage::Format_ARGB32);
        const int boundary =
            qRound((along == Qt::Horizontal ? size.width() : size.height()) * fraction);
        for (int y = 0; y < size.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < size.width(); ++x)
                line[x] = ((along == Qt::Horizontal ? x : y) < boundary ? first : second).rgba();
        }
        // Converting to a 64-bit format such as RGBA64 makes the PNG writer store 16 bits a
        // sample.
        image.convertTo(pixels);
        QString path = at(name);
        if (path.endsWith(QStringLiteral(".gif"))) {
            // Qt reads GIF but does not write it.
            const QString png = path + QStringLiteral(".png");
            // The external convert command turns the PNG into a GIF; a failed save or a non-zero
            // exit gives an empty path, which the callers verify.
            if (!image.save(png) || QProcess::execute(QStringLiteral("convert"), {png, path}) != 0)
                return {};
        } else if (!image.save(path, format, 95)) {
            return {};
        }
        // Reading the header back makes sure a 16-bit row really tests a 16-bit file, instead of
        // passing silently with an 8-bit one.
        if (image.depth() == 64) {
            QFile written(path);
            if (!written.open(QIODevice::ReadOnly) || pngBitDepth(written.read(32)) != 16)
                return {};
        }
        return path;
    }

    void defineMonitors(const QList<QRect>& monitors)
    {
        for (const QRect& area : monitors) {
            const QString name = QStringLiteral("pictavo-test-%1").arg(m_monitors.size());
            // xrandr --setmonitor takes width/millimetres x height/millimetres + x + y; here the
            // millimetres are a quarter of the pixels, so QRect(640, 0, 640, 800) becomes
            // "640/160x800/200+640+0". "none" ties it to no output.
            const QString geometry = QStringLiteral("%1/%2x%3/%4+%5+%6")
                                         .arg(area.width())
                                         .arg(area.width() / 4)
                                         .arg(area.height())
                                         .arg(area.height() / 4)
                                         .arg(area.x())
                                         .arg(area.y());
            // A failed QCOMPARE returns only from this helper, which is why its callers check
            // QTest::currentTestFailed before going on.
            QCOMPARE(
                QProcess::execute(QStringLiteral("xrandr"), {QStringLiteral("--setmonitor"), name,
                                                             geometry, QStringLiteral("none")}),
                0);
            // Recorded as soon as it exists, so cleanup removes it even if a later monitor or the
            // test fails.
            m_monitors << name;
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        prepareImageReaders(); // as the program does at start-up
        // Every picture the tests write goes into this folder, which is removed when the test
        // object goes.
        QVERIFY(m_dir.isValid());
        m_screen = std::make_unique<Screen>();
        QVERIFY2(m_screen->connected(), "no X server on $DISPLAY");
        QCOMPARE(m_screen->size(), QSize(1280, 800)); // the monitor layouts below assume it
    }

    // Runs after each test function and each data row; the exit status of --delmonitor is not
    // checked.
    void cleanup()
    {
        for (const QString& name : std::as_const(m_monitors))
            QProcess::execute(QStringLiteral("xrandr"), {QStringLiteral("--delmonitor"), name});
        m_monitors.clear();
    }

    // secondShown is what the screen is expected to show where the picture has `second`; it
    // differs only where `second` is transparent.
    void stretchesThePictureOverTheScreen_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<Qt::Orientation>("along");
        QTest::addColumn<double>("fraction");
        QTest::addColumn<QColor>("first");
        QTest::addColumn<QColor>("second");
        QTest::addColumn<QColor>("secondShown");
        QTest::addColumn<QByteArray>("format"); // when the suffix does not say
        QTest::addColumn<QImage::Format>("pixels");

        // None has the screen's 16:10 shape; a quarter split tells stretching from cropping.
        const auto h = Qt::Horizontal;
        const auto v = Qt::Vertical;
        const auto argb = QImage::Format_ARGB32;
        // At 2:1 against the screen's 16:10, stretching keeps the boundary at x 640, where
        // cropping or borders would move it.
        QTest::newRow("PNG, halves") << "halves.png" << QSize(400, 200) << h << 0.5 << kRed << kBlue
                                     << kBlue << QByteArray() << argb;
        QTest::newRow("JPEG, halves") << "halves.jpg" << QSize(800, 400) << h << 0.5 << kRed
                                      << kBlue << kBlue << QByteArray() << argb;
        QTest::newRow("PNG, tall, quarter") << "tall.png" << QSize(300, 900) << h << 0.25 << kRed
                                            << kBlue << kBlue << QByteArray() << argb;
        QTest::newRow("PNG, wide, top third") << "wide.png" << QSize(1500, 200) << v << 1.0 / 3
                                              << kRed << kBlue << kBlue << QByteArray() << argb;
        QTest::newRow("JPEG larger than the screen")
            << "large.jpg" << QSize(4000, 3000) << h << 0.3 << kBlue << kGreen << kGreen
            << QByteArray() << argb;
        // Decoded at 7/8 to cover the height, it is still eight times too wide: the one case
        // where a JPEG needs the averaging scale rather than the bilinear one.
        QTest::newRow("JPEG panorama") << "panorama.jpg" << QSize(12000, 1000) << h << 0.4 << kRed
                                       << kGreen << kGreen << QByteArray() << argb;
        // 5120x3200 is the screen size times four in each direction.
        QTest::newRow("JPEG four times the screen")
            << "exact.jpg" << QSize(5120, 3200) << v << 0.25 << kRed << kBlue << kBlue
            << QByteArray() << argb;
        QTest::newRow("BMP") << "halves.bmp" << QSize(320, 240) << h << 0.5 << kRed << kBlue
                             << kBlue << QByteArray() << argb;
        QTest::newRow("GIF") << "halves.gif" << QSize(320, 100) << h << 0.75 << kBlue << kRed
                             << kRed << QByteArray() << argb;
        QTest::newRow("ICO") << "halves.ico" << QSize(256, 128) << v << 0.5 << kRed << kBlue
                             << kBlue << QByteArray() << argb;
        // Read by the image formats plugins the package recommends, for pictures added by hand.
        QTest::newRow("WebP") << "halves.webp" << QSize(400, 300) << h << 0.25 << kRed << kBlue
                              << kBlue << QByteArray() << argb;
        QTest::newRow("TIFF") << "halves.tif" << QSize(300, 400) << v << 0.75 << kGreen << kRed
                              << kRed << QByteArray() << argb;
        // The format column makes the content differ from the suffix, so the decoder must go by
        // the file's bytes rather than its name.
        QTest::newRow("PNG named .jpg") << "png.jpg" << QSize(400, 300) << h << 0.25 << kRed
                                        << kBlue << kBlue << QByteArray("PNG") << argb;
        QTest::newRow("JPEG named .png") << "jpeg.png" << QSize(400, 300) << v << 0.25 << kRed
                                         << kBlue << kBlue << QByteArray("JPEG") << argb;
        // Blue at alpha 0 is expected to appear black, not blue, on the screen.
        QTest::newRow("PNG, transparent part shows black")
            << "clear.png" << QSize(400, 300) << h << 0.5 << kRed << QColor(0, 0, 255, 0) << kBlack
            << QByteArray() << argb;
        // Decoded by Qt at 8 bytes a pixel, then scaled down to the screen.
        QTest::newRow("PNG, 16-bit, larger than the screen")
            << "deep.png" << QSize(1600, 1200) << h << 0.5 << kRed << kBlue << kBlue << QByteArray()
            << QImage::Format_RGBA64;
    }
    void stretchesThePictureOverTheScreen()
    {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        QFETCH(Qt::Orientation, along);
        QFETCH(double, fraction);
        QFETCH(QColor, first);
        QFETCH(QColor, second);
        QFETCH(QColor, secondShown);
        QFETCH(QByteArray, format);
        QFETCH(QImage::Format, pixels);
        // An empty format becomes null so that picture() lets the suffix choose.
        const QString path = picture(name, size, along, fraction, first, second,
                                     format.isEmpty() ? nullptr : format.constData(), pixels);
        QVERIFY(!path.isEmpty());

        X11Wallpaper wallpaper;
        show(wallpaper, path);
        // The whole screen is checked at the picture's own fraction: only a stretch over all of it
        // puts the boundary there.
        const QString wrong = twoColours(m_screen->shown(), QRect(QPoint(), m_screen->size()),
                                         along, fraction, first, secondShown);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }

    void photoIsTurnedAsItsExifSays()
    {
        // Stored on its side, left red and right blue; EXIF orientation 6 turns it clockwise,
        // so the red half belongs on top.
        const QString stored = picture(QStringLiteral("sideways.jpg"), QSize(1200, 3000),
                                       Qt::Horizontal, 0.5, kRed, kBlue);
        // The file is rewritten in place with the orientation added, so the wallpaper reads the
        // same path picture() returned.
        QFile file(stored);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray turned = withExifOrientation(file.readAll(), 6);
        file.close();
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(turned), turned.size());
        file.close();

        X11Wallpaper wallpaper;
        show(wallpaper, stored);
        // After a clockwise turn the stored left half lies on top, so the screen is checked along
        // its height: red above the middle, blue below.
        const QString wrong = twoColours(m_screen->shown(), QRect(QPoint(), m_screen->size()),
                                         Qt::Vertical, 0.5, kRed, kBlue);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }

    // Every layout covers the 1280x800 screen exactly: 640 + 640, 900 + 380 and 400 + 480 + 400
    // across, 300 + 500 down.
    void eachMonitorGetsTheWholePicture_data()
    {
        QTest::addColumn<QList<QRect>>("monitors");
        QTest::newRow("two halves side by side")
            << QList<QRect>{QRect(0, 0, 640, 800), QRect(640, 0, 640, 800)};
        QTest::newRow("unequal side by side")
            << QList<QRect>{QRect(0, 0, 900, 800), QRect(900, 0, 380, 800)};
        QTest::newRow("stacked") << QList<QRect>{QRect(0, 0, 1280, 300), QRect(0, 300, 1280, 500)};
        QTest::newRow("three across") << QList<QRect>{
            QRect(0, 0, 400, 800), QRect(400, 0, 480, 800), QRect(880, 0, 400, 800)};
    }
    // Each monitor is checked for its own red-blue halves. A single stretch over the screen would
    // put one boundary at x 640, so in the first layout the left monitor would show only red and
    // fail.
    void eachMonitorGetsTheWholePicture()
    {
        QFETCH(QList<QRect>, monitors);
        const QString path = picture(QStringLiteral("monitors.png"), QSize(600, 400),
                                     Qt::Horizontal, 0.5, kRed, kBlue);
        defineMonitors(monitors);
        // defineMonitors cannot stop this function itself, so a failure there ends the test here
        // before drawing.
        if (QTest::currentTestFailed())
            return;

        X11Wallpaper wallpaper;
        show(wallpaper, path);
        const QImage shown = m_screen->shown();
        for (const QRect& monitor : monitors) {
            const QString wrong = twoColours(shown, monitor, Qt::Horizontal, 0.5, kRed, kBlue);
            QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        }
    }

    void aPhotoIsDrawnAsItIsDecoded_data()
    {
        QTest::addColumn<QList<QRect>>("monitors"); // none: the whole screen
        QTest::newRow("whole screen") << QList<QRect>{};
        QTest::newRow("unequal monitors")
            << QList<QRect>{QRect(0, 0, 900, 800), QRect(900, 0, 380, 800)};
        QTest::newRow("stacked monitors")
            << QList<QRect>{QRect(0, 0, 1280, 300), QRect(0, 300, 1280, 500)};
    }
    // The expected pixels come from decoding the same file at screen size and stretching it once
    // per area; a picture drawn in bands must match that within the tolerance at every pixel.
    void aPhotoIsDrawnAsItIsDecoded()
    {
        // Large enough to be decoded, stretched and sent a band at a time; every pixel has to
        // come out as if the whole picture had been stretched at once.
        QFETCH(QList<QRect>, monitors);
        const QString path = at(QStringLiteral("photo.jpg"));
        QVERIFY(savePhotoLikeJpeg(path, QSize(3200, 2000)));
        defineMonitors(monitors);
        if (QTest::currentTestFailed())
            return;
        // Without monitors the whole screen is the one area compared.
        const QList<QRect> areas =
            monitors.isEmpty() ? QList<QRect>{QRect(QPoint(), m_screen->size())} : monitors;

        X11Wallpaper wallpaper;
        show(wallpaper, path);
        const QImage shown = m_screen->shown();
        QVERIFY(!shown.isNull());
        const QImage picture = decodePicture(path, m_screen->size());
        for (const QRect& area : areas) {
            // Stretched to each monitor's own size, since each monitor is expected to show the
            // whole picture.
            const QImage want = stretchPicture(picture, area.size(), QImage::Format_RGB32);
            for (int y = 0; y < area.height(); ++y) {
                for (int x = 0; x < area.width(); ++x) {
                    const QColor got = shown.pixelColor(area.topLeft() + QPoint(x, y));
                    const QColor wanted = want.pixelColor(x, y);
                    // 16-bit screens keep 5 or 6 bits of each colour.
                    constexpr int kTolerance = 8;
                    if (qAbs(got.red() - wanted.red()) > kTolerance ||
                        qAbs(got.green() - wanted.green()) > kTolerance ||
                        qAbs(got.blue() - wanted.blue()) > kTolerance) {
                        // QFAIL stops at the first wrong pixel, giving its position within the
                        // area and the area itself.
                        QFAIL(qPrintable(
                            QStringLiteral("(%1, %2) of %3 shows %4 instead of %5")
                                .arg(x)
                                .arg(y)
                                .arg(QDebug::toString(area), got.name(), wanted.name())));
                    }
                }
            }
        }
    }

    void publishesThePixmapAndFreesThePreviousOne()
    {
        // A fraction of 1 puts the boundary at the full width, so every pixel has the first colour
        // and the picture is a single colour.
        const QString red =
            picture(QStringLiteral("red.png"), QSize(64, 64), Qt::Horizontal, 1, kRed, kRed);
        const QString blue =
            picture(QStringLiteral("blue.png"), QSize(64, 64), Qt::Horizontal, 1, kBlue, kBlue);
        xcb_pixmap_t previous = XCB_NONE;
        int clients = -1;
        // Eight rounds alternate red and blue, so each round must visibly replace the one before.
        for (int round = 0; round < 8; ++round) {
            // A new object each time, as a new run of the program would be.
            X11Wallpaper wallpaper;
            show(wallpaper, round % 2 ? blue : red);

            // Both root properties must name the same pixmap, and it must have the screen's size
            // and the root's depth.
            const xcb_pixmap_t pixmap = m_screen->pixmapProperty("_XROOTPMAP_ID");
            QVERIFY(pixmap != XCB_NONE);
            QCOMPARE(m_screen->pixmapProperty("ESETROOT_PMAP_ID"), pixmap);
            QCOMPARE(m_screen->pixmapSize(pixmap), std::optional<QSize>(m_screen->size()));
            const QColor shown = m_screen->shown().pixelColor(10, 10);
            QVERIFY2(near(shown, round % 2 ? kBlue : kRed), qPrintable(shown.name()));

            // The previous wallpaper was still held when this one was made, so its id differs;
            // the server reuses ids of freed ones later, so only the last one can be asked for.
            if (previous != XCB_NONE) {
                QVERIFY(pixmap != previous);
                // The previous pixmap must now be gone from the server.
                QVERIFY(!m_screen->pixmapSize(previous));
            }
            previous = pixmap;
            // Each wallpaper stays behind as a retained client; one replaces the other.
            if (round == 0)
                clients = m_screen->clients();
            QVERIFY(clients > 0);
            QCOMPARE(m_screen->clients(), clients);
        }
    }

    void freesTheWallpaperAnotherSetterLeft()
    {
        // Set the way xwallpaper, feh or hsetroot do it, from a connection that then closes.
        xcb_pixmap_t theirs = XCB_NONE;
        {
            // A second connection of its own, closed at the end of this block, so the pixmap is
            // left behind by a client that is gone.
            Screen other;
            QVERIFY(other.connected());
            xcb_connection_t* c = other.get();
            theirs = xcb_generate_id(c);
            xcb_create_pixmap(c, other.depth(), theirs, other.root(), 1280, 800);
            for (const char* name : {"_XROOTPMAP_ID", "ESETROOT_PMAP_ID"}) {
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, other.root(), other.atom(name),
                                    XCB_ATOM_PIXMAP, 32, 1, &theirs);
            }
            // With RetainPermanent the server keeps the pixmap after this connection closes, as a
            // wallpaper from another program would be left.
            xcb_set_close_down_mode(c, XCB_CLOSE_DOWN_RETAIN_PERMANENT);
            QVERIFY(other.pixmapSize(theirs)); // a round trip: all of the above is done
        }
        // Seen from the test's own connection, the other client's pixmap outlived its connection.
        QVERIFY(m_screen->pixmapSize(theirs));

        X11Wallpaper wallpaper;
        show(wallpaper, picture(QStringLiteral("after.png"), QSize(64, 64), Qt::Horizontal, 1,
                                kGreen, kGreen));
        // Setting a new wallpaper must free the left-behind pixmap and name a different one in the
        // property.
        QVERIFY(!m_screen->pixmapSize(theirs));
        QVERIFY(m_screen->pixmapProperty("_XROOTPMAP_ID") != theirs);
    }

    void leavesTheBackgroundOfARunningDesktopAlone()
    {
        // A desktop that draws the background itself names its pixmap in _XROOTPMAP_ID only.
        // Its pixmap is one of its live resources: freeing it would mean killing the desktop.
        xcb_connection_t* c = m_screen->get();
        // The pixmap is created on the test's own connection, so this live client stands in for
        // the running desktop.
        const xcb_pixmap_t desktops = xcb_generate_id(c);
        xcb_create_pixmap(c, m_screen->depth(), desktops, m_screen->root(), 1280, 800);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, m_screen->root(),
                            m_screen->atom("_XROOTPMAP_ID"), XCB_ATOM_PIXMAP, 32, 1, &desktops);
        // With ESETROOT_PMAP_ID gone, only _XROOTPMAP_ID names the pixmap.
        xcb_delete_property(c, m_screen->root(), m_screen->atom("ESETROOT_PMAP_ID"));
        QVERIFY(m_screen->pixmapSize(desktops));

        X11Wallpaper wallpaper;
        show(wallpaper,
             picture(QStringLiteral("desk.png"), QSize(64, 64), Qt::Horizontal, 1, kBlue, kBlue));
        // Both the pixmap and the test's connection must survive: freeing the pixmap or killing
        // its client would fail one of these.
        QVERIFY(m_screen->pixmapSize(desktops));
        QVERIFY(m_screen->connected());
        QVERIFY(m_screen->pixmapProperty("_XROOTPMAP_ID") != desktops);
        // The test made this pixmap, so it frees it itself, leaving the server as the next test
        // expects.
        xcb_free_pixmap(c, desktops);
    }

    void brokenPictureKeepsTheWallpaper_data()
    {
        // Each row gives a path and a phrase the failure text must contain; the files are written
        // while the rows are made and stay in the temporary folder.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("reason");

        QTest::newRow("no path") << QString() << "No picture file was given";
        QTest::newRow("missing file") << at(QStringLiteral("missing.jpg")) << "does not exist";
        QTest::newRow("a folder") << m_dir.path() << "folder";

        QFile text(at(QStringLiteral("notes.jpg")));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("These are not the pixels you are looking for.\n");
        text.close();
        QTest::newRow("text file named .jpg") << text.fileName() << "not a picture";

        QFile empty(at(QStringLiteral("empty.png")));
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.close();
        QTest::newRow("empty file") << empty.fileName() << "empty";

        const QString whole = picture(QStringLiteral("whole.jpg"), QSize(800, 600), Qt::Horizontal,
                                      0.5, kGreen, kRed);
        QFile full(whole);
        QVERIFY(full.open(QIODevice::ReadOnly));
        const QByteArray bytes = full.readAll();
        QFile cut(at(QStringLiteral("truncated.jpg")));
        QVERIFY(cut.open(QIODevice::WriteOnly));
        // The first 3/5 of a whole JPEG, so its header is complete but its data stop partway.
        cut.write(bytes.left(bytes.size() * 3 / 5));
        cut.close();
        QTest::newRow("truncated JPEG") << cut.fileName() << "incomplete";

        // Cut within its picture data, and ending in an end-of-image marker after the cut as
        // a whole file does.
        QFile ended(at(QStringLiteral("ended.jpg")));
        QVERIFY(ended.open(QIODevice::WriteOnly));
        ended.write(cutWithEndMarker(bytes, 0.5));
        ended.close();
        QTest::newRow("JPEG cut, ending in an end marker") << ended.fileName() << "incomplete";

        // A real JPEG whose header claims 65000x65000 pixels: decoded at 1/8, within the
        // memory allowed, its data run out after the first rows.
        QFile claims(at(QStringLiteral("claims.jpg")));
        QVERIFY(claims.open(QIODevice::WriteOnly));
        claims.write(withClaimedSize(bytes, QSize(65000, 65000)));
        claims.close();
        // Qt must report the claimed size, which shows the header really claims it and the failure
        // is not just an unreadable file.
        QCOMPARE(QImageReader(claims.fileName()).size(), QSize(65000, 65000));
        QTest::newRow("JPEG claiming far more rows than it has")
            << claims.fileName() << "incomplete";

        // A real BMP header for 16000x16000 pixels, 24 bits each: 1 GB once decoded.
        QByteArray bmp;
        QDataStream out(&bmp, QIODevice::WriteOnly);
        out.setByteOrder(QDataStream::LittleEndian);
        out.writeRawData("BM", 2);
        // A 14-byte file header and a 40-byte info header: 54 bytes before the pixel data, whose
        // claimed size is 16000 rows of 48000 bytes, 768000000 bytes.
        out << quint32(54 + 768000000u) << quint32(0) << quint32(54) << quint32(40) << qint32(16000)
            << qint32(16000) << quint16(1) << quint16(24) << quint32(0) << quint32(0)
            << qint32(2835) << qint32(2835) << quint32(0) << quint32(0);
        // Only 4096 bytes of pixels follow, so the file is small while its header asks for the
        // whole image.
        bmp += QByteArray(4096, '\x40');
        QFile huge(at(QStringLiteral("huge.bmp")));
        QVERIFY(huge.open(QIODevice::WriteOnly));
        huge.write(bmp);
        huge.close();
        QTest::newRow("too large to decode") << huge.fileName() << "too large";

        // A real 16-bit PNG claiming 7000x6000 pixels: 168 MB at 4 bytes a pixel, but Qt
        // decodes it at 8.
        const QString small =
            picture(QStringLiteral("small-deep.png"), QSize(64, 64), Qt::Horizontal, 0.5, kRed,
                    kBlue, nullptr, QImage::Format_RGBA64);
        QVERIFY(!small.isEmpty());
        QFile smallFile(small);
        QVERIFY(smallFile.open(QIODevice::ReadOnly));
        QFile deep(at(QStringLiteral("deep-huge.png")));
        QVERIFY(deep.open(QIODevice::WriteOnly));
        deep.write(pngWithClaimedSize(smallFile.readAll(), QSize(7000, 6000)));
        deep.close();
        QImageReader deepReader(deep.fileName());
        // Checking both the claimed size and the 64-bit format makes sure the row tests a header
        // Qt would decode at 8 bytes a pixel.
        QCOMPARE(deepReader.size(), QSize(7000, 6000));
        QCOMPARE(deepReader.imageFormat(), QImage::Format_RGBA64);
        QTest::newRow("16-bit PNG too large to decode") << deep.fileName() << "too large";
    }
    void brokenPictureKeepsTheWallpaper()
    {
        QFETCH(QString, path);
        QFETCH(QString, reason);
        X11Wallpaper wallpaper;
        // A picture is shown first, so there is something the failed call must leave in place.
        show(wallpaper, picture(QStringLiteral("before.png"), QSize(200, 100), Qt::Horizontal, 0.5,
                                kRed, kBlue));
        const QImage before = m_screen->shown();
        QVERIFY(!before.isNull());

        // failureOf returns the text of the failure the call raises, and setPicture must raise one
        // here.
        const QString why = failureOf([&] { wallpaper.setPicture(path); });
        QVERIFY2(why.contains(reason), qPrintable(why));
        QVERIFY2(why.contains(path), qPrintable(why));
        // The screen must match the earlier read-back pixel for pixel, not just approximately.
        QVERIFY(m_screen->shown() == before);

        // The program goes on with its next step: the picture set before is still the one.
        wallpaper.apply();
        QVERIFY(m_screen->shown() == before);
    }

    void onlyStretchIsSupported_data()
    {
        // Styles are given as plain ints, including -1, so values with no style must also be
        // refused by setStyle with "unsupported style".
        QTest::addColumn<int>("style");
        QTest::addColumn<bool>("supported");
        QTest::newRow("centre") << 0 << false;
        QTest::newRow("tile") << 1 << false;
        QTest::newRow("stretch") << 2 << true;
        QTest::newRow("fit") << 6 << false;
        QTest::newRow("negative") << -1 << false;
    }
    void onlyStretchIsSupported()
    {
        QFETCH(int, style);
        QFETCH(bool, supported);
        X11Wallpaper wallpaper;
        const QString why = failureOf([&] { wallpaper.setStyle(style); });
        QCOMPARE(why.isEmpty(), supported);
        if (!supported)
            QVERIFY2(why.contains(QStringLiteral("unsupported style")), qPrintable(why));
    }

    // A picture of many megabytes takes a while to decode, and that happens away from the
    // caller's thread, the window's in the program: its timers go on firing meanwhile. A PNG
    // decoded whole, and a JPEG drawn as its rows come.
    void theCallersEventsGoOnWhileAPictureIsDecoded_data()
    {
        QTest::addColumn<QString>("path");
        const QString png = at(QStringLiteral("blank-6000.png"));
        QVERIFY(writeBlankPng(png, QSize(6000, 6000), 8));
        QTest::newRow("PNG of 6000x6000") << png;
        const QString jpeg = at(QStringLiteral("photo-6000.jpg"));
        QVERIFY(savePhotoLikeJpeg(jpeg, QSize(6000, 4000)));
        QTest::newRow("JPEG of 6000x4000") << jpeg;
    }
    // The timer lives on this thread, so `fired` can only grow if setPicture lets this thread's
    // events run while it waits for the decode.
    void theCallersEventsGoOnWhileAPictureIsDecoded()
    {
        QFETCH(QString, path);
        int fired = 0;
        QTimer timer;
        connect(&timer, &QTimer::timeout, this, [&fired] { ++fired; });
        // A 1 ms interval gives the timer every chance to fire during a decode of many megabytes.
        timer.start(1);
        X11Wallpaper wallpaper;
        wallpaper.setStyle(Wallpaper::StyleStretch);
        wallpaper.setPicture(path);
        QVERIFY2(fired > 0, "the timer never fired while the picture was decoded");
        timer.stop();
        wallpaper.apply();
        const QImage shown = m_screen->shown();
        // The picture is applied in full after the wait: the read-back covers the whole screen.
        QCOMPARE(shown.size(), m_screen->size());
        // The blank picture is all black, and so is nothing else but a wallpaper not drawn.
        if (path.endsWith(QStringLiteral(".png")))
            QCOMPARE(QColor(shown.pixel(shown.rect().center())), kBlack);
    }

    void applyingWithoutAPictureFails()
    {
        X11Wallpaper wallpaper;
        // apply is called on a new wallpaper with no setPicture before it.
        const QString why = failureOf([&] { wallpaper.apply(); });
        QVERIFY2(why.contains(QStringLiteral("No picture")), qPrintable(why));
    }

    void displayProblemsAreNamed_data()
    {
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no server there") << ":4242"
                                         << "Cannot connect to the X display \":4242\"";
        QTest::newRow("not a display name") << "nonsense"
                                            << "not a valid display name";
        // A screen index of 7 on the test server's own display, which it is expected not to have.
        QTest::newRow("no such screen")
            << QString::fromLocal8Bit(qgetenv("DISPLAY")) + QStringLiteral(".7")
            << "no such screen";
    }
    void displayProblemsAreNamed()
    {
        QFETCH(QString, display);
        QFETCH(QString, reason);
        // The display name is given at construction, but only setPicture is wrapped in failureOf,
        // so the constructor must not throw for a bad name.
        X11Wallpaper wallpaper(display);
        const QString why =
            failureOf([&] { wallpaper.setPicture(at(QStringLiteral("halves.png"))); });
        QVERIFY2(why.contains(reason), qPrintable(why));
    }
};

// A non-negative status from rerunUnderXvfb is this process's result; otherwise the tests run
// here.
int main(int argc, char** argv)
{
    if (const int status = rerunUnderXvfb(argc, argv); status >= 0)
        return status;
    // Core only: the wallpaper must not need a QGuiApplication.
    QCoreApplication app(argc, argv);
    TestX11Wallpaper test;
    // Lets Qt Test locate test data relative to this source file.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_x11wallpaper.moc"
