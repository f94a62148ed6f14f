/*
 * Tests VQWatermark geometry: defaults, placement relative to bounds, rotation, handle resizing
 * with its limits, hit testing, copying and archiving. Placement cases set the origin and size
 * first, then the bounds; moving to new bounds then applies the stored relative values.
 * Coordinates grow upward, since the bottom-left handle sits at the origin. ScreenScale pins the
 * backing scale factor for the hit-testing test.
 */
#include "archive/VQKeyedArchiver.h"
#include "archive/VQKeyedUnarchiver.h"
#include "base/VQScreen.h"
#include "model/VQWatermark.h"

#include <gtest/gtest.h>

namespace {

// Compares each component with a tolerance, because rotated rectangles come from floating-point
// trigonometry and rarely match exactly.
void expectRectNear(const QRectF &actual, const QRectF &expected, double tolerance = 1e-9)
{
    EXPECT_NEAR(actual.x(), expected.x(), tolerance);
    EXPECT_NEAR(actual.y(), expected.y(), tolerance);
    EXPECT_NEAR(actual.width(), expected.width(), tolerance);
    EXPECT_NEAR(actual.height(), expected.height(), tolerance);
}

// A watermark placed on bounds, with its relative values computed from there.
VQWatermarkPtr placed(QPointF origin, QSizeF size, QRectF bounds = QRectF(0, 0, 1000, 500))
{
    auto watermark = std::make_shared<VQWatermark>(VQWatermarkTypeText);
    watermark->setOrigin(origin);
    watermark->setSize(size);
    // Bounds go last, so the relative position, size and quadrant are worked out from the origin
    // and size already set.
    watermark->setBounds(bounds);
    return watermark;
}

// Scoped override of the backing scale factor. The destructor sets it back to 0 so later tests do
// not inherit the value.
struct ScreenScale {
    explicit ScreenScale(double factor) { VQScreen::setBackingScaleFactorOverride(factor); }
    ~ScreenScale() { VQScreen::setBackingScaleFactorOverride(0); }
};

} // namespace

TEST(Watermark, DefaultsAndOptions)
{
    VQWatermark plain(VQWatermarkTypeShape);
    // VQWatermarkTypeShape reads back as 3.
    EXPECT_EQ(plain.type(), 3u);
    EXPECT_EQ(plain.title(), "Watermark");
    EXPECT_EQ(plain.size(), QSizeF(200, 200));
    EXPECT_EQ(plain.relativeSize(), QSizeF(1, 1));
    EXPECT_TRUE(plain.isVisible());
    // The typed constructor assigns a non-null uuid.
    EXPECT_FALSE(plain.uuid().isNull());

    // The starting point of copies: every size zero, not Qt's invalid (-1, -1).
    const VQWatermark empty;
    // Unlike the typed constructor, the default one leaves the size at zero and has no 200 × 200
    // default.
    EXPECT_EQ(empty.size(), QSizeF(0, 0));
    EXPECT_EQ(empty.relativeSize(), QSizeF(0, 0));
    EXPECT_EQ(empty.maxSize(), QSizeF(0, 0));
    EXPECT_FALSE(empty.hasMaxSize());

    VQWatermark optioned;
    // Starting from options, relative size comes out on although the options never set it. The
    // watermark also stays invisible, unlike the typed constructor.
    optioned.initWatermarkWithOptions({{"type", 4}, {"title", "Arrow"}, {"proportional", false},
                                       {"alpha", 0.5}, {"size", QSizeF(30, 40)}});
    EXPECT_EQ(optioned.type(), 4u);
    EXPECT_EQ(optioned.title(), "Arrow");
    EXPECT_FALSE(optioned.shouldResizeProportionally());
    EXPECT_TRUE(optioned.shouldUseRelativeSize());
    EXPECT_DOUBLE_EQ(optioned.alpha(), 0.5);
    EXPECT_EQ(optioned.size(), QSizeF(30, 40));
    EXPECT_FALSE(optioned.isVisible());
}

