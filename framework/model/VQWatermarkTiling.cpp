/*
 * Reads and writes the tiling settings of the two kinds that carry them, text and image
 * watermarks, archives those settings, and turns them into transforms that repeat a mark across a
 * photo. The lattice is built in a frame turned by the tiling angle around the mark's centre, with
 * steps equal to the mark size enlarged by the spacing, and every odd row is shifted half a step.
 * Only lattice points whose tile can reach the photo are kept, and the mark's own place comes
 * first whenever any transforms are produced.
 */
#include "model/VQWatermarkTiling.h"

#include "archive/VQKeyedArchiver.h"
#include "archive/VQKeyedUnarchiver.h"
#include "model/VQImageWatermark.h"
#include "model/VQTextWatermark.h"

#include <QPointF>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

// Any other kind, or a null pointer, gets a default-constructed tiling.
VQWatermarkTiling VQWatermarkTiling::of(const VQWatermark *watermark)
{
    if (const auto *text = dynamic_cast<const VQTextWatermark *>(watermark))
        return text->tiling();
    if (const auto *image = dynamic_cast<const VQImageWatermark *>(watermark))
        return image->tiling();
    return VQWatermarkTiling();
}

// Returns false and changes nothing when the watermark is neither a text nor an image kind.
bool VQWatermarkTiling::apply(VQWatermark *watermark, const VQWatermarkTiling &tiling)
{
    if (auto *text = dynamic_cast<VQTextWatermark *>(watermark)) {
        text->setTiling(tiling);
        return true;
    }
    if (auto *image = dynamic_cast<VQImageWatermark *>(watermark)) {
        image->setTiling(tiling);
        return true;
    }
    return false;
}

bool VQWatermarkTiling::canTile(const VQWatermark *watermark)
{
    return dynamic_cast<const VQTextWatermark *>(watermark) || dynamic_cast<const VQImageWatermark *>(watermark);
}

void VQWatermarkTiling::setAngle(double degrees)
{
    if (!std::isfinite(degrees))
        return;
    // Normalises into (-180, 180]: 450 becomes 90, 270 becomes -90 and -180 becomes 180; a
    // non-finite angle leaves the old one.
    double a = std::fmod(degrees, 360.0);
    if (a > 180)
        a -= 360;
    else if (a <= -180)
        a += 360;
    m_angle = a;
}

void VQWatermarkTiling::setSpacing(double spacing)
{
    // NaN leaves the old spacing; anything else, infinities included, is clamped to [0,
    // kMaximumSpacing].
    if (std::isnan(spacing))
        return;
    m_spacing = std::clamp(spacing, 0.0, kMaximumSpacing);
}

void VQWatermarkTiling::encodeWithCoder(VQKeyedArchiver &coder) const
{
    // A disabled tiling writes no keys at all, so readers treat a missing flag as off, and its
    // angle and spacing are not kept.
    if (!m_enabled)
        return;
    coder.encodeInteger(QLatin1String(kVQWatermarkTiledKey), 1);
    coder.encodeFloat(QLatin1String(kVQWatermarkTileAngleKey), float(m_angle));
    coder.encodeFloat(QLatin1String(kVQWatermarkTileSpacingKey), float(m_spacing));
}

void VQWatermarkTiling::initWithCoder(VQKeyedUnarchiver &coder)
{
    const QString tiled = QLatin1String(kVQWatermarkTiledKey);
    // The flag is accepted whether it is stored as a non-zero integer or as a boolean. Angle and
    // spacing go through the setters, so archived values are normalised and clamped, and absent
    // keys leave the current values.
    m_enabled = coder.containsValue(tiled) && (coder.decodeInteger(tiled) != 0 || coder.decodeBool(tiled));
    if (coder.containsValue(QLatin1String(kVQWatermarkTileAngleKey)))
        setAngle(coder.decodeDouble(QLatin1String(kVQWatermarkTileAngleKey)));
    if (coder.containsValue(QLatin1String(kVQWatermarkTileSpacingKey)))
        setSpacing(coder.decodeDouble(QLatin1String(kVQWatermarkTileSpacingKey)));
}

