/*
 * Wraps a QPainterPath and screens what goes into it: non-finite points are dropped with a
 * warning, as are lines and curves added before any point. Rectangles and ellipses are normalised
 * first. strokedPath() turns the outline into a fill-able path through QPainterPathStroker.
 */
#include "graphics/VQPath.h"

#include <QPainterPathStroker>
#include <QtGlobal>

#include <cmath>

namespace {

bool isFinitePoint(const QPointF &p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

} // namespace

void VQPath::moveToPoint(const QPointF &p)
{
    if (!isFinitePoint(p)) {
        qWarning("VQPath: move to a non-finite point ignored.");
        return;
    }
    m_path.moveTo(p);
}

void VQPath::addLineToPoint(const QPointF &p)
{
    // An empty path has no current point, so the segment is dropped instead of letting
    // QPainterPath start it from the origin.
    if (m_path.elementCount() == 0) {
        qWarning("VQPath: line with no current point ignored.");
        return;
    }
    if (!isFinitePoint(p)) {
        qWarning("VQPath: line to a non-finite point ignored.");
        return;
    }
    m_path.lineTo(p);
}

void VQPath::addCurveToPoint(const QPointF &control1, const QPointF &control2, const QPointF &end)
{
    if (m_path.elementCount() == 0) {
        qWarning("VQPath: curve with no current point ignored.");
        return;
    }
    if (!isFinitePoint(control1) || !isFinitePoint(control2) || !isFinitePoint(end)) {
        qWarning("VQPath: curve with non-finite points ignored.");
        return;
    }
    m_path.cubicTo(control1, control2, end);
}

void VQPath::closeSubpath()
{
    m_path.closeSubpath();
}

void VQPath::addRect(const QRectF &rect)
{
    // Normalising makes negative sizes draw the same area: (10, 10, −4, 2) becomes (6, 10, 4, 2).
    // The corners then run in the order below.
    const QRectF r = rect.normalized();
    if (!isFinitePoint(r.topLeft()) || !isFinitePoint(r.bottomRight()))
        return;
    // Quartz order: (minX, minY), (maxX, minY), (maxX, maxY), (minX, maxY), closed.
    m_path.moveTo(r.left(), r.top());
    m_path.lineTo(r.right(), r.top());
    m_path.lineTo(r.right(), r.bottom());
    m_path.lineTo(r.left(), r.bottom());
    m_path.closeSubpath();
}

void VQPath::addEllipseInRect(const QRectF &rect)
{
    const QRectF r = rect.normalized();
    if (!isFinitePoint(r.topLeft()) || !isFinitePoint(r.bottomRight()))
        return;
    m_path.addEllipse(r);
}

bool VQPath::isEmpty() const
{
    return m_path.elementCount() == 0;
}

QRectF VQPath::boundingBox() const
{
    // An empty path answers a null rectangle.
    if (m_path.elementCount() == 0)
        return QRectF();
    return m_path.boundingRect();
}

bool VQPath::containsPoint(const QPointF &p, bool evenOdd) const
{
    if (!isFinitePoint(p))
        return false;
    // The fill rule is set on a copy, so this const query leaves m_path's own rule untouched.
    QPainterPath path = m_path;
    path.setFillRule(evenOdd ? Qt::OddEvenFill : Qt::WindingFill);
    return path.contains(p);
}

VQPath VQPath::strokedPath(double lineWidth, Qt::PenCapStyle cap, Qt::PenJoinStyle join,
                           double miterLimit) const
{
    VQPath result;
    // A width that is zero, negative or not finite, or an empty path, gives an empty result.
    if (!std::isfinite(lineWidth) || lineWidth <= 0 || m_path.elementCount() == 0)
        return result;
    QPainterPathStroker stroker;
    stroker.setWidth(lineWidth);
    stroker.setCapStyle(cap);
    // A miter past the limit turns into a bevel, as in Quartz, not a clipped miter.
    stroker.setJoinStyle(join == Qt::MiterJoin ? Qt::SvgMiterJoin : join);
    // An unusable miter limit falls back to 10, the declared default.
    stroker.setMiterLimit(std::isfinite(miterLimit) && miterLimit > 0 ? miterLimit : 10.0);
    result.m_path = stroker.createStroke(m_path);
    // The stroke outline can overlap itself at joins and crossings; the winding rule counts those
    // overlaps as covered.
    result.m_path.setFillRule(Qt::WindingFill);
    return result;
}
