/*
 * Tests shape and strikethrough watermarks, then every watermark kind through a shared table. The
 * helpers draw a watermark into a new bitmap context with no background and read pixels with y
 * counted up, so the checks use the watermark's own coordinates. The shape tests place a square or
 * circle on 200×200 bounds and check factory defaults, dashing, the inscribed ellipse, rotation
 * and the strikethrough diagonals. The fixture tests build one configured watermark per kind and
 * compare a text summary of its values across archiving, decoding and copying. They also check
 * that nothing draws without bounds or when hidden.
 */
#include "TestSupport.h"

#include "model/VQArrowWatermark.h"
#include "graphics/VQGraphicsContext.h"
#include "model/VQImageWatermark.h"
#include "archive/VQKeyedArchiver.h"
#include "archive/VQKeyedUnarchiver.h"
#include "model/VQPixellateWatermark.h"
#include "model/VQPreset.h"
#include "model/VQShapeWatermark.h"
#include "model/VQStrikethroughWatermark.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <functional>

namespace {

// A pixel of a bitmap addressed with y up.
QColor pixelAt(const QImage &image, int x, int y)
{
    // Flips the row so y = 0 is the bottom row of the QImage: in a 200-high image, y = 50 reads
    // row 149.
    return image.pixelColor(x, image.height() - 1 - y);
}

// Only alpha is tested, because render paints no background and any drawing at all raises alpha
// above zero.
bool isClear(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                return false;
    return true;
}

// Untouched pixels keep alpha 0, so callers can tell drawn from blank by alpha alone.
QImage render(VQWatermark &watermark, int w = 200, int h = 200)
{
    auto context = VQGraphicsContext::createBitmapContext(w, h);
    watermark.renderInContext(*context);
    return context->createImage();
}

// The 200×200 bounds match the default bitmap of render, so footprint coordinates equal the pixel
// coordinates read by pixelAt.
std::shared_ptr<VQShapeWatermark> placedShape(bool circle, QPointF origin, QSizeF size)
{
    auto shape = circle ? VQShapeWatermark::circleShapeWatermark() : VQShapeWatermark::squareShapeWatermark();
    shape->setBounds(QRectF(0, 0, 200, 200));
    shape->setOrigin(origin);
    shape->setSize(size);
    return shape;
}

} // namespace

TEST(ShapeWatermark, Factories)
{
    // Both factories share every default except shapeType, which is 0 for the square and 1 for the
    // circle.
    for (const bool circle : {false, true}) {
        auto shape = circle ? VQShapeWatermark::circleShapeWatermark() : VQShapeWatermark::squareShapeWatermark();
        EXPECT_EQ(shape->type(), unsigned(VQWatermarkTypeShape));
        EXPECT_EQ(shape->shapeType(), circle ? 1u : 0u);
        EXPECT_EQ(shape->title(), "Shape");
        EXPECT_EQ(shape->size(), QSizeF(200, 200));
        EXPECT_FALSE(shape->shouldResizeProportionally());
        EXPECT_FALSE(shape->shouldUseRelativeSize());
        EXPECT_FALSE(shape->shouldUseRelativePosition());
        EXPECT_EQ(shape->strokeColor(), QColor(Qt::black));
        // A default fill alpha of 0 means a new shape draws only its outline.
        EXPECT_EQ(shape->fillColor().alpha(), 0);
        EXPECT_EQ(shape->strokeThickness(), 2.0);
        EXPECT_EQ(shape->lineDash(), 0.0);
        EXPECT_TRUE(shape->isVisible());
    }
    auto strike = VQStrikethroughWatermark::strikethroughWatermark();
    EXPECT_EQ(strike->type(), unsigned(VQWatermarkTypeStrikethrough));
    EXPECT_EQ(strike->title(), "Strikethrough");
    EXPECT_EQ(strike->size(), QSizeF(200, 200));
    EXPECT_TRUE(strike->shouldUseRelativePosition());
    EXPECT_EQ(strike->color(), QColor(Qt::black));
    EXPECT_EQ(strike->strokeThickness(), 3.0);
    EXPECT_TRUE(strike->isVisible());

    // Adding a shape to a preset switches relative placement on.
    auto preset = VQPreset::presetWithName("P");
    auto shape = VQShapeWatermark::squareShapeWatermark();
    preset->addWatermark(shape);
    // The check follows processEvents, so a change that addWatermark delivers through the event
    // queue is counted as well.
    QCoreApplication::processEvents();
    EXPECT_TRUE(shape->shouldUseRelativePosition());
    EXPECT_TRUE(shape->shouldUseRelativeSize());
}

