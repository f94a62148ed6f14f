// The style kit: palette relations, icon identity and sharpness, the highlighted add
// icons, and the fixed compositions of the drawings, probed pixel by pixel.
#include "graphics/VQGraphicsContext.h"
#include "controls/VQStyleKit.h"
#include "controls/VQStyleKitIconEngine.h"

#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <gtest/gtest.h>

#include <cmath>

namespace {

using Accessor = const QIcon &(*)();
using Drawing = void (*)(VQGraphicsContext &);

// Colour of a pixel, unpremultiplied.
QColor pixel(const QImage &image, int x, int y)
{
    // The whole image is converted to ARGB32 on every call, so QColor::fromRgba reads
    // unpremultiplied channels whatever format the caller passes in; a premultiplied source would
    // otherwise give darkened colours on translucent pixels.
    return QColor::fromRgba(image.convertToFormat(QImage::Format_ARGB32).pixel(x, y));
}

// Each of red, green, blue and alpha must lie within the tolerance on its own. The default of 2
// leaves room for rounding from scaling, antialiasing and premultiplied round trips. For example,
// (208, 209, 210, 255) is near (209, 209, 209, 255).
bool near(const QColor &a, const QColor &b, int tolerance = 2)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

// A drawing rendered straight into a bitmap at the given scale (y up, like every canvas).
QImage renderDrawing(Drawing drawing, QSizeF canvas, double scale)
{
    // The bitmap size is the canvas times the scale, rounded to whole pixels. For example, a 29 ×
    // 17 canvas at 20 × gives 580 × 340 pixels.
    auto context = VQGraphicsContext::createBitmapContext(int(std::lround(canvas.width() * scale)),
                                                          int(std::lround(canvas.height() * scale)));
    // Scaling the transform lets each drawing work in canvas units while filling the larger
    // bitmap.
    context->scaleCTM(scale, scale);
    drawing(*context);
    // The result is in ARGB32, the same format the icon images are converted to, so QImage
    // equality compares like formats.
    return context->takeImage().convertToFormat(QImage::Format_ARGB32);
}

// Drops the device pixel ratio so images taken from 2 × pixmaps compare with renderDrawing output
// and are indexed by their pixels alone.
QImage withoutRatio(QImage image)
{
    image.setDevicePixelRatio(1.0);
    return image;
}

// Asks for the Normal mode at the given state, so a 28 × 17 request at ratio 2 yields 56 × 34
// pixels with the ratio then removed.
QImage iconImage(const QIcon &icon, QSize size, double ratio, QIcon::State state = QIcon::Off)
{
    return withoutRatio(icon.pixmap(size, ratio, QIcon::Normal, state).toImage().convertToFormat(QImage::Format_ARGB32));
}

} // namespace

// Each accessor is called twice. Both calls must hand back the same QIcon object, and that icon
// must render a non-null pixmap.
TEST(VQStyleKitTest, EveryIconAccessorAnswersOneObject)
{
    // Plain pointers to the static accessors, so the single loop below can call each one the same
    // way.
    const Accessor accessors[] = {
        &VQStyleKit::imageOfOpenButton, &VQStyleKit::imageOfShareButton, &VQStyleKit::imageOfSaveButton,
        &VQStyleKit::imageOfPresetPopoverButton, &VQStyleKit::imageOfAlternatePresetPopoverButton,
        &VQStyleKit::imageOfAddImageWatermarkButton, &VQStyleKit::imageOfAddCircleWatermarkButton,
        &VQStyleKit::imageOfAddTextWatermarkButton, &VQStyleKit::imageOfAddStrikeWatermarkButton,
        &VQStyleKit::imageOfAddArrowWatermarkButton, &VQStyleKit::imageOfAddSquareWatermarkButton,
        &VQStyleKit::imageOfAddPixellatedWatermarkButton, &VQStyleKit::imageOfAddImageWatermarkButtonHighlighted,
        &VQStyleKit::imageOfAddCircleWatermarkButtonHighlighted,
        &VQStyleKit::imageOfAddTextWatermarkButtonHighlighted,
        &VQStyleKit::imageOfAddStrikeWatermarkButtonHighlighted,
        &VQStyleKit::imageOfAddArrowWatermarkButtonHighlighted,
        &VQStyleKit::imageOfAddSquareWatermarkButtonHighlighted,
        &VQStyleKit::imageOfAddPixellatedWatermarkButtonHighlighted, &VQStyleKit::imageOfPresetAddButton,
        &VQStyleKit::imageOfPresetRemoveButton, &VQStyleKit::imageOfPresetDuplicateButton,
        &VQStyleKit::imageOfFileinfoTemplateButton, &VQStyleKit::imageOfInsertCopyrightSymbol,
        &VQStyleKit::applicationIcon};
    for (Accessor accessor : accessors) {
        const QIcon &first = accessor();
        // Comparing addresses, not contents, requires the accessor to return one lasting object
        // rather than building a new icon per call.
        EXPECT_EQ(&first, &accessor());
        EXPECT_FALSE(first.isNull());
        // 32 × 32 is not the native size of most of these glyphs, so this also checks that the
        // icon renders on demand at an arbitrary size.
        EXPECT_FALSE(first.pixmap(QSize(32, 32)).isNull());
    }
}

