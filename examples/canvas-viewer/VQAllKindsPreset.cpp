/*
 * Builds two demonstration presets from every kind of watermark, each placed by fractions of the
 * image so that it fits any photo size. The helper placed switches a watermark to relative
 * position and size and sets its corner, offset and extent; logo paints the picture used by the
 * image watermark; signature makes a shadowed white text watermark. VQCreateTenWatermarkPreset
 * starts from the result of VQCreateAllKindsPreset, renames it and appends four more watermarks,
 * so anything changed in the first preset also shows up in the second.
 */
#include "VQAllKindsPreset.h"

#include "model/VQArrowWatermark.h"
#include "model/VQImageWatermark.h"
#include "model/VQPixellateWatermark.h"
#include "model/VQShapeWatermark.h"
#include "model/VQStrikethroughWatermark.h"
#include "model/VQTextWatermark.h"

#include <QLinearGradient>
#include <QPainter>

namespace {

// Puts a watermark at fractions of the image, measured from the given corner.
template <typename W>
std::shared_ptr<W> placed(std::shared_ptr<W> watermark, unsigned quadrant, QPointF position, QSizeF size)
{
    // Both relative flags are switched on before the values are set, so the quadrant, position and
    // size below are read as fractions of the image. The same pointer is returned, which lets a
    // caller configure it further.
    watermark->setShouldUseRelativePosition(true);
    watermark->setShouldUseRelativeSize(true);
    watermark->setRelativeQuadrant(quadrant);
    watermark->setRelativePosition(position);
    watermark->setRelativeSize(size);
    return watermark;
}

QImage logo()
{
    // Filling with transparent first keeps the four corners outside the circle clear; a new
    // QImage's pixels are otherwise left uninitialised.
    QImage picture(240, 240, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 240, 240);
    fill.setColorAt(0, QColor(49, 139, 234));
    fill.setColorAt(1, QColor(20, 60, 120));
    painter.setBrush(fill);
    // The white pen outlines the ellipse and also colours the "Q" drawn below. The 12-pixel inset
    // keeps the 10-pixel stroke, 5 pixels on each side of the edge, inside the 240-pixel picture:
    // 12 − 5 = 7 pixels of margin.
    painter.setPen(QPen(Qt::white, 10));
    painter.drawEllipse(QRectF(12, 12, 216, 216));
    painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 90, QFont::Bold));
    painter.drawText(picture.rect(), Qt::AlignCenter, QStringLiteral("Q"));
    return picture;
}

// White text with a 0.8 shadow and dynamic font size turned on, so the text follows the relative
// size box passed to placed.
std::shared_ptr<VQTextWatermark> signature(const QString &text, unsigned quadrant, QPointF position, QSizeF size)
{
    auto watermark = VQTextWatermark::textWatermark();
    watermark->setStringValue(text);
    watermark->setFontColor(QColor(Qt::white));
    watermark->setShadow(0.8);
    watermark->setShouldUseDynamicFontSize(true);
    return placed(watermark, quadrant, position, size);
}

} // namespace

VQPresetPtr VQCreateAllKindsPreset()
{
    auto preset = VQPreset::presetWithName(QStringLiteral("All kinds"));

    // Top-left pixellation, 6 % and 8 % in from that corner, covering 28 % × 22 % of the image.
    auto pixellate = placed(VQPixellateWatermark::pixellateWatermark(), VQRelativeQuadrantTopLeft, {0.06, 0.08},
                            {0.28, 0.22});
    pixellate->setIntensity(24);
    preset->addWatermark(pixellate);

    auto square = placed(VQShapeWatermark::squareShapeWatermark(), VQRelativeQuadrantTopRight, {0.08, 0.1},
                         {0.18, 0.22});
    square->setStrokeColor(QColor(240, 200, 40));
    square->setStrokeThickness(8);
    square->setFillColor(QColor(240, 200, 40, 60));
    preset->addWatermark(square);

    // Position (0.0, 0.45) from the bottom-left corner with width 1.0 makes the strike run across
    // the whole image, 45 % up from the bottom and 4 % tall.
    auto strike = placed(VQStrikethroughWatermark::strikethroughWatermark(), VQRelativeQuadrantBottomLeft,
                         {0.0, 0.45}, {1.0, 0.04});
    strike->setColor(QColor(220, 40, 40, 200));
    strike->setStrokeThickness(6);
    preset->addWatermark(strike);

    // The arrow skips placed: it is set by a beginning point and an ending point rather than by a
    // quadrant and a size, so only the relative-position flag is set.
    auto arrow = VQArrowWatermark::arrowWatermark();
    arrow->setShouldUseRelativePosition(true);
    arrow->setStrokeColor(QColor(255, 255, 255));
    arrow->setStrokeThickness(8);
    arrow->setRelativeBeginning(QSizeF(0.38, 0.72));
    arrow->setRelativeEnding(QSizeF(0.62, 0.58));
    preset->addWatermark(arrow);

    // A 12 % × 12 % logo in the bottom-left corner, with a 0.6 shadow.
    auto image = placed(VQImageWatermark::imageWatermark(), VQRelativeQuadrantBottomLeft, {0.04, 0.05},
                        {0.12, 0.12});
    image->setImage(logo());
    image->setShadow(0.6);
    preset->addWatermark(image);

    preset->addWatermark(signature(QStringLiteral("© Quillon 2026"), VQRelativeQuadrantBottomRight, {0.04, 0.05},
                                   {0.36, 0.08}));
    return preset;
}

VQPresetPtr VQCreateTenWatermarkPreset()
{
    // Building on the six gives 6 + 4 = 10 watermarks; the rename keeps the two presets apart by
    // name.
    auto preset = VQCreateAllKindsPreset();
    preset->setName(QStringLiteral("Ten watermarks"));
    // A second pixellation, 30 % in from the bottom-right corner, at half the first one's
    // intensity (12 against 24).
    auto pixellate = placed(VQPixellateWatermark::pixellateWatermark(), VQRelativeQuadrantBottomRight, {0.3, 0.3},
                            {0.2, 0.2});
    pixellate->setIntensity(12);
    preset->addWatermark(pixellate);
    // Only the stroke is set on the circle, so it shows as an outline next to the filled square.
    auto circle = placed(VQShapeWatermark::circleShapeWatermark(), VQRelativeQuadrantTopLeft, {0.45, 0.1},
                         {0.12, 0.16});
    circle->setStrokeColor(QColor(40, 220, 120));
    circle->setStrokeThickness(6);
    preset->addWatermark(circle);
    auto square = placed(VQShapeWatermark::squareShapeWatermark(), VQRelativeQuadrantBottomLeft, {0.45, 0.12},
                         {0.1, 0.1});
    square->setStrokeColor(QColor(255, 255, 255));
    square->setStrokeThickness(4);
    preset->addWatermark(square);
    preset->addWatermark(signature(QStringLiteral("Proof"), VQRelativeQuadrantTopRight, {0.35, 0.05}, {0.2, 0.08}));
    return preset;
}
