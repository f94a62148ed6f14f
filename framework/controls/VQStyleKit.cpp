/*
 * Supplies the application's dark look: fixed colours and colours derived from them, vector
 * drawings of the toolbar and list glyphs, icons built from those drawings, an application icon, a
 * palette and a style. Each public drawing paints into a VQGraphicsContext in its own y-up canvas
 * inside a GState guard. The add-watermark drawings share private glyph routines that take the
 * colour as a parameter. The icon macros wrap each drawing in a function-local static QIcon whose
 * VQStyleKitIconEngine is given the canvas size. An add icon carries its highlighted drawing as
 * the On state. applyToApplication installs applicationStyle() and then applicationPalette(), and
 * does so only while an application object exists.
 */
#include "controls/VQStyleKit.h"

#include "controls/VQApplicationStyle.h"
#include "graphics/VQGradient.h"
#include "graphics/VQGraphicsContext.h"
#include "controls/VQStyleKitIconEngine.h"

#include <QApplication>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QStyle>

#include <algorithm>
#include <cmath>

// Multiplies each RGB channel by (1 - level) and keeps alpha, so level 0 returns the colour
// unchanged and level 1 gives black. For example, 0.267 at level 0.4 becomes 0.267 × 0.6 = 0.160.
QColor VQStyleKit::shadowWithLevel(const QColor &color, double level)
{
    const double keep = 1.0 - level;
    return QColor::fromRgbF(float(color.redF() * keep), float(color.greenF() * keep), float(color.blueF() * keep),
                            color.alphaF());
}

// Moves each RGB channel towards 1 by the fraction level of the remaining distance, keeping alpha.
// For example, red 0.192 at level 0.3 gives 0.192 + 0.808 × 0.3 ≈ 0.434. Level 0 leaves the colour
// unchanged and level 1 gives white.
QColor VQStyleKit::highlightWithLevel(const QColor &color, double level)
{
    auto up = [level](float c) { return float(c + (1.0 - c) * level); };
    return QColor::fromRgbF(up(color.redF()), up(color.greenF()), up(color.blueF()), color.alphaF());
}

QColor VQStyleKit::windowBackgroundColor() { return QColor::fromRgbF(0.267f, 0.263f, 0.271f); }
// Each channel is 0.6 × 0.267 ≈ 0.160. The palette uses this as its Dark role.
QColor VQStyleKit::windowBackgroundColorDark() { return shadowWithLevel(windowBackgroundColor(), 0.4); }
QColor VQStyleKit::presetVCBackgroundColor() { return QColor::fromRgbF(0.224f, 0.22f, 0.224f); }
// Each channel is 0.224 + 0.776 × 0.1 ≈ 0.302, a step lighter than the preset background. The
// palette uses it as AlternateBase.
QColor VQStyleKit::presetVCBackgroundHighlightColor() { return highlightWithLevel(presetVCBackgroundColor(), 0.1); }
QColor VQStyleKit::presetVCPrimaryTextColor() { return QColor::fromRgbF(0.8f, 0.8f, 0.8f); }
// Each channel is 0.8 × 0.7 = 0.56.
QColor VQStyleKit::presetVCPrimaryTextColorDark() { return shadowWithLevel(presetVCPrimaryTextColor(), 0.3); }
QColor VQStyleKit::editorViewBackgroundColor() { return QColor::fromRgbF(0.145f, 0.145f, 0.145f); }
QColor VQStyleKit::titlebarGradientColor() { return QColor::fromRgbF(0.322f, 0.318f, 0.322f); }
QColor VQStyleKit::titlebarGradientColor2() { return QColor::fromRgbF(0.438f, 0.437f, 0.438f); }
QColor VQStyleKit::highlightControlColor() { return QColor::fromRgbF(0.192f, 0.545f, 0.918f); }
// Evaluates to roughly (0.434, 0.682, 0.943). The palette's LinkVisited uses the same derivation.
QColor VQStyleKit::focusRingColor() { return highlightWithLevel(highlightControlColor(), 0.3); }
// This is an alias, so changing presetVCPrimaryTextColorDark also changes every disabled text role
// in applicationPalette.
QColor VQStyleKit::disabledControlTextColor() { return presetVCPrimaryTextColorDark(); }

