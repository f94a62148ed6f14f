#include "TestSupport.h"
#include "archive/VQKeyedArchiver.h"
#include "archive/VQKeyedUnarchiver.h"
#include "graphics/VQGraphicsContext.h"
#include "model/VQImageWatermark.h"
#include "model/VQShapeWatermark.h"
#include "model/VQTextWatermark.h"
#include "model/VQWatermarkTiling.h"

#include <gtest/gtest.h>

#include <QDir>

#include <cmath>

namespace {

// A picture watermark that keeps its picture in memory (no image folder involved).
std::shared_ptr<VQImageWatermark> solidMark(QSizeF size, double rotation = 0)
{
    auto mark = std::static_pointer_cast<VQImageWatermark>(VQImageWatermark::imageWatermark()->renderingCopy());
    QImage picture(int(size.width()), int(size.height()), QImage::Format_ARGB32);
    picture.fill(Qt::black);
    mark->setImage(picture);
    mark->setRotation(rotation);
    mark->setAlpha(1);
    mark->setVisible(true);
    return mark;
}

// The pixels of the photo left white by a rendering.
double uncoveredFraction(const QImage &image)
{
    qint64 white = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            white += qGray(image.pixel(x, y)) > 128;
    return double(white) / (qint64(image.width()) * image.height());
}

QImage renderOn(VQWatermark &mark, QSize photo)
{
    auto context = VQGraphicsContext::createBitmapContext(photo.width(), photo.height());
    context->setFillColor(Qt::white);
    context->fillRect(QRectF(0, 0, photo.width(), photo.height()));
    mark.renderInContext(*context);
    return context->createImage();
}

double distanceToRect(QPointF p, const QRectF &r)
{
    const double dx = std::max({r.x() - p.x(), 0.0, p.x() - (r.x() + r.width())});
    const double dy = std::max({r.y() - p.y(), 0.0, p.y() - (r.y() + r.height())});
    return std::hypot(dx, dy);
}

} // namespace

