#include "Fakes.h"
#include "app/CountdownDisplay.h"
#include "app/Form1.h"
#include "switching/Schedule.h"

#include <QGroupBox>
#include <QPaintEvent>
#include <QProgressBar>
#include <QScreen>
#include <QtTest>

namespace {
const QString kCountdown = QStringLiteral("On. Next desktop change will occur in: ");

// The paint events a window's widgets receive on the screen; pictures a test has drawn of them
// (grab()) don't count.
class Paints final : public QObject
{
public:
    explicit Paints(QWidget& window)
    {
        for (QWidget* widget : window.findChildren<QWidget*>())
            widget->installEventFilter(this);
        window.installEventFilter(this);
    }
    int of(const QObject* widget) const { return static_cast<int>(m_areas.value(widget).size()); }
    // Of a widget and every widget in it.
    int within(const QWidget& widget) const
    {
        int count = of(&widget);
        for (const QWidget* child : widget.findChildren<QWidget*>())
            count += of(child);
        return count;
    }
    QList<QRect> areas(const QObject* widget) const { return m_areas.value(widget); }
    void clear() { m_areas.clear(); }
    bool drawingPicture = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !drawingPicture)
            m_areas[watched].append(static_cast<QPaintEvent*>(event)->rect());
        return false;
    }

private:
    QHash<const QObject*, QList<QRect>> m_areas;
};

// The main window as designed, on the (offscreen) screen, its caption and bar set by a display
// as the countdown sets them.
struct ShownWindow
{
    ShownWindow() { form.move(40, 40); }

    FakeServices fakes;
    Form1 form{fakes.services};
    QGroupBox& frame = *form.findChild<QGroupBox*>(QStringLiteral("Frame2"));
    QProgressBar& bar = *form.findChild<QProgressBar*>(QStringLiteral("ProgressBar1"));
    CountdownDisplay display{form, frame, bar};
    Paints paints{form};

    bool show()
    {
        form.show();
        return QTest::qWaitForWindowExposed(&form);
    }
    // One tick of an interval of `total` seconds as switching sets it, and the events after it.
    void tick(int total, int elapsed)
    {
        display.setMaximum(total);
        if (elapsed <= total)
            display.setValue(elapsed);
        display.setCaption(kCountdown + Schedule::FormatCountdown(qint64(total) - elapsed));
        QCoreApplication::processEvents();
    }
    // The frame (caption and bar) as the screen holds it, and as a repaint of all of it draws
    // it; the rest of the window may have a blinking cursor.
    QImage frameOnScreen() const
    {
        return form.screen()
            ->grabWindow(form.winId())
            .toImage()
            .convertToFormat(QImage::Format_RGB32)
            .copy(frameArea());
    }
    QImage frameDrawnAfresh() { return drawnAfresh(form).copy(frameArea()); }
    QImage drawnAfresh(QWidget& widget)
    {
        paints.drawingPicture = true;
        QImage picture = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
        paints.drawingPicture = false;
        return picture;
    }
    QRect frameArea() const { return QRect(frame.mapTo(&form, QPoint(0, 0)), frame.size()); }
};
} // namespace