QList<QTransform> VQWatermarkTiling::tileTransforms(const QRectF &markRect, const QRectF &photoRect,
                                                    double margin) const
{
    QList<QTransform> result;
    const double w = markRect.width(), h = markRect.height();
    // An empty or non-finite mark or photo gives no transforms at all, not even the mark's own.
    if (!(w > 0 && h > 0 && photoRect.width() > 0 && photoRect.height() > 0) || !std::isfinite(w * h)
        || !std::isfinite(photoRect.width() * photoRect.height()))
        return result;

    // Lattice steps along the turned axes. Spread out when the photo would hold too many.
    double du = w * (1 + m_spacing), dv = h * (1 + m_spacing);
    // A 100 by 50 mark with spacing 0.5 steps 150 across and 75 along. When the photo would hold
    // more cells than kMaximumTiles, both steps grow by the square root of the excess so the count
    // falls to about the limit; four times too many cells doubles each step.
    const double cells = photoRect.width() * photoRect.height() / (du * dv);
    if (cells > kMaximumTiles) {
        const double stretch = std::sqrt(cells / kMaximumTiles);
        du *= stretch;
        dv *= stretch;
    }

    // The angle is taken in degrees, and the mark's centre is the lattice origin.
    const double radians = m_angle * std::numbers::pi / 180.0;
    const double cosA = std::cos(radians), sinA = std::sin(radians);
    const QPointF centre(markRect.x() + w / 2, markRect.y() + h / 2);
    // A tile reaches at most its circumscribed radius from its centre, whatever the mark's
    // own rotation inside it.
    const double reach = std::hypot(w, h) / 2 + std::max(0.0, margin);
    // Reach expressed in lattice steps on each axis, used to widen the row and column ranges.
    const double reachU = reach / du, reachV = reach / dv;

    // The photo's corners in lattice units (u across, v along the turned axes).
    const double x0 = photoRect.x(), y0 = photoRect.y();
    const double x1 = x0 + photoRect.width(), y1 = y0 + photoRect.height();
    const std::array<QPointF, 4> corners{QPointF(x0, y0), QPointF(x1, y0), QPointF(x1, y1), QPointF(x0, y1)};
    std::array<QPointF, 4> polygon;
    double minV = INFINITY, maxV = -INFINITY;
    for (size_t i = 0; i < corners.size(); ++i) {
        const QPointF d = corners[i] - centre;
        // Each corner is turned back by the angle about the mark's centre and divided by the
        // steps, so integer (u, v) values are lattice points.
        polygon[i] = QPointF((d.x() * cosA + d.y() * sinA) / du, (-d.x() * sinA + d.y() * cosA) / dv);
        minV = std::min(minV, polygon[i].y());
        maxV = std::max(maxV, polygon[i].y());
    }

    // The photo's extent across within a band of rows: the convex polygon clipped to the band.
    const auto spanInBand = [&](double low, double high, double *uMin, double *uMax) {
        *uMin = INFINITY;
        *uMax = -INFINITY;
        for (size_t i = 0; i < polygon.size(); ++i) {
            const QPointF a = polygon[i], b = polygon[(i + 1) % polygon.size()];
            if (a.y() >= low && a.y() <= high) {
                *uMin = std::min(*uMin, a.x());
                *uMax = std::max(*uMax, a.x());
            }
            for (const double edge : {low, high}) {
                if ((a.y() - edge) * (b.y() - edge) < 0) {
                    const double t = (edge - a.y()) / (b.y() - a.y());
                    const double x = a.x() + t * (b.x() - a.x());
                    *uMin = std::min(*uMin, x);
                    *uMax = std::max(*uMax, x);
                }
            }
        }
        // False when the band misses the photo, and that row is then skipped.
        return *uMin <= *uMax;
    };

    const QTransform toOrigin = QTransform::fromTranslate(-centre.x(), -centre.y());
    QTransform turn;
    turn.rotateRadians(radians);
    const auto centreOf = [&](double u, double v) {
        return QPointF(centre.x() + u * du * cosA - v * dv * sinA, centre.y() + u * du * sinA + v * dv * cosA);
    };
    // Moves the mark's centre to the origin, turns the mark by the angle and then moves it to p;
    // when p is the mark's own centre, this is a turn in place.
    const auto place = [&](QPointF p) { return toOrigin * turn * QTransform::fromTranslate(p.x(), p.y()); };
    // The band test above is a box around each tile's reach; this keeps the disk.
    const auto touches = [&](QPointF p) {
        const double dx = std::max({x0 - p.x(), 0.0, p.x() - x1});
        const double dy = std::max({y0 - p.y(), 0.0, p.y() - y1});
        return dx * dx + dy * dy <= reach * reach;
    };

    // The mark's own tile comes first, and the loop below skips row 0, column 0 so it is not added
    // twice.
    result << place(centre);
    // Rows cover every v whose tile could reach the photo, with the reach margin added at both
    // ends.
    const long firstRow = long(std::ceil(minV - reachV)), lastRow = long(std::floor(maxV + reachV));
    for (long row = firstRow; row <= lastRow; ++row) {
        double uMin = 0, uMax = 0;
        if (!spanInBand(row - reachV, row + reachV, &uMin, &uMax))
            continue;
        // Odd rows, negative ones included (row % 2 gives -1 there), are shifted half a step
        // across, which makes a staggered brick pattern.
        const double stagger = (row % 2 != 0) ? 0.5 : 0.0;
        // The column range is the band's span widened by the reach and shifted back by the
        // stagger.
        const long first = long(std::ceil(uMin - reachU - stagger)), last = long(std::floor(uMax + reachU - stagger));
        for (long column = first; column <= last; ++column) {
            if (row == 0 && column == 0)
                continue;
            const QPointF p = centreOf(column + stagger, row);
            if (touches(p))
                result << place(p);
        }
    }
    return result;
}
