#include "graphics/VQPixellateFilter.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// Pixel coordinates are kept inside this range so that block arithmetic cannot overflow.
constexpr qint64 kCoordinateLimit = qint64(1) << 40;

qint64 clampCoordinate(double value)
{
    if (std::isnan(value))
        return 0;
    return qint64(std::clamp(value, -double(kCoordinateLimit), double(kCoordinateLimit)));
}

// One axis of the grid, restricted to the pixels [0, length) of the image.
struct Axis {
    double origin;
    double side;
    qint64 length;

    qint64 block(qint64 pixel) const { return VQPixellateFilter::blockOfPixel(pixel, origin, side); }
    qint64 first(qint64 block) const { return VQPixellateFilter::firstPixelOfBlock(block, origin, side); }
};

} // namespace

VQPixellateFilter::VQPixellateFilter(const QImage &source, double blockSize, const QPointF &centre)
    : m_source(source),
      m_blockSize(std::isfinite(blockSize) ? std::max(blockSize, 1.0) : (blockSize > 0 ? 1e12 : 1.0)),
      m_centre(std::isfinite(centre.x()) && std::isfinite(centre.y()) ? centre : QPointF(0, 0))
{
    m_blockSize = std::min(m_blockSize, 1e12);
}

qint64 VQPixellateFilter::maximumPixels()
{
    return qint64(256) * 1024 * 1024;
}

qint64 VQPixellateFilter::blockOfPixel(qint64 pixel, double origin, double blockSize)
{
    return clampCoordinate(std::floor((double(pixel) + 0.5 - origin) / blockSize));
}

qint64 VQPixellateFilter::firstPixelOfBlock(qint64 block, double origin, double blockSize)
{
    // The smallest pixel whose centre lies at or past the block's lower edge; the estimate
    // is corrected against blockOfPixel() so both always agree.
    qint64 pixel = clampCoordinate(std::ceil(origin + double(block) * blockSize - 0.5));
    while (pixel > -kCoordinateLimit && blockOfPixel(pixel - 1, origin, blockSize) >= block)
        --pixel;
    while (pixel < kCoordinateLimit && blockOfPixel(pixel, origin, blockSize) < block)
        ++pixel;
    return pixel;
}

QRect VQPixellateFilter::outputExtent() const
{
    if (m_source.isNull())
        return QRect();
    const Axis ax{m_centre.x(), m_blockSize, m_source.width()};
    const Axis ay{m_centre.y(), m_blockSize, m_source.height()};
    const qint64 x0 = ax.first(ax.block(0)), x1 = ax.first(ax.block(ax.length - 1) + 1);
    const qint64 y0 = ay.first(ay.block(0)), y1 = ay.first(ay.block(ay.length - 1) + 1);
    const qint64 limit = std::numeric_limits<int>::max() / 2;
    const auto fit = [&](qint64 v) { return int(std::clamp(v, -limit, limit)); };
    return QRect(fit(x0), fit(y0), fit(x1) - fit(x0), fit(y1) - fit(y0));
}