// Built once on the first call and kept for the life of the process, so the returned reference
// stays valid. The lighter colour is the first stop.
const VQGradient &VQStyleKit::titlebarGradient()
{
    static const VQGradient gradient({titlebarGradientColor2(), titlebarGradientColor()});
    return gradient;
}

// ---------------------------------------------------------------------------------------
// Drawings. Every routine paints in its own canvas (origin lower left, y up) inside a
// saved graphics state, so nothing it sets leaks to the caller.

namespace {

// Returns an opaque grey with all three channels equal to level.
QColor grey(double level)
{
    return QColor::fromRgbF(float(level), float(level), float(level));
}

// Icon colours inside the drawings.
QColor addGlyphGrey() { return grey(0.82); }
// Used by the popover, preset add, remove and duplicate, and file-info drawings.
QColor presetGlyphGrey() { return grey(0.784); }
QColor alternatePresetGlyphGrey() { return grey(0.928); }

// Pairs saveGState with restoreGState by scope, so every exit from a drawing restores the caller's
// state. Copying is deleted so that one save is never restored twice.
class GState
{
public:
    explicit GState(VQGraphicsContext &c) : m_c(c) { m_c.saveGState(); }
    ~GState() { m_c.restoreGState(); }
    GState(const GState &) = delete;
    GState &operator=(const GState &) = delete;

private:
    VQGraphicsContext &m_c;
};

// Only builds the path: the first point starts a subpath, each later point adds a line, and the
// path is closed. The caller must fill or stroke it. With an empty list, only closePath is issued.
void addPolygon(VQGraphicsContext &c, std::initializer_list<QPointF> points)
{
    bool first = true;
    for (const QPointF &p : points) {
        if (first)
            c.moveToPoint(p);
        else
            c.addLineToPoint(p);
        first = false;
    }
    c.closePath();
}

// 0.5522847498 is the usual control-point factor for approximating a quarter circle with a cubic
// Bézier. The radius is assumed to be at most half the shorter side; beyond that the straight
// segments reverse direction.
void addRoundedRect(VQGraphicsContext &c, const QRectF &r, double radius)
{
    // A rounded rectangle of four arcs (cubic approximations), y up.
    const double k = 0.5522847498 * radius;
    // In this y-up canvas, QRectF::top() is the smaller y and so the visual bottom edge. That is
    // why b takes top() and t takes bottom().
    const double l = r.left(), b = r.top(), rt = r.right(), t = r.bottom();
    c.moveToPoint({l + radius, b});
    c.addLineToPoint({rt - radius, b});
    // This is the lower-right corner. With radius 2 the control points sit 1.105 units in from the
    // corner along each edge.
    c.addCurveToPoint({rt - radius + k, b}, {rt, b + radius - k}, {rt, b + radius});
    c.addLineToPoint({rt, t - radius});
    c.addCurveToPoint({rt, t - radius + k}, {rt - radius + k, t}, {rt - radius, t});
    c.addLineToPoint({l + radius, t});
    c.addCurveToPoint({l + radius - k, t}, {l, t - radius + k}, {l, t - radius});
    c.addLineToPoint({l, b + radius});
    c.addCurveToPoint({l, b + radius - k}, {l + radius - k, b}, {l + radius, b});
    c.closePath();
}

// The small plus sign that marks every add-watermark glyph, centred on (cx, cy).
void addPlusSign(VQGraphicsContext &c, double cx, double cy)
{
    // Adds two crossing bars, each 6 × 1.6 units. The function only adds to the path; every caller
    // issues its own fillPath afterwards.
    const double arm = 3.0, half = 0.8;
    c.addRect(QRectF(cx - arm, cy - half, 2 * arm, 2 * half));
    c.addRect(QRectF(cx - half, cy - arm, 2 * half, 2 * arm));
}

// Add-watermark glyphs; 28 or 29 × 17 canvases. The plus sits at the upper right.
constexpr double kPlusY = 12.0;

// Plus centred at (23.5, 12) spans x 20.5–26.5 and y 9–15, inside the 28 × 17 canvas.
void drawAddImageGlyph(VQGraphicsContext &c, const QColor &color)
{
    GState g(c);
    c.setFillColor(color);
    // A landscape picture: a frame with mountains and a sun.
    c.addRect(QRectF(2, 2, 16, 12));
    c.addRect(QRectF(3.5, 3.5, 13, 9));
    // EvenOdd turns the inner 13 × 9 rectangle into a hole, leaving a frame 1.5 units wide.
    c.fillPath(VQGraphicsContext::EvenOdd);
    // The mountain outline starts and ends on the inner frame's lower corners, so it fills the
    // lower part of the picture.
    addPolygon(c, {{3.5, 3.5}, {8.0, 9.5}, {11.0, 6.0}, {13.0, 8.0}, {16.5, 3.5}});
    c.fillPath();
    c.fillEllipseInRect(QRectF(12.3, 9.3, 2.6, 2.6));
    addPlusSign(c, 23.5, kPlusY);
    // The plus gets its own fill call after the sun ellipse.
    c.fillPath();
}

// The disc is filled and then stroked 1 unit wide in the same colour. The stroke adds half a unit
// outside the 12-unit disc, so it reaches x 3–16.
void drawAddCircleGlyph(VQGraphicsContext &c, const QColor &color)
{
    GState g(c);
    c.setFillColor(color);
    c.setStrokeColor(color);
    c.setLineWidth(1.0);
    const QRectF disc(3.5, 2.5, 12, 12);
    c.fillEllipseInRect(disc);
    c.strokeEllipseInRect(disc);
    addPlusSign(c, 23.5, kPlusY);
    c.fillPath();
}

// The T's bar is 14 × 2.4 at the top and its stem is 2.5 wide, running from y 2 to 12.6.
void drawAddTextGlyph(VQGraphicsContext &c, const QColor &color)
{
    GState g(c);
    c.setFillColor(color);
    // A serif-less capital T.
    addPolygon(c, {{3, 15}, {17, 15}, {17, 12.6}, {11.25, 12.6}, {11.25, 2},
                   {8.75, 2}, {8.75, 12.6}, {3, 12.6}});
    c.fillPath();
    addPlusSign(c, 23.5, kPlusY);
    c.fillPath();
}

// The S is an open stroked curve with round caps. The strike bar, 16 × 1.6 at y 7.6–9.2, is filled
// over its middle after the stroke.
void drawAddStrikeGlyph(VQGraphicsContext &c, const QColor &color)
{
    GState g(c);
    c.setFillColor(color);
    c.setStrokeColor(color);
    // A capital S with a line struck through its middle.
    c.setLineWidth(1.7);
    c.setLineCap(Qt::RoundCap);
    c.moveToPoint({14.4, 12.6});
    c.addCurveToPoint({13.7, 14.3}, {12.0, 15.0}, {10.0, 15.0});
    c.addCurveToPoint({7.3, 15.0}, {5.6, 13.7}, {5.6, 11.8});
    c.addCurveToPoint({5.6, 9.9}, {7.4, 9.2}, {10.0, 8.5});
    c.addCurveToPoint({12.6, 7.8}, {14.5, 7.0}, {14.5, 5.0});
    c.addCurveToPoint({14.5, 3.1}, {12.7, 2.0}, {10.0, 2.0});
    c.addCurveToPoint({7.6, 2.0}, {5.9, 2.9}, {5.3, 4.6});
    c.strokePath();
    c.addRect(QRectF(2, 7.6, 16, 1.6));
    c.fillPath();
    addPlusSign(c, 23.5, kPlusY);
    c.fillPath();
}

// The shaft is stroked with round caps and ends short of the filled triangular head, whose tip is
// at (17.5, 15.5). The plus moves to x 24 because this canvas is 29 wide.
void drawAddArrowGlyph(VQGraphicsContext &c, const QColor &color)
{
    GState g(c);
    c.setFillColor(color);
    c.setStrokeColor(color);
    // An arrow pointing to the upper right.
    c.setLineWidth(1.8);
    c.setLineCap(Qt::RoundCap);
    c.moveToPoint({3.5, 2.5});
    c.addLineToPoint({13.0, 11.5});
    c.strokePath();
    addPolygon(c, {{17.5, 15.5}, {15.3, 7.8}, {9.6, 13.6}});
    c.fillPath();
    addPlusSign(c, 24.0, kPlusY);
    c.fillPath();
}

// Only the normal add-square icon passes innerShadow as true; the highlighted variant draws
// without it.
void drawAddSquareGlyph(VQGraphicsContext &c, const QColor &color, bool innerShadow)
{
    GState g(c);
    const QRectF square(4.5, 2.5, 12, 12);
    c.setFillColor(color);
    c.addRect(square);
    c.fillPath();
    if (innerShadow) {
        // The shadow of everything outside the square, falling inside it.
        GState s(c);
        c.addRect(square);
        c.clipToPath();
        // Shadow offsets live in the surface's own units; scale this one with the
        // drawing, so the icon looks the same at every size.
        const double scale = std::sqrt(std::abs(c.getCTM().determinant())) / c.devicePixelRatio();
        // Zero blur and 15 % black give a hard, faint edge just inside the square.
        c.setShadow(QSizeF(0.1 * scale, 0.6 * scale), 0.0, QColor::fromRgbF(0, 0, 0, 0.15f));
        c.setFillColor(QColor::fromRgbF(0, 0, 0, 1));
        // EvenOdd fills a frame 20 units wide around the square. The clip removes the frame
        // itself, so only its shadow falling inside the square remains visible.
        c.addRect(square.adjusted(-20, -20, 20, 20));
        c.addRect(square);
        c.fillPath(VQGraphicsContext::EvenOdd);
    }
    // The outline is stroked after the shadow, so it sits on top of the shadow's edge.
    c.setStrokeColor(color);
    c.setLineWidth(1.0);
    c.addRect(square);
    c.strokePath();
    addPlusSign(c, 24.0, kPlusY);
    c.fillPath();
}

// (row + col) even selects 8 of the 16 cells, and row 0, col 0 is filled at the lower left. The
// 15-unit grid spans x 2.5–17.5 and y 1–16.
void drawAddPixellatedGlyph(VQGraphicsContext &c, const QColor &color)
{
    GState g(c);
    c.setFillColor(color);
    // Eight blocks of a 4 × 4 checkerboard.
    const double cell = 3.75, x0 = 2.5, y0 = 1.0;
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            if ((row + col) % 2 == 0)
                c.addRect(QRectF(x0 + col * cell, y0 + row * cell, cell, cell));
        }
    }
    c.fillPath();
    addPlusSign(c, 24.0, kPlusY);
    c.fillPath();
}

