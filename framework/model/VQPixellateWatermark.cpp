/*
 * Draws the image held in m_image pixellated inside the watermark's bounds, and archives only the
 * intensity beyond the base watermark's fields. renderInContext returns early when the watermark
 * is hidden, has a zero size or has no image. Otherwise it wraps drawPixellation in a saved
 * graphics state, then lets the base draw and adds handles when editable. drawPixellation works
 * out which part of the filter's output can actually show on the surface, in source pixels with a
 * small border. It asks the filter for that region alone and draws it scaled back to its place in
 * bounds under two clips.
 */
#include "model/VQPixellateWatermark.h"

#include "graphics/VQGraphicsContext.h"
#include "model/VQGraphicsUtilities.h"
#include "archive/VQKeyedArchiver.h"
#include "archive/VQKeyedUnarchiver.h"
#include "graphics/VQPixellateFilter.h"

#include <cmath>

namespace {

// Runs at static initialisation so the unarchiver can build this class from its archived name.
[[maybe_unused]] const bool registered = [] {
    VQKeyedUnarchiver::registerClass(QStringLiteral("VQPixellateWatermark"), [](VQKeyedUnarchiver &coder) {
        auto watermark = std::make_shared<VQPixellateWatermark>();
        watermark->initWithCoder(coder);
        return std::static_pointer_cast<VQCoding>(watermark);
    });
    return true;
}();

// Source pixels computed beyond the visible part on each side, so that a scaled, smoothed
// drawing samples the same neighbours as the complete output would give it.
constexpr int kBorderPixels = 2;

// An overlap without area, including rectangles that only touch, gives an empty rectangle; the
// negated comparisons also reject NaN edges.
QRectF intersection(const QRectF &a, const QRectF &b)
{
    const double x0 = std::max(minX(a), minX(b)), x1 = std::min(maxX(a), maxX(b));
    const double y0 = std::max(minY(a), minY(b)), y1 = std::min(maxY(a), maxY(b));
    if (!(x1 > x0) || !(y1 > y0))
        return QRectF();
    return QRectF(x0, y0, x1 - x0, y1 - y0);
}

} // namespace

VQPixellateWatermark::VQPixellateWatermark() = default;
VQPixellateWatermark::~VQPixellateWatermark() = default;

std::shared_ptr<VQPixellateWatermark> VQPixellateWatermark::pixellateWatermark()
{
    auto watermark = std::make_shared<VQPixellateWatermark>();
    watermark->initWatermarkWithOptions(
        {{QLatin1String(kVQWatermarkTypeKey), unsigned(VQWatermarkTypePixellate)},
         {QLatin1String(kVQWatermarkTitleKey), QStringLiteral("Image")},
         {QLatin1String(kVQWatermarkSizeKey), QSizeF(300, 100)},
         {QLatin1String(kVQWatermarkProportionalKey), false}});
    watermark->setShouldUseRelativePosition(false);
    watermark->setShouldUseRelativeSize(false);
    watermark->setShouldResizeProportionally(false);
    watermark->m_intensity = 20;
    watermark->setVisible(true);
    return watermark;
}

void VQPixellateWatermark::initWithCoder(VQKeyedUnarchiver &coder)
{
    VQWatermark::initWithCoder(coder);
    // The intensity is archived as a float, so a double value loses precision on a round trip.
    m_intensity = coder.decodeFloat(kVQPixellateIntensityKey);
}

void VQPixellateWatermark::encodeWithCoder(VQKeyedArchiver &coder) const
{
    VQWatermark::encodeWithCoder(coder);
    coder.encodeFloat(kVQPixellateIntensityKey, float(m_intensity));
}

QString VQPixellateWatermark::archiveClassName() const
{
    return QStringLiteral("VQPixellateWatermark");
}

QStringList VQPixellateWatermark::archiveClassHierarchy() const
{
    return {QStringLiteral("VQPixellateWatermark"), QStringLiteral("VQWatermark"), QStringLiteral("NSObject")};
}

std::shared_ptr<VQWatermark> VQPixellateWatermark::copy() const
{
    auto watermark = std::make_shared<VQPixellateWatermark>();
    copyBaseInto(*watermark);
    watermark->m_intensity = m_intensity;
    return watermark;
}

void VQPixellateWatermark::renderInContext(VQGraphicsContext &context)
{
    if (!isVisible() || VQSizeEqualToSize(bounds().size(), QSizeF(0, 0)) || m_image.isNull())
        return;
    // The saved state confines the clips set in drawPixellation, so the base's drawing and the
    // handles are not clipped.
    CGContextSaveStateWithCompletion(context, [&] { drawPixellation(context); });
    VQWatermark::renderInContext(context);
    if (isEditable())
        drawHandlesInContext(context);
}

