/*
 * Maps the pointer value to the window's cursor: Hourglass shows the wait cursor, Custom shows the
 * hand from useHand (or a pointing hand before any is loaded), and any other value restores the
 * default. The drag cursor is loaded from drag.ico on first use, then reused.
 */
#include "app/WindowPointer.h"

#include <QPixmap>
#include <QWidget>

WindowPointer::WindowPointer(QWidget& window, QString programFolder)
    : m_window(window), m_programFolder(std::move(programFolder))
{
}

void WindowPointer::set(int value)
{
    m_value = value;
    switch (value) {
    case Pointer::Hourglass:
        m_window.setCursor(Qt::WaitCursor);
        break;
    case Pointer::Custom:
        m_window.setCursor(m_hand ? *m_hand : QCursor(Qt::PointingHandCursor));
        break;
    default:
        m_window.unsetCursor();
        break;
    }
}

void WindowPointer::useHand(const QString& cursorFile)
{
    m_hand = QCursor(QPixmap(cursorFile), 8, 2);
}

const QCursor& WindowPointer::dragCursor()
{
    if (!m_drag) {
        const QPixmap picture(m_programFolder + QStringLiteral("/drag.ico"));
        m_drag = picture.isNull() ? QCursor(Qt::ClosedHandCursor) : QCursor(picture, 0, 0);
    }
    return *m_drag;
}