// Each case places a 200 × 100 watermark on 1000 × 500 bounds, then moves it to
// 2000 × 1000 bounds: the anchoring corner and the gap to it follow the image.
TEST(Watermark, RelativePlacementFollowsNearestCorner)
{
    // A case pairs the origin with the expected corner, the gap to that corner as a fraction of
    // the bounds, and the origin after the bounds double.
    struct Case {
        QPointF origin;
        unsigned quadrant;
        QPointF relative;
        QPointF originOnDoubleBounds;
    } cases[] = {
        {{100, 50}, VQRelativeQuadrantBottomLeft, {0.1, 0.1}, {200, 100}},
        {{700, 350}, VQRelativeQuadrantTopRight, {0.1, 0.1}, {1400, 700}},
        {{100, 350}, VQRelativeQuadrantTopLeft, {0.1, 0.1}, {200, 700}},
        {{700, 50}, VQRelativeQuadrantBottomRight, {0.1, 0.1}, {1400, 100}},
        {{400, 200}, VQRelativeQuadrantBottomLeft, {0.4, 0.4}, {800, 400}}, // centred: a tie
        {{-50, 20}, VQRelativeQuadrantBottomLeft, {-0.05, 0.04}, {-100, 40}}, // hangs over the edge
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString("origin %1,%2").arg(c.origin.x()).arg(c.origin.y()).toStdString());
        auto watermark = placed(c.origin, QSizeF(200, 100));
        // Worked example: origin (700, 350) with size 200 × 100 on 1000 × 500. The right gap is
        // 1000 − 900 = 100 and the top gap is 500 − 450 = 50. These give 0.1 and 0.1, nearest the
        // top-right corner.
        EXPECT_EQ(watermark->relativeQuadrant(), c.quadrant);
        EXPECT_NEAR(watermark->relativePosition().x(), c.relative.x(), 1e-7);
        EXPECT_NEAR(watermark->relativePosition().y(), c.relative.y(), 1e-7);
        // The relative size is 200 / 1000 and 100 / 500, both 0.2.
        EXPECT_NEAR(watermark->relativeSize().width(), 0.2, 1e-12);
        EXPECT_NEAR(watermark->relativeSize().height(), 0.2, 1e-12);

        watermark->setBounds(QRectF(0, 0, 2000, 1000));
        // Worked example: 0.2 × 2000 = 400 and 0.2 × 1000 = 200. For the top-right case, x = 2000
        // − 200 − 400 = 1400 and y = 1000 − 100 − 200 = 700.
        EXPECT_EQ(watermark->size(), QSizeF(400, 200));
        EXPECT_NEAR(watermark->origin().x(), c.originOnDoubleBounds.x(), 1e-4);
        EXPECT_NEAR(watermark->origin().y(), c.originOnDoubleBounds.y(), 1e-4);
    }
}

TEST(Watermark, BoundsChangesThatKeepAbsolutePlacement)
{
    // A relative size of exactly 1 × 1 reads as "not computed yet": it is recomputed from
    // the absolute placement rather than applied.
    auto full = std::make_shared<VQWatermark>(VQWatermarkTypeShape);
    full->setSize(QSizeF(300, 150));
    full->setOrigin(QPointF(10, 10));
    full->setRelativeSize(QSizeF(1.0, 1.0));
    full->setBounds(QRectF(0, 0, 600, 300));
    EXPECT_EQ(full->size(), QSizeF(300, 150));
    // Recomputed from the absolute placement: 300 / 600 = 0.5.
    EXPECT_DOUBLE_EQ(full->relativeSize().width(), 0.5);

    // A relative position of exactly (0, 0) is never applied: the origin stays.
    auto corner = placed(QPointF(0, 0), QSizeF(100, 100));
    EXPECT_EQ(corner->relativePosition(), QPointF(0, 0));
    corner->setOrigin(QPointF(33, 44));
    corner->setBounds(QRectF(0, 0, 2000, 1000));
    // The origin was moved after placement, but the stored (0, 0) is not applied on the larger
    // bounds.
    EXPECT_EQ(corner->origin(), QPointF(33, 44));

    // Same bounds again: nothing moves.
    auto steady = placed(QPointF(100, 50), QSizeF(200, 100));
    steady->setOrigin(QPointF(5, 5));
    steady->setBounds(QRectF(0, 0, 1000, 500));
    EXPECT_EQ(steady->origin(), QPointF(5, 5));

    // With relative placement off, bounds only move the drawing space.
    auto fixed = placed(QPointF(100, 50), QSizeF(200, 100));
    fixed->setShouldUseRelativePosition(false);
    fixed->setShouldUseRelativeSize(false);
    fixed->setBounds(QRectF(10, 20, 2000, 1000));
    EXPECT_EQ(fixed->origin(), QPointF(100, 50));
    // With relative placement off, the draw rectangle is the origin offset by the bounds origin:
    // (100 + 10, 50 + 20).
    EXPECT_EQ(fixed->drawRect(), QRectF(110, 70, 200, 100));
}

