#include "model/VQArrowWatermark.h"
#include "graphics/VQGraphicsContext.h"
#include "model/VQPreset.h"

#include <gtest/gtest.h>

namespace {

std::shared_ptr<VQArrowWatermark> arrow(QPointF begin, QPointF end, QRectF bounds = QRectF(0, 0, 1000, 800))
{
    auto watermark = VQArrowWatermark::arrowWatermark();
    watermark->setBounds(bounds);
    watermark->setBeginPoint(begin);
    watermark->setEndPoint(end);
    return watermark;
}

QPointF element(const VQBezierPath &path, int index)
{
    QPointF points[3];
    path.elementAtIndex(index, points);
    return points[0];
}

void expectNear(QPointF actual, QPointF expected, double tolerance, const char *what)
{
    EXPECT_NEAR(actual.x(), expected.x(), tolerance) << what;
    EXPECT_NEAR(actual.y(), expected.y(), tolerance) << what;
}

} // namespace

TEST(ArrowWatermark, Factory)
{
    auto watermark = VQArrowWatermark::arrowWatermark();
    EXPECT_EQ(watermark->type(), unsigned(VQWatermarkTypeArrow));
    EXPECT_EQ(watermark->title(), "Arrow");
    EXPECT_EQ(watermark->strokeColor(), QColor(Qt::black));
    EXPECT_EQ(watermark->strokeThickness(), 10.0);
    EXPECT_FALSE(watermark->shouldUseRelativePosition());
    EXPECT_FALSE(watermark->shouldUseRelativeSize());
    EXPECT_TRUE(watermark->isVisible());
    EXPECT_EQ(watermark->beginPoint(), QPointF(0, 200));
    EXPECT_EQ(watermark->endPoint(), QPointF(200, 0));
}

// Each head stroke reaches 40 back and 40 sideways from the tip, a quarter degree off the
// shaft's axis.
TEST(ArrowWatermark, HeadWings)
{
    struct Case {
        QPointF begin, end, wing1, wing2;
        QSizeF size;
        bool right, down;
    } cases[] = {
        {{0, 100}, {300, 100}, {260, 140}, {260, 60}, {300, 0}, true, false},
        {{100, 0}, {100, 300}, {60, 260}, {140, 260}, {0, 300}, false, true},
        {{300, 100}, {0, 100}, {40, 60}, {40, 140}, {300, 0}, false, false},
    };
    for (const Case &c : cases) {
        auto watermark = arrow(c.begin, c.end);
        EXPECT_EQ(watermark->size(), c.size);
        EXPECT_EQ(watermark->pointsRight(), c.right);
        EXPECT_EQ(watermark->pointsDown(), c.down);
        const VQBezierPath path = watermark->bezierPathForDrawing();
        ASSERT_EQ(path.elementCount(), 6);
        EXPECT_EQ(element(path, 0), c.begin);
        EXPECT_EQ(element(path, 1), c.end);
        expectNear(element(path, 2), c.wing1, 0.35, "first wing");
        expectNear(element(path, 4), c.wing2, 0.35, "second wing");
        EXPECT_NE(element(path, 2), c.wing1); // the angle is not exactly a right one
    }
    // Drawn in the space of the bounds: the path moves with their origin.
    auto moved = arrow({0, 100}, {300, 100}, QRectF(50, 20, 1000, 800));
    EXPECT_EQ(element(moved->bezierPathForDrawing(), 0), QPointF(50, 120));
}

