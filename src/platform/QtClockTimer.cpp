/*
 * Configures the QTimer: the precise type for millisecond timing, and timeout connected with the
 * timer itself as context.
 */
#include "platform/QtClockTimer.h"

QtClockTimer::QtClockTimer(std::function<void()> timeout, bool singleShot)
{
    m_timer.setSingleShot(singleShot);
    m_timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, std::move(timeout));
}
