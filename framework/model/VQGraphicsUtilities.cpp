/*
 * Implements free-standing geometry and drawing-state helpers: a save, run and restore wrapper,
 * the scale of a context, a rotation about a point, fitting an aspect into a size, the corners of
 * a rectangle, a handle square and a transformed bounding box. The functions share no state;
 * VQRectApplyAffineTransform builds on VQRectCorners.
 */
#include "model/VQGraphicsUtilities.h"

#include "graphics/VQGraphicsContext.h"
#include "base/VQScreen.h"

#include <cmath>

void CGContextSaveStateWithCompletion(VQGraphicsContext &context, const std::function<void()> &block)
{
    context.saveGState();
    if (block)
        block();
    context.restoreGState();
}

double VQContextGetScale(const VQGraphicsContext &context)
{
    const QTransform ctm = context.getCTM();
    // This is the length of the transform's first column, so rotation does not change it: a 2×
    // scale turned 90° has m11 = 0 and m21 = ±2, giving 2.
    return std::sqrt(ctm.m11() * ctm.m11() + ctm.m21() * ctm.m21());
}

QTransform VQAffineTransformRotateOnPoint(double angle, double x, double y)
{
    // Degrees become radians with the sign flipped, so 90 becomes −π/2 and the counter-clockwise
    // matrix below turns clockwise in y-up space.
    const double radians = angle * (-M_PI) / 180.0;
    const double c = std::cos(radians), s = std::sin(radians);
    const QTransform rotation(c, s, -s, c, 0, 0);
    // Move the centre to the origin, turn, move back (A * B applies A first).
    return QTransform::fromTranslate(-x, -y) * rotation * QTransform::fromTranslate(x, y);
}

QPointF VQRectCenter(const QRectF &rect)
{
    return QPointF(midX(rect), midY(rect));
}

QSizeF VQMakeSizeWithAspectRatioInsideSize(const QSizeF &aspect, const QSizeF &bounding)
{
    // A zero or negative aspect side would divide by zero below, so an empty size is returned
    // instead.
    if (aspect.width() <= 0 || aspect.height() <= 0)
        return QSizeF(0, 0);
    // A wider aspect is limited by the width. For example, 400 × 200 inside 300 × 300 compares 2 >
    // 1 and gives 300 × 150.
    if (aspect.width() / aspect.height() > bounding.width() / bounding.height())
        return QSizeF(bounding.width(), bounding.width() * aspect.height() / aspect.width());
    return QSizeF(bounding.height() * aspect.width() / aspect.height(), bounding.height());
}

bool CGSizeLargerThanSize(const QSizeF &a, const QSizeF &b)
{
    // Equal sizes answer false; one strictly longer side is enough for true.
    return b.width() > a.width() || b.height() > a.height();
}

std::array<QPointF, 4> VQRectCorners(const QRectF &rect)
{
    return {QPointF(minX(rect), minY(rect)), QPointF(minX(rect), maxY(rect)),
            QPointF(maxX(rect), minY(rect)), QPointF(maxX(rect), maxY(rect))};
}

QRectF unscaledHandleBoundsAtPoint(const QPointF &point, double scale)
{
    const double bsf = VQScreen::backingScaleFactor();
    // Dividing by the view scale undoes zoom, and the backing factor converts to backing pixels.
    // At scale 2 and factor 1 the square is 5 units wide.
    const double half = 5.0 / scale * bsf;
    const double side = 10.0 / scale * bsf;
    return QRectF(point.x() - half, point.y() - half, side, side);
}

QRectF VQRectApplyAffineTransform(const QRectF &rect, const QTransform &transform)
{
    // Starting at ±infinity lets the first mapped corner set every bound. All four corners are
    // mapped because under rotation any of them can become an extreme.
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (const QPointF &corner : VQRectCorners(rect)) {
        const QPointF p = transform.map(corner);
        x0 = std::min(x0, p.x());
        y0 = std::min(y0, p.y());
        x1 = std::max(x1, p.x());
        y1 = std::max(y1, p.y());
    }
    return QRectF(x0, y0, x1 - x0, y1 - y0);
}
