// Bitmap contexts that take over a picture's pixels and hand out their bitmap without a
// copy, and the exact shape of a blurred shadow.

#include "graphics/VQGraphicsContext.h"

#include <gtest/gtest.h>

#include <QColorSpace>

#include <cmath>

TEST(VQGraphicsContextBitmap, TakesOverAPictureWithoutItsMetadataAndHandsItOut)
{
    QImage picture(40, 30, QImage::Format_ARGB32_Premultiplied);
    picture.fill(qRgba(0, 0, 128, 128)); // translucent: alpha must survive
    picture.setText(QStringLiteral("Description"), QStringLiteral("from the decoder"));
    picture.setDotsPerMeterX(11811);
    picture.setColorSpace(QColorSpace::DisplayP3);
    const QImage kept = picture; // the caller still shares the pixels

    auto context = VQGraphicsContext::createBitmapContextWithImage(picture, QImage::Format_ARGB32_Premultiplied);
    ASSERT_NE(context, nullptr);
    const QImage *bitmap = context->bitmap();
    EXPECT_EQ(bitmap->size(), picture.size());
    EXPECT_EQ(bitmap->format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(bitmap->colorSpace(), QColorSpace(QColorSpace::DisplayP3));
    EXPECT_TRUE(bitmap->textKeys().isEmpty());
    EXPECT_EQ(bitmap->dotsPerMeterX(), QImage(1, 1, QImage::Format_ARGB32_Premultiplied).dotsPerMeterX());
    EXPECT_EQ(bitmap->pixel(5, 5), qRgba(0, 0, 128, 128));

    context->setFillColor(Qt::red);
    context->fillRect(QRectF(0, 0, 10, 10)); // lower left in y-up space
    EXPECT_EQ(kept.pixel(2, 27), qRgba(0, 0, 128, 128)) << "a shared picture is drawn on in a copy";

    const uchar *drawn = context->bitmap()->constBits();
    const QImage result = context->takeImage();
    EXPECT_EQ(result.constBits(), drawn) << "the bitmap is handed out, not copied";
    EXPECT_EQ(result.pixel(2, 27), qRgb(255, 0, 0));
    EXPECT_EQ(result.pixel(20, 5), qRgba(0, 0, 128, 128));

    // Afterwards the context is empty and drawing goes nowhere.
    EXPECT_EQ(context->bitmap(), nullptr);
    EXPECT_TRUE(context->createImage().isNull());
    context->fillRect(QRectF(0, 0, 40, 30));
    EXPECT_EQ(result.pixel(20, 5), qRgba(0, 0, 128, 128));

    EXPECT_EQ(VQGraphicsContext::createBitmapContextWithImage(QImage(), QImage::Format_ARGB32_Premultiplied), nullptr);
    EXPECT_EQ(VQGraphicsContext::createBitmapContextWithImage(QImage(8, 8, QImage::Format_RGB32), QImage::Format_Indexed8),
              nullptr);
}

TEST(VQGraphicsContextBitmap, BlurredShadowIsAGaussianOfTheShape)
{
    // A 40-unit square whose shadow falls 100 units to the right, blur 8 (sigma 4). Across
    // each edge the shadow's alpha follows the normal distribution's cumulative curve,
    // rising at one edge and falling at the other, symmetrically.
    auto context = VQGraphicsContext::createBitmapContext(200, 100);
    ASSERT_NE(context, nullptr);
    context->setShadow(QSizeF(100, 0), 8, Qt::black);
    context->setFillColor(Qt::red);
    context->fillRect(QRectF(20, 30, 40, 40));
    const QImage image = context->createImage();
    const auto inside = [](double centre, double from, double to) {
        const double scale = 4 * std::sqrt(2.0); // sigma √2
        return 0.5 * (std::erf((centre - from) / scale) - std::erf((centre - to) / scale));
    };
    for (int i = 0; i < 80; ++i) {
        // Along the middle row (x 120 … 160) and the middle column (rows 30 … 70).
        const int across = qAlpha(image.pixel(100 + i, 50)), down = qAlpha(image.pixel(140, 10 + i));
        EXPECT_NEAR(across, 255 * inside(100 + i + 0.5, 120, 160), 2.0) << "x = " << 100 + i;
        EXPECT_NEAR(down, 255 * inside(10 + i + 0.5, 30, 70), 2.0) << "row " << 10 + i;
        EXPECT_EQ(across, qAlpha(image.pixel(179 - i, 50))) << "x = " << 100 + i;
        EXPECT_EQ(down, qAlpha(image.pixel(140, 89 - i))) << "row " << 10 + i;
        EXPECT_EQ(qRed(image.pixel(100 + i, 50)), 0);
    }
}