TEST(VQStyleKitTest, ApplicationIconUsesItsBitmapsAndScales)
{
    // At each listed size the icon must return the bundled bitmap pixel for pixel; any other size
    // must come from the drawing.
    const QIcon &icon = VQStyleKit::applicationIcon();
    // The hand-made bitmaps at their own sizes ...
    for (int size : {16, 32, 48, 64, 128, 256, 512}) {
        // (through a pixmap, as the icon holds it, so both carry the same premultiplied pixels)
        const QImage bitmap = QPixmap(QStringLiteral(":/icons/quillon-%1.png").arg(size)).toImage();
        // A missing resource gives a 0 × 0 image. Asserting stops that case before the comparison
        // below reports a confusing mismatch.
        ASSERT_EQ(bitmap.size(), QSize(size, size)) << size;
        // Both sides are converted to ARGB32 so that a difference in storage format alone cannot
        // fail the equality.
        EXPECT_EQ(icon.pixmap(QSize(size, size)).toImage().convertToFormat(QImage::Format_ARGB32),
                  bitmap.convertToFormat(QImage::Format_ARGB32))
            << size;
    }
    // ... and the scalable drawing at any other.
    const QImage large = icon.pixmap(QSize(1024, 1024)).toImage();
    // 1024 is not among the bitmap sizes, so the full-size result must come from the scalable
    // drawing.
    EXPECT_EQ(large.size(), QSize(1024, 1024));
    // A non-zero alpha at the centre shows that something was actually drawn there, not just a
    // transparent pixmap of the right size.
    EXPECT_GT(QColor::fromRgba(large.pixel(512, 512)).alpha(), 0);
}

TEST(VQStyleKitTest, DerivedColoursFollowTheirLevels)
{
    // The highlight is expected to be the base colour moved toward white, and the dark window
    // colour to be the window colour scaled toward black.
    const QColor base = VQStyleKit::presetVCBackgroundColor();
    const QColor lighter = VQStyleKit::presetVCBackgroundHighlightColor();
    EXPECT_GT(lighter.lightnessF(), base.lightnessF());
    // The expected value moves a red of 0.224 one tenth of the way to 1: 0.224 + 0.776 × 0.1 =
    // 0.3016.
    EXPECT_NEAR(lighter.redF(), 0.224 + (1 - 0.224) * 0.1, 1e-4);

    const QColor window = VQStyleKit::windowBackgroundColor();
    const QColor darker = VQStyleKit::windowBackgroundColorDark();
    EXPECT_LT(darker.lightnessF(), window.lightnessF());
    // Darkening multiplies each channel by the level: 0.271 × 0.6 = 0.1626.
    EXPECT_NEAR(darker.blueF(), 0.271 * 0.6, 1e-4);

    // 0.8 × 0.7 = 0.56, the same multiplicative darkening applied to the text colour's green.
    EXPECT_NEAR(VQStyleKit::presetVCPrimaryTextColorDark().greenF(), 0.8 * 0.7, 1e-4);
    // Darkening changes only the colour channels and keeps the result fully opaque.
    EXPECT_EQ(darker.alpha(), 255);
}

