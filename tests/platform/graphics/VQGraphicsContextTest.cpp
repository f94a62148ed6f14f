#include "graphics/VQGraphicsContext.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace {

std::unique_ptr<VQGraphicsContext> bitmap(int w = 100, int h = 100)
{
    auto ctx = VQGraphicsContext::createBitmapContext(w, h);
    EXPECT_NE(ctx, nullptr);
    return ctx;
}

// The pixel at (x, y) of user space (y up) of a bitmap of the given height.
QColor userPixel(const QImage &img, int x, int y)
{
    return img.pixelColor(x, img.height() - 1 - y);
}

bool isColor(const QColor &c, const QColor &expected, int tolerance = 2)
{
    const QColor e = expected.toRgb(), a = c.toRgb();
    return std::abs(a.red() - e.red()) <= tolerance && std::abs(a.green() - e.green()) <= tolerance
        && std::abs(a.blue() - e.blue()) <= tolerance && std::abs(a.alpha() - e.alpha()) <= tolerance;
}

// Lengths of the runs of opaque and clear pixels along one image row, ignoring the
// partly covered pixels at the run edges.
std::vector<int> runs(const QImage &img, int row, int x0, int x1)
{
    std::vector<int> out;
    int len = 0;
    bool on = img.pixelColor(x0, row).alpha() > 127;
    for (int x = x0; x < x1; ++x) {
        const bool now = img.pixelColor(x, row).alpha() > 127;
        if (now != on) {
            out.push_back(len);
            len = 0;
            on = now;
        }
        ++len;
    }
    out.push_back(len);
    return out;
}

QTransform fuzzyRound(const QTransform &t)
{
    auto r = [](double v) { return std::round(v * 1e9) / 1e9 + 0.0; };
    return QTransform(r(t.m11()), r(t.m12()), r(t.m21()), r(t.m22()), r(t.dx()), r(t.dy()));
}

} // namespace

TEST(VQGraphicsContextTest, BitmapCreationAndSnapshots)
{
    EXPECT_EQ(VQGraphicsContext::createBitmapContext(0, 10), nullptr);
    EXPECT_EQ(VQGraphicsContext::createBitmapContext(10, -1), nullptr);
    EXPECT_EQ(VQGraphicsContext::createBitmapContext(10, 10, QImage::Format_Invalid), nullptr);
    EXPECT_EQ(VQGraphicsContext::createBitmapContext(10, 10, QImage::Format_Indexed8), nullptr);

    VQGraphicsContext noPainter(nullptr, 10, 1); // harmless, draws nowhere
    noPainter.fillRect(QRectF(0, 0, 10, 10));
    EXPECT_TRUE(noPainter.createImage().isNull());
    EXPECT_EQ(noPainter.bitmap(), nullptr);

    auto ctx = bitmap(30, 20);
    EXPECT_EQ(ctx->width(), 30);
    EXPECT_EQ(ctx->height(), 20);
    QImage before = ctx->createImage();
    EXPECT_EQ(before.size(), QSize(30, 20));
    EXPECT_EQ(before.pixelColor(0, 0).alpha(), 0);
    ctx->setFillColor(Qt::red);
    ctx->fillRect(QRectF(0, 0, 30, 20));
    // The earlier snapshot is a copy; a new one shows the drawing.
    EXPECT_EQ(before.pixelColor(5, 5).alpha(), 0);
    EXPECT_TRUE(isColor(ctx->createImage().pixelColor(5, 5), Qt::red));
    EXPECT_TRUE(isColor(ctx->bitmap()->pixelColor(5, 5), Qt::red));
}