TEST(Watermark, RotationGeometry)
{
    auto watermark = std::make_shared<VQWatermark>(VQWatermarkTypeText);
    watermark->setSize(QSizeF(200, 100));

    watermark->setRotation(90);
    expectRectNear(watermark->drawRect(), QRectF(0, 0, 200, 100));
    // The rotated rectangle keeps the centre (100, 50) and swaps the sides, giving x = 100 − 50
    // and y = 50 − 100.
    expectRectNear(watermark->rotatedDrawRect(), QRectF(50, -50, 100, 200));
    EXPECT_NEAR(watermark->translateContext().x(), -50, 1e-9);
    EXPECT_NEAR(watermark->translateContext().y(), 50, 1e-9);
    // The frame keeps the unrotated top-left corner and takes the rotated extent of 100 × 200.
    expectRectNear(watermark->frame(), QRectF(0, 0, 100, 200));
    // The rotated content lands exactly in the frame.
    expectRectNear(watermark->rotationTransform().mapRect(watermark->drawRect()), watermark->frame());

    watermark->setRotation(180);
    expectRectNear(watermark->frame(), watermark->drawRect());
    const QPointF mapped = watermark->rotationTransform().map(QPointF(0, 0));
    // At 180 degrees, rotating about the centre (100, 50) sends the corner (0, 0) to (200, 100).
    EXPECT_NEAR(mapped.x(), 200, 1e-9);
    EXPECT_NEAR(mapped.y(), 100, 1e-9);

    watermark->setRotation(30);
    const QRectF frame = watermark->frame();
    EXPECT_EQ(frame.topLeft(), watermark->drawRect().topLeft());
    // The frame width is the rotated extent: 200·cos 30° + 100·sin 30° ≈ 223.2.
    EXPECT_NEAR(frame.width(), 200 * std::cos(M_PI / 6) + 100 * 0.5, 1e-9);
    expectRectNear(watermark->rotationTransform().mapRect(watermark->drawRect()), frame, 1e-9);

    // Sizes are drawn rounded half away from zero.
    watermark->setRotation(0);
    watermark->setSize(QSizeF(10.5, 20.49));
    // 10.5 rounds up to 11 and 20.49 rounds down to 20.
    EXPECT_EQ(watermark->drawRect().size(), QSizeF(11, 20));
}

TEST(Watermark, ProportionalHandleResize)
{
    struct Case {
        VQWatermarkHandle handle;
        QPointF point;
        QSizeF size;
        QPointF origin;
    } cases[] = {
        {VQWatermarkHandleBottomRight, {50, -10}, {50, 25}, {0, 75}},
        {VQWatermarkHandleBottomRight, {10, -10}, {25, 12.5}, {0, 87.5}}, // only width has the 25 floor
        {VQWatermarkHandleTopRight, {400, 999}, {400, 200}, {0, 0}},
        {VQWatermarkHandleTopLeft, {100, 0}, {100, 50}, {100, 0}},
        {VQWatermarkHandleBottomLeft, {-200, 0}, {400, 200}, {-200, -100}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.handle));
        VQWatermark watermark(VQWatermarkTypeShape);
        watermark.setSize(QSizeF(200, 100));
        watermark.setBounds(QRectF(0, 0, 1000, 1000));
        watermark.resizeByMovingHandle(c.handle, c.point, true);
        EXPECT_EQ(watermark.size(), c.size);
        EXPECT_EQ(watermark.origin(), c.origin);
        EXPECT_TRUE(watermark.shouldSave());
        // The relative width follows the rounded size over the 1000-wide bounds.
        EXPECT_DOUBLE_EQ(watermark.relativeSize().width(), std::round(c.size.width()) / 1000);
    }
}

