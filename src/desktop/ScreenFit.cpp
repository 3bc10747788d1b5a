#include "desktop/ScreenFit.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {
// Where the frame goes: its right edge on the screen's, its top on the screen's top.
QPoint fittingPlace(const QRect& frame, const QRect& screen)
{
    const int x = frame.width() > screen.width()
                      ? screen.right() + 1 - frame.width()
                      : std::clamp(frame.x(), screen.left(), screen.right() + 1 - frame.width());
    const int y = frame.height() > screen.height()
                      ? screen.top()
                      : std::clamp(frame.y(), screen.top(), screen.bottom() + 1 - frame.height());
    return {x, y};
}
} // namespace

ScreenFit::ScreenFit(QWidget& window) : QObject(&window), m_window(window)
{
    window.installEventFilter(this);
}

bool ScreenFit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != &m_window)
        return false;
    if (event->type() == QEvent::Show && !m_placed && !m_window.isMinimized()) {
        m_placed = true;
        place();
    } else if (m_correcting && event->type() == QEvent::Move) {
        correct();
    } else if (m_correcting && event->type() == QEvent::Paint) {
        // By its first drawing the window manager has framed the window, or never will.
        correct();
        m_correcting = false;
    }
    return false;
}

void ScreenFit::place()
{
    const QScreen* screen = m_window.screen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    const QRect frame = m_window.frameGeometry();
    if (frame.width() <= available.width() && frame.height() <= available.height())
        return;
    m_window.move(fittingPlace(frame, available));
    m_correcting = true;
}

void ScreenFit::correct()
{
    const QRect frame = m_window.frameGeometry();
    if (frame == m_window.geometry())
        return; // not framed yet
    m_correcting = false;
    const QScreen* screen = m_window.screen();
    if (!screen)
        return;
    const QPoint place = fittingPlace(frame, screen->availableGeometry());
    if (place != frame.topLeft())
        m_window.move(place);
}