TEST(VQStyleKitTest, HighlightedAddIconsKeepTheCanvasAndUseTheHighlightColour)
{
    // Pairs each plain add icon with its highlighted twin and the logical canvas both must report.
    // The arrow, square and pixellate glyphs are one unit wider.
    struct Case {
        const char *name;
        Accessor plain;
        Accessor highlighted;
        QSize canvas;
    };
    const Case cases[] = {
        {"image", &VQStyleKit::imageOfAddImageWatermarkButton,
         &VQStyleKit::imageOfAddImageWatermarkButtonHighlighted, {28, 17}},
        {"circle", &VQStyleKit::imageOfAddCircleWatermarkButton,
         &VQStyleKit::imageOfAddCircleWatermarkButtonHighlighted, {28, 17}},
        {"text", &VQStyleKit::imageOfAddTextWatermarkButton, &VQStyleKit::imageOfAddTextWatermarkButtonHighlighted,
         {28, 17}},
        {"strike", &VQStyleKit::imageOfAddStrikeWatermarkButton,
         &VQStyleKit::imageOfAddStrikeWatermarkButtonHighlighted, {28, 17}},
        {"arrow", &VQStyleKit::imageOfAddArrowWatermarkButton,
         &VQStyleKit::imageOfAddArrowWatermarkButtonHighlighted, {29, 17}},
        {"square", &VQStyleKit::imageOfAddSquareWatermarkButton,
         &VQStyleKit::imageOfAddSquareWatermarkButtonHighlighted, {29, 17}},
        {"pixellate", &VQStyleKit::imageOfAddPixellatedWatermarkButton,
         &VQStyleKit::imageOfAddPixellatedWatermarkButtonHighlighted, {29, 17}},
    };
    const QColor highlight = VQStyleKit::highlightControlColor();
    // 0.82 grey is the glyph colour the plain icons are expected to use; the composition probes
    // below use the same value.
    const QColor grey = QColor::fromRgbF(0.82f, 0.82f, 0.82f);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QIcon &plain = c.plain();
        const QIcon &highlighted = c.highlighted();
        // Asked for exactly its canvas, each icon answers that size unchanged.
        EXPECT_EQ(plain.actualSize(c.canvas), c.canvas);
        EXPECT_EQ(highlighted.actualSize(c.canvas), c.canvas);
        // Asked for a larger square, both answer the canvas fitted, not distorted.
        EXPECT_EQ(highlighted.actualSize(QSize(290, 290)), plain.actualSize(QSize(290, 290)));

        const QImage lit = iconImage(highlighted, c.canvas, 1.0);
        const QImage dim = iconImage(plain, c.canvas, 1.0);
        // Asserted because the loop walks lit's dimensions and indexes dim with the same
        // coordinates.
        ASSERT_EQ(lit.size(), c.canvas);
        int opaque = 0, opaqueDim = 0;
        for (int y = 0; y < lit.height(); ++y) {
            for (int x = 0; x < lit.width(); ++x) {
                const QColor p = pixel(lit, x, y);
                // Only fully opaque pixels are compared, since antialiased edges blend the colour
                // with transparency and would not match.
                if (p.alpha() == 255) {
                    ++opaque;
                    EXPECT_TRUE(near(p, highlight)) << x << "," << y << " " << qPrintable(p.name());
                }
                // The plain image is counted separately. Its opaque pixels must be the grey glyph
                // colour, counted but not asserted one by one.
                if (pixel(dim, x, y).alpha() == 255 && near(pixel(dim, x, y), grey))
                    ++opaqueDim;
            }
        }
        // Both thresholds of 20 pixels make sure each glyph has a real body, so the colour checks
        // were not passed by an almost empty image.
        EXPECT_GT(opaque, 20);
        EXPECT_GT(opaqueDim, 20);
        // The plain icon's On state is the highlighted drawing (what an armed, checkable
        // button shows).
        EXPECT_EQ(iconImage(plain, c.canvas, 2.0, QIcon::On), iconImage(highlighted, c.canvas, 2.0));
    }
}

