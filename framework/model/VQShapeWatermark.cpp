/*
 * A watermark that draws a rectangle or an ellipse filling its frame, with a stroke colour, fill
 * colour, thickness and dash length that are archived after the base watermark's fields. The
 * factories produce a 200 × 200 black outline on a transparent fill with relative placement off.
 * Rendering skips invisible or zero-sized watermarks; otherwise it runs the base rendering, then
 * the shape, then the handles when the watermark is editable. Registration lets the unarchiver
 * build the class by name.
 */
#include "model/VQShapeWatermark.h"

#include "graphics/VQGraphicsContext.h"
#include "model/VQGraphicsUtilities.h"
#include "archive/VQKeyedArchiver.h"
#include "archive/VQKeyedUnarchiver.h"

namespace {

[[maybe_unused]] const bool registered = [] {
    // Decoded watermarks start from the plain constructor, not from shapeWatermark, so their
    // values come only from the archive.
    VQKeyedUnarchiver::registerClass(QStringLiteral("VQShapeWatermark"), [](VQKeyedUnarchiver &coder) {
        auto watermark = std::make_shared<VQShapeWatermark>();
        watermark->initWithCoder(coder);
        return std::static_pointer_cast<VQCoding>(watermark);
    });
    return true;
}();

} // namespace

VQShapeWatermark::VQShapeWatermark() = default;
VQShapeWatermark::~VQShapeWatermark() = default;

std::shared_ptr<VQShapeWatermark> VQShapeWatermark::shapeWatermark()
{
    auto watermark = std::make_shared<VQShapeWatermark>();
    // Proportional resizing and relative placement and size are switched off here; adding the
    // watermark to a preset switches relative placement and size back on.
    watermark->initWatermarkWithOptions({{QLatin1String(kVQWatermarkTypeKey), unsigned(VQWatermarkTypeShape)},
                                         {QLatin1String(kVQWatermarkTitleKey), QStringLiteral("Shape")},
                                         {QLatin1String(kVQWatermarkSizeKey), QSizeF(200, 200)},
                                         {QLatin1String(kVQWatermarkProportionalKey), false}});
    watermark->setShouldResizeProportionally(false);
    watermark->setShouldUseRelativeSize(false);
    watermark->setShouldUseRelativePosition(false);
    watermark->m_strokeColor = QColor(Qt::black);
    watermark->m_fillColor = QColor(Qt::transparent);
    watermark->m_strokeThickness = 2.0;
    watermark->m_lineDash = 0;
    watermark->setVisible(true);
    return watermark;
}

std::shared_ptr<VQShapeWatermark> VQShapeWatermark::squareShapeWatermark()
{
    auto watermark = shapeWatermark();
    // The square and circle factories differ from shapeWatermark only in the shape type.
    watermark->m_shapeType = VQShapeTypeSquare;
    return watermark;
}

std::shared_ptr<VQShapeWatermark> VQShapeWatermark::circleShapeWatermark()
{
    auto watermark = shapeWatermark();
    watermark->m_shapeType = VQShapeTypeCircle;
    return watermark;
}

void VQShapeWatermark::initWithCoder(VQKeyedUnarchiver &coder)
{
    // The base fields are decoded first, in the same order that encodeWithCoder writes them.
    VQWatermark::initWithCoder(coder);
    const QStringList colour{QStringLiteral("NSColor")};
    m_strokeThickness = coder.decodeFloat(kVQShapeStrokeThickness);
    m_strokeColor = coder.decodeObject(kVQShapeStrokeColorKey, colour).value<VQArchivedColor>();
    // A colour that is not valid, in either slot, later makes drawOutlinedPath draw nothing at
    // all.
    m_fillColor = coder.decodeObject(kVQShapeFillColorKey, colour).value<VQArchivedColor>();
    m_shapeType = unsigned(coder.decodeInteger(kVQShapeTypeKey));
    m_lineDash = coder.decodeFloat(kVQShapeLineDashKey);
}

void VQShapeWatermark::encodeWithCoder(VQKeyedArchiver &coder) const
{
    VQWatermark::encodeWithCoder(coder);
    // Thickness and dash are narrowed to float for the archive.
    coder.encodeFloat(kVQShapeStrokeThickness, float(m_strokeThickness));
    coder.encodeObject(kVQShapeStrokeColorKey, QVariant::fromValue(m_strokeColor));
    coder.encodeObject(kVQShapeFillColorKey, QVariant::fromValue(m_fillColor));
    coder.encodeInteger(kVQShapeTypeKey, m_shapeType);
    coder.encodeFloat(kVQShapeLineDashKey, float(m_lineDash));
}

QString VQShapeWatermark::archiveClassName() const
{
    return QStringLiteral("VQShapeWatermark");
}

QStringList VQShapeWatermark::archiveClassHierarchy() const
{
    return {QStringLiteral("VQShapeWatermark"), QStringLiteral("VQWatermark"), QStringLiteral("NSObject")};
}

std::shared_ptr<VQWatermark> VQShapeWatermark::copy() const
{
    auto watermark = std::make_shared<VQShapeWatermark>();
    // copyBaseInto carries over the base watermark's state; the shape fields follow.
    copyBaseInto(*watermark);
    watermark->m_strokeColor = m_strokeColor;
    watermark->m_strokeThickness = m_strokeThickness;
    watermark->m_fillColor = m_fillColor;
    watermark->m_shapeType = m_shapeType;
    watermark->m_lineDash = m_lineDash;
    return watermark;
}

void VQShapeWatermark::renderInContext(VQGraphicsContext &context)
{
    if (!isVisible() || VQSizeEqualToSize(bounds().size(), QSizeF(0, 0)))
        return;
    renderShape(m_shapeType, context);
}

// A shape type other than square or circle draws no shape, but the handles are still drawn when
// the watermark is editable.
void VQShapeWatermark::renderShape(unsigned shapeType, VQGraphicsContext &context)
{
    VQWatermark::renderInContext(context);
    if (shapeType == VQShapeTypeSquare)
        renderSquareInContext(context);
    else if (shapeType == VQShapeTypeCircle)
        renderCircleInContext(context);
    if (isEditable())
        drawHandlesInContext(context);
}

void VQShapeWatermark::renderSquareInContext(VQGraphicsContext &context)
{
    drawOutlinedPath(context, false);
}

void VQShapeWatermark::renderCircleInContext(VQGraphicsContext &context)
{
    drawOutlinedPath(context, true);
}

void VQShapeWatermark::drawOutlinedPath(VQGraphicsContext &context, bool ellipse)
{
    // Everything set inside the block (dash, colours, width, alpha) is restored afterwards. The
    // dash is applied even when the colours turn out to be invalid and nothing is drawn.
    CGContextSaveStateWithCompletion(context, [&] {
        if (m_lineDash != 0)
            context.setLineDash(0, {m_lineDash});
        if (!m_strokeColor.isValid() || !m_fillColor.isValid())
            return;
        context.setStrokeColor(m_strokeColor.color());
        context.setFillColor(m_fillColor.color());
        context.setLineWidth(m_strokeThickness);
        context.setAlpha(alpha());
        const QRectF rect = frame();
        const auto addShape = [&] {
            if (ellipse)
                context.addEllipseInRect(rect);
            else
                context.addRect(rect);
        };
        // The fill comes first so the outline sits on top. The shape is added again before
        // stroking so that the stroke has a path of its own after the fill.
        addShape();
        context.fillPath();
        addShape();
        context.strokePath();
    });
}
