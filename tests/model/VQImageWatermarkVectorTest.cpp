#include "TestSupport.h"
#include "archive/VQKeyedArchiver.h"
#include "archive/VQKeyedUnarchiver.h"
#include "files/VQContainer.h"
#include "graphics/VQGraphicsContext.h"
#include "model/VQImageWatermark.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

// A black disc on a clear ground: its rim is a curved edge at every angle.
const QByteArray kDisc = R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100"><circle cx="50" cy="50" r="45" fill="#000"/></svg>)svg";

QStringList pictureFiles()
{
    return QDir(VQContainer::imagesFolder()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// How many pixels the left rim of the disc blurs over along the middle row: pixels neither
// background nor ink.
int rimWidth(const QImage &image)
{
    const int y = image.height() / 2;
    int soft = 0;
    for (int x = 0; x < image.width() / 2; ++x) {
        const int gray = qGray(image.pixel(x, y));
        soft += gray > 12 && gray < 243;
    }
    return soft;
}

// A photo of side pixels with the logo covering half its width, drawn as a saved photo is.
QImage stamp(VQImageWatermark &logo, int side)
{
    auto context = VQGraphicsContext::createBitmapContext(side, side);
    context->setFillColor(Qt::white);
    context->fillRect(QRectF(0, 0, side, side));
    logo.setBounds(QRectF(0, 0, side, side));
    logo.setSize(QSizeF(side / 2.0, side / 2.0));
    logo.setOrigin(QPointF(side / 4.0 + 0.37, side / 4.0 + 0.37)); // the rim off the pixel grid
    logo.renderInContext(*context);
    return context->createImage();
}

} // namespace

// The logo is drawn from its vectors at the output's resolution: covering half of a
// 6,000-pixel photo, its rim is no softer than at 100 pixels. Its 2,048-pixel PNG
// rendition stretched to the same size would be.
TEST(ImageWatermarkVector, EdgesStaySharpAtAnySize)
{
    VQTestContainer container;
    auto logo = VQImageWatermark::imageWatermark();
    QString error;
    ASSERT_TRUE(logo->setVectorPicture(kDisc, &error)) << qPrintable(error);
    logo->setAlpha(1);

    const int at100 = rimWidth(stamp(*logo, 100));
    const int at6000 = rimWidth(stamp(*logo, 6000));
    EXPECT_GE(at100, 1);
    EXPECT_LE(at6000, at100);

    auto raster = VQImageWatermark::imageWatermark();
    raster->setImage(logo->image());
    raster->setHasMaxSize(false);
    raster->setAlpha(1);
    EXPECT_GT(rimWidth(stamp(*raster, 6000)), at100); // what the vectors spare us

    // A rendering copy (the batch's) draws the same vectors.
    const auto copy = std::static_pointer_cast<VQImageWatermark>(logo->renderingCopy());
    EXPECT_EQ(stamp(*copy, 600), stamp(*logo, 600));
}

TEST(ImageWatermarkVector, KeptBesideItsPngAndArchivedByUuid)
{
    VQTestContainer container;
    auto logo = VQImageWatermark::imageWatermark();
    logo->setBounds(QRectF(0, 0, 8000, 6000));
    ASSERT_TRUE(logo->setVectorPicture(kDisc));
    EXPECT_TRUE(logo->isVector());
    EXPECT_EQ(pictureFiles(), QStringList({logo->filename(), logo->vectorFilename()}));
    // The PNG rendition for readers that take pictures only: 2,048 on its longer side.
    EXPECT_EQ(logo->image().size(), QSize(2048, 2048));
    // Drawn from vectors, the size is not capped by the rendition's.
    EXPECT_FALSE(logo->hasMaxSize());
    logo->setSize(QSizeF(5000, 5000));
    EXPECT_EQ(logo->size(), QSizeF(5000, 5000));

    // The archive holds no more than before: the logo is found by uuid.
    const QByteArray data = VQKeyedArchiver::archivedDataWithRootObject(
        QVariant::fromValue(std::static_pointer_cast<VQCoding>(logo)));
    EXPECT_FALSE(data.contains("<svg"));
    const auto back = std::dynamic_pointer_cast<VQImageWatermark>(
        VQKeyedUnarchiver::unarchivedObject(data, {"VQImageWatermark"}).value<VQCodingPtr>());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->vectorPicture(), kDisc);

    // A copy owns its own pair of files.
    const auto copy = std::static_pointer_cast<VQImageWatermark>(logo->copy());
    EXPECT_NE(copy->uuid(), logo->uuid());
    EXPECT_EQ(copy->vectorPicture(), kDisc);
    EXPECT_EQ(pictureFiles().size(), 4);
    logo->removeImage();
    EXPECT_EQ(pictureFiles(), QStringList({copy->filename(), copy->vectorFilename()}));
    EXPECT_EQ(copy->vectorPicture(), kDisc);

    // A raster picture replaces the vectors.
    QImage red(40, 20, QImage::Format_ARGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(copy->setImage(red));
    EXPECT_FALSE(copy->isVector());
    EXPECT_EQ(pictureFiles(), QStringList({copy->filename()}));
    EXPECT_TRUE(copy->hasMaxSize());

    // A refused drawing changes nothing.
    QString error;
    EXPECT_FALSE(copy->setVectorPicture(
        R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100000 100000"/>)svg", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(copy->isVector());
    EXPECT_EQ(copy->image().size(), QSize(40, 20));
}
