/*
 * Implements the two-segment chooser, keeping the selection apart from the keyboard-focused
 * segment. Arrows move only the focus, while Space, Return, Enter or a click commit through
 * setSelectedSegment(). That is the single place that changes the selection, refreshes the
 * accessible description, notifies screen readers and emits the signal. Geometry comes from
 * frameForSegment(), which painting, hit testing, the selection shape and the accessible
 * rectangles all share.
 */
#include "controls/VQSegmentedCell.h"

#include "controls/VQSegmentedCellAccessible.h"
#include "controls/VQStyleKit.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {
constexpr double kSelectionInsetY = 2.0;
constexpr double kSelectionGrowth = 2.0;
constexpr double kSelectionRadius = 2.5;
constexpr double kLabelOffsetY = 3.0;
constexpr double kBezelRadius = 2.5;
constexpr int kHeight = 22;
constexpr int kLabelPadding = 12;
} // namespace

VQSegmentedCell::VQSegmentedCell(QWidget *parent) : QWidget(parent)
{
    // Before anything asks for this widget's accessible interface.
    VQSegmentedCellAccessible::installFactory();
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover, true);
    setAccessibleName(tr("Resize constraint"));
    updateAccessibleDescription();
}

void VQSegmentedCell::setSelectedSegment(int segment)
{
    // A repeated value returns early, so the signal fires only on a real change. -1 clears the
    // selection but leaves the focused segment where it was.
    if (segment < -1 || segment >= kSegmentCount || segment == m_selected)
        return;
    const int previous = m_selected;
    m_selected = segment;
    if (segment >= 0)
        m_focused = segment;
    updateAccessibleDescription();
    // Screen readers get both the old and the new segment, and a -1 on either side sends no event
    // for that side.
    VQSegmentedCellAccessible::selectionChanged(this, previous, segment);
    update();
    emit selectedSegmentChanged(segment);
}

QString VQSegmentedCell::labelForSegment(int segment)
{
    switch (segment) {
    case 0:
        return tr("Width");
    case 1:
        return tr("Height");
    default:
        return QString();
    }
}

QRectF VQSegmentedCell::frameForSegment(int segment) const
{
    if (segment < 0 || segment >= kSegmentCount)
        return QRectF();
    const double w = width(), h = height();
    // Worked example: width 100 gives segments 49 wide at x 0 and x 51, with the divider from 49
    // to 51.
    const double segmentWidth = (w - kDivider * (kSegmentCount - 1)) / kSegmentCount;
    return QRectF(segment * (segmentWidth + kDivider), 0, segmentWidth, h);
}

QRectF VQSegmentedCell::selectionRectForSegment(int segment) const
{
    QRectF r = frameForSegment(segment).adjusted(0, kSelectionInsetY, 0, -kSelectionInsetY);
    if (r.isNull())
        return r;
    // Both selections grow over the divider: at width 100 segment 0 spans 0 to 51, and segment 1,
    // shifted left, spans 49 to 100.
    r.setWidth(r.width() + kSelectionGrowth);
    if (segment > 0)
        r.translate(-kSelectionGrowth, 0);
    return r;
}

QSize VQSegmentedCell::sizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    int widest = 0;
    for (int s = 0; s < kSegmentCount; ++s)
        widest = std::max(widest, metrics.horizontalAdvance(labelForSegment(s)));
    // Each segment fits the widest label plus 12 on each side. A widest label of 40 gives 64 per
    // segment, so 130 in all, and the height never drops below 22.
    const int segmentWidth = widest + 2 * kLabelPadding;
    return QSize(segmentWidth * kSegmentCount + int(kDivider) * (kSegmentCount - 1),
                 std::max(kHeight, metrics.height() + int(2 * kLabelOffsetY)));
}

QSize VQSegmentedCell::minimumSizeHint() const
{
    // Half the natural width lets layouts squeeze the control, and the labels then elide to fit.
    return QSize(sizeHint().width() / 2, sizeHint().height());
}

