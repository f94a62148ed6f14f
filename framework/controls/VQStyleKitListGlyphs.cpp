// The style kit's glyphs of the watermark list (kept apart from the toolbar and sidebar
// glyphs in VQStyleKit.cpp).
#include "controls/VQStyleKit.h"

#include "graphics/VQGraphicsContext.h"
#include "model/VQGraphicsUtilities.h"
#include "controls/VQStyleKitIconEngine.h"

namespace {

QColor listGlyphGrey() { return QColor::fromRgbF(0.784f, 0.784f, 0.784f); }

// The eye: an almond outline with a filled pupil, on a 17 × 11 canvas.
void drawEye(VQGraphicsContext &c)
{
    c.setStrokeColor(listGlyphGrey());
    c.setFillColor(listGlyphGrey());
    c.setLineWidth(1.2);
    c.moveToPoint({1, 5.5});
    c.addCurveToPoint({4.5, 10.5}, {12.5, 10.5}, {16, 5.5});
    c.addCurveToPoint({12.5, 0.5}, {4.5, 0.5}, {1, 5.5});
    c.closePath();
    c.strokePath();
    c.fillEllipseInRect(QRectF(6, 3, 5, 5));
}

} // namespace

void VQStyleKit::drawVisibilityButton(VQGraphicsContext &c)
{
    CGContextSaveStateWithCompletion(c, [&] { drawEye(c); });
}

void VQStyleKit::drawVisibilityButtonHidden(VQGraphicsContext &c)
{
    CGContextSaveStateWithCompletion(c, [&] {
        c.setAlpha(0.55);
        drawEye(c);
        c.setAlpha(1.0);
        c.setStrokeColor(listGlyphGrey());
        c.setLineWidth(1.5);
        c.setLineCap(Qt::RoundCap);
        c.moveToPoint({2.5, 0.5});
        c.addLineToPoint({14.5, 10.5});
        c.strokePath();
    });
}

const QIcon &VQStyleKit::imageOfVisibilityButton()
{
    static const QIcon icon(new VQStyleKitIconEngine(QSizeF(17, 11), &VQStyleKit::drawVisibilityButton,
                                                     &VQStyleKit::drawVisibilityButtonHidden));
    return icon;
}