TEST(Watermark, FreeHandleResizeAndLimits)
{
    struct Case {
        VQWatermarkHandle handle;
        QPointF point;
        QSizeF size;
        QPointF origin;
    } cases[] = {
        {VQWatermarkHandleTopLeft, {50, 150}, {150, 150}, {50, 0}},
        {VQWatermarkHandleTopLeft, {300, 150}, {25, 150}, {300, 0}}, // past the right edge: it moves
        {VQWatermarkHandleBottomRight, {120, 40}, {120, 60}, {0, 40}},
        {VQWatermarkHandleBottomLeft, {-10, 90}, {210, 25}, {-10, 90}},
        {VQWatermarkHandleNone, {500, 500}, {200, 100}, {0, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.handle));
        VQWatermark watermark(VQWatermarkTypeShape);
        watermark.setSize(QSizeF(200, 100));
        watermark.resizeByMovingHandle(c.handle, c.point, false);
        EXPECT_EQ(watermark.size(), c.size);
        EXPECT_EQ(watermark.origin(), c.origin);
    }

    // A maximum size caps both modes and setSize itself.
    VQWatermark capped(VQWatermarkTypeImage);
    capped.setSize(QSizeF(200, 100));
    capped.setMaxSize(QSizeF(300, 150));
    capped.setHasMaxSize(true);
    capped.resizeByMovingHandle(VQWatermarkHandleTopRight, QPointF(1000, 0), true);
    EXPECT_EQ(capped.size(), QSizeF(300, 150));
    capped.setSize(QSizeF(-100, 900));
    // A width of −100 comes back as 100, and a height of 900 is cut to the 150 cap.
    EXPECT_EQ(capped.size(), QSizeF(100, 150));
}

TEST(Watermark, HitTestingAndHandles)
{
    ScreenScale plain(1);
    VQWatermark watermark(VQWatermarkTypeShape);
    watermark.setSize(QSizeF(100, 50));
    watermark.setOrigin(QPointF(10, 10));

    // Minimum edges inside, maximum edges outside; handles reach half a square beyond.
    EXPECT_TRUE(watermark.containsPoint(QPointF(10, 30), 1));
    EXPECT_TRUE(watermark.containsPoint(QPointF(60, 10), 1));
    EXPECT_FALSE(watermark.containsPoint(QPointF(60, 60), 1));
    // (6, 6) lies 4 units outside the bottom-left corner and still hits through the handle. (4.9,
    // 6) lies 5.1 units out and misses.
    EXPECT_TRUE(watermark.containsPoint(QPointF(6, 6), 1));
    EXPECT_FALSE(watermark.containsPoint(QPointF(4.9, 6), 1));

    EXPECT_EQ(watermark.handleUnderPoint(QPointF(10, 10), 1), VQWatermarkHandleBottomLeft);
    EXPECT_EQ(watermark.handleUnderPoint(QPointF(110, 10), 1), VQWatermarkHandleBottomRight);
    EXPECT_EQ(watermark.handleUnderPoint(QPointF(10, 60), 1), VQWatermarkHandleTopLeft);
    EXPECT_EQ(watermark.handleUnderPoint(QPointF(110, 60), 1), VQWatermarkHandleTopRight);
    EXPECT_EQ(watermark.handleUnderPoint(QPointF(60, 30), 1), VQWatermarkHandleNone);
    // Zoomed out, handles grow in image space.
    EXPECT_EQ(watermark.handleUnderPoint(QPointF(19, 19), 0.5), VQWatermarkHandleBottomLeft);

    // On a tiny watermark every handle square overlaps: bottom-left wins, then
    // bottom-right, then top-left, then top-right.
    VQWatermark tiny(VQWatermarkTypeShape);
    tiny.setSize(QSizeF(4, 4));
    EXPECT_EQ(tiny.handleUnderPoint(QPointF(2, 2), 1), VQWatermarkHandleBottomLeft);
    EXPECT_EQ(tiny.handleUnderPoint(QPointF(5.5, 2), 1), VQWatermarkHandleBottomRight);
    EXPECT_EQ(tiny.handleUnderPoint(QPointF(2, 5.5), 1), VQWatermarkHandleTopLeft);
    EXPECT_EQ(tiny.handleUnderPoint(QPointF(5.5, 5.5), 1), VQWatermarkHandleTopRight);
}

