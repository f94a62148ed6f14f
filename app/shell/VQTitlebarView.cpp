#include "VQTitlebarView.h"

#include "graphics/VQGradient.h"
#include "controls/VQStyleKit.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

VQTitlebarView::VQTitlebarView(QWidget *parent) : QWidget(parent)
{
    setFixedHeight(kHeight);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void VQTitlebarView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    // The window's top corners are round: keep inside them.
    QPainterPath corners;
    corners.addRoundedRect(QRectF(0, 0, r.width(), r.height() + 10), 5, 5);
    painter.setClipPath(corners);

    // The kit's gradient, its first colour at the top.
    const VQGradient &kit = VQStyleKit::titlebarGradient();
    QLinearGradient gradient(r.topLeft(), r.bottomLeft());
    const auto &colors = kit.colors();
    const auto &locations = kit.locations();
    for (int i = 0; i < colors.size(); ++i) {
        const double at = i < locations.size() ? locations[i] : (colors.size() > 1 ? double(i) / (colors.size() - 1) : 0);
        gradient.setColorAt(at, colors[i]);
    }
    painter.fillRect(r, gradient);

    // A light line on top, a dark one at the bottom, one pixel each.
    painter.fillRect(QRectF(0, 0, r.width(), 1), VQStyleKit::windowBackgroundColor());
    painter.fillRect(QRectF(0, r.height() - 1, r.width(), 1),
                     VQStyleKit::shadowWithLevel(VQStyleKit::editorViewBackgroundColor(), 0.42));
}
