#include "desktop/ScreenFit.h"

#include "platform/WindowFraming.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>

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

ScreenFit::ScreenFit(QWidget& window, WindowFraming& framing)
    : QObject(&window), m_window(window), m_framing(framing)
{
    window.installEventFilter(this);
}

ScreenFit::~ScreenFit()
{
    if (m_correcting)
        m_framing.watch(0, {});
}

bool ScreenFit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &m_window && event->type() == QEvent::Show && !m_placed &&
        !m_window.isMinimized()) {
        m_placed = true;
        place();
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
    // The window manager may still put a frame around the window, or move it; nor is the
    // frame known by the window's first drawing. So the frame is asked of the window system
    // at each step of the framing.
    m_correcting = m_framing.available();
    m_moves = 0;
    if (m_correcting)
        m_framing.watch(m_window.internalWinId(), [this] { correct(); });
}

void ScreenFit::stopCorrecting()
{
    m_correcting = false;
    m_framing.watch(0, {});
}

void ScreenFit::correct()
{
    const QScreen* screen = m_window.screen();
    if (!m_correcting || !screen) {
        stopCorrecting();
        return;
    }
    // A window manager maps the window once it has framed it.
    const WindowFraming::Framing now = m_framing.framing(m_window.internalWinId());
    if (!now.mapped)
        return;
    if (now.frame.isNull()) {
        stopCorrecting(); // no window manager frames it: the place it was given stands
        return;
    }
    // The screen in the server's pixels: Qt scales about the screen's top-left corner.
    const qreal scale = screen->devicePixelRatio();
    const QPoint origin = screen->geometry().topLeft();
    const QRect available = screen->availableGeometry();
    const QPoint availableAt = origin + (available.topLeft() - origin) * scale;
    const QRect availableNative(availableAt, available.size() * scale);
    const QPoint place = fittingPlace(now.frame, availableNative);
    // Asked a few times at most: a window manager that keeps the frame elsewhere is not
    // fought. (Each time is the same place, until the server has the window there.)
    if (place == now.frame.topLeft() || m_moves == 3) {
        stopCorrecting();
        return;
    }
    ++m_moves;
    // The client area goes where it has to be for the frame to be there, in Qt's pixels,
    // rounded so that the frame's right edge and its top stay on the screen.
    const QPoint client = now.client.topLeft() + place - now.frame.topLeft() - origin;
    const QPoint target(origin.x() + int(std::floor(client.x() / scale)),
                        origin.y() + int(std::ceil(client.y() / scale)));
    m_window.windowHandle()->setPosition(target);
}
