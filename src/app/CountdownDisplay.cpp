#include "app/CountdownDisplay.h"

#include <QBackingStore>
#include <QEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QPainter>
#include <QPaintEvent>
#include <QProgressBar>
#include <QStyle>
#include <QStyleOption>
#include <QWindow>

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
        const std::optional<TitleSpot>& spot = titleSpot();
        m_drawTitleHere = spot && !m_caption.contains(QLatin1Char('&')); // no mnemonics here
        if (m_drawTitleHere && drawOnScreen()) {
            // The box keeps its title, for whoever reads it, without being repainted for it.
            m_frame.setAttribute(Qt::WA_UpdatesDisabled, true);
            m_frame.setTitle(m_caption);
            m_frame.setAttribute(Qt::WA_UpdatesDisabled, false);
            m_drawTitleHere = false;
            return;
        }
        m_titleInPaint = m_caption;
        if (m_drawTitleHere)
            m_frame.repaint(spot->strip);
        else // the title sits above the box's contents, in every style
            m_frame.repaint(0, 0, m_frame.width(), m_frame.contentsRect().top());
        m_drawTitleHere = false;
        if (!m_titleInPaint)
            return;
        // Not painted (a window not exposed yet, or off the screen): the whole box then.
        m_titleInPaint.reset();
    }
    m_frame.setTitle(m_caption);
}

const std::optional<CountdownDisplay::TitleSpot>& CountdownDisplay::titleSpot()
{
    if (m_titleSpot)
        return *m_titleSpot;
    m_titleSpot.emplace();
    m_pieces.clear();
    QStyle* style = m_frame.style();
    // Fusion draws the title as plain text in the box's font and the palette's window text,
    // left to right, on a line of its own above the frame. Other styles (a style sheet's too)
    // may draw it otherwise.
    if (style->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0 ||
        m_frame.isCheckable() || m_frame.layoutDirection() != Qt::LeftToRight ||
        (m_frame.alignment() & Qt::AlignHorizontal_Mask & ~Qt::AlignLeft) != 0)
        return *m_titleSpot;
    QStyleOptionGroupBox option;
    option.initFrom(&m_frame);
    option.text = QStringLiteral("0");
    option.textAlignment = m_frame.alignment();
    option.lineWidth = 1;
    option.features = m_frame.isFlat() ? QStyleOptionFrame::Flat : QStyleOptionFrame::None;
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    const QRect label =
        style->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, &m_frame);
    // Its frame starts below the title's line, and the contents below the frame's top.
    const QRect strip(0, label.top(), m_frame.width(), label.height());
    if (label.isEmpty() || strip.bottom() >= m_frame.contentsRect().top())
        return *m_titleSpot;
    const QRect text =
        QFontMetrics(m_frame.font()).boundingRect(label, Qt::AlignLeft | Qt::AlignTop, option.text);
    m_titleSpot->emplace(TitleSpot{QPoint(label.left(), text.top()), strip});
    return *m_titleSpot;
}

const CountdownDisplay::Piece& CountdownDisplay::piece(const QString& text)
{
    auto found = m_pieces.find(text);
    if (found != m_pieces.end())
        return *found;
    if (m_pieces.size() > 64) // captions of other kinds come and go
        m_pieces.clear();
    Piece made;
    made.text.setText(text);
    made.text.setTextFormat(Qt::PlainText);
    made.text.prepare(QTransform(), m_frame.font());
    made.advance = QFontMetricsF(m_frame.font()).horizontalAdvance(text);
    return *m_pieces.insert(text, made);
}

bool CountdownDisplay::drawOnScreen()
{
    // Straight into the window's backing store and out to the screen: no paint events, no
    // round trip to the display server. Only where a repaint would draw the same: an exposed
    // window at one device pixel a pixel, the strip on a plain background.
    QWindow* window = m_window.windowHandle();
    QBackingStore* store = m_window.backingStore();
    if (!window || !window->isExposed() || !store || m_window.devicePixelRatio() != 1.0)
        return false;
    QPaintDevice* device = store->paintDevice();
    if (!device || device->devType() != QInternal::Image || device->devicePixelRatio() != 1.0)
        return false;
    // What is painted under the title: the nearest widget that fills its background.
    const QWidget* filled = &m_frame;
    while (!filled->autoFillBackground() && !filled->isWindow())
        filled = filled->parentWidget();
    const QBrush background = filled->palette().brush(filled->backgroundRole());
    if (background.style() != Qt::SolidPattern || background.color().alpha() != 255)
        return false;
    const QPoint offset = m_frame.mapTo(&m_window, QPoint(0, 0));
    const QRect strip = titleSpot()->strip.translated(offset);
    {
        QPainter painter(device);
        painter.setClipRect(strip);
        painter.fillRect(strip, background);
        painter.translate(offset);
        drawTitle(painter, m_caption);
    }
    store->flush(QRegion(strip), window);
    return true;
}

void CountdownDisplay::drawTitle(const QString& caption)
{
    QPainter painter(&m_frame);
    drawTitle(painter, caption);
}

void CountdownDisplay::drawTitle(QPainter& painter, const QString& caption)
{
    QStyleOption option;
    option.initFrom(&m_frame);
    painter.setFont(m_frame.font());
    painter.setPen(QPen(option.palette.windowText(), 1));
    QPointF at = titleSpot()->text;
    // Runs of other characters whole, digits one by one: few pieces, each laid out once.
    qsizetype start = 0;
    while (start < caption.size()) {
        qsizetype end = start + 1;
        if (!caption.at(start).isDigit()) {
            while (end < caption.size() && !caption.at(end).isDigit())
                ++end;
        }
        const Piece& next = piece(caption.mid(start, end - start));
        painter.drawStaticText(at, next.text);
        at.rx() += next.advance;
        start = end;
    }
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
    m_bar.setMaximum(shownMaximum(maximum)); // a new range repaints the bar by itself
}

int CountdownDisplay::shownMaximum(int maximum) const
{
    // Qt draws a range of 0 to 0 as a busy bar, animated many times a second; this bar measures
    // a countdown and is never busy: a countdown of nothing shows it empty.
    return maximum == 0 && m_bar.minimum() == 0 ? 1 : maximum;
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
    m_bar.setMaximum(shownMaximum(m_maximum));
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
            // The strip alone, not with some other part of the box waiting to be painted too.
            if (m_drawTitleHere && titleSpot() &&
                titleSpot()->strip.contains(static_cast<QPaintEvent*>(event)->rect())) {
                drawTitle(m_frame.title()); // and the box draws nothing
                return true;
            }
        } else if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange ||
                   event->type() == QEvent::Resize ||
                   event->type() == QEvent::LayoutDirectionChange) {
            m_titleSpot.reset();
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