TEST(Watermark, CopyKeepsIdentityAndPlacementButNotEditingState)
{
    VQWatermark source(VQWatermarkTypeShape);
    source.setOrigin(QPointF(3, 4));
    source.setBounds(QRectF(0, 0, 500, 500));
    source.setEditable(true);
    source.setShouldSave(true);
    source.setHasMaxSize(true);
    source.setMaxSize(QSizeF(7, 8));
    source.setVisible(false);

    auto copy = source.copy();
    // Equality follows the uuid, which the copy keeps. Replacing the uuid below makes the two
    // unequal.
    EXPECT_TRUE(copy->isEqualToWatermark(&source));
    EXPECT_EQ(copy->origin(), source.origin());
    EXPECT_EQ(copy->relativeSize(), source.relativeSize());
    EXPECT_TRUE(copy->hasMaxSize());
    EXPECT_EQ(copy->maxSize(), QSizeF(7, 8));
    EXPECT_FALSE(copy->isVisible());
    EXPECT_FALSE(copy->isEditable());
    EXPECT_FALSE(copy->shouldSave());
    // The copy does not take the source's bounds.
    EXPECT_EQ(copy->bounds(), QRectF());

    copy->setUuid(QUuid::createUuid());
    EXPECT_FALSE(copy->isEqualToWatermark(&source));
    EXPECT_FALSE(source.isEqualToWatermark(nullptr));
}

TEST(Watermark, ArchiveRoundTrip)
{
    auto source = std::make_shared<VQWatermark>(VQWatermarkTypeImage);
    source->setTitle("Logo");
    source->setOrigin(QPointF(12.25, -3));
    source->setSize(QSizeF(640, 480));
    source->setAlpha(0.3);
    source->setRotation(12.7);
    source->setShadow(0.45);
    source->setRelativePosition(QPointF(0.125, 0.3));
    source->setRelativeSize(QSizeF(0.2, 0.15));
    source->setRelativeQuadrant(VQRelativeQuadrantTopRight);
    source->setShouldResizeProportionally(false);
    source->setShouldUseRelativeSize(false);
    source->setHasMaxSize(true);
    source->setMaxSize(QSizeF(640, 480));
    source->setVisible(false);
    source->setEditable(true);
    source->setShouldSave(true);
    source->setBounds(QRectF(0, 0, 900, 900));

    const QByteArray data = VQKeyedArchiver::archivedDataWithRootObject(
        QVariant::fromValue(std::static_pointer_cast<VQCoding>(source)));
    auto decoded = std::dynamic_pointer_cast<VQWatermark>(
        VQKeyedUnarchiver::unarchivedObject(data, {"VQWatermark"}).value<VQCodingPtr>());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->uuid(), source->uuid());
    EXPECT_EQ(decoded->title(), "Logo");
    // VQWatermarkTypeImage reads back as 1, and VQRelativeQuadrantTopRight as 3.
    EXPECT_EQ(decoded->type(), 1u);
    EXPECT_EQ(decoded->origin(), source->origin());
    EXPECT_EQ(decoded->size(), QSizeF(640, 480));
    EXPECT_EQ(decoded->alpha(), double(0.3f)); // single precision on the way
    EXPECT_EQ(decoded->rotation(), double(12.7f));
    EXPECT_EQ(decoded->shadow(), double(0.45f));
    EXPECT_EQ(decoded->relativePosition(), QPointF(0.125, 0.3));
    EXPECT_EQ(decoded->relativeSize(), QSizeF(0.2, 0.15));
    EXPECT_EQ(decoded->relativeQuadrant(), 3u);
    EXPECT_FALSE(decoded->shouldResizeProportionally());
    // Relative position was never turned off on the source, so it decodes as on.
    EXPECT_TRUE(decoded->shouldUseRelativePosition());
    EXPECT_FALSE(decoded->shouldUseRelativeSize());
    EXPECT_TRUE(decoded->hasMaxSize());
    EXPECT_EQ(decoded->maxSize(), QSizeF(640, 480));
    // Editing state is not archived; decoding makes the watermark visible.
    EXPECT_TRUE(decoded->isVisible());
    EXPECT_FALSE(decoded->isEditable());
    EXPECT_FALSE(decoded->shouldSave());
    EXPECT_EQ(decoded->bounds(), QRectF());
}