TEST(VQStyleKitTest, OnlyThePlainSquareHasAnInnerShadow)
{
    // At 20 × the shadow's visible band (0.6 high, 0.5 of it under the 1.0 stroke) is two
    // pixel rows just above the square's bottom stroke.
    const double scale = 20.0;
    // Both versions are rendered directly at 20 ×, so a band 0.6 units high spans about a dozen
    // pixel rows and can be probed reliably.
    const QImage plain = renderDrawing(&VQStyleKit::drawAddSquareWatermarkButton, {29, 17}, scale);
    const QImage lit = renderDrawing(&VQStyleKit::drawAddSquareWatermarkButtonHighlighted, {29, 17}, scale);
    // x = 210 pixels, a column inside the square away from its side strokes.
    const int x = int(10.5 * scale);
    // Rows are flipped because the canvas has y up. Here 340 − 1 − int(60.4) = 279.
    const int shadowRow = plain.height() - 1 - int(3.02 * scale);
    // 340 − 1 − 160 = 179, a row in the square's plain fill well above the shadow.
    const int fillRow = plain.height() - 1 - int(8.0 * scale);
    const QColor grey = QColor::fromRgbF(0.82f, 0.82f, 0.82f);
    EXPECT_TRUE(near(pixel(plain, x, fillRow), grey));
    // At least ten levels darker in red than the fill shows that the shadow darkens this row.
    EXPECT_LT(pixel(plain, x, shadowRow).red(), grey.red() - 10);
    // Full opacity rules out the darker red being caused by transparency rather than by the
    // shadow.
    EXPECT_EQ(pixel(plain, x, shadowRow).alpha(), 255);
    // In the highlighted drawing both rows carry the plain highlight colour, so it has no shadow
    // band.
    for (int row : {fillRow, shadowRow})
        EXPECT_TRUE(near(pixel(lit, x, row), VQStyleKit::highlightControlColor())) << row;
}

