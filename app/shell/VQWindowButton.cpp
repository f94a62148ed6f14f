#include "VQWindowButton.h"

#include "controls/VQStyleKit.h"

#include <QPainter>
#include <QPainterPath>

VQWindowButton::VQWindowButton(Kind kind, QWidget *parent) : QAbstractButton(parent), m_kind(kind)
{
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    setFixedSize(sizeHint());
    switch (kind) {
    case Kind::Close: setAccessibleName(tr("Close")); break;
    case Kind::Miniaturize: setAccessibleName(tr("Minimise")); break;
    case Kind::Zoom: setAccessibleName(tr("Zoom")); break;
    }
}

void VQWindowButton::setHighlighted(bool highlighted)
{
    if (m_highlighted == highlighted)
        return;
    m_highlighted = highlighted;
    update();
}

QSize VQWindowButton::sizeHint() const { return {12, 12}; }

void VQWindowButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill = m_highlighted ? VQStyleKit::highlightWithLevel(VQStyleKit::titlebarGradientColor2(), 0.25)
                                : VQStyleKit::titlebarGradientColor2();
    if (m_highlighted && m_kind == Kind::Close)
        fill = VQStyleKit::highlightControlColor();
    if (isDown())
        fill = VQStyleKit::shadowWithLevel(fill, 0.25);
    painter.setPen(QPen(VQStyleKit::shadowWithLevel(VQStyleKit::windowBackgroundColorDark(), 0.3), 0.8));
    painter.setBrush(fill);
    painter.drawEllipse(circle);
    if (!m_highlighted)
        return;

    // The symbol: a cross, a bar or a plus, drawn inside the middle half of the circle.
    const QPointF c = circle.center();
    const double r = circle.width() * 0.22;
    painter.setPen(QPen(VQStyleKit::windowBackgroundColorDark(), 1.3, Qt::SolidLine, Qt::RoundCap));
    switch (m_kind) {
    case Kind::Close:
        painter.drawLine(c + QPointF(-r, -r), c + QPointF(r, r));
        painter.drawLine(c + QPointF(-r, r), c + QPointF(r, -r));
        break;
    case Kind::Miniaturize:
        painter.drawLine(c + QPointF(-r * 1.2, 0), c + QPointF(r * 1.2, 0));
        break;
    case Kind::Zoom:
        painter.drawLine(c + QPointF(-r * 1.2, 0), c + QPointF(r * 1.2, 0));
        painter.drawLine(c + QPointF(0, -r * 1.2), c + QPointF(0, r * 1.2));
        break;
    }
}