TEST(ArrowWatermark, HandlesAreTheTwoEnds)
{
    auto watermark = arrow({100, 100}, {300, 200}, QRectF(0, 0, 1000, 800));
    EXPECT_EQ(watermark->handleUnderPoint({102, 98}, 1.0), VQWatermarkHandleTopLeft);
    EXPECT_EQ(watermark->handleUnderPoint({299, 201}, 1.0), VQWatermarkHandleBottomRight);
    EXPECT_EQ(watermark->handleUnderPoint({300, 100}, 1.0), VQWatermarkHandleNone); // a frame corner
    // Ends on top of each other: the begin answers first.
    auto tiny = arrow({100, 100}, {103, 102});
    EXPECT_EQ(tiny->handleUnderPoint({102, 101}, 1.0), VQWatermarkHandleTopLeft);

    // Handle 4 moves the end, 1 the begin; others nothing. Dragging the begin past the end
    // turns the arrow and keeps both ends where they were put.
    watermark->resizeByMovingHandle(VQWatermarkHandleBottomRight, {400, 150});
    EXPECT_EQ(watermark->endPoint(), QPointF(400, 150));
    watermark->resizeByMovingHandle(VQWatermarkHandleTopRight, {0, 0});
    watermark->resizeByMovingHandle(VQWatermarkHandleBottomLeft, {0, 0});
    EXPECT_EQ(watermark->beginPoint(), QPointF(100, 100));
    watermark->resizeByMovingHandle(VQWatermarkHandleTopLeft, {500, 180});
    EXPECT_EQ(watermark->beginPoint(), QPointF(500, 180));
    EXPECT_EQ(watermark->endPoint(), QPointF(400, 150));
    EXPECT_FALSE(watermark->pointsRight());
    EXPECT_FALSE(watermark->pointsDown());
    EXPECT_EQ(watermark->origin(), QPointF(400, 150));
    EXPECT_EQ(watermark->size(), QSizeF(100, 30));
}

TEST(ArrowWatermark, RelativeEndsFollowTheImage)
{
    auto watermark = VQArrowWatermark::arrowWatermark();
    watermark->setRelativeBeginning(QSizeF(0.25, 0.5));
    watermark->setRelativeEnding(QSizeF(0.75, 0.5));
    struct Case {
        QRectF bounds;
        QPointF begin, end;
    } cases[] = {
        {QRectF(0, 0, 1000, 800), {250, 400}, {750, 400}},
        {QRectF(0, 0, 2000, 1000), {500, 500}, {1500, 500}},
    };
    for (const Case &c : cases) {
        watermark->setBounds(c.bounds);
        EXPECT_EQ(watermark->beginPoint(), c.begin);
        EXPECT_EQ(watermark->endPoint(), c.end);
    }
    // Moving recomputes the fractions; an end on the left edge stops the following.
    watermark->offsetOriginBy(-500, 0);
    EXPECT_EQ(watermark->relativeBeginning(), QSizeF(0, 0.5));
    EXPECT_FALSE(watermark->hasRelativePosition());
    watermark->setBounds(QRectF(0, 0, 1000, 800));
    EXPECT_EQ(watermark->beginPoint(), QPointF(0, 500));
}

TEST(ArrowWatermark, ClickOnTheStrokedOutline)
{
    auto watermark = arrow({0, 100}, {300, 100});
    watermark->setStrokeThickness(10);
    struct Case {
        QPointF point;
        bool hit;
    } cases[] = {
        {{150, 104}, true},  // within half the stroke width, outside the flat spanned rectangle
        {{150, 96}, true},
        {{150, 106}, false},
        {{270, 130}, true},  // on a head stroke
        {{200, 160}, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(watermark->containsPoint(c.point, 1.0), c.hit) << c.point.x() << "," << c.point.y();
}

// Shaft and head in the colour, handles on the ends when selected, no frame.
TEST(ArrowWatermark, Drawing)
{
    auto watermark = arrow({20, 100}, {180, 100}, QRectF(0, 0, 200, 200));
    watermark->setStrokeColor(Qt::blue);
    watermark->setEditable(true);
    auto context = VQGraphicsContext::createBitmapContext(200, 200);
    watermark->renderInContext(*context);
    const QImage out = context->createImage();
    const auto at = [&](int x, int y) { return out.pixelColor(x, out.height() - 1 - y); };
    EXPECT_EQ(at(100, 100), QColor(Qt::blue));
    EXPECT_EQ(at(100, 103), QColor(Qt::blue));
    EXPECT_EQ(at(100, 110).alpha(), 0);
    EXPECT_EQ(at(150, 130), QColor(Qt::blue)); // the upper wing
    // The handles are light squares on the ends; the base's frame is not drawn.
    EXPECT_GT(at(178, 97).red(), 200);
    EXPECT_GT(at(178, 97).green(), 200);
    EXPECT_EQ(at(60, 99).red(), 0);
}