TEST(VQStyleKitTest, IconsAreDrawnAtTheRequestedRatio)
{
    struct Case {
        const char *name;
        Accessor icon;
        Drawing drawing;
        QSizeF canvas;
    };
    const Case cases[] = {
        {"open", &VQStyleKit::imageOfOpenButton, &VQStyleKit::drawOpenButton, {43, 22}},
        {"circle", &VQStyleKit::imageOfAddCircleWatermarkButton, &VQStyleKit::drawAddCircleWatermarkButton,
         {28, 17}},
        {"info", &VQStyleKit::imageOfFileinfoTemplateButton, &VQStyleKit::drawFileinfoTemplateButton, {11, 11}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The canvases here are whole numbers, so toSize loses nothing.
        const QSize logical = c.canvas.toSize();
        const QPixmap sharp = c.icon().pixmap(logical, 2.0);
        // At ratio 2 the pixmap has twice the logical size in pixels, e.g. 43 × 22 becomes 86 ×
        // 44, and it keeps the ratio.
        EXPECT_EQ(sharp.size(), logical * 2);
        EXPECT_DOUBLE_EQ(sharp.devicePixelRatio(), 2.0);
        const QImage direct = renderDrawing(c.drawing, c.canvas, 2.0);
        // The icon's 2 × pixmap must be byte-identical to the drawing rendered straight at 2 ×.
        EXPECT_EQ(withoutRatio(sharp.toImage().convertToFormat(QImage::Format_ARGB32)), direct);
        // The test can tell: the 1 × picture blown up is not the same.
        const QImage blownUp = iconImage(c.icon(), logical, 1.0).scaled(logical * 2, Qt::IgnoreAspectRatio,
                                                                       Qt::SmoothTransformation);
        // Upscaling the 1 × image gives a different result, so the equality above cannot be met by
        // blowing up a low-resolution rendering.
        EXPECT_NE(blownUp.convertToFormat(QImage::Format_ARGB32), direct);

        // Painting the icon onto a 2 × surface draws the vector glyph there too.
        QImage surface(logical * 2, QImage::Format_ARGB32_Premultiplied);
        // With ratio 2 the painter works in logical units, so the 43 × 22 rect covers all 86 × 44
        // device pixels.
        surface.setDevicePixelRatio(2.0);
        surface.fill(Qt::transparent);
        {
            QPainter painter(&surface);
            // paint gets only a logical rect. The engine must pick up the surface's ratio itself
            // to match the direct 2 × rendering.
            c.icon().paint(&painter, QRect(QPoint(0, 0), logical));
        }
        // Converting from premultiplied and dropping the ratio lets the pixels be compared one to
        // one with direct.
        const QImage painted = withoutRatio(surface.convertToFormat(QImage::Format_ARGB32));
        int differing = 0;
        for (int y = 0; y < painted.height(); ++y)
            for (int x = 0; x < painted.width(); ++x)
                differing += near(pixel(painted, x, y), pixel(direct, x, y), 3) ? 0 : 1;
        // Every pixel must lie within 3 levels. That allows for rounding in the premultiplied
        // surface, but not for a blurred or misplaced glyph.
        EXPECT_EQ(differing, 0);
    }
}

TEST(VQStyleKitTest, DrawingsKeepTheirCompositions)
{
    // Probe points in canvas coordinates (y up) and the colour expected there.
    const QColor background = VQStyleKit::presetVCBackgroundColor();
    // The plain glyph grey; the preset buttons use a slightly darker 0.784 grey.
    const QColor glyph = QColor::fromRgbF(0.82f, 0.82f, 0.82f);
    const QColor presetGrey = QColor::fromRgbF(0.784f, 0.784f, 0.784f);
    // Probes expecting a fully transparent colour are checked for alpha only, as the branch below
    // shows.
    const QColor clear = QColor(0, 0, 0, 0);
    // A point in canvas units with the colour the drawing must have there.
    struct Probe {
        QPointF at;
        QColor expected;
    };
    struct Case {
        const char *name;
        Drawing drawing;
        QSizeF canvas;
        std::vector<Probe> probes;
    };
    // Each case lists points chosen to fall on the middle of a stroke, a gap or an empty corner,
    // so a shifted or resized shape moves one of them to the wrong colour.
    const Case cases[] = {
        {"copyright",
         &VQStyleKit::drawInsertCopyrightSymbol,
         {32, 32},
         {{{2, 16}, glyph},        // outer ring
          {{6, 16}, background},   // between the rings
          {{9.5, 16}, glyph},      // the letter's left side
          {{16, 16}, background},  // inside the letter
          {{23, 16}, background},  // the opening on the right
          {{16, 22.5}, glyph},     // the letter's top
          {{0.2, 0.2}, clear}}},
        {"popover bars",
         &VQStyleKit::drawPresetPopoverButton,
         {17, 17},
         {{{8, 3.5}, presetGrey}, {{8, 6}, clear}, {{8, 8.5}, presetGrey}, {{8, 13.5}, presetGrey},
          {{8, 16}, clear}, {{0.5, 1}, clear}}},
        {"alternate bars",
         &VQStyleKit::drawAlternatePresetPopoverButton,
         {17, 17},
         {{{16.5, 3.5}, QColor::fromRgbF(0.928f, 0.928f, 0.928f)}, {{16.5, 11}, clear}}},
        {"popup body",
         &VQStyleKit::drawPopupButton,
         {167, 22},
         {{{80, 12}, background}, {{80, 1}, clear}, {{155.25, 13}, QColor(0, 0, 0)}, {{155.25, 10.5}, background},
          {{1, 12}, background}, {{166, 12}, background}}},
        {"preset add",
         &VQStyleKit::drawPresetAddButton,
         {10, 10},
         {{{5, 0.5}, presetGrey}, {{0.5, 5}, presetGrey}, {{9.5, 5}, presetGrey}, {{1.5, 1.5}, clear}}},
        {"preset remove",
         &VQStyleKit::drawPresetRemoveButton,
         {10, 10},
         {{{0.5, 0.5}, presetGrey}, {{9.5, 9.5}, presetGrey}, {{0.5, 9.5}, presetGrey}, {{5, 1}, clear}}},
        {"pixellate blocks",
         &VQStyleKit::drawAddPixellatedWatermarkButton,
         {29, 17},
         {{{4, 3}, glyph}, {{8, 3}, clear}, {{8, 6.5}, glyph}, {{4, 6.5}, clear}}},
    };
    // At 4 × a canvas unit is four pixels, enough to land probes well inside strokes of a unit or
    // less.
    const double scale = 4.0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QImage image = renderDrawing(c.drawing, c.canvas, scale);
        for (const Probe &probe : c.probes) {
            // Truncation maps a canvas x to its pixel column, e.g. 9.5 × 4 = 38.
            const int x = int(probe.at.x() * scale);
            const int y = image.height() - 1 - int(probe.at.y() * scale);
            const QColor got = pixel(image, x, y);
            // The colour of a fully transparent pixel has no meaning, so only its alpha is tested.
            if (probe.expected.alpha() == 0)
                EXPECT_EQ(got.alpha(), 0) << probe.at.x() << "," << probe.at.y();
            else
                EXPECT_TRUE(near(got, probe.expected)) << probe.at.x() << "," << probe.at.y() << " got "
                                                       << qPrintable(got.name(QColor::HexArgb));
        }
    }
}

