/*
 * Paints a title-bar toolbar button as a fixed-size rounded plate with a vertical gradient and the
 * glyph centred on it, or falls back to the stock tool button when the icon is null. The
 * constructor picks icon-only or text-only style from the glyph, while sizeHint and paintEvent
 * test icon() again, so size and look always follow the current icon.
 */
#include "VQToolbarButton.h"

#include "controls/VQStyleKit.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {
// Plate size in pixels; it is also the icon size, so the glyph is painted over the whole plate and
// centred by QIcon.
constexpr QSize kPlate(43, 22);
}

VQToolbarButton::VQToolbarButton(const QIcon &glyph, const QString &caption, QWidget *parent) : QToolButton(parent)
{
    setIcon(glyph);
    setText(caption);
    setToolTip(caption);
    setIconSize(kPlate);
    setFocusPolicy(Qt::NoFocus);
    setToolButtonStyle(glyph.isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
}

QSize VQToolbarButton::sizeHint() const
{
    // Text-only buttons keep their natural size but never shrink below the plate, so they line up
    // with glyph buttons.
    if (icon().isNull())
        return QToolButton::sizeHint().expandedTo(kPlate);
    return kPlate;
}

void VQToolbarButton::paintEvent(QPaintEvent *event)
{
    if (icon().isNull()) {
        QToolButton::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The plate is centred in the widget, so a wider button keeps a 43 × 22 plate; a 50-pixel-wide
    // button puts it 3.5 pixels in.
    const QRectF plate = QRectF(QPointF(0, 0), QSizeF(kPlate)).translated((width() - kPlate.width()) / 2.0,
                                                                          (height() - kPlate.height()) / 2.0);
    const QColor light = VQStyleKit::titlebarGradientColor2();
    // Pressed 0.25, hovered 0.62, resting 0.55, and disabled 0.35 overriding them all; the
    // gradient runs from lift + 0.1 at the top to lift - 0.1 at the bottom, 0.65 to 0.45 at rest.
    double lift = isDown() ? 0.25 : (underMouse() && isEnabled() ? 0.62 : 0.55);
    if (!isEnabled())
        lift = 0.35;
    QLinearGradient gradient(plate.topLeft(), plate.bottomLeft());
    gradient.setColorAt(0, VQStyleKit::highlightWithLevel(light, lift + 0.1));
    gradient.setColorAt(1, VQStyleKit::highlightWithLevel(light, lift - 0.1));
    QPainterPath path;
    // The half-pixel inset puts the 1-pixel outline on whole pixels.
    path.addRoundedRect(plate.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    painter.fillPath(path, gradient);
    painter.setPen(QPen(VQStyleKit::shadowWithLevel(VQStyleKit::titlebarGradientColor(), 0.35), 1));
    painter.drawPath(path);
    // With the NoFocus policy, clicks and Tab never give focus, so the ring shows only when focus
    // is set some other way.
    if (hasFocus()) {
        painter.setPen(QPen(VQStyleKit::focusRingColor(), 2));
        painter.drawRoundedRect(plate.adjusted(-1, -1, 1, 1), 5, 5);
    }
    icon().paint(&painter, plate.toRect(), Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
}