void VQSegmentedCell::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const bool enabled = isEnabled();

    // The bezel behind both segments.
    painter.setPen(Qt::NoPen);
    painter.setBrush(enabled ? VQStyleKit::presetVCPrimaryTextColor() : VQStyleKit::presetVCBackgroundHighlightColor());
    painter.drawRoundedRect(QRectF(rect()), kBezelRadius, kBezelRadius);

    for (int s = 0; s < kSegmentCount; ++s) {
        const QRectF frame = frameForSegment(s);
        QColor textColor = VQStyleKit::presetVCBackgroundColor();
        if (s == m_selected) {
            textColor = palette().color(QPalette::Active, QPalette::HighlightedText);
            if (enabled) {
                painter.save();
                const QRectF paint = selectionRectForSegment(s);
                QPainterPath rounded;
                rounded.addRoundedRect(paint, kSelectionRadius, kSelectionRadius);
                painter.setClipRect(paint, Qt::IntersectClip);
                painter.setClipPath(rounded, Qt::IntersectClip);
                painter.fillPath(rounded, VQStyleKit::highlightControlColor());
                painter.restore();
            }
        }
        if (!enabled)
            textColor = VQStyleKit::disabledControlTextColor();

        // Focus is drawn only while the widget has keyboard focus, on m_focused, which can differ
        // from the selection after arrow keys.
        if (hasFocus() && s == m_focused) {
            // The focus ring: in the highlight colour round a plain segment, in the
            // selected text colour just inside a selected one.
            painter.save();
            painter.setBrush(Qt::NoBrush);
            const QRectF ring = selectionRectForSegment(s);
            if (s == m_selected && enabled) {
                painter.setPen(QPen(palette().color(QPalette::Active, QPalette::HighlightedText), 1.0));
                painter.drawRoundedRect(ring.adjusted(1.5, 1.5, -1.5, -1.5), kBezelRadius - 1, kBezelRadius - 1);
            } else {
                painter.setPen(QPen(VQStyleKit::highlightControlColor(), 1.0));
                painter.drawRoundedRect(ring.adjusted(0.5, 0.5, -0.5, -0.5), kBezelRadius, kBezelRadius);
            }
            painter.restore();
        }

        const QString label = labelForSegment(s);
        if (label.isEmpty())
            continue;
        painter.setPen(textColor);
        // Each label is elided to its segment's width, since a squeezed frame can be narrower than
        // the text.
        const QRectF labelRect = frame.translated(0, kLabelOffsetY);
        painter.drawText(labelRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine,
                         fontMetrics().elidedText(label, Qt::ElideRight, int(frame.width())));
    }
}

int VQSegmentedCell::segmentAt(const QPointF &point) const
{
    // Each frame is widened by half the divider on each side. At width 100, x = 49.5 hits segment
    // 0 and x = 50.5 hits segment 1, while points beyond either end give -1.
    for (int s = 0; s < kSegmentCount; ++s) {
        // The divider belongs to the nearer segment.
        if (frameForSegment(s).adjusted(-kDivider / 2, 0, kDivider / 2, 0).contains(point))
            return s;
    }
    return -1;
}

void VQSegmentedCell::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // A press outside every segment is still accepted but changes nothing.
    const int segment = segmentAt(event->position());
    if (segment >= 0) {
        m_focused = segment;
        setSelectedSegment(segment);
        // This repaint is needed for the focus move alone, since setSelectedSegment returns
        // without repainting when the segment is already selected.
        update();
    }
    event->accept();
}

void VQSegmentedCell::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right: {
        const int step = event->key() == Qt::Key_Left ? -1 : 1;
        // The focus is clamped, not wrapped: Left on segment 0 stays on 0 and still consumes the
        // key.
        const int next = std::clamp(m_focused + step, 0, kSegmentCount - 1);
        if (next != m_focused) {
            m_focused = next;
            update();
        }
        event->accept();
        return;
    }
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // m_focused only ever holds 0 or 1, so this always selects a real segment.
        setSelectedSegment(m_focused);
        event->accept();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void VQSegmentedCell::focusInEvent(QFocusEvent *event)
{
    // With no selection, the focus stays on the segment focused last.
    if (m_selected >= 0)
        m_focused = m_selected;
    update();
    QWidget::focusInEvent(event);
}

void VQSegmentedCell::focusOutEvent(QFocusEvent *event)
{
    update();
    QWidget::focusOutEvent(event);
}

void VQSegmentedCell::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::FontChange)
        update();
    // sizeHint depends on font metrics, so a font change asks the layout again.
    if (event->type() == QEvent::FontChange)
        updateGeometry();
    QWidget::changeEvent(event);
}

void VQSegmentedCell::updateAccessibleDescription()
{
    const QString label = labelForSegment(m_selected);
    // Selection -1 has no label, which gives "Nothing selected".
    setAccessibleDescription(label.isEmpty() ? tr("Nothing selected") : tr("%1 selected").arg(label));
}