TEST(VQStyleKitTest, DisabledIconsAreDimmed)
{
    const QIcon &icon = VQStyleKit::imageOfPresetAddButton();
    // The same icon at the same size and ratio, differing only in mode.
    const QImage normal = icon.pixmap(QSize(10, 10), 1.0, QIcon::Normal).toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage disabled =
        icon.pixmap(QSize(10, 10), 1.0, QIcon::Disabled).toImage().convertToFormat(QImage::Format_ARGB32);
    // (5, 5) sits on the plus glyph's crossing, solid in the normal rendering.
    EXPECT_EQ(pixel(normal, 5, 5).alpha(), 255);
    // Disabled must drop that pixel below half opacity.
    EXPECT_LT(pixel(disabled, 5, 5).alpha(), 128);

    // Dimmed as a whole: inside the ©, the background disc still hides the grey one under
    // it, at 1 × and when painted onto a 2 × surface.
    const QIcon &copyright = VQStyleKit::imageOfInsertCopyrightSymbol();
    const QColor background = VQStyleKit::presetVCBackgroundColor();
    // pixel converts to ARGB32 itself, so this image is left in the pixmap's own format.
    const QImage dim = copyright.pixmap(QSize(32, 32), 1.0, QIcon::Disabled).toImage();
    // 64 × 64 device pixels at ratio 2 give a 32 × 32 logical surface for the icon rect.
    QImage surface(64, 64, QImage::Format_ARGB32_Premultiplied);
    surface.setDevicePixelRatio(2.0);
    surface.fill(Qt::transparent);
    {
        QPainter painter(&surface);
        copyright.paint(&painter, QRect(0, 0, 32, 32), Qt::AlignCenter, QIcon::Disabled);
    }
    // Checks the glyph's centre at 1 × (16, 16) and on the 2 × surface (32, 32).
    for (const QColor &centre : {pixel(dim, 16, 16), pixel(surface, 32, 32)}) {
        // Partly transparent but not gone: the dimming lowers alpha rather than erasing the pixel.
        EXPECT_LT(centre.alpha(), 128);
        EXPECT_GT(centre.alpha(), 0);
        // The unpremultiplied red must still be the background's, so no grey from underneath is
        // mixed in at the centre.
        EXPECT_NEAR(centre.red(), background.red(), 3);
    }
}
