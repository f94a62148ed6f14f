/*
 * Draws a cross over the watermark's bounds as a single stroked path and handles its archiving,
 * copying and hit-testing. The path comes from diagonalsPath, which renderInContext strokes in the
 * stored colour, thickness and dash, inside a saved graphics state. Decoding and copying both
 * start from a default instance: the base class restores or copies its own state first, then the
 * three strikethrough fields follow in the same order they are encoded. Registration with the
 * unarchiver happens once, during static initialisation.
 */
#include "model/VQStrikethroughWatermark.h"

#include "graphics/VQGraphicsContext.h"
#include "model/VQGraphicsUtilities.h"
#include "archive/VQKeyedArchiver.h"
#include "archive/VQKeyedUnarchiver.h"

namespace {

// Runs during static initialisation, so any archive naming this class decodes into a default
// instance that initWithCoder then fills.
[[maybe_unused]] const bool registered = [] {
    VQKeyedUnarchiver::registerClass(QStringLiteral("VQStrikethroughWatermark"), [](VQKeyedUnarchiver &coder) {
        auto watermark = std::make_shared<VQStrikethroughWatermark>();
        watermark->initWithCoder(coder);
        return std::static_pointer_cast<VQCoding>(watermark);
    });
    return true;
}();

// How far the lines reach past each corner of the image.
constexpr double kOvershoot = 10.0;

} // namespace

VQStrikethroughWatermark::VQStrikethroughWatermark() = default;
VQStrikethroughWatermark::~VQStrikethroughWatermark() = default;

std::shared_ptr<VQStrikethroughWatermark> VQStrikethroughWatermark::strikethroughWatermark()
{
    auto watermark = std::make_shared<VQStrikethroughWatermark>();
    watermark->initWatermarkWithOptions(
        {{QLatin1String(kVQWatermarkTypeKey), unsigned(VQWatermarkTypeStrikethrough)},
         {QLatin1String(kVQWatermarkTitleKey), QStringLiteral("Strikethrough")}});
    watermark->m_color = QColor(Qt::black);
    watermark->m_strokeThickness = 3.0;
    watermark->m_lineDash = 0;
    watermark->setVisible(true);
    return watermark;
}

// For bounds (0, 0, 100, 50) the points visited are (-10, -10), (110, 60), (-10, 60) and (110,
// -10), and closeSubpath then returns to (-10, -10).
VQPath VQStrikethroughWatermark::diagonalsPath() const
{
    VQPath path;
    const QRectF b = bounds();
    // Only a size of exactly zero by zero yields the empty path; a zero width with a non-zero
    // height still produces points.
    if (VQSizeEqualToSize(b.size(), QSizeF(0, 0)))
        return path;
    const double x0 = minX(b) - kOvershoot, y0 = minY(b) - kOvershoot;
    const double x1 = maxX(b) + kOvershoot, y1 = maxY(b) + kOvershoot;
    path.moveToPoint(QPointF(x0, y0));
    path.addLineToPoint(QPointF(x1, y1));
    path.addLineToPoint(QPointF(x0, y1));
    path.addLineToPoint(QPointF(x1, y0));
    path.closeSubpath();
    return path;
}

void VQStrikethroughWatermark::initWithCoder(VQKeyedUnarchiver &coder)
{
    VQWatermark::initWithCoder(coder);
    // The base keys must be read first, matching the order encodeWithCoder writes them. The colour
    // is accepted only when its archived class is NSColor.
    m_color = coder.decodeObject(kVQStrikethroughWatermarkColor, {QStringLiteral("NSColor")}).value<VQArchivedColor>();
    m_lineDash = coder.decodeFloat(kVQStrikethroughWatermarkLineDash);
    m_strokeThickness = coder.decodeFloat(kVQStrikethroughWatermarkStrokeThickness);
}

void VQStrikethroughWatermark::encodeWithCoder(VQKeyedArchiver &coder) const
{
    VQWatermark::encodeWithCoder(coder);
    coder.encodeObject(kVQStrikethroughWatermarkColor, QVariant::fromValue(m_color));
    // The thickness and dash are written as floats, so a copy keeps the full double values but an
    // archive round trip drops them to single precision.
    coder.encodeFloat(kVQStrikethroughWatermarkLineDash, float(m_lineDash));
    coder.encodeFloat(kVQStrikethroughWatermarkStrokeThickness, float(m_strokeThickness));
}

QString VQStrikethroughWatermark::archiveClassName() const
{
    return QStringLiteral("VQStrikethroughWatermark");
}

QStringList VQStrikethroughWatermark::archiveClassHierarchy() const
{
    return {QStringLiteral("VQStrikethroughWatermark"), QStringLiteral("VQWatermark"), QStringLiteral("NSObject")};
}

std::shared_ptr<VQWatermark> VQStrikethroughWatermark::copy() const
{
    auto watermark = std::make_shared<VQStrikethroughWatermark>();
    copyBaseInto(*watermark);
    watermark->m_color = m_color;
    watermark->m_lineDash = m_lineDash;
    watermark->m_strokeThickness = m_strokeThickness;
    return watermark;
}

// Because the result is always false, the canvas never picks this watermark by hit-testing.
bool VQStrikethroughWatermark::containsPoint(const QPointF &, double) const
{
    return false;
}

void VQStrikethroughWatermark::renderInContext(VQGraphicsContext &context)
{
    if (!isVisible() || VQSizeEqualToSize(bounds().size(), QSizeF(0, 0)))
        return;
    // The colour check sits inside the saved state, so returning early still restores the context.
    // The dash is set only when it is non-zero, so a zero value leaves the context's current dash
    // in place.
    CGContextSaveStateWithCompletion(context, [&] {
        if (!m_color.isValid())
            return;
        context.setStrokeColor(m_color.color());
        context.setLineWidth(m_strokeThickness);
        if (m_lineDash != 0)
            context.setLineDash(0, {m_lineDash});
        context.addPath(diagonalsPath());
        context.setAlpha(alpha());
        context.strokePath();
    });
}