// Three 17 × 3 bars at y 2, 7 and 12 leave 2-unit gaps and span y 2–15 of the 17 × 17 canvas.
void drawPresetPopoverGlyph(VQGraphicsContext &c, const QColor &color)
{
    GState g(c);
    c.setFillColor(color);
    for (double y : {2.0, 7.0, 12.0})
        c.addRect(QRectF(0, y, 17, 3));
    c.fillPath();
}

} // namespace

// The body and the tab are one closed outline on the 43 × 22 canvas. The 1.2-unit strip added with
// EvenOdd becomes a gap that marks the front edge.
void VQStyleKit::drawOpenButton(VQGraphicsContext &c)
{
    GState g(c);
    c.setFillColor(titlebarGradientColor());
    // A folder: body and tab as one outline, the front edge cut out of it.
    c.moveToPoint({12.0, 3.5});
    c.addLineToPoint({31.0, 3.5});
    c.addLineToPoint({31.0, 15.5});
    c.addLineToPoint({20.5, 15.5});
    c.addLineToPoint({18.5, 18.0});
    c.addLineToPoint({12.0, 18.0});
    c.closePath();
    c.addRect(QRectF(13.2, 12.6, 16.6, 1.2));
    c.fillPath(VQGraphicsContext::EvenOdd);
}