// A clear fill leaves only the outline; a dash of 5 alternates 5 units drawn, 5 blank,
// starting at the lower-left corner along the bottom edge.
TEST(ShapeWatermark, OutlineAndDash)
{
    // Each dash length gets a new shape; a dash of 0 is a solid line.
    for (const double dash : {0.0, 5.0}) {
        auto shape = placedShape(false, QPointF(50, 50), QSizeF(100, 100));
        shape->setLineDash(dash);
        const QImage out = render(*shape);
        EXPECT_EQ(pixelAt(out, 100, 100).alpha(), 0) << "the fill is clear";
        for (const int x : {52, 57, 62, 67, 72, 77}) {
            // With dash 5 from x = 50: x = 52 gives (2/5)%2 = 0, drawn; 57 gives 1, blank; 62
            // gives 2, drawn. Sampling the middle of each 5-unit run keeps antialiased run ends
            // out of the check.
            const bool drawn = dash == 0 || ((x - 50) / 5) % 2 == 0;
            const QColor c = pixelAt(out, x, 50);
            EXPECT_EQ(c.alpha(), drawn ? 255 : 0) << "dash " << dash << " x " << x;
            if (drawn) {
                // A drawn pixel with red 0 confirms the default black stroke.
                EXPECT_EQ(c.red(), 0);
            }
        }
    }
}

TEST(ShapeWatermark, CircleIsTheEllipseInscribedInTheFootprint)
{
    // The footprint runs from (0,50) to (200,150), so the ellipse is centred at (100,100) with
    // semi-axes 100 and 50. The 220-pixel bitmap leaves room to check x = 203 outside it.
    auto shape = placedShape(true, QPointF(0, 50), QSizeF(200, 100));
    shape->setFillColor(Qt::red);
    // A near-zero stroke leaves the fill alone to decide which pixels are inside.
    shape->setStrokeThickness(0.0001);
    const QImage out = render(*shape, 220, 220);
    // An alpha above 128 counts a pixel as inside, so edge antialiasing below half coverage counts
    // as outside.
    const auto filled = [&](int x, int y) { return pixelAt(out, x, y).alpha() > 128; };
    EXPECT_TRUE(filled(100, 100));
    EXPECT_TRUE(filled(2, 100));
    EXPECT_TRUE(filled(197, 100));
    EXPECT_TRUE(filled(100, 52));
    EXPECT_TRUE(filled(100, 147));
    EXPECT_FALSE(filled(100, 153));
    EXPECT_FALSE(filled(100, 47));
    // At (20,60): ((20−100)/100)² + ((60−100)/50)² = 0.64 + 0.64 = 1.28 > 1, which is outside the
    // ellipse though inside the footprint.
    EXPECT_FALSE(filled(20, 60)); // the footprint's corner lies outside the ellipse
    EXPECT_FALSE(filled(203, 100));
}

TEST(ShapeWatermark, RotatedSquareFillsItsBoundingBox)
{
    auto shape = placedShape(false, QPointF(20, 20), QSizeF(100, 100));
    shape->setFillColor(Qt::red);
    shape->setRotation(45);
    const QRectF frame = shape->frame();
    // A 45° turn widens the frame to the square's diagonal, 100·√2 ≈ 141.42. The pixel checks
    // below place the filled box from 20 to about 161.4 on each axis, so (155,155) is red and
    // (165,165) is blank.
    EXPECT_NEAR(frame.width(), 141.42, 0.01);
    const QImage out = render(*shape);
    EXPECT_EQ(pixelAt(out, 25, 25), QColor(Qt::red)); // a corner the turned square would miss
    EXPECT_EQ(pixelAt(out, 155, 155), QColor(Qt::red));
    EXPECT_EQ(pixelAt(out, 165, 165).alpha(), 0);
}

