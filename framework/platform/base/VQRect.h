#pragma once

// Rectangles are QRectF values in Quartz coordinates (origin at the lower left, y up).
// QRectF::top() and bottom() mean the opposite there, so code above the platform layer
// reads rectangles only through these helpers. Like Quartz, they treat a rectangle with a
// negative width or height as its standardised form.

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <algorithm>

inline double minX(const QRectF &r) { return std::min(r.x(), r.x() + r.width()); }
inline double maxX(const QRectF &r) { return std::max(r.x(), r.x() + r.width()); }
inline double minY(const QRectF &r) { return std::min(r.y(), r.y() + r.height()); }
inline double maxY(const QRectF &r) { return std::max(r.y(), r.y() + r.height()); }
inline double midX(const QRectF &r) { return r.x() + r.width() / 2.0; }
inline double midY(const QRectF &r) { return r.y() + r.height() / 2.0; }

// Quartz-style rectangle from an origin and a size; the origin is the lower-left corner.
inline QRectF VQRectMake(double x, double y, double w, double h) { return QRectF(x, y, w, h); }

// Exact equality of origin and size, as a Quartz rectangle comparison does
// (QRectF::operator== compares fuzzily).
inline bool VQRectEqualToRect(const QRectF &a, const QRectF &b)
{
    return a.x() == b.x() && a.y() == b.y() && a.width() == b.width() && a.height() == b.height();
}
inline bool VQSizeEqualToSize(const QSizeF &a, const QSizeF &b)
{
    return a.width() == b.width() && a.height() == b.height();
}
inline bool VQPointEqualToPoint(const QPointF &a, const QPointF &b)
{
    return a.x() == b.x() && a.y() == b.y();
}

// The smallest rectangle containing both; an empty rectangle contributes nothing.
inline QRectF VQRectUnion(const QRectF &a, const QRectF &b)
{
    const bool aEmpty = a.width() == 0 && a.height() == 0;
    const bool bEmpty = b.width() == 0 && b.height() == 0;
    if (aEmpty) return b;
    if (bEmpty) return a;
    const double x0 = std::min(minX(a), minX(b)), y0 = std::min(minY(a), minY(b));
    const double x1 = std::max(maxX(a), maxX(b)), y1 = std::max(maxY(a), maxY(b));
    return QRectF(x0, y0, x1 - x0, y1 - y0);
}

// Moves each edge inwards by (dx, dy); negative values grow the rectangle.
inline QRectF VQRectInset(const QRectF &r, double dx, double dy)
{
    return QRectF(minX(r) + dx, minY(r) + dy, (maxX(r) - minX(r)) - 2 * dx, (maxY(r) - minY(r)) - 2 * dy);
}

// Point-in-rectangle with the minimum edges inside and the maximum edges outside.
inline bool VQPointInRect(const QPointF &p, const QRectF &r)
{
    return p.x() >= minX(r) && p.x() < maxX(r) && p.y() >= minY(r) && p.y() < maxY(r);
}