void VQStyleKit::drawShareButton(VQGraphicsContext &c)
{
    GState g(c);
    const QColor color = titlebarGradientColor();
    c.setFillColor(color);
    c.setStrokeColor(color);
    // The box, open at the top around the arrow.
    VQPath box;
    box.moveToPoint({15.0, 13.0});
    box.addLineToPoint({15.0, 3.0});
    box.addLineToPoint({28.0, 3.0});
    box.addLineToPoint({28.0, 13.0});
    box.addLineToPoint({24.5, 13.0});
    box.addLineToPoint({24.5, 11.5});
    box.addLineToPoint({26.5, 11.5});
    box.addLineToPoint({26.5, 4.5});
    box.addLineToPoint({16.5, 4.5});
    box.addLineToPoint({16.5, 11.5});
    box.addLineToPoint({18.5, 11.5});
    box.addLineToPoint({18.5, 13.0});
    box.closeSubpath();
    c.addPath(box);
    c.fillPath();
    // The arrow leaving it.
    addPolygon(c, {{20.75, 7.0}, {22.25, 7.0}, {22.25, 15.5}, {24.75, 15.5}, {21.5, 19.5},
                   {18.25, 15.5}, {20.75, 15.5}});
    c.fillPath();
    // A hairline round the box keeps its edges crisp.
    c.setLineWidth(0.5);
    c.addPath(box);
    c.strokePath();
}

