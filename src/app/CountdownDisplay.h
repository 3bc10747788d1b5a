#pragma once

#include <QHash>
#include <QObject>
#include <QRect>
#include <QStaticText>
#include <QString>

#include <functional>
#include <optional>

class QGroupBox;
class QPainter;
class QProgressBar;
class QWidget;

// Frame2's caption and ProgressBar1, which the countdown sets once a second.
//
// A change repaints only what it changes on the screen. QGroupBox::setTitle() repaints the
// whole box and every child in it, the bar too; so a new caption goes in while the box repaints
// the strip above its contents, where the title is, and the box's own request for a whole
// repaint is taken back. QProgressBar::setValue() repaints only once the bar has grown by a
// style's chunk (9 pixels in Fusion): the bar is repainted here as soon as its filled part grows
// by a pixel, and not before.
//
// The countdown's caption changes every second, and laying its text out afresh (shaping) costs
// more than everything else in a tick. Where the style draws the title as plain text above the
// frame (Fusion), it is drawn here instead, from text pieces laid out once each (the runs
// between digits, and each digit): on a plain background straight into the window's backing
// store and out to the screen, with no paint event and no round trip to the display server;
// else by a repaint of the title's strip alone.
//
// While the window is out of sight, minimised or hidden in the tray after it was shown, nothing
// is touched at all; as it comes back it shows the last caption, and the bar as the values set
// meanwhile left it. A window that was never shown takes every change at once: it paints
// nothing yet, and its controls hold what it will show.
class CountdownDisplay final : public QObject
{
public:
    CountdownDisplay(QWidget& window, QGroupBox& frame, QProgressBar& bar);

    void setCaption(const QString& caption);
    // As QProgressBar's setMaximum() and setValue() take them, with the minimum at 0.
    void setMaximum(int maximum);
    void setValue(int value);

    // Minimised, or hidden in the tray after it was shown.
    bool outOfSight() const;
    // Told first as the window comes back in sight, before the waiting caption and bar show.
    void setOnBackInSight(std::function<void()> told) { m_backInSight = std::move(told); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showCaption();
    // Where the title's text starts and the strip it lies in, when it can be drawn here.
    struct TitleSpot
    {
        QPoint text;
        QRect strip;
    };
    const std::optional<TitleSpot>& titleSpot();
    void drawTitle(const QString& caption);
    void drawTitle(QPainter& painter, const QString& caption);
    // Draws the caption's strip on the screen at once; false where that can't be done.
    bool drawOnScreen();
    struct Piece
    {
        QStaticText text;
        qreal advance = 0;
    };
    const Piece& piece(const QString& text);
    void showBar();
    int shownMaximum(int maximum) const;
    void repaintBarIfGrown();
    // What the bar's picture depends on, as one number: how many pixels of it are filled, and
    // whether it is empty or full; -1 for a busy bar (maximum 0), -2 for a reset one.
    int drawing() const;

    QWidget& m_window;
    QGroupBox& m_frame;
    QProgressBar& m_bar;
    bool m_everShown = false;
    std::function<void()> m_backInSight;

    QString m_caption;
    bool m_captionWaiting = false;
    std::optional<QString> m_titleInPaint; // put in by the title strip's repaint
    bool m_takeBackRepaint = false;        // the whole-box repaint that put it in asked for
    bool m_drawTitleHere = false;          // that repaint draws the title itself
    std::optional<std::optional<TitleSpot>> m_titleSpot; // worked out once, until a change
    QHash<QString, Piece> m_pieces;

    // The bar as the values set leave it, kept while the window is out of sight.
    int m_maximum;
    int m_value;
    bool m_barWaiting = false;
    int m_drawingOnScreen = -3; // as last painted; -3: not yet
};
