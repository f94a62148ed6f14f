/*
 * Paints one window button as a round plate centred in its fixed square target, with a focus ring
 * and the symbol for its kind on top. The plate's fill is chosen from three states in turn:
 * highlighted, close kind, pressed. setHighlighted and setMaximised store their flag and repaint
 * only when it changes, and setMaximised also renames the zoom button through updateName, so its
 * tooltip and accessible name follow its symbol.
 */
#include "VQWindowButton.h"

#include "controls/VQStyleKit.h"

#include <QPainter>
#include <QPainterPath>

namespace {
// The plate's diameter inside the target.
constexpr double kPlate = 16;
}

VQWindowButton::VQWindowButton(Kind kind, QWidget *parent) : QAbstractButton(parent), m_kind(kind)
{
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::ArrowCursor);
    // The window places the buttons from their width and height, so the size is fixed here, before
    // any layout reads it.
    setFixedSize(sizeHint());
    // Sets the name now, so the tooltip and accessible name exist before the first show.
    updateName();
}

void VQWindowButton::updateName()
{
    QString name;
    switch (m_kind) {
    case Kind::Close: name = tr("Close"); break;
    case Kind::Miniaturize: name = tr("Minimise"); break;
    case Kind::Zoom: name = m_maximised ? tr("Restore") : tr("Maximise"); break;
    }
    setAccessibleName(name);
    setToolTip(name);
}

void VQWindowButton::setHighlighted(bool highlighted)
{
    // The window sets every button's highlight on each enter and leave, so unchanged calls skip
    // the repaint.
    if (m_highlighted == highlighted)
        return;
    m_highlighted = highlighted;
    update();
}

void VQWindowButton::setMaximised(bool maximised)
{
    if (m_maximised == maximised)
        return;
    m_maximised = maximised;
    updateName();
    update();
}

QSize VQWindowButton::sizeHint() const { return {kTargetSize, kTargetSize}; }

void VQWindowButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // For the 24-pixel target the centre is (12, 12), so the 16-pixel plate spans 4 to 20 on both
    // axes.
    const QPointF c = QRectF(rect()).center();
    const QRectF circle(c.x() - kPlate / 2, c.y() - kPlate / 2, kPlate, kPlate);
    QColor fill = m_highlighted ? VQStyleKit::highlightWithLevel(VQStyleKit::titlebarGradientColor2(), 0.25)
                                : VQStyleKit::titlebarGradientColor2();
    // The close plate's highlight replaces the lightened fill, and a press then darkens whichever
    // fill was chosen.
    if (m_highlighted && m_kind == Kind::Close)
        fill = VQStyleKit::highlightControlColor();
    if (isDown())
        fill = VQStyleKit::shadowWithLevel(fill, 0.25);
    painter.setPen(QPen(VQStyleKit::shadowWithLevel(VQStyleKit::windowBackgroundColorDark(), 0.3), 0.8));
    painter.setBrush(fill);
    // The half-pixel inset keeps the 0.8-pixel outline inside the plate's 16 pixels.
    painter.drawEllipse(circle.adjusted(0.5, 0.5, -0.5, -0.5));

    if (hasFocus()) {
        painter.setPen(QPen(VQStyleKit::focusRingColor(), 2));
        painter.setBrush(Qt::NoBrush);
        // With a 2-pixel pen, an inset of 1.5 puts the ring's outer edge half a pixel inside the
        // target.
        painter.drawEllipse(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5));
    }

    // The symbol, inside the middle half of the plate: the desktop's cross, bar, square,
    // or two squares for "restore".
    const double r = kPlate * 0.22;
    painter.setPen(QPen(VQStyleKit::windowBackgroundColorDark(), 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    switch (m_kind) {
    case Kind::Close:
        // r is 0.22 × 16 = 3.52, so each stroke of the cross spans about 7 pixels square around
        // the centre.
        painter.drawLine(c + QPointF(-r, -r), c + QPointF(r, r));
        painter.drawLine(c + QPointF(-r, r), c + QPointF(r, -r));
        break;
    case Kind::Miniaturize:
        painter.drawLine(c + QPointF(-r * 1.1, r * 0.6), c + QPointF(r * 1.1, r * 0.6));
        break;
    case Kind::Zoom:
        if (m_maximised) {
            // The front square runs from -r to 0.4r across and from -0.4r to r down; the polyline
            // draws only the back square's edges that stay outside it.
            painter.drawRect(QRectF(c + QPointF(-r, -r * 0.4), QSizeF(r * 1.4, r * 1.4)));
            painter.drawPolyline(QPolygonF({c + QPointF(-r * 0.4, -r * 0.4), c + QPointF(-r * 0.4, -r),
                                            c + QPointF(r, -r), c + QPointF(r, r * 0.4), c + QPointF(r * 0.4, r * 0.4)}));
        } else {
            painter.drawRect(QRectF(c + QPointF(-r, -r), QSizeF(2 * r, 2 * r)));
        }
        break;
    }
}
