// Large images reuse pixel memory; quarter turns into that memory match Qt's own turn.

#include "imageio/VQImageSource.h"
#include "graphics/VQPixelBufferPool.h"

#include <gtest/gtest.h>

#include <QTransform>

TEST(VQPixelBufferPool, LargeImagesReuseTheMemoryOfTheirPredecessors)
{
    const QSize large(4096, 2049); // just above the pooling threshold at 32 bits
    ASSERT_GE(qsizetype(large.width()) * large.height() * 4, VQPixelBufferPool::kMinimumBytes);
    const qsizetype idleBefore = VQPixelBufferPool::idleBytes();
    const uchar *first = nullptr;
    {
        QImage image = VQPixelBufferPool::createImage(large, QImage::Format_RGB32);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), large);
        EXPECT_EQ(image.format(), QImage::Format_RGB32);
        image.fill(Qt::red);
        first = image.constBits();
        const QImage copy = image; // the memory goes back only with the last copy
        image = QImage();
        EXPECT_EQ(VQPixelBufferPool::idleBytes(), idleBefore);
    }
    EXPECT_GT(VQPixelBufferPool::idleBytes(), idleBefore);
    const QImage next = VQPixelBufferPool::createImage(large, QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(next.constBits(), first);
    EXPECT_EQ(VQPixelBufferPool::idleBytes(), idleBefore);

    // Small images and bad sizes are no business of the pool.
    const QImage small = VQPixelBufferPool::createImage(QSize(64, 64), QImage::Format_RGB32);
    EXPECT_EQ(small.size(), QSize(64, 64));
    EXPECT_TRUE(VQPixelBufferPool::createImage(QSize(0, 10), QImage::Format_RGB32).isNull());
    EXPECT_TRUE(VQPixelBufferPool::createImage(QSize(-5, 10), QImage::Format_RGB32).isNull());
}

TEST(VQPixelBufferPool, QuarterTurnsMatchQtsOwn)
{
    // Odd sizes (not multiples of the tiles), both 32-bit formats, large (pooled) and small.
    for (const QSize size : {QSize(67, 131), QSize(4100, 2100)})
        for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
            QImage image(size, format);
            for (int y = 0; y < size.height(); ++y) {
                auto *row = reinterpret_cast<quint32 *>(image.scanLine(y));
                for (int x = 0; x < size.width(); ++x)
                    row[x] = format == QImage::Format_RGB32 ? qRgb(x & 255, y & 255, (x ^ y) & 255)
                                                            : qPremultiply(qRgba(x & 255, y & 255, 99, (x + y) & 255));
            }
            for (const unsigned orientation : {6u, 8u}) {
                const QImage turned = VQImageSource::imageByApplyingOrientation(image, orientation);
                const QImage expected = image.transformed(QTransform().rotate(orientation == 6 ? 90 : 270));
                EXPECT_EQ(turned.format(), format);
                EXPECT_TRUE(turned == expected) << size.width() << " × " << size.height() << ", orientation "
                                                << orientation << ", format " << int(format);
            }
        }
}