// The arrow's tip is at (21.5, 6.5), pointing down. The tray is an open three-sided stroke that is
// never closed, so its top stays open.
void VQStyleKit::drawSaveButton(VQGraphicsContext &c)
{
    GState g(c);
    const QColor color = titlebarGradientColor();
    c.setFillColor(color);
    c.setStrokeColor(color);
    // An arrow pointing down into a tray.
    addPolygon(c, {{20.75, 19.0}, {22.25, 19.0}, {22.25, 10.5}, {25.0, 10.5}, {21.5, 6.5},
                   {18.0, 10.5}, {20.75, 10.5}});
    c.fillPath();
    c.setLineWidth(1.0);
    c.moveToPoint({13.5, 9.0});
    c.addLineToPoint({13.5, 3.5});
    c.addLineToPoint({29.5, 3.5});
    c.addLineToPoint({29.5, 9.0});
    c.strokePath();
}

// Same three-bar glyph as the alternate variant; only the grey differs (0.784 here, 0.928 there).
void VQStyleKit::drawPresetPopoverButton(VQGraphicsContext &c)
{
    drawPresetPopoverGlyph(c, presetGlyphGrey());
}

void VQStyleKit::drawAlternatePresetPopoverButton(VQGraphicsContext &c)
{
    drawPresetPopoverGlyph(c, alternatePresetGlyphGrey());
}

void VQStyleKit::drawAddImageWatermarkButton(VQGraphicsContext &c) { drawAddImageGlyph(c, addGlyphGrey()); }
void VQStyleKit::drawAddCircleWatermarkButton(VQGraphicsContext &c) { drawAddCircleGlyph(c, addGlyphGrey()); }
void VQStyleKit::drawAddTextWatermarkButton(VQGraphicsContext &c) { drawAddTextGlyph(c, addGlyphGrey()); }
void VQStyleKit::drawAddStrikeWatermarkButton(VQGraphicsContext &c) { drawAddStrikeGlyph(c, addGlyphGrey()); }
void VQStyleKit::drawAddArrowWatermarkButton(VQGraphicsContext &c) { drawAddArrowGlyph(c, addGlyphGrey()); }
// Only this normal variant asks for the inner shadow.
void VQStyleKit::drawAddSquareWatermarkButton(VQGraphicsContext &c) { drawAddSquareGlyph(c, addGlyphGrey(), true); }
void VQStyleKit::drawAddPixellatedWatermarkButton(VQGraphicsContext &c)
{
    drawAddPixellatedGlyph(c, addGlyphGrey());
}

void VQStyleKit::drawAddImageWatermarkButtonHighlighted(VQGraphicsContext &c)
{
    drawAddImageGlyph(c, highlightControlColor());
}
void VQStyleKit::drawAddCircleWatermarkButtonHighlighted(VQGraphicsContext &c)
{
    drawAddCircleGlyph(c, highlightControlColor());
}
void VQStyleKit::drawAddTextWatermarkButtonHighlighted(VQGraphicsContext &c)
{
    drawAddTextGlyph(c, highlightControlColor());
}
void VQStyleKit::drawAddStrikeWatermarkButtonHighlighted(VQGraphicsContext &c)
{
    drawAddStrikeGlyph(c, highlightControlColor());
}
void VQStyleKit::drawAddArrowWatermarkButtonHighlighted(VQGraphicsContext &c)
{
    drawAddArrowGlyph(c, highlightControlColor());
}
void VQStyleKit::drawAddSquareWatermarkButtonHighlighted(VQGraphicsContext &c)
{
    // The highlighted square is drawn flat, without the inner shadow.
    drawAddSquareGlyph(c, highlightControlColor(), false);
}
void VQStyleKit::drawAddPixellatedWatermarkButtonHighlighted(VQGraphicsContext &c)
{
    drawAddPixellatedGlyph(c, highlightControlColor());
}

