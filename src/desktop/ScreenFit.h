#pragma once

#include <QObject>

class QWidget;
class WindowFraming;

// A window larger than its screen (a fixed layout at a high scale factor) is placed with its
// title bar and its right-hand side, where its main buttons sit, on the screen. A window that
// fits is left where the window manager puts it.
class ScreenFit : public QObject
{
public:
    ScreenFit(QWidget& window, WindowFraming& framing);
    ~ScreenFit() override;
    ScreenFit(const ScreenFit&) = delete;
    ScreenFit& operator=(const ScreenFit&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
    void correct();
    void stopCorrecting();

    QWidget& m_window;
    WindowFraming& m_framing;
    bool m_placed = false;     // placed before it was first shown in normal state
    bool m_correcting = false; // until the frame the window manager gives it is on the screen
    int m_moves = 0;           // asked of the window manager since then
};
