#pragma once

// An editable path whose elements can be read back one by one (what the arrow builds its
// outline with), convertible into a VQPath for drawing.

#include "base/VQExport.h"
#include "graphics/VQPath.h"

#include <QPointF>
#include <QRectF>

#include <memory>
#include <vector>

class QUILLCORE_EXPORT VQBezierPath
{
public:
    enum ElementType { MoveTo, LineTo, CurveTo, ClosePath };

    VQBezierPath() = default;

    void moveToPoint(const QPointF &p);
    void lineToPoint(const QPointF &p);
    // Quartz argument order is control points first; this follows the editable path's
    // own convention: end point first, then the two control points.
    void curveToPoint(const QPointF &end, const QPointF &control1, const QPointF &control2);
    void closePath();
    void removeAllPoints();

    int elementCount() const;
    // The element's kind; its points are written into points (one for move and line,
    // three for a curve: control1, control2, end; none for close). points may be null.
    ElementType elementAtIndex(int index, QPointF *points = nullptr) const;

    // Bounding box of all points.
    QRectF bounds() const;

    // The path as a drawing path: every subpath that is not explicitly closed gets closed
    // at the end; answers null for an empty path or when a move-to point is NaN or
    // infinite (with a log line).
    std::unique_ptr<VQPath> copyQuartzPath() const;

private:
    struct Element {
        ElementType type;
        QPointF points[3];
    };
    std::vector<Element> m_elements;
};