// Both diagonals of the image, 10 units past each corner; never hit by a click.
TEST(StrikethroughWatermark, CrossesTheWholeImage)
{
    // Bounds of 1000×500 give diagonals extended by 10 past each corner. The path holds the rising
    // diagonal first, then the falling one.
    auto strike = VQStrikethroughWatermark::strikethroughWatermark();
    strike->setBounds(QRectF(0, 0, 1000, 500));
    strike->setOrigin(QPointF(300, 300)); // its own placement plays no part
    const QPainterPath path = strike->diagonalsPath().painterPath();
    // The ASSERT stops the test before elementAt could index past the end of a short path.
    ASSERT_GE(path.elementCount(), 4);
    const QPointF expected[] = {{-10, -10}, {1010, 510}, {-10, 510}, {1010, -10}};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(QPointF(path.elementAt(i)), expected[i]) << i;

    const QImage out = render(*strike, 1000, 500);
    const auto dark = [&](int x, int y) { return pixelAt(out, x, y).alpha() == 255; };
    EXPECT_TRUE(dark(500, 250));
    // The rising diagonal has slope 520/1020 ≈ 0.51, so at x = 200 it is at y = −10 + 210·0.51 ≈
    // 97. The falling diagonal mirrors it at 500 − 97 = 403.
    EXPECT_TRUE(dark(200, 97));
    EXPECT_TRUE(dark(200, 403));
    // (200,250) lies between the two diagonals, so it stays blank.
    EXPECT_FALSE(dark(200, 250));
    EXPECT_FALSE(dark(600, 499)); // the joining runs lie outside the image

    auto preset = VQPreset::presetWithName("P");
    preset->addWatermark(strike);
    // Neither points on the lines nor the watermark's own origin are hits: containsPoint is false
    // and the preset's hit test returns null for each.
    for (const QPointF &p : {QPointF(500, 250), QPointF(300, 300), QPointF(200, 97)}) {
        EXPECT_FALSE(strike->containsPoint(p, 1.0));
        EXPECT_EQ(preset->watermarkAtPoint(p, 1.0), nullptr);
    }
}

// MARK: Every kind

namespace {

// Each test in the fixture gets its own VQTestContainer, which is built before the test and
// destroyed after it.
class WatermarkKinds : public ::testing::Test
{
protected:
    VQTestContainer dir;
};

QString colourText(const QColor &c)
{
    // An invalid colour becomes "none", so an unset colour never compares equal to a real colour's
    // hex text.
    return c.isValid() ? c.name(QColor::HexArgb) : QStringLiteral("none");
}

// The kind's own values, as text to compare.
QString kindValues(const VQWatermark &w)
{
    // The summary starts with the archive class name, so different kinds never match. It then
    // appends the fields of whichever cast succeeds; the image kind matches no cast and
    // contributes only its class name.
    QString s = w.archiveClassName();
    if (auto *shape = dynamic_cast<const VQShapeWatermark *>(&w))
        s += QStringLiteral(" %1 %2 %3 %4 %5").arg(shape->shapeType()).arg(colourText(shape->strokeColor()),
                                                   colourText(shape->fillColor())).arg(shape->strokeThickness()).arg(shape->lineDash());
    if (auto *strike = dynamic_cast<const VQStrikethroughWatermark *>(&w))
        s += QStringLiteral(" %1 %2 %3").arg(colourText(strike->color())).arg(strike->strokeThickness()).arg(strike->lineDash());
    if (auto *arrow = dynamic_cast<const VQArrowWatermark *>(&w))
        s += QStringLiteral(" %1 %2 (%3,%4)-(%5,%6) rel (%7,%8)-(%9,%10)")
                 .arg(colourText(arrow->strokeColor())).arg(arrow->strokeThickness())
                 .arg(arrow->beginPoint().x()).arg(arrow->beginPoint().y())
                 .arg(arrow->endPoint().x()).arg(arrow->endPoint().y())
                 .arg(arrow->relativeBeginning().width()).arg(arrow->relativeBeginning().height())
                 .arg(arrow->relativeEnding().width()).arg(arrow->relativeEnding().height());
    if (auto *pixellate = dynamic_cast<const VQPixellateWatermark *>(&w))
        s += QStringLiteral(" %1").arg(pixellate->intensity());
    return s;
}

struct Kind {
    const char *name;
    // make returns a new watermark on each call, so every loop iteration changes its own object.
    std::function<VQWatermarkPtr()> make; // a configured watermark, ready to draw
};

std::vector<Kind> kinds()
{
    return {
        {"square", [] {
             auto w = VQShapeWatermark::squareShapeWatermark();
             w->setFillColor(QColor(0, 0, 255, 128));
             w->setStrokeThickness(3.5);
             w->setLineDash(4);
             return VQWatermarkPtr(w);
         }},
        {"circle", [] {
             auto w = VQShapeWatermark::circleShapeWatermark();
             w->setStrokeColor(Qt::green);
             w->setFillColor(QColor(255, 255, 0, 64));
             return VQWatermarkPtr(w);
         }},
        {"strikethrough", [] {
             auto w = VQStrikethroughWatermark::strikethroughWatermark();
             w->setColor(Qt::red);
             w->setStrokeThickness(6.25);
             w->setLineDash(2.5);
             return VQWatermarkPtr(w);
         }},
        {"arrow", [] {
             auto w = VQArrowWatermark::arrowWatermark();
             w->setBeginPoint(QPointF(80, 10));
             w->setEndPoint(QPointF(20, 70));
             w->setRelativeBeginning(QSizeF(0.25, 0.5));
             w->setRelativeEnding(QSizeF(0.75, 0.125));
             w->setStrokeThickness(4.5);
             return VQWatermarkPtr(w);
         }},
        {"pixellate", [] {
             auto w = VQPixellateWatermark::pixellateWatermark();
             w->setIntensity(12.5);
             // The pixellate kind is given a filled image, because the last test expects every
             // kind to draw something once it has bounds.
             QImage photo(100, 100, QImage::Format_ARGB32_Premultiplied);
             photo.fill(Qt::darkCyan);
             w->setImage(photo);
             return VQWatermarkPtr(w);
         }},
        {"image", [] {
             auto w = VQImageWatermark::imageWatermark();
             QImage picture(40, 40, QImage::Format_ARGB32);
             picture.fill(Qt::magenta);
             w->setImage(picture);
             return VQWatermarkPtr(w);
         }},
    };
}

} // namespace

