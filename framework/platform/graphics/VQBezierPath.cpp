/*
 * Stores path elements as a type plus up to three points, lets them be read back by index,
 * computes their bounding box and replays them into a VQPath for drawing.
 */
#include "graphics/VQBezierPath.h"

#include <QtGlobal>

#include <cmath>
#include <limits>

namespace {

bool isFinitePoint(const QPointF &p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

} // namespace

void VQBezierPath::moveToPoint(const QPointF &p)
{
    // Unused point slots stay default points; only the first is read for moves and lines.
    m_elements.push_back({MoveTo, {p, QPointF(), QPointF()}});
}

void VQBezierPath::lineToPoint(const QPointF &p)
{
    m_elements.push_back({LineTo, {p, QPointF(), QPointF()}});
}

void VQBezierPath::curveToPoint(const QPointF &end, const QPointF &control1, const QPointF &control2)
{
    // Stored as control1, control2, end, the order elementAtIndex reports and
    // VQPath::addCurveToPoint receives, not the argument order.
    m_elements.push_back({CurveTo, {control1, control2, end}});
}

void VQBezierPath::closePath()
{
    m_elements.push_back({ClosePath, {QPointF(), QPointF(), QPointF()}});
}

void VQBezierPath::removeAllPoints()
{
    m_elements.clear();
}

int VQBezierPath::elementCount() const
{
    return int(m_elements.size());
}

VQBezierPath::ElementType VQBezierPath::elementAtIndex(int index, QPointF *points) const
{
    if (index < 0 || index >= int(m_elements.size())) {
        qWarning("VQBezierPath: element index %d out of range (%d elements).", index,
                 int(m_elements.size()));
        // An out-of-range index logs and answers ClosePath without touching points.
        return ClosePath;
    }
    const Element &e = m_elements[size_t(index)];
    if (points) {
        const int n = e.type == CurveTo ? 3 : (e.type == ClosePath ? 0 : 1);
        for (int i = 0; i < n; ++i)
            points[i] = e.points[i];
    }
    return e.type;
}

QRectF VQBezierPath::bounds() const
{
    // Starting from infinities lets the first finite point set every edge. Non-finite points are
    // skipped, and with none left the answer is a null rectangle. Control points count, so a
    // curve's box may exceed its drawn extent.
    double x0 = std::numeric_limits<double>::infinity(), y0 = x0;
    double x1 = -x0, y1 = -x0;
    bool any = false;
    for (const Element &e : m_elements) {
        const int n = e.type == CurveTo ? 3 : (e.type == ClosePath ? 0 : 1);
        for (int i = 0; i < n; ++i) {
            const QPointF &p = e.points[i];
            if (!isFinitePoint(p))
                continue;
            x0 = std::min(x0, p.x());
            y0 = std::min(y0, p.y());
            x1 = std::max(x1, p.x());
            y1 = std::max(y1, p.y());
            any = true;
        }
    }
    return any ? QRectF(x0, y0, x1 - x0, y1 - y0) : QRectF();
}

std::unique_ptr<VQPath> VQBezierPath::copyQuartzPath() const
{
    if (m_elements.empty())
        return nullptr;

    auto path = std::make_unique<VQPath>();
    // closed tells whether the last drawing element was followed by a close; a path ending in an
    // open subpath gets one more closeSubpath.
    bool closed = true;
    for (const Element &e : m_elements) {
        switch (e.type) {
        case MoveTo:
            if (!isFinitePoint(e.points[0])) {
                qWarning("%s ERROR: NaN in path coordinates.", "copyQuartzPath");
                return nullptr;
            }
            path->moveToPoint(e.points[0]);
            break;
        case LineTo:
            path->addLineToPoint(e.points[0]);
            closed = false;
            break;
        case CurveTo:
            path->addCurveToPoint(e.points[0], e.points[1], e.points[2]);
            closed = false;
            break;
        case ClosePath:
            path->closeSubpath();
            closed = true;
            break;
        }
    }
    if (!closed)
        path->closeSubpath();
    return path;
}