// With no gap between them the tiles pave the plane, so every pixel of the photo is inked,
// whatever the photo's shape, the angle, and where the one mark sits on it.
TEST(WatermarkTiling, TilesCoverEveryPhotoEdgeToEdge)
{
    struct Case {
        const char *name;
        QSize photo;
        double angle;
        QPointF markOrigin;
        double rotation;
    };
    const Case cases[] = {
        {"landscape", {600, 400}, 30, {40, 30}, 0},
        {"portrait", {400, 600}, 30, {300, 500}, 0},
        {"square", {500, 500}, -45, {200, 200}, 0},
        {"panorama 10:1", {1500, 150}, 30, {1400, 10}, 0},
        {"tall 1:10", {150, 1500}, 75, {10, 700}, 0},
        {"upright lattice", {600, 400}, 0, {0, 0}, 0},
        {"quarter turn", {600, 400}, 90, {550, 350}, 0},
        {"upside down", {400, 600}, 180, {100, 100}, 0},
        {"mark near a corner", {600, 400}, 30, {560, 370}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto mark = solidMark(QSizeF(60, 24), c.rotation);
        mark->setBounds(QRectF(0, 0, c.photo.width(), c.photo.height()));
        mark->setOrigin(c.markOrigin);
        VQWatermarkTiling tiling;
        tiling.setEnabled(true);
        tiling.setAngle(c.angle);
        tiling.setSpacing(0);
        mark->setTiling(tiling);
        // Seams between tiles may leave a few half-covered pixels, no more.
        EXPECT_LT(uncoveredFraction(renderOn(*mark, c.photo)), 0.002);

        // Untiled, the same mark covers only its own rectangle.
        mark->setTiling(VQWatermarkTiling());
        EXPECT_GT(uncoveredFraction(renderOn(*mark, c.photo)), 0.9);
    }
}

// Each tile answered reaches the photo (none drawn far off it), and a gap between tiles
// leaves the photo visible between them.
TEST(WatermarkTiling, OnlyTilesTouchingThePhotoAreDrawn)
{
    struct Case {
        QRectF photo;
        QRectF mark;
        double angle;
        double spacing;
    };
    const Case cases[] = {
        {{0, 0, 6000, 600}, {100, 100, 200, 60}, 30, 0.5},
        {{0, 0, 600, 6000}, {100, 100, 200, 60}, -60, 1},
        {{0, 0, 4000, 3000}, {3000, 2000, 400, 100}, 45, 0.25},
        {{0, 0, 3000, 4000}, {10, 10, 50, 50}, 0, 2},
    };
    for (const Case &c : cases) {
        VQWatermarkTiling tiling;
        tiling.setEnabled(true);
        tiling.setAngle(c.angle);
        tiling.setSpacing(c.spacing);
        const QList<QTransform> tiles = tiling.tileTransforms(c.mark, c.photo);
        ASSERT_FALSE(tiles.isEmpty());
        EXPECT_TRUE(tiles.first().isIdentity() || tiles.first().map(c.mark.center()) == c.mark.center());
        const double reach = std::hypot(c.mark.width(), c.mark.height()) / 2;
        for (const QTransform &tile : tiles)
            EXPECT_LE(distanceToRect(tile.map(c.mark.center()), c.photo), reach + 1e-6);
        // Enough tiles for the photo's area and not many more.
        const double cell = c.mark.width() * (1 + c.spacing) * c.mark.height() * (1 + c.spacing);
        const double area = c.photo.width() * c.photo.height();
        const double perimeter = 2 * (c.photo.width() + c.photo.height());
        EXPECT_GE(tiles.size(), area / cell * 0.9);
        EXPECT_LE(tiles.size(), (area + perimeter * 2 * reach + 4 * reach * reach) / cell + 2);
    }

    auto mark = solidMark(QSizeF(40, 40));
    mark->setBounds(QRectF(0, 0, 400, 300));
    VQWatermarkTiling tiling;
    tiling.setEnabled(true);
    tiling.setSpacing(1);
    mark->setTiling(tiling);
    const double uncovered = uncoveredFraction(renderOn(*mark, QSize(400, 300)));
    EXPECT_GT(uncovered, 0.6); // one cell in four is ink
    EXPECT_LT(uncovered, 0.9);
}

// A tiny mark on a large photo would need millions of tiles: the lattice spreads out.
TEST(WatermarkTiling, TileCountIsBounded)
{
    VQWatermarkTiling tiling;
    tiling.setEnabled(true);
    const QList<QTransform> tiles = tiling.tileTransforms(QRectF(0, 0, 1, 1), QRectF(0, 0, 6000, 4000));
    EXPECT_GT(tiles.size(), VQWatermarkTiling::kMaximumTiles / 2);
    EXPECT_LT(tiles.size(), VQWatermarkTiling::kMaximumTiles * 3 / 2);

    // Nothing to tile: no area, or sizes that are not numbers.
    EXPECT_TRUE(tiling.tileTransforms(QRectF(0, 0, 0, 10), QRectF(0, 0, 100, 100)).isEmpty());
    EXPECT_TRUE(tiling.tileTransforms(QRectF(0, 0, 10, 10), QRectF(0, 0, 100, 0)).isEmpty());
    EXPECT_TRUE(tiling.tileTransforms(QRectF(0, 0, NAN, 10), QRectF(0, 0, 100, 100)).isEmpty());
    EXPECT_TRUE(tiling.tileTransforms(QRectF(0, 0, 10, 10), QRectF(0, 0, INFINITY, 100)).isEmpty());
}

TEST(WatermarkTiling, SettersKeepValuesSane)
{
    VQWatermarkTiling tiling;
    EXPECT_FALSE(tiling.isEnabled());
    EXPECT_EQ(tiling.angle(), 30);
    EXPECT_EQ(tiling.spacing(), 0.5);
    const struct {
        double angle, expected;
    } angles[] = {{45, 45}, {390, 30}, {-190, 170}, {180, 180}, {-180, 180}, {NAN, 180}, {INFINITY, 180}};
    for (const auto &a : angles) {
        tiling.setAngle(a.angle);
        EXPECT_DOUBLE_EQ(tiling.angle(), a.expected) << a.angle;
    }
    const struct {
        double spacing, expected;
    } spacings[] = {{0.3, 0.3}, {-1, 0}, {50, VQWatermarkTiling::kMaximumSpacing}, {NAN, VQWatermarkTiling::kMaximumSpacing}};
    for (const auto &s : spacings) {
        tiling.setSpacing(s.spacing);
        EXPECT_DOUBLE_EQ(tiling.spacing(), s.expected) << s.spacing;
    }

    EXPECT_TRUE(VQWatermarkTiling::canTile(VQTextWatermark::textWatermark().get()));
    EXPECT_TRUE(VQWatermarkTiling::canTile(VQImageWatermark::imageWatermark().get()));
    const auto square = VQShapeWatermark::squareShapeWatermark();
    EXPECT_FALSE(VQWatermarkTiling::canTile(square.get()));
    EXPECT_FALSE(VQWatermarkTiling::apply(square.get(), tiling));
    EXPECT_FALSE(VQWatermarkTiling::of(square.get()).isEnabled());
}

// Tiling travels as three extra keys of the archived watermark, and only when on: an
// untiled mark archives exactly as before, which older readers take as they always did.
TEST(WatermarkTiling, ArchiveRoundTripWithExtraKeysOnly)
{
    VQTestContainer container;
    const auto archive = [](const VQWatermarkPtr &mark) {
        return VQKeyedArchiver::archivedDataWithRootObject(QVariant::fromValue(std::static_pointer_cast<VQCoding>(mark)));
    };
    const auto restore = [](const QByteArray &data) {
        return std::dynamic_pointer_cast<VQWatermark>(
            VQKeyedUnarchiver::unarchivedObject(data, {"VQTextWatermark", "VQImageWatermark"}).value<VQCodingPtr>());
    };
    const VQWatermarkPtr marks[] = {VQTextWatermark::textWatermark(), VQImageWatermark::imageWatermark()};
    for (const VQWatermarkPtr &mark : marks) {
        SCOPED_TRACE(mark->archiveClassName().toStdString());
        const QByteArray plain = archive(mark);
        EXPECT_FALSE(plain.contains(kVQWatermarkTiledKey));
        EXPECT_FALSE(VQWatermarkTiling::of(restore(plain).get()).isEnabled());

        VQWatermarkTiling tiling;
        tiling.setEnabled(true);
        tiling.setAngle(-15);
        tiling.setSpacing(1.25);
        VQWatermarkTiling::apply(mark.get(), tiling);
        const QByteArray tiled = archive(mark);
        EXPECT_TRUE(tiled.contains(kVQWatermarkTiledKey));
        EXPECT_TRUE(tiled.contains(kVQWatermarkTileAngleKey));
        EXPECT_TRUE(tiled.contains(kVQWatermarkTileSpacingKey));
        const VQWatermarkPtr back = restore(tiled);
        ASSERT_TRUE(back);
        EXPECT_EQ(VQWatermarkTiling::of(back.get()), tiling);
        EXPECT_EQ(VQWatermarkTiling::of(back->copy().get()), tiling);
        EXPECT_EQ(VQWatermarkTiling::of(back->renderingCopy().get()), tiling);
    }
}
