#include "app/CountdownDisplay.h"

#include <QEvent>
#include <QGroupBox>
#include <QProgressBar>
#include <QStyle>
#include <QStyleOption>

CountdownDisplay::CountdownDisplay(QWidget& window, QGroupBox& frame, QProgressBar& bar)
    : m_window(window), m_frame(frame), m_bar(bar), m_caption(frame.title()),
      m_maximum(bar.maximum()), m_value(bar.value())
{
    // A box of fixed size asks the window for no new layout at each new title.
    m_frame.setFixedSize(m_frame.size());
    m_window.installEventFilter(this);
    m_frame.installEventFilter(this);
    m_bar.installEventFilter(this);
}

bool CountdownDisplay::outOfSight() const
{
    return m_window.isMinimized() || (m_everShown && !m_window.isVisible());
}

void CountdownDisplay::setCaption(const QString& caption)
{
    m_caption = caption;
    m_captionWaiting = outOfSight();
    if (!m_captionWaiting)
        showCaption();
}

void CountdownDisplay::showCaption()
{
    m_captionWaiting = false;
    if (m_frame.title() == m_caption)
        return;
    if (m_frame.isVisible()) {
        // The title sits above the box's contents, in every style.
        m_titleInPaint = m_caption;
        m_frame.repaint(0, 0, m_frame.width(), m_frame.contentsRect().top());
        if (!m_titleInPaint)
            return;
        // Not painted (a window not exposed yet, or off the screen): the whole box then.
        m_titleInPaint.reset();
    }
    m_frame.setTitle(m_caption);
}

void CountdownDisplay::setMaximum(int maximum)
{
    // A value above the new range resets the bar (to its minimum - 1, nothing filled).
    if (maximum != m_maximum && m_value > maximum)
        m_value = m_bar.minimum() - 1;
    m_maximum = maximum;
    if (outOfSight()) {
        m_barWaiting = true;
        return;
    }
    m_bar.setMaximum(maximum); // a new range repaints the bar by itself
}

void CountdownDisplay::setValue(int value)
{
    // A value out of range is ignored, except by a busy bar (0 to 0).
    if ((value >= m_bar.minimum() && value <= m_maximum) ||
        (m_maximum == 0 && m_bar.minimum() == 0))
        m_value = value;
    if (outOfSight()) {
        m_barWaiting = true;
        return;
    }
    m_bar.setValue(value);
    repaintBarIfGrown();
}

void CountdownDisplay::showBar()
{
    m_barWaiting = false;
    m_bar.setMaximum(m_maximum);
    if (m_value < m_bar.minimum())
        m_bar.reset();
    else
        m_bar.setValue(m_value);
    repaintBarIfGrown();
}

void CountdownDisplay::repaintBarIfGrown()
{
    // setValue() has repainted it already when it grew by a whole chunk.
    if (m_bar.isVisible() && drawing() != m_drawingOnScreen)
        m_bar.update();
}

int CountdownDisplay::drawing() const
{
    const int minimum = m_bar.minimum();
    const int value = m_bar.value();
    const qint64 span = qint64(m_bar.maximum()) - minimum;
    if (span <= 0)
        return -1;
    if (value < minimum)
        return -2;
    QStyleOptionProgressBar option;
    option.initFrom(&m_bar);
    option.state |= QStyle::State_Horizontal;
    option.minimum = minimum;
    option.maximum = m_bar.maximum();
    option.progress = value;
    option.textVisible = m_bar.isTextVisible();
    const int width =
        m_bar.style()->subElementRect(QStyle::SE_ProgressBarContents, &option, &m_bar).width();
    // Styles fill the part done in proportion, and draw an empty bar and a full one apart.
    const auto filled = static_cast<int>((qint64(value) - minimum) * width / span);
    return filled * 4 + (value > minimum ? 2 : 0) + (value == m_bar.maximum() ? 1 : 0);
}

bool CountdownDisplay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &m_bar) {
        if (event->type() == QEvent::Paint)
            m_drawingOnScreen = drawing();
    } else if (watched == &m_frame) {
        if (event->type() == QEvent::Paint && m_titleInPaint) {
            // Set while the box paints, the title's own repaint of the whole box is posted
            // (QEvent::UpdateLater) instead of done, and can be taken back.
            m_frame.setTitle(*m_titleInPaint);
            m_titleInPaint.reset();
            m_takeBackRepaint = true;
        } else if (event->type() == QEvent::UpdateLater && m_takeBackRepaint) {
            m_takeBackRepaint = false;
            return true;
        }
    } else if (event->type() == QEvent::Show || event->type() == QEvent::WindowStateChange) {
        m_everShown = m_everShown || event->type() == QEvent::Show;
        if (!outOfSight()) {
            if (m_backInSight)
                m_backInSight();
            if (m_captionWaiting)
                showCaption();
            if (m_barWaiting)
                showBar();
        }
    }
    return false;
}