TEST_F(WatermarkKinds, ArchiveAndCopyKeepTheKindsValues)
{
    for (const Kind &kind : kinds()) {
        VQWatermarkPtr source = kind.make();
        source->setAlpha(0.3);
        // Decoding is limited to VQWatermark::archiveClassNames(). The dynamic_pointer_cast yields
        // null if the root is not a watermark, and the ASSERT then stops that kind.
        const QByteArray data = VQKeyedArchiver::archivedDataWithRootObject(QVariant::fromValue(VQCodingPtr(source)));
        const QVariant root = VQKeyedUnarchiver::unarchivedObject(data, VQWatermark::archiveClassNames());
        auto decoded = std::dynamic_pointer_cast<VQWatermark>(root.value<VQCodingPtr>());
        ASSERT_TRUE(decoded) << kind.name;
        EXPECT_EQ(kindValues(*decoded), kindValues(*source)) << kind.name;
        EXPECT_TRUE(decoded->isEqualToWatermark(source)) << kind.name;
        EXPECT_EQ(decoded->type(), source->type()) << kind.name;
        // The decoded alpha equals 0.3 rounded to float, so the archive keeps alpha at single
        // precision.
        EXPECT_EQ(decoded->alpha(), double(0.3f)) << kind.name;
        EXPECT_TRUE(decoded->isVisible());

        const VQWatermarkPtr copy = source->copy();
        EXPECT_EQ(kindValues(*copy), kindValues(*source)) << kind.name;
        EXPECT_EQ(copy->isVisible(), source->isVisible());
        EXPECT_EQ(copy->shouldUseRelativePosition(), source->shouldUseRelativePosition());
    }
}

// Without hiding, no bounds are ever set; when hidden, bounds exist but visibility is off. Both
// cases also set editable, so editing decorations must stay undrawn too.
TEST_F(WatermarkKinds, NothingIsDrawnWithoutBoundsOrWhenHidden)
{
    for (const Kind &kind : kinds()) {
        for (const bool hidden : {false, true}) {
            VQWatermarkPtr watermark = kind.make();
            watermark->setEditable(true);
            watermark->setOrigin(QPointF(10, 10));
            watermark->setSize(QSizeF(50, 50));
            if (hidden) {
                watermark->setBounds(QRectF(0, 0, 100, 100));
                watermark->setVisible(false);
            }
            EXPECT_TRUE(isClear(render(*watermark, 100, 100))) << kind.name << (hidden ? " hidden" : " no bounds");
        }
        // The same watermark with bounds draws something.
        VQWatermarkPtr shown = kind.make();
        shown->setBounds(QRectF(0, 0, 100, 100));
        shown->setOrigin(QPointF(10, 10));
        shown->setSize(QSizeF(50, 50));
        EXPECT_FALSE(isClear(render(*shown, 100, 100))) << kind.name;
    }
}