TEST(VQGraphicsContextTest, UserSpaceIsYUpAndImagesDrawUpright)
{
    auto ctx = bitmap();
    ctx->setFillColor(Qt::red);
    ctx->fillRect(QRectF(0, 0, 10, 10));
    // An image whose top-left pixel is green, the rest blue, stretched over the top right.
    QImage tiny(2, 2, QImage::Format_ARGB32);
    tiny.fill(Qt::blue);
    tiny.setPixelColor(0, 0, Qt::green);
    ctx->drawImage(QRectF(50, 50, 50, 50), tiny);
    const QImage img = ctx->createImage();
    img.save("/tmp/vq-gfx-orientation.png");

    EXPECT_TRUE(isColor(img.pixelColor(0, 99), Qt::red));
    EXPECT_TRUE(isColor(img.pixelColor(9, 90), Qt::red));
    EXPECT_EQ(img.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(img.pixelColor(9, 89).alpha(), 0);
    EXPECT_TRUE(isColor(img.pixelColor(52, 2), Qt::green));   // top-left of the image rect
    EXPECT_TRUE(isColor(img.pixelColor(97, 47), Qt::blue));   // its bottom-right
    EXPECT_EQ(img.pixelColor(52, 52).alpha(), 0);             // below the rect

    // Under a flipped CTM the image turns over with everything else, and alpha applies.
    auto flipped = bitmap(10, 10);
    flipped->translateCTM(0, 10);
    flipped->scaleCTM(1, -1);
    flipped->setAlpha(0.5);
    flipped->drawImage(QRectF(0, 0, 10, 10), tiny);
    const QImage f = flipped->createImage();
    EXPECT_TRUE(isColor(f.pixelColor(1, 8), QColor(0, 255, 0, 128), 3));
    EXPECT_TRUE(isColor(f.pixelColor(1, 1), QColor(0, 0, 255, 128), 3));
}

TEST(VQGraphicsContextTest, CurrentTransformMatrix)
{
    auto ctx = bitmap();
    EXPECT_EQ(ctx->getCTM(), QTransform());
    ctx->translateCTM(10, 20);
    EXPECT_EQ(ctx->getCTM(), QTransform(1, 0, 0, 1, 10, 20));
    ctx->scaleCTM(2, 3);
    EXPECT_EQ(ctx->getCTM(), QTransform(2, 0, 0, 3, 10, 20));
    ctx->rotateCTM(M_PI / 2); // turns the user axes: x now maps to +y
    EXPECT_EQ(fuzzyRound(ctx->getCTM()), QTransform(0, 3, -2, 0, 10, 20));
    // concat applies the new transform first, to user points.
    ctx->concatCTM(QTransform::fromTranslate(1, 0));
    EXPECT_EQ(ctx->getCTM().map(QPointF(0, 0)), QPointF(10, 23));

    // Drawing follows: a unit square at (0,0) under translate(10,20) scale(2,3).
    auto draw = bitmap();
    draw->translateCTM(10, 20);
    draw->scaleCTM(2, 3);
    draw->setFillColor(Qt::red);
    draw->fillRect(QRectF(0, 0, 1, 1));
    const QImage img = draw->createImage();
    EXPECT_TRUE(isColor(userPixel(img, 11, 22), Qt::red));
    EXPECT_EQ(userPixel(img, 12, 22).alpha(), 0);
    EXPECT_EQ(userPixel(img, 11, 23).alpha(), 0);

    // A painter on a surface with device pixel ratio 2 reports the ratio in its CTM and
    // draws user units as two device pixels, still y up.
    QImage hidpi(200, 200, QImage::Format_ARGB32_Premultiplied);
    hidpi.setDevicePixelRatio(2);
    hidpi.fill(Qt::transparent);
    {
        QPainter p(&hidpi);
        VQGraphicsContext hctx(&p, 100, 2);
        EXPECT_EQ(hctx.getCTM(), QTransform::fromScale(2, 2));
        EXPECT_EQ(hctx.width(), 100);
        hctx.setFillColor(Qt::red);
        hctx.fillRect(QRectF(0, 0, 10, 10));
    }
    EXPECT_TRUE(isColor(hidpi.pixelColor(0, 199), Qt::red));
    EXPECT_TRUE(isColor(hidpi.pixelColor(19, 180), Qt::red));
    EXPECT_EQ(hidpi.pixelColor(20, 179).alpha(), 0);
}

TEST(VQGraphicsContextTest, PathsKeepTheirPlaceAndAreConsumed)
{
    auto ctx = bitmap();
    ctx->setFillColor(Qt::red);
    ctx->moveToPoint(QPointF(0, 0));
    ctx->addLineToPoint(QPointF(10, 0));
    ctx->scaleCTM(5, 5); // points already added stay where they are
    ctx->addLineToPoint(QPointF(2, 2));
    ctx->addLineToPoint(QPointF(0, 2));
    ctx->closePath();
    EXPECT_FALSE(ctx->isPathEmpty());
    ctx->fillPath();
    EXPECT_TRUE(ctx->isPathEmpty());
    ctx->fillPath(); // nothing left to fill
    const QImage img = ctx->createImage();
    EXPECT_TRUE(isColor(userPixel(img, 5, 2), Qt::red));
    EXPECT_TRUE(isColor(userPixel(img, 9, 7), Qt::red));
    EXPECT_EQ(userPixel(img, 12, 2).alpha(), 0);

    // Even-odd leaves the hole of two nested squares.
    auto eo = bitmap();
    eo->addRect(QRectF(0, 0, 60, 60));
    eo->addRect(QRectF(20, 20, 20, 20));
    eo->fillPath(VQGraphicsContext::EvenOdd);
    const QImage e = eo->createImage();
    EXPECT_EQ(userPixel(e, 30, 30).alpha(), 0);
    EXPECT_EQ(userPixel(e, 10, 10).alpha(), 255);
}

TEST(VQGraphicsContextTest, SaveRestoreRestoresTheWholeState)
{
    // The same picture drawn on a fresh context and after a save/restore pair in which
    // every state field was changed must come out identical.
    auto scene = [](VQGraphicsContext &c) {
        c.fillRect(QRectF(5, 5, 30, 20));
        c.moveToPoint(QPointF(10, 40));
        c.addLineToPoint(QPointF(90, 50));
        c.addLineToPoint(QPointF(10, 60)); // a sharp join: miter limit and join show
        c.strokePath();
        c.moveToPoint(QPointF(20, 80));
        c.addLineToPoint(QPointF(80, 80));
        c.strokePath(); // caps and dashes show
    };

    auto fresh = bitmap();
    scene(*fresh);

    auto ctx = bitmap();
    ctx->saveGState();
    ctx->translateCTM(3, 7);
    ctx->scaleCTM(1.5, 0.5);
    ctx->setAlpha(0.3);
    ctx->setFillColor(Qt::blue);
    ctx->setStrokeColor(Qt::green);
    ctx->setLineWidth(7);
    ctx->setLineDash(2, {4, 2});
    ctx->setLineCap(Qt::RoundCap);
    ctx->setLineJoin(Qt::RoundJoin);
    ctx->setMiterLimit(1);
    ctx->setShouldAntialias(false);
    ctx->setShadow(QSizeF(4, -4), 3, Qt::black);
    ctx->clipToRect(QRectF(0, 0, 10, 10));
    ctx->saveGState(); // nested pairs unwind too
    ctx->clipToRect(QRectF(2, 2, 3, 3));
    ctx->setFillColor(Qt::yellow);
    ctx->fillRect(QRectF(0, 0, 100, 100));
    ctx->restoreGState();
    scene(*ctx);
    ctx->restoreGState();
    ctx->restoreGState(); // unbalanced: ignored
    ctx->clearRect(QRectF(0, 0, 100, 100));
    EXPECT_EQ(ctx->createImage().pixelColor(99, 99).alpha(), 0);
    EXPECT_EQ(ctx->alpha(), 1.0);
    EXPECT_EQ(ctx->lineWidth(), 1.0);
    EXPECT_EQ(ctx->getCTM(), QTransform());
    scene(*ctx);

    EXPECT_EQ(ctx->createImage(), fresh->createImage());
}

TEST(VQGraphicsContextTest, ClipsIntersectAndEndWithTheirState)
{
    auto ctx = bitmap();
    ctx->setFillColor(Qt::red);
    ctx->saveGState();
    ctx->clipToRect(QRectF(10, 10, 40, 40));
    ctx->translateCTM(35, 35); // the clip stays where it was set
    ctx->addEllipseInRect(QRectF(-25, -25, 50, 50));
    ctx->clipToPath();
    ctx->translateCTM(-35, -35);
    ctx->fillRect(QRectF(0, 0, 100, 100));
    ctx->restoreGState();
    ctx->setFillColor(Qt::blue);
    ctx->fillRect(QRectF(90, 90, 10, 10)); // outside both clips, drawn after restore

    const QImage img = ctx->createImage();
    img.save("/tmp/vq-gfx-clip.png");
    EXPECT_TRUE(isColor(userPixel(img, 30, 30), Qt::red));
    EXPECT_TRUE(isColor(userPixel(img, 45, 35), Qt::red));   // inside rect and circle
    EXPECT_EQ(userPixel(img, 12, 12).alpha(), 0);            // in the rect, outside the circle
    EXPECT_EQ(userPixel(img, 55, 35).alpha(), 0);            // in the circle, outside the rect
    EXPECT_TRUE(isColor(userPixel(img, 95, 95), Qt::blue));

    // A clip to an empty path leaves nothing to draw on.
    auto none = bitmap(10, 10);
    none->clipToPath();
    none->fillRect(QRectF(0, 0, 10, 10));
    EXPECT_EQ(none->createImage().pixelColor(5, 5).alpha(), 0);
}

TEST(VQGraphicsContextTest, LinearGradientStaysInClipAndSegment)
{
    const VQGradient gradient({Qt::black, Qt::white});
    struct Case {
        int options;
        bool beforeDrawn, afterDrawn;
    };
    for (const Case &c : {Case{0, false, false},
                          Case{VQGraphicsContext::DrawsBeforeStart, true, false},
                          Case{VQGraphicsContext::DrawsAfterEnd, false, true},
                          Case{VQGraphicsContext::DrawsBeforeStart | VQGraphicsContext::DrawsAfterEnd,
                               true, true}}) {
        SCOPED_TRACE(c.options);
        auto ctx = bitmap();
        ctx->clipToRect(QRectF(0, 20, 100, 60));
        // Vertical, going up: black at y = 30, white at y = 70.
        ctx->drawLinearGradient(gradient, QPointF(50, 30), QPointF(50, 70), c.options);
        const QImage img = ctx->createImage();
        if (c.options == 0)
            img.save("/tmp/vq-gfx-gradient.png");
        EXPECT_TRUE(isColor(userPixel(img, 50, 31), QColor(6, 6, 6), 8));
        EXPECT_TRUE(isColor(userPixel(img, 50, 69), QColor(249, 249, 249), 8));
        EXPECT_TRUE(isColor(userPixel(img, 10, 50), QColor(128, 128, 128), 6));
        EXPECT_EQ(userPixel(img, 50, 25).alpha() == 255, c.beforeDrawn);
        EXPECT_EQ(userPixel(img, 50, 75).alpha() == 255, c.afterDrawn);
        if (c.beforeDrawn) {
            EXPECT_TRUE(isColor(userPixel(img, 50, 25), Qt::black));
        }
        if (c.afterDrawn) {
            EXPECT_TRUE(isColor(userPixel(img, 50, 75), Qt::white));
        }
        EXPECT_EQ(userPixel(img, 50, 10).alpha(), 0); // outside the clip
        EXPECT_EQ(userPixel(img, 50, 90).alpha(), 0);
    }

    // Under a rotated CTM the gradient follows user space.
    auto turned = bitmap();
    turned->translateCTM(100, 0);
    turned->rotateCTM(M_PI / 2); // user x runs up the surface
    turned->drawLinearGradient(VQGradient({Qt::red, Qt::blue}), QPointF(20, 0), QPointF(80, 0));
    const QImage t = turned->createImage();
    EXPECT_TRUE(isColor(userPixel(t, 50, 21), Qt::red, 12));
    EXPECT_TRUE(isColor(userPixel(t, 50, 79), Qt::blue, 12));
    EXPECT_EQ(userPixel(t, 50, 10).alpha(), 0);
    EXPECT_EQ(userPixel(t, 50, 90).alpha(), 0);
}

TEST(VQGraphicsContextTest, StrokesFollowUserSpaceWidthsAndDashes)
{
    struct Case {
        const char *name;
        double scale, width;
        QVector<double> dash;
        int expectedRun, expectedThickness;
    };
    const Case cases[] = {
        {"solid", 1, 2, {}, 0, 2},
        {"dash in user units", 1, 2, {3, 3}, 3, 2},
        {"wide pen", 1, 6, {4, 4}, 4, 6},
        {"scaled CTM", 2, 2, {3, 3}, 6, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto ctx = bitmap(120, 40);
        ctx->setShouldAntialias(false);
        ctx->scaleCTM(c.scale, c.scale);
        ctx->setLineWidth(c.width);
        ctx->setLineDash(0, c.dash);
        ctx->moveToPoint(QPointF(0, 10 / c.scale));
        ctx->addLineToPoint(QPointF(120 / c.scale, 10 / c.scale));
        ctx->strokePath();
        const QImage img = ctx->createImage();
        int thickness = 0;
        for (int y = 0; y < 40; ++y)
            thickness += userPixel(img, 0, y).alpha() > 127;
        EXPECT_EQ(thickness, c.expectedThickness);
        const std::vector<int> r = runs(img, img.height() - 1 - 10 + (c.expectedThickness > 2 ? 1 : 0), 0, 120);
        if (c.dash.isEmpty()) {
            EXPECT_EQ(r, std::vector<int>{120});
            continue;
        }
        ASSERT_GT(r.size(), 6u);
        for (size_t i = 1; i + 1 < r.size(); ++i)
            EXPECT_NEAR(r[i], c.expectedRun, 1) << "run " << i;
    }

    // Round caps reach half the width past the end; butt caps do not.
    auto capped = bitmap(40, 20);
    capped->setLineWidth(8);
    capped->setLineCap(Qt::RoundCap);
    capped->moveToPoint(QPointF(10, 10));
    capped->addLineToPoint(QPointF(30, 10));
    capped->strokePath();
    capped->setStrokeColor(Qt::transparent);
    EXPECT_EQ(userPixel(capped->createImage(), 7, 10).alpha(), 255);
    auto butt = bitmap(40, 20);
    butt->setLineWidth(8);
    butt->moveToPoint(QPointF(10, 10));
    butt->addLineToPoint(QPointF(30, 10));
    butt->strokePath();
    EXPECT_EQ(userPixel(butt->createImage(), 7, 10).alpha(), 0);
}

TEST(VQGraphicsContextTest, AlphaMultipliesDrawing)
{
    auto ctx = bitmap(10, 10);
    ctx->setAlpha(0.5);
    ctx->setFillColor(QColor(255, 0, 0, 128));
    ctx->fillRect(QRectF(0, 0, 10, 10));
    EXPECT_NEAR(ctx->createImage().pixelColor(5, 5).alpha(), 64, 2);
}

TEST(VQGraphicsContextTest, ShadowsFallUnderTheShapeOffsetAndBlurred)
{
    // Sharp shadow, offset right and down (y up: negative y is down).
    auto sharp = bitmap();
    sharp->setShadow(QSizeF(10, -10), 0, Qt::blue);
    sharp->setFillColor(Qt::red);
    sharp->fillRect(QRectF(20, 40, 30, 30));
    const QImage s = sharp->createImage();
    EXPECT_TRUE(isColor(userPixel(s, 35, 55), Qt::red));      // the shape covers its shadow
    EXPECT_TRUE(isColor(userPixel(s, 55, 35), Qt::blue));     // shadow below right
    EXPECT_EQ(userPixel(s, 15, 75).alpha(), 0);               // nothing above left
    EXPECT_EQ(userPixel(s, 62, 35).alpha(), 0);

    // Blurred shadow with no offset: a soft halo that fades within a few sigma.
    auto soft = bitmap();
    soft->setShadow(QSizeF(0, 0), 8, QColor(0, 0, 0, 255));
    soft->setStrokeColor(Qt::red);
    soft->setLineWidth(4);
    soft->strokeRect(QRectF(30, 30, 40, 40));
    const QImage b = soft->createImage();
    b.save("/tmp/vq-gfx-shadow.png");
    const int near = userPixel(b, 50, 74).alpha(); // 2 units outside the stroke
    const int far = userPixel(b, 50, 80).alpha();
    EXPECT_GT(near, 40);
    EXPECT_LT(near, 255);
    EXPECT_LT(far, near);
    EXPECT_EQ(userPixel(b, 50, 97).alpha(), 0);               // beyond 3 sigma
    EXPECT_TRUE(isColor(userPixel(b, 50, 70), Qt::red));

    // The shadow goes with its state.
    soft->clearRect(QRectF(0, 0, 100, 100));
    soft->setShadow(QSizeF(), 0, QColor()); // switched off
    soft->saveGState();
    soft->setShadow(QSizeF(5, 5), 2, Qt::black);
    soft->restoreGState();
    soft->fillRect(QRectF(40, 40, 10, 10));
    EXPECT_EQ(userPixel(soft->createImage(), 53, 53).alpha(), 0);
}

TEST(VQGraphicsContextTest, PainterContextsKeepThePaintersOwnState)
{
    QImage img(100, 100, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.translate(10, 0);
    p.setClipRect(QRect(0, 0, 50, 100)); // device x 10..60
    {
        VQGraphicsContext ctx(&p, 100, 1);
        ctx.setFillColor(Qt::red);
        ctx.fillRect(QRectF(-100, 0, 300, 10)); // the painter's clip still holds
        // Direct painting gets the current state: user space, alpha and clip.
        ctx.clipToRect(QRectF(0, 20, 20, 20));
        ctx.setAlpha(0.5);
        QPainter *raw = ctx.painter();
        raw->fillRect(QRectF(0, 20, 100, 10), Qt::blue);
    }
    // The painter is handed back as it was given.
    EXPECT_EQ(p.worldTransform(), QTransform::fromTranslate(10, 0));
    EXPECT_EQ(p.opacity(), 1.0);
    EXPECT_EQ(p.clipBoundingRect(), QRectF(0, 0, 50, 100));
    p.end();

    EXPECT_EQ(img.pixelColor(5, 95).alpha(), 0);
    EXPECT_TRUE(isColor(img.pixelColor(15, 95), Qt::red));
    EXPECT_TRUE(isColor(img.pixelColor(59, 95), Qt::red));
    EXPECT_EQ(img.pixelColor(61, 95).alpha(), 0);
    EXPECT_NEAR(img.pixelColor(15, 75).alpha(), 128, 2);
    EXPECT_EQ(img.pixelColor(35, 75).alpha(), 0);
}