void VQPixellateWatermark::drawPixellation(VQGraphicsContext &context) const
{
    const QRectF b = bounds();
    const double bw = maxX(b) - minX(b), bh = maxY(b) - minY(b);
    const double sw = m_image.width(), sh = m_image.height();
    // A zero, negative or non-finite size, or a non-finite intensity, would make the pixel
    // conversions below meaningless. m_image is not null here, so sw and sh are positive.
    if (!(bw > 0) || !(bh > 0) || !std::isfinite(bw) || !std::isfinite(bh) || !std::isfinite(m_intensity))
        return;

    const double scale = VQContextGetScale(context);
    // The context's scale multiplies the intensity: 20 in a context scaled 2× reaches the filter
    // as 40.
    const VQPixellateFilter filter(m_image, m_intensity * scale, gridCentre());

    // The complete output drawn into bounds enlarged by 1.1 × intensity keeps each source
    // pixel on its place in bounds: source pixel x lies at minX(bounds) + x · bw / sw.
    const double margin = 1.1 * m_intensity;
    // Negative insets enlarge the rectangle: an intensity of 20 adds 22 units on every side.
    const QRectF target = VQRectInset(b, -margin, -margin);
    // These are user units per source pixel, so a bounds 300 wide over a 600-pixel image gives
    // 0.5.
    const double toUserX = bw / sw, toUserY = bh / sh;

    // What can show: drawRect, inside the target, inside the surface.
    QRectF visible = intersection(drawRect(), target);
    // With an unknown surface size or a singular transform, only drawRect and target limit the
    // visible part.
    if (context.width() > 0 && context.height() > 0) {
        bool invertible = false;
        const QTransform toUser = context.getCTM().inverted(&invertible);
        if (invertible) {
            const double dpr = context.devicePixelRatio() > 0 ? context.devicePixelRatio() : 1.0;
            // The surface is measured in device pixels, with a ratio of 1 when it is unset. It is
            // then taken back to user space through the inverse CTM.
            const QRectF surface(0, 0, context.width() * dpr, context.height() * dpr);
            visible = intersection(visible, VQRectApplyAffineTransform(surface, toUser));
        }
    }
    if (visible.isEmpty())
        return;

    // The same part in source pixels (y up), with a small border.
    const auto pixel = [](double v, bool up) {
        // The start is floored and the end ceiled so that partly visible pixels count. Clamping
        // keeps the qint64 conversion in range for huge values.
        const double r = up ? std::ceil(v) : std::floor(v);
        return qint64(std::clamp(r, -1e9, 1e9));
    };
    // With bounds starting at x = 100, toUserX 0.5 and a visible part from 110 to 160, this gives
    // pixels 20 to 120, or 18 to 122 with the border.
    const qint64 x0 = pixel((minX(visible) - minX(b)) / toUserX, false) - kBorderPixels;
    const qint64 x1 = pixel((maxX(visible) - minX(b)) / toUserX, true) + kBorderPixels;
    const qint64 y0 = pixel((minY(visible) - minY(b)) / toUserY, false) - kBorderPixels;
    const qint64 y1 = pixel((maxY(visible) - minY(b)) / toUserY, true) + kBorderPixels;
    const QRect extent = filter.outputExtent();
    // Clipping the region to the filter's output extent keeps the request within what the filter
    // can produce; an empty result ends the drawing.
    const qint64 rx0 = std::max<qint64>(x0, extent.x()), rx1 = std::min<qint64>(x1, qint64(extent.x()) + extent.width());
    const qint64 ry0 = std::max<qint64>(y0, extent.y()), ry1 = std::min<qint64>(y1, qint64(extent.y()) + extent.height());
    if (rx1 <= rx0 || ry1 <= ry0)
        return;
    const QRect region(int(rx0), int(ry0), int(rx1 - rx0), int(ry1 - ry0));
    const QImage pixellated = filter.createImage(region);
    if (pixellated.isNull())
        return;

    context.clipToRect(drawRect());
    context.clipToRect(target);
    // The region is mapped back with the same per-pixel factors, so each pixel lands where it lies
    // in bounds. The clips set just above cut off the border pixels that fall outside drawRect or
    // target.
    context.drawImage(QRectF(minX(b) + double(region.x()) * toUserX, minY(b) + double(region.y()) * toUserY,
                             double(region.width()) * toUserX, double(region.height()) * toUserY),
                      pixellated);
}