QImage VQPixellateFilter::createImage(const QRect &region) const
{
    if (m_source.isNull() || region.width() <= 0 || region.height() <= 0)
        return QImage();
    if (qint64(region.width()) * region.height() > maximumPixels()) {
        qWarning("VQPixellateFilter: a region of %d x %d pixels is too large", region.width(), region.height());
        return QImage();
    }
    QImage output(region.width(), region.height(), QImage::Format_ARGB32_Premultiplied);
    if (output.isNull())
        return QImage();
    output.fill(Qt::transparent);

    const qint64 w = m_source.width(), h = m_source.height();
    const Axis ax{m_centre.x(), m_blockSize, w};
    const Axis ay{m_centre.y(), m_blockSize, h};
    const qint64 rx0 = region.x(), rx1 = qint64(region.x()) + region.width();
    const qint64 ry0 = region.y(), ry1 = qint64(region.y()) + region.height();

    // The blocks meeting both the region and the image.
    const qint64 kx0 = std::max(ax.block(rx0), ax.block(0));
    const qint64 kx1 = std::min(ax.block(rx1 - 1), ax.block(w - 1));
    const qint64 ky0 = std::max(ay.block(ry0), ay.block(0));
    const qint64 ky1 = std::min(ay.block(ry1 - 1), ay.block(h - 1));
    if (kx0 > kx1 || ky0 > ky1)
        return output;

    // Pixel boundaries of those block columns, clipped to the image: column c spans
    // [edges[c], edges[c + 1]).
    const qint64 columns = kx1 - kx0 + 1;
    std::vector<qint64> edges(size_t(columns + 1));
    for (qint64 c = 0; c <= columns; ++c)
        edges[size_t(c)] = std::clamp(ax.first(kx0 + c), qint64(0), w);

    // Source rows as premultiplied ARGB: the common formats are read in place, others are
    // converted only over the columns needed.
    const QImage::Format format = m_source.format();
    const bool direct = format == QImage::Format_ARGB32_Premultiplied || format == QImage::Format_RGB32
                        || format == QImage::Format_ARGB32;
    const bool premultiply = format == QImage::Format_ARGB32;
    const qint64 srcX0 = edges.front(), srcX1 = edges.back();

    std::vector<quint64> sums(size_t(columns) * 4);
    std::vector<QRgb> colours(static_cast<size_t>(columns));
    std::vector<QRgb> converted;
    for (qint64 by = ky0; by <= ky1; ++by) {
        const qint64 j0 = std::clamp(ay.first(by), qint64(0), h);
        const qint64 j1 = std::clamp(ay.first(by + 1), qint64(0), h);
        std::fill(sums.begin(), sums.end(), 0);
        QImage band;
        if (!direct && j1 > j0) {
            // QImage rows run from the top: y-up rows [j0, j1) are QImage rows [h - j1, h - j0).
            band = m_source.copy(int(srcX0), int(h - j1), int(srcX1 - srcX0), int(j1 - j0))
                       .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        }
        for (qint64 j = j0; j < j1; ++j) {
            const QRgb *row;
            qint64 shift;
            if (direct) {
                row = reinterpret_cast<const QRgb *>(m_source.constScanLine(int(h - 1 - j)));
                shift = 0;
            } else {
                row = reinterpret_cast<const QRgb *>(band.constScanLine(int(j1 - 1 - j)));
                shift = srcX0;
            }
            for (qint64 c = 0; c < columns; ++c) {
                quint64 *s = &sums[size_t(c) * 4];
                for (qint64 i = edges[size_t(c)]; i < edges[size_t(c + 1)]; ++i) {
                    const QRgb p = premultiply ? qPremultiply(row[i - shift]) : row[i - shift];
                    s[0] += qAlpha(p);
                    s[1] += qRed(p);
                    s[2] += qGreen(p);
                    s[3] += qBlue(p);
                }
            }
        }
        const quint64 rows = quint64(j1 - j0);
        for (qint64 c = 0; c < columns; ++c) {
            const quint64 n = rows * quint64(edges[size_t(c + 1)] - edges[size_t(c)]);
            const quint64 *s = &sums[size_t(c) * 4];
            const auto mean = [&](int k) { return n ? int((s[k] + n / 2) / n) : 0; };
            colours[size_t(c)] = qRgba(mean(1), mean(2), mean(3), mean(0));
        }
        if (format == QImage::Format_RGB32) {
            for (QRgb &colour : colours)
                colour |= 0xff000000u; // the unused byte of RGB32 is not guaranteed
        }

        // Fill the block row's part of the region, full blocks (outside the image too).
        const qint64 fy0 = std::max(ay.first(by), ry0), fy1 = std::min(ay.first(by + 1), ry1);
        for (qint64 c = 0; c < columns; ++c) {
            const qint64 fx0 = std::max(ax.first(kx0 + c), rx0);
            const qint64 fx1 = std::min(ax.first(kx0 + c + 1), rx1);
            for (qint64 j = fy0; j < fy1; ++j) {
                QRgb *out = reinterpret_cast<QRgb *>(output.scanLine(int(ry1 - 1 - j)));
                std::fill(out + (fx0 - rx0), out + (fx1 - rx0), colours[size_t(c)]);
            }
        }
    }
    return output;
}
