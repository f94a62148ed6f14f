/*
 * Checks the free geometry and context helpers: rotation about a point, size comparison and aspect
 * fitting, rectangle corners and centre, the handle square under a backing-scale override, the
 * context scale inside a save/restore block, and turning a bezier path into a Quartz path.
 */
#include "graphics/VQBezierPath.h"
#include "graphics/VQGraphicsContext.h"
#include "model/VQGraphicsUtilities.h"
#include "base/VQScreen.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Rotation goes through trigonometry, so results such as cos 90° are only close to zero; the
// tolerance of 1e-9 absorbs that.
void expectPointNear(const QPointF &actual, const QPointF &expected)
{
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9);
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9);
}

// Sets the override for its scope and puts it back to 0 on destruction, so the factor does not
// carry into later tests.
struct ScreenScale {
    explicit ScreenScale(double factor) { VQScreen::setBackingScaleFactorOverride(factor); }
    ~ScreenScale() { VQScreen::setBackingScaleFactorOverride(0); }
};

} // namespace

TEST(GraphicsUtilities, RotateOnPointTurnsClockwiseAndKeepsCentre)
{
    // A 90 turn maps (1, 0) to (0, -1), which is clockwise with y up.
    expectPointNear(VQAffineTransformRotateOnPoint(90, 0, 0).map(QPointF(1, 0)), QPointF(0, -1));
    // For every angle, including negative ones, the centre of the turn maps to itself.
    for (double angle : {0.0, 17.5, 90.0, 180.0, -33.0, 271.0})
        expectPointNear(VQAffineTransformRotateOnPoint(angle, 40, -7).map(QPointF(40, -7)), QPointF(40, -7));
}

TEST(GraphicsUtilities, SizesAndCorners)
{
    // Larger is true when either side exceeds the other's, so both orders of these two sizes are
    // true; equal sizes are false.
    EXPECT_TRUE(CGSizeLargerThanSize(QSizeF(100, 100), QSizeF(150, 50)));
    EXPECT_TRUE(CGSizeLargerThanSize(QSizeF(150, 50), QSizeF(100, 100)));
    EXPECT_FALSE(CGSizeLargerThanSize(QSizeF(80, 60), QSizeF(80, 60)));

    // 200×100 into 300×300 scales by 1.5 to 300×150; the last case shows small sizes are enlarged
    // too, 10×5 by 100.
    EXPECT_EQ(VQMakeSizeWithAspectRatioInsideSize(QSizeF(200, 100), QSizeF(300, 300)), QSizeF(300, 150));
    EXPECT_EQ(VQMakeSizeWithAspectRatioInsideSize(QSizeF(100, 200), QSizeF(300, 300)), QSizeF(150, 300));
    EXPECT_EQ(VQMakeSizeWithAspectRatioInsideSize(QSizeF(10, 5), QSizeF(1000, 1000)), QSizeF(1000, 500));

    // Corners come as min x with min y, min x with max y, max x with min y, then max x with max y.
    const auto corners = VQRectCorners(QRectF(10, 20, 30, 40));
    EXPECT_EQ(corners[0], QPointF(10, 20));
    EXPECT_EQ(corners[1], QPointF(10, 60));
    EXPECT_EQ(corners[2], QPointF(40, 20));
    EXPECT_EQ(corners[3], QPointF(40, 60));
    EXPECT_EQ(VQRectCenter(QRectF(10, 20, 30, 40)), QPointF(25, 40));
}

TEST(GraphicsUtilities, HandleSquareFollowsScaleAndBackingFactor)
{
    {
        ScreenScale retina(2);
        // The square is centred on the point and its side doubles with the backing factor: 10 at
        // factor 2, 5 at factor 1, so 50 − 2.5 = 47.5.
        EXPECT_EQ(unscaledHandleBoundsAtPoint(QPointF(50, 50), 2), QRectF(45, 45, 10, 10));
    }
    {
        ScreenScale plain(1);
        EXPECT_EQ(unscaledHandleBoundsAtPoint(QPointF(50, 50), 2), QRectF(47.5, 47.5, 5, 5));
    }
}

TEST(GraphicsUtilities, ContextScaleAndSavedState)
{
    auto context = VQGraphicsContext::createBitmapContext(20, 20);
    ASSERT_TRUE(context);
    EXPECT_DOUBLE_EQ(VQContextGetScale(*context), 1.0);
    // The block runs between save and restore, so the scale of 3 and alpha of 0.2 are gone once it
    // returns.
    CGContextSaveStateWithCompletion(*context, [&] {
        context->scaleCTM(3, 3);
        context->setAlpha(0.2);
        EXPECT_DOUBLE_EQ(VQContextGetScale(*context), 3.0);
    });
    EXPECT_DOUBLE_EQ(VQContextGetScale(*context), 1.0);
    EXPECT_DOUBLE_EQ(context->alpha(), 1.0);
}

TEST(GraphicsUtilities, QuartzPathConversion)
{
    VQBezierPath empty;
    // An empty path gives null, as does the path with a NaN coordinate below.
    EXPECT_EQ(empty.copyQuartzPath(), nullptr);

    VQBezierPath triangle;
    triangle.moveToPoint(QPointF(0, 0));
    triangle.lineToPoint(QPointF(30, 0));
    triangle.lineToPoint(QPointF(0, 30));
    auto path = triangle.copyQuartzPath();
    ASSERT_TRUE(path);
    // The hypotenuse runs from (30, 0) to (0, 30): (8, 8) has x + y = 16 and is inside, (25, 25)
    // has 50 and is outside.
    EXPECT_TRUE(path->containsPoint(QPointF(8, 8)));
    EXPECT_FALSE(path->containsPoint(QPointF(25, 25)));

    VQBezierPath broken;
    broken.moveToPoint(QPointF(NAN, 0));
    broken.lineToPoint(QPointF(1, 1));
    EXPECT_EQ(broken.copyQuartzPath(), nullptr);
}