// The 167 × 22 rounded body sits at y 2–24. The triangle's apex (y 15.5) lies above its base (y
// 11.5), so in this y-up canvas it points up on screen. No icon is built from this drawing.
void VQStyleKit::drawPopupButton(VQGraphicsContext &c)
{
    GState g(c);
    c.setFillColor(presetVCBackgroundColor());
    addRoundedRect(c, QRectF(0, 2, 167, 22), 2.0);
    c.fillPath();
    c.setFillColor(QColor::fromRgbF(0, 0, 0));
    addPolygon(c, {{151.5, 11.5}, {155.25, 15.5}, {159.0, 11.5}});
    c.fillPath();
}

// Two 2-unit bars cross at 4–6 on a 10 × 10 canvas.
void VQStyleKit::drawPresetAddButton(VQGraphicsContext &c)
{
    GState g(c);
    c.setFillColor(presetGlyphGrey());
    c.addRect(QRectF(4, 0, 2, 10));
    c.addRect(QRectF(0, 4, 10, 2));
    c.fillPath();
}

// Clipping to the canvas trims the square caps, which reach 1 unit beyond each end of the 2-wide
// diagonals, so the cross stays inside 10 × 10.
void VQStyleKit::drawPresetRemoveButton(VQGraphicsContext &c)
{
    GState g(c);
    c.addRect(QRectF(0, 0, 10, 10));
    c.clipToPath();
    c.setStrokeColor(presetGlyphGrey());
    c.setLineWidth(2.0);
    c.setLineCap(Qt::SquareCap);
    c.moveToPoint({0.5, 0.5});
    c.addLineToPoint({9.5, 9.5});
    c.moveToPoint({0.5, 9.5});
    c.addLineToPoint({9.5, 0.5});
    c.strokePath();
}

// The outline square (3.5–9.5) is drawn first. The filled 7 × 7 square drawn after it covers the
// overlapping corner.
void VQStyleKit::drawPresetDuplicateButton(VQGraphicsContext &c)
{
    GState g(c);
    const QColor color = presetGlyphGrey();
    // The copy behind as an outline, the original in front filled.
    c.setStrokeColor(color);
    c.setLineWidth(1.0);
    c.addRect(QRectF(3.5, 3.5, 6, 6));
    c.strokePath();
    c.setFillColor(color);
    c.addRect(QRectF(0, 0, 7, 7));
    c.fillPath();
}

// EvenOdd cuts a 1.8-unit dot and a 1.5 × 4.4 stem out of the 11-unit disc.
void VQStyleKit::drawFileinfoTemplateButton(VQGraphicsContext &c)
{
    GState g(c);
    c.setFillColor(presetGlyphGrey());
    // An "i" cut out of a disc.
    c.addEllipseInRect(QRectF(0, 0, 11, 11));
    c.addEllipseInRect(QRectF(4.6, 7.2, 1.8, 1.8));
    c.addRect(QRectF(4.75, 2.0, 1.5, 4.4));
    c.fillPath(VQGraphicsContext::EvenOdd);
}

// Painted in layers, each over the last: an outer ring 2.5 units wide, then a C ring from 16 down
// to 10 units across. The final background-coloured rectangle cuts the C's opening on the right,
// so this order must be kept.
void VQStyleKit::drawInsertCopyrightSymbol(VQGraphicsContext &c)
{
    GState g(c);
    const QColor glyph = addGlyphGrey();
    const QColor background = presetVCBackgroundColor();
    c.setFillColor(glyph);
    c.fillEllipseInRect(QRectF(1, 1, 30, 30));
    c.setFillColor(background);
    c.fillEllipseInRect(QRectF(3.5, 3.5, 25, 25));
    c.setFillColor(glyph);
    c.fillEllipseInRect(QRectF(8, 8, 16, 16));
    c.setFillColor(background);
    c.fillEllipseInRect(QRectF(11, 11, 10, 10));
    c.fillRect(QRectF(19, 14, 7, 4));
}

// ---------------------------------------------------------------------------------------
// Icons: one engine per drawing, made on first use and kept for the life of the process.