class TestCountdownDisplay : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Drawn on the screen straight away, or through a repaint of the title's strip: nothing else
    // of the box is touched, and the screen shows what a whole repaint would draw.
    void aNewCaptionRepaintsTheTitleAlone()
    {
        ShownWindow w;
        QVERIFY(w.show());
        w.tick(3600, 1);
        QCoreApplication::processEvents();
        const QRect barArea = w.bar.geometry();
        // Longer, shorter and of other widths: nothing of the one before may stay on screen.
        for (const QString& caption : QStringList{
                 kCountdown + QStringLiteral("00:59:58"), kCountdown + QStringLiteral("00:59:57"),
                 QStringLiteral("Changing desktop background is running..."),
                 kCountdown + QStringLiteral("01:00:00"), QStringLiteral("Off."),
                 kCountdown + QStringLiteral("23:14:36 [Wednesday]"),
                 kCountdown + QStringLiteral("12:47:08"), QStringLiteral("A & B"),
                 QStringLiteral("On. Next desktop change will occur in:")}) {
            w.paints.clear();
            w.display.setCaption(caption);
            QCOMPARE(w.frame.title(), caption);
            QCoreApplication::processEvents();
            for (const QWidget* child : w.frame.findChildren<QWidget*>())
                QCOMPARE(w.paints.of(child), 0);
            for (const QRect& area : w.paints.areas(&w.frame))
                QVERIFY2(!area.intersects(barArea), qPrintable(caption));
            // Plain text goes to the screen without a paint event at all.
            if (!caption.contains(QLatin1Char('&')))
                QCOMPARE(w.paints.within(w.form), 0);
            QCOMPARE(w.frameOnScreen(), w.frameDrawnAfresh());
        }
    }

    void theBarRepaintsWhenItsDrawingChangesAndOnlyThen_data()
    {
        QTest::addColumn<int>("total"); // seconds
        QTest::addColumn<int>("ticks");
        QTest::newRow("an hour: a pixel every 7 or 8 seconds") << 3600 << 120;
        QTest::newRow("a minute: a pixel or more each second") << 60 << 60;
        QTest::newRow("a day: a pixel every 3 minutes") << 86400 << 240;
    }
    void theBarRepaintsWhenItsDrawingChangesAndOnlyThen()
    {
        QFETCH(int, total);
        QFETCH(int, ticks);
        ShownWindow w;
        QVERIFY(w.show());
        w.tick(total, 0);
        QImage before = w.drawnAfresh(w.bar);
        int repaints = 0;
        for (int elapsed = 1; elapsed <= ticks; ++elapsed) {
            w.paints.clear();
            w.tick(total, elapsed);
            const QImage drawing = w.drawnAfresh(w.bar);
            const bool changed = drawing != before;
            QVERIFY2(w.paints.of(&w.bar) == (changed ? 1 : 0),
                     qPrintable(QStringLiteral("tick %1: %2 repaints, the drawing %3")
                                    .arg(elapsed)
                                    .arg(w.paints.of(&w.bar))
                                    .arg(QLatin1String(changed ? "changed" : "the same"))));
            repaints += w.paints.of(&w.bar);
            before = drawing;
        }
        QVERIFY(repaints > 0);
        QCOMPARE(w.frameOnScreen(), w.frameDrawnAfresh());
    }

    // A countdown of nothing (no interval yet, or one of 0 seconds) shows an empty bar, not the
    // busy bar Qt animates many times a second.
    void aCountdownOfNothingLeavesTheBarStill()
    {
        ShownWindow w;
        QVERIFY(w.show());
        w.tick(3600, 10);
        const QImage empty = [&] {
            w.tick(3600, 0);
            return w.drawnAfresh(w.bar);
        }();
        w.display.setMaximum(0);
        w.display.setValue(0);
        QCoreApplication::processEvents();
        w.paints.clear();
        QTest::qWait(300);
        QVERIFY2(w.paints.of(&w.bar) <= 1, qPrintable(QString::number(w.paints.of(&w.bar))));
        QCOMPARE(w.drawnAfresh(w.bar), empty);
        QCOMPARE(w.frameOnScreen(), w.frameDrawnAfresh());
    }

    void outOfSightNothingIsRepaintedAndTheReturnShowsTheLatest_data()
    {
        QTest::addColumn<bool>("minimise"); // or hide, as the tray does
        QTest::addColumn<int>("total");     // seconds, before the window goes
        QTest::addColumn<int>("elapsed");   // ...and each tick while away
        QTest::addColumn<QList<int>>("totalsAway");
        const QList<int> anHour(300, 3600);
        QTest::newRow("minimised") << true << 3600 << 100 << anHour;
        QTest::newRow("hidden in the tray") << false << 3600 << 100 << anHour;
        // A total lowered under the count resets the bar, which stays so once raised again.
        QTest::newRow("hidden, the total lowered under the count and raised")
            << false << 3600 << 3500 << QList<int>{3600, 30, 3600};
    }
    void outOfSightNothingIsRepaintedAndTheReturnShowsTheLatest()
    {
        QFETCH(bool, minimise);
        QFETCH(int, total);
        QFETCH(int, elapsed);
        QFETCH(QList<int>, totalsAway);
        ShownWindow away;
        ShownWindow stays;
        QVERIFY(away.show());
        QVERIFY(stays.show());
        for (ShownWindow* w : {&away, &stays})
            w->tick(total, elapsed);
        const QString captionBefore = away.frame.title();
        const int valueBefore = away.bar.value();

        if (minimise)
            away.form.showMinimized();
        else
            away.form.hide();
        QCoreApplication::processEvents();
        away.paints.clear();
        for (const int totalAway : totalsAway) {
            ++elapsed;
            for (ShownWindow* w : {&away, &stays})
                w->tick(totalAway, elapsed);
        }
        QCOMPARE(away.paints.within(away.frame), 0);
        QCOMPARE(away.frame.title(), captionBefore);
        QCOMPARE(away.bar.value(), valueBefore);

        // As the tray brings it back.
        away.form.showNormal();
        QVERIFY(QTest::qWaitForWindowExposed(&away.form));
        QCoreApplication::processEvents();
        QCOMPARE(away.frame.title(), stays.frame.title());
        QCOMPARE(away.bar.maximum(), stays.bar.maximum());
        QCOMPARE(away.bar.value(), stays.bar.value());
        QCOMPARE(away.frameOnScreen(), stays.frameOnScreen());
        QCOMPARE(away.frameOnScreen(), away.frameDrawnAfresh());
    }
};

QTEST_MAIN(TestCountdownDisplay)
#include "tst_countdowndisplay.moc"
