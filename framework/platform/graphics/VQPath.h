#pragma once

// An immutable-by-convention drawing path with Quartz semantics: coordinates in the
// user space of whichever context draws it (y up), subpaths of lines and cubic curves.

#include "base/VQExport.h"

#include <QPainterPath>
#include <QPointF>
#include <QRectF>

class QUILLCORE_EXPORT VQPath
{
public:
    VQPath() = default;

    void moveToPoint(const QPointF &p);
    void addLineToPoint(const QPointF &p);
    void addCurveToPoint(const QPointF &control1, const QPointF &control2, const QPointF &end);
    void closeSubpath();
    void addRect(const QRectF &rect);
    void addEllipseInRect(const QRectF &rect);

    bool isEmpty() const;
    // The smallest rectangle holding every point of the path, control points excluded.
    QRectF boundingBox() const;
    // Fill containment; the non-zero rule unless evenOdd.
    bool containsPoint(const QPointF &p, bool evenOdd = false) const;
    // The area covered when the path is stroked with the given width, caps, joins and
    // miter limit, as a path of its own (non-zero fill).
    VQPath strokedPath(double lineWidth, Qt::PenCapStyle cap, Qt::PenJoinStyle join,
                       double miterLimit = 10.0) const;

    const QPainterPath &painterPath() const { return m_path; }

private:
    QPainterPath m_path;
};