#define VQ_KIT_ICON(name, w, h)                                                                  \
    const QIcon &VQStyleKit::imageOf##name()                                                     \
    {                                                                                            \
        static const QIcon icon(new VQStyleKitIconEngine(QSizeF(w, h), &VQStyleKit::draw##name)); \
        return icon;                                                                             \
    }

// Defines the icon with the normal drawing as Off and the highlighted drawing as On. It then also
// expands VQ_KIT_ICON for the Highlighted name, so each highlighted drawing gets a standalone icon
// too. The static QIcon owns its engine.
#define VQ_KIT_ADD_ICON(name, w, h)                                                                \
    const QIcon &VQStyleKit::imageOf##name()                                                       \
    {                                                                                              \
        static const QIcon icon(new VQStyleKitIconEngine(QSizeF(w, h), &VQStyleKit::draw##name,   \
                                                         &VQStyleKit::draw##name##Highlighted));   \
        return icon;                                                                               \
    }                                                                                              \
    VQ_KIT_ICON(name##Highlighted, w, h)

// Each size here must match the coordinates its drawing uses. The arrow, square and pixellated
// icons are 29 wide because their plus, centred at x 24, reaches x 27.
VQ_KIT_ICON(OpenButton, 43, 22)
VQ_KIT_ICON(ShareButton, 43, 22)
VQ_KIT_ICON(SaveButton, 43, 22)
VQ_KIT_ICON(PresetPopoverButton, 17, 17)
VQ_KIT_ICON(AlternatePresetPopoverButton, 17, 17)
VQ_KIT_ADD_ICON(AddImageWatermarkButton, 28, 17)
VQ_KIT_ADD_ICON(AddCircleWatermarkButton, 28, 17)
VQ_KIT_ADD_ICON(AddTextWatermarkButton, 28, 17)
VQ_KIT_ADD_ICON(AddStrikeWatermarkButton, 28, 17)
VQ_KIT_ADD_ICON(AddArrowWatermarkButton, 29, 17)
VQ_KIT_ADD_ICON(AddSquareWatermarkButton, 29, 17)
VQ_KIT_ADD_ICON(AddPixellatedWatermarkButton, 29, 17)
VQ_KIT_ICON(PresetAddButton, 10, 10)
VQ_KIT_ICON(PresetRemoveButton, 10, 10)
VQ_KIT_ICON(PresetDuplicateButton, 10, 10)
VQ_KIT_ICON(FileinfoTemplateButton, 11, 11)
VQ_KIT_ICON(InsertCopyrightSymbol, 32, 32)

#undef VQ_KIT_ADD_ICON
#undef VQ_KIT_ICON

namespace {

// The application icon: the hand-made bitmaps at their own sizes, the scalable drawing
// at every other size and for the disabled look.
class ApplicationIconEngine : public QIconEngine
{
public:
    // Loads the SVG and one PNG per side in kSides. A PNG that fails to load is stored as a null
    // pixmap, which scaledPixmap treats like a missing size.
    ApplicationIconEngine() : m_scalable(QStringLiteral(":/icons/quillon.svg"))
    {
        for (int side : kSides)
            m_bitmaps.insert(side, QPixmap(QStringLiteral(":/icons/quillon-%1.png").arg(side)));
    }

    // Draws a square of the shorter side, fetched at side × dpr device pixels and centred.
    // Example: a 40 × 30 rect at dpr 2 gives side 30, a 60 × 60 pixmap, and a 5-unit horizontal
    // inset.
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        // A painter without a device is treated as ratio 1.
        const double dpr = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
        const int side = std::min(rect.width(), rect.height());
        const QPixmap pm = scaledPixmap(QSize(side, side) * dpr, mode, state, dpr);
        const QRect target(rect.x() + (rect.width() - side) / 2, rect.y() + (rect.height() - side) / 2, side, side);
        painter->drawPixmap(target, pm);
    }

    // Always square; a zero or negative side yields an invalid size.
    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        const int side = std::min(size.width(), size.height());
        return side > 0 ? QSize(side, side) : QSize();
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    // size is in device pixels.
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        // Looks up a bitmap only for an exact side. For example, 64 uses the PNG and 100 uses the
        // SVG. Disabled always uses the SVG, so that QIcon's disabled rendering applies.
        const int side = std::min(size.width(), size.height());
        if (side <= 0)
            return QPixmap();
        QPixmap pm = m_bitmaps.value(side);
        if (pm.isNull() || mode == QIcon::Disabled)
            pm = m_scalable.pixmap(QSize(side, side), 1.0, mode, state);
        // A non-positive scale is treated as 1.
        pm.setDevicePixelRatio(scale > 0 ? scale : 1.0);
        return pm;
    }

    // Lists the seven bitmap sides whatever the mode or state.
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> sizes;
        for (int side : kSides)
            sizes.append(QSize(side, side));
        return sizes;
    }

    // Copies the engine; QIcon and QHash members are implicitly shared in Qt.
    QIconEngine *clone() const override { return new ApplicationIconEngine(*this); }
    QString key() const override { return QStringLiteral("VQApplicationIcon"); }

private:
    static constexpr int kSides[] = {16, 32, 48, 64, 128, 256, 512};
    QIcon m_scalable;
    QHash<int, QPixmap> m_bitmaps;
};

} // namespace

// Built on the first call; the static QIcon owns the engine for the life of the process.
const QIcon &VQStyleKit::applicationIcon()
{
    static const QIcon icon(new ApplicationIconEngine());
    return icon;
}

// ---------------------------------------------------------------------------------------
// The application's look.

QPalette VQStyleKit::applicationPalette()
{
    const QColor window = presetVCBackgroundColor();
    const QColor text = presetVCPrimaryTextColor();
    const QColor dimText = disabledControlTextColor();
    const QColor base = editorViewBackgroundColor();
    const QColor highlight = highlightControlColor();
    const QColor white = QColor::fromRgbF(1, 1, 1);

    QPalette p;
    // All three groups first get identical colours; the loop after this one overrides the disabled
    // group.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Window, window);
        p.setColor(group, QPalette::WindowText, text);
        p.setColor(group, QPalette::Base, base);
        p.setColor(group, QPalette::AlternateBase, presetVCBackgroundHighlightColor());
        p.setColor(group, QPalette::ToolTipBase, base);
        p.setColor(group, QPalette::ToolTipText, text);
        p.setColor(group, QPalette::PlaceholderText, dimText);
        p.setColor(group, QPalette::Text, text);
        p.setColor(group, QPalette::Button, window);
        p.setColor(group, QPalette::ButtonText, text);
        p.setColor(group, QPalette::BrightText, white);
        // Light ≈ 0.379 and Midlight ≈ 0.302 grey, both derived from the 0.224 window colour.
        p.setColor(group, QPalette::Light, highlightWithLevel(window, 0.2));
        p.setColor(group, QPalette::Midlight, highlightWithLevel(window, 0.1));
        p.setColor(group, QPalette::Mid, windowBackgroundColor());
        p.setColor(group, QPalette::Dark, windowBackgroundColorDark());
        // Shadow is 0.224 × 0.4 ≈ 0.090 grey.
        p.setColor(group, QPalette::Shadow, shadowWithLevel(window, 0.6));
        p.setColor(group, QPalette::Highlight, highlight);
        p.setColor(group, QPalette::HighlightedText, white);
        p.setColor(group, QPalette::Link, highlight);
        p.setColor(group, QPalette::LinkVisited, highlightWithLevel(highlight, 0.3));
    }
    // Disabled controls: dimmed text, no highlight colour.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText,
                                     QPalette::HighlightedText, QPalette::PlaceholderText})
        p.setColor(QPalette::Disabled, role, dimText);
    // Disabled selections show the 0.267 window grey instead of blue.
    p.setColor(QPalette::Disabled, QPalette::Highlight, windowBackgroundColor());
    return p;
}

// QPointer clears itself when the style is deleted, so the next call makes a new one. Before the
// application deletes it, repeated calls return the same object.
QStyle *VQStyleKit::applicationStyle()
{
    // Made on the first call; once an application has set it, the application owns it
    // (and may delete it), so a later call after that makes a fresh one.
    static QPointer<QStyle> style;
    if (!style)
        style = new VQApplicationStyle();
    return style;
}

void VQStyleKit::applyToApplication()
{
    // Without an application object there is nothing to style, so the call does nothing.
    if (!qApp)
        return;
    // The palette is set after the style, so the kit's palette is the last one applied.
    QApplication::setStyle(applicationStyle());
    QApplication::setPalette(applicationPalette());
}
