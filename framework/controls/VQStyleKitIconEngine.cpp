#include "controls/VQStyleKitIconEngine.h"

#include "graphics/VQGraphicsContext.h"

#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cmath>

namespace {
// Opacity of a disabled glyph.
constexpr double kDisabledAlpha = 0.4;
} // namespace

VQStyleKitIconEngine::VQStyleKitIconEngine(const QSizeF &canvasSize, Drawing offDrawing, Drawing onDrawing)
    : m_canvasSize(canvasSize), m_off(std::move(offDrawing)), m_on(std::move(onDrawing))
{
}

void VQStyleKitIconEngine::draw(VQGraphicsContext &context, const QRectF &target, double surfaceHeight,
                                QIcon::State state) const
{
    const Drawing &drawing = (state == QIcon::On && m_on) ? m_on : m_off;
    if (!drawing || target.isEmpty() || m_canvasSize.isEmpty())
        return;
    // Fit the canvas into the target, keeping its aspect ratio, centred.
    const double scale = std::min(target.width() / m_canvasSize.width(), target.height() / m_canvasSize.height());
    const double w = m_canvasSize.width() * scale;
    const double h = m_canvasSize.height() * scale;
    const double x = target.x() + (target.width() - w) / 2.0;
    const double yTop = target.y() + (target.height() - h) / 2.0;
    context.saveGState();
    // target is in y-down surface coordinates; the context's user space is y up.
    context.translateCTM(x, surfaceHeight - (yTop + h));
    context.scaleCTM(scale, scale);
    drawing(context);
    context.restoreGState();
}

void VQStyleKitIconEngine::paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state)
{
    if (!painter || !painter->isActive())
        return;
    // The flip is taken about the rectangle's bottom edge in the painter's own
    // coordinates, so whatever transform the painter carries still applies.
    const double bottom = rect.y() + rect.height();
    const double dpr = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
    if (mode == QIcon::Disabled) {
        // Dimmed as a whole, so that overlapping parts of the glyph do not show through
        // one another.
        const QImage image = render((QSizeF(rect.size()) * dpr).toSize(), QIcon::Normal, state, dpr);
        painter->save();
        painter->setOpacity(painter->opacity() * kDisabledAlpha);
        painter->drawImage(rect, image);
        painter->restore();
        return;
    }
    VQGraphicsContext context(painter, bottom, dpr);
    draw(context, QRectF(rect), bottom, state);
}

QSize VQStyleKitIconEngine::actualSize(const QSize &size, QIcon::Mode, QIcon::State)
{
    if (size.isEmpty() || m_canvasSize.isEmpty())
        return QSize();
    QSizeF fitted = m_canvasSize.scaled(QSizeF(size), Qt::KeepAspectRatio);
    return QSize(std::max(1, int(std::lround(fitted.width()))), std::max(1, int(std::lround(fitted.height()))));
}

QImage VQStyleKitIconEngine::render(const QSize &pixelSize, QIcon::Mode mode, QIcon::State state,
                                    double devicePixelRatio) const
{
    auto context = VQGraphicsContext::createBitmapContext(pixelSize.width(), pixelSize.height());
    if (!context)
        return QImage();
    draw(*context, QRectF(QPointF(0, 0), QSizeF(pixelSize)), pixelSize.height(), state);
    QImage image = context->takeImage();
    if (mode == QIcon::Disabled && !image.isNull()) {
        // Dimmed as a whole, so that overlapping parts of the glyph do not show through
        // one another.
        QImage dimmed(image.size(), QImage::Format_ARGB32_Premultiplied);
        dimmed.fill(Qt::transparent);
        QPainter painter(&dimmed);
        painter.setOpacity(kDisabledAlpha);
        painter.drawImage(0, 0, image);
        painter.end();
        image = dimmed;
    }
    image.setDevicePixelRatio(devicePixelRatio > 0 ? devicePixelRatio : 1.0);
    return image;
}

QPixmap VQStyleKitIconEngine::pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    return scaledPixmap(size, mode, state, 1.0);
}

QPixmap VQStyleKitIconEngine::scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale)
{
    // size is in device pixels already (QIcon multiplies by the ratio before asking).
    const QSize pixels = actualSize(size, mode, state);
    if (pixels.isEmpty())
        return QPixmap();
    return QPixmap::fromImage(render(pixels, mode, state, scale));
}

QList<QSize> VQStyleKitIconEngine::availableSizes(QIcon::Mode, QIcon::State)
{
    return {QSize(int(std::ceil(m_canvasSize.width())), int(std::ceil(m_canvasSize.height())))};
}

QIconEngine *VQStyleKitIconEngine::clone() const
{
    return new VQStyleKitIconEngine(m_canvasSize, m_off, m_on);
}

QString VQStyleKitIconEngine::key() const
{
    return QStringLiteral("VQStyleKitIconEngine");
}

bool VQStyleKitIconEngine::isNull()
{
    return !m_off || m_canvasSize.isEmpty();
}
