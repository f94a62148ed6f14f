/*
 * Tests the image watermark: its defaults and file naming, how a set picture caps and fits the
 * size, lossless storage of the picture in a file named after the uuid, drawing with rotation,
 * alpha and shadow, archiving, and which copies write a picture file of their own. A fixture gives
 * each test its own container so the files in the images folder can be counted. The last test
 * renders every watermark kind on a fixture photograph and checks that each footprint changed.
 */
#include "TestSupport.h"
#include "model/VQArrowWatermark.h"
#include "files/VQAtomicFile.h"
#include "files/VQContainer.h"
#include "graphics/VQGraphicsContext.h"
#include "files/VQImageCache.h"
#include "model/VQImageWatermark.h"
#include "archive/VQKeyedArchiver.h"
#include "archive/VQKeyedUnarchiver.h"
#include "imageio/VQImageSource.h"
#include "model/VQPixellateWatermark.h"
#include "model/VQPreset.h"
#include "model/VQShapeWatermark.h"
#include "model/VQStrikethroughWatermark.h"
#include "model/VQTextWatermark.h"
#include "pipeline/VQWatermarkRendering.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPainter>

namespace {

// Every test gets a container of its own, so picture files can be counted.
class ImageWatermark : public ::testing::Test
{
protected:
    // Every file in the images folder, hidden ones included.
    QStringList pictureFiles() const
    {
        // Only files, sorted by name, so folder contents before and after can be compared as equal
        // lists; hidden ones count too, so a dot-named leftover would still show.
        return QDir(VQContainer::imagesFolder()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    // Held as a member so the container lasts for the whole test, including the file checks at its
    // end.
    VQTestContainer dir;
};

// Format_ARGB32 stores alpha unpremultiplied, which lets a half-transparent colour be compared
// exactly after loading.
QImage solidPicture(int w, int h, QColor colour = Qt::red)
{
    QImage picture(w, h, QImage::Format_ARGB32);
    picture.fill(colour);
    return picture;
}

// A pixel of a bitmap addressed with y up.
QColor pixelAt(const QImage &image, int x, int y)
{
    // QImage rows run downward, so y = 0 maps to the last row.
    return image.pixelColor(x, image.height() - 1 - y);
}

} // namespace

TEST_F(ImageWatermark, FactoryAndFileName)
{
    auto watermark = VQImageWatermark::imageWatermark();
    EXPECT_EQ(watermark->type(), unsigned(VQWatermarkTypeImage));
    EXPECT_EQ(watermark->title(), "Image");
    EXPECT_EQ(watermark->size(), QSizeF(300, 300));
    EXPECT_TRUE(watermark->shouldResizeProportionally());
    EXPECT_TRUE(watermark->isVisible());
    EXPECT_FALSE(watermark->hasMaxSize());
    // The default name is the uuid without braces, upper-cased, with .png added; the URL below
    // joins it to the images folder.
    EXPECT_EQ(watermark->filename(), watermark->uuid().toString(QUuid::WithoutBraces).toUpper() + ".png");
    EXPECT_EQ(watermark->imageURL().toLocalFile(), VQContainer::imagesFolder() + "/" + watermark->filename());
    // No picture has been set yet, so there is nothing to load.
    EXPECT_TRUE(watermark->image().isNull());
}

// The picture caps the size at its pixels and fits into the bounds (1024 × 768 without).
TEST_F(ImageWatermark, PictureSizeIsCappedAndFitted)
{
    // 2000×1000 into 800×600 keeps 2:1 as 800×400; 200×100 already fits and is not enlarged; empty
    // bounds use 1024×768, giving 1024×512 for landscape and 384×768 for the 1:2 portrait.
    struct Case {
        QRectF bounds;
        QSize picture;
        QSizeF expected;
    } cases[] = {
        {QRectF(0, 0, 800, 600), QSize(2000, 1000), QSizeF(800, 400)},
        {QRectF(0, 0, 800, 600), QSize(200, 100), QSizeF(200, 100)},
        {QRectF(), QSize(2000, 1000), QSizeF(1024, 512)},
        {QRectF(), QSize(600, 1200), QSizeF(384, 768)},
    };
    for (const Case &c : cases) {
        auto watermark = VQImageWatermark::imageWatermark();
        watermark->setBounds(c.bounds);
        // setImage reports success, and in every case the max size becomes the picture's pixel
        // size whatever the bounds.
        ASSERT_TRUE(watermark->setImage(solidPicture(c.picture.width(), c.picture.height())));
        EXPECT_EQ(watermark->size(), c.expected) << c.picture.width();
        EXPECT_TRUE(watermark->hasMaxSize());
        EXPECT_EQ(watermark->maxSize(), QSizeF(c.picture));
    }
}

TEST_F(ImageWatermark, EnlargingStopsAtThePicturePixels)
{
    auto watermark = VQImageWatermark::imageWatermark();
    watermark->setBounds(QRectF(0, 0, 800, 600));
    watermark->setImage(solidPicture(200, 100));

    // A handle dragged far out.
    watermark->resizeByMovingHandle(VQWatermarkHandleTopRight, QPointF(5000, 5000));
    // The drag to (5000, 5000) stops at the max size, the picture's 200×100 pixels.
    EXPECT_EQ(watermark->size(), QSizeF(200, 100));

    // A larger image with the same relative width asks for 4 × the pixels.
    watermark->setRelativeSize(QSizeF(0.25, 0.1));
    // 0.25 of 3200 would be 800 wide; the cap clamps it back to 200×100.
    watermark->setBounds(QRectF(0, 0, 3200, 2400));
    EXPECT_EQ(watermark->size(), QSizeF(200, 100));
    // Shrinking still works.
    watermark->setBounds(QRectF(0, 0, 400, 300));
    // 0.25 of 400 gives 100, under the cap; the height is 50, keeping the picture's 2:1 rather
    // than 0.1 × 300 = 30.
    EXPECT_EQ(watermark->size(), QSizeF(100, 50));
}

TEST_F(ImageWatermark, PictureIsStoredLosslesslyUnderItsUuid)
{
    auto watermark = VQImageWatermark::imageWatermark();
    // Half alpha plus one distinct corner pixel make the comparison catch both alpha loss and
    // lossy compression.
    QImage picture = solidPicture(30, 20, QColor(10, 200, 30, 128));
    picture.setPixelColor(0, 0, QColor(1, 2, 3, 255));
    ASSERT_TRUE(watermark->setImage(picture));
    // setImage wrote exactly one file, under the watermark's own file name.
    EXPECT_EQ(pictureFiles(), QStringList{watermark->filename()});
    const QImage back = watermark->image().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(back, picture);

    // Replacing the picture is seen by the next drawing; bad input changes nothing.
    EXPECT_EQ(watermark->internalImage().size(), QSize(30, 20));
    ASSERT_TRUE(watermark->setImage(solidPicture(40, 10)));
    EXPECT_EQ(watermark->internalImage().size(), QSize(40, 10));
    // A null image is refused and leaves the picture and the size as they were.
    EXPECT_FALSE(watermark->setImage(QImage()));
    EXPECT_EQ(watermark->internalImage().size(), QSize(40, 10));
    EXPECT_EQ(watermark->size(), QSizeF(40, 10));

    // Removing deletes the file and drops the decoded picture.
    watermark->removeImage();
    EXPECT_TRUE(pictureFiles().isEmpty());
    EXPECT_TRUE(watermark->internalImage().isNull());
}

TEST_F(ImageWatermark, UnreadableFileDrawsNothing)
{
    auto watermark = VQImageWatermark::imageWatermark();
    watermark->setBounds(QRectF(0, 0, 100, 100));
    watermark->setEditable(true);
    // Text bytes are put where the picture file is expected, so decoding fails at render time.
    ASSERT_TRUE(VQAtomicFile::write(watermark->imageURL().toLocalFile(), "not a picture", VQAtomicFile::Replace));
    auto context = VQGraphicsContext::createBitmapContext(100, 100);
    watermark->renderInContext(*context);
    EXPECT_TRUE(watermark->internalImage().isNull());
    const QImage out = context->createImage();
    // The result must be a fully transparent premultiplied bitmap: nothing is drawn, no handles
    // either, though the watermark is editable.
    EXPECT_EQ(out, [] { QImage i(100, 100, QImage::Format_ARGB32_Premultiplied); i.fill(Qt::transparent); return i; }());
}

// A person's copy owns a file under a new uuid; a rendering copy shares the decoded
// picture and writes nothing.
TEST_F(ImageWatermark, CopiesAndTheirFiles)
{
    auto source = VQImageWatermark::imageWatermark();
    source->setBounds(QRectF(0, 0, 800, 600));
    source->setImage(solidPicture(200, 100, Qt::blue));
    source->setOrigin(QPointF(500, 400));
    // Fixes the relative position, quadrant and size so the copy can be checked to carry them
    // over.
    source->calculateRelativePosition();

    // The copy is not equal to its source but carries its relative placement, and a second picture
    // file now exists.
    auto copy = std::dynamic_pointer_cast<VQImageWatermark>(source->copy());
    ASSERT_TRUE(copy);
    EXPECT_FALSE(copy->isEqualToWatermark(source));
    EXPECT_EQ(copy->relativePosition(), source->relativePosition());
    EXPECT_EQ(copy->relativeQuadrant(), source->relativeQuadrant());
    EXPECT_EQ(copy->relativeSize(), source->relativeSize());
    EXPECT_EQ(pictureFiles().size(), 2);
    // Given the same bounds, the copy's relative placement yields the source's frame.
    copy->setBounds(QRectF(0, 0, 800, 600));
    EXPECT_EQ(copy->frame(), source->frame());

    // Duplicating through the preset names the file after the duplicate's final uuid.
    auto preset = VQPreset::presetWithName("P");
    // The preset's duplicate adds a third file, found at the duplicate's own imageURL.
    auto duplicate = std::dynamic_pointer_cast<VQImageWatermark>(preset->duplicateWatermark(source));
    ASSERT_TRUE(duplicate);
    EXPECT_FALSE(duplicate->isEqualToWatermark(source));
    EXPECT_TRUE(QFile::exists(duplicate->imageURL().toLocalFile()));
    EXPECT_EQ(pictureFiles().size(), 3);

    // Decoded before the rendering copy is made, so its cache key can be compared after the
    // source's file is gone.
    const QImage loaded = source->internalImage();
    auto rendering = std::dynamic_pointer_cast<VQImageWatermark>(source->renderingCopy());
    ASSERT_TRUE(rendering);
    // Unlike the copy above, a rendering copy counts as equal to its source.
    EXPECT_TRUE(rendering->isEqualToWatermark(source));

    source->removeImage();
    EXPECT_TRUE(source->internalImage().isNull());
    // With the source's file removed, the copy and the duplicate still read their own files.
    EXPECT_EQ(copy->image().pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_EQ(duplicate->image().size(), QSize(200, 100));
    // The rendering copy kept the picture decoded before the file went.
    EXPECT_EQ(rendering->internalImage().cacheKey(), loaded.cacheKey());

    // Neither a rendering copy nor its removal touches the folder.
    const QStringList before = pictureFiles();
    // A rendering copy of the copy, removed again, leaves the folder listing unchanged.
    auto another = copy->renderingCopy();
    another->removeImage();
    EXPECT_EQ(pictureFiles(), before);
}

// A batch renders with rendering copies of the preset: no picture file per image, and the
// picture is decoded once.
TEST_F(ImageWatermark, RenderingCopiesOfAPresetWriteNoFiles)
{
    auto preset = VQPreset::presetWithName("P");
    auto watermark = VQImageWatermark::imageWatermark();
    watermark->setImage(solidPicture(50, 50));
    preset->addWatermark(watermark);
    const QStringList before = pictureFiles();
    // Key of the first decoded picture; every later rendering copy, and finally the original, must
    // report the same key, showing one decode is shared.
    qint64 key = 0;
    for (int i = 0; i < 3; ++i) {
        auto copy = preset->renderingCopy();
        auto image = std::dynamic_pointer_cast<VQImageWatermark>(copy->watermarkAtIndex(0));
        ASSERT_TRUE(image);
        const QImage decoded = image->internalImage();
        ASSERT_FALSE(decoded.isNull());
        if (i == 0)
            key = decoded.cacheKey();
        EXPECT_EQ(decoded.cacheKey(), key);
    }
    // Three rendering copies of the preset left the folder as it was.
    EXPECT_EQ(pictureFiles(), before);
    EXPECT_EQ(watermark->internalImage().cacheKey(), key);
}

// The picture is stretched into drawRect, turned with the watermark, with alpha and shadow.
TEST_F(ImageWatermark, Drawing)
{
    // inside and outside are read through pixelAt; insideAlpha is the expected alpha at the inside
    // point, e.g. 0.5 × 255 ≈ 128 within the tolerance of 1, and shadowBeside says whether the
    // outside point should be shadow rather than empty.
    struct Case {
        double rotation, alpha, shadow;
        QPoint inside, outside; // y up
        int insideAlpha;
        bool shadowBeside;
    } cases[] = {
        {0, 1.0, 0, QPoint(15, 25), QPoint(115, 25), 255, false},
        {0, 0.5, 0, QPoint(105, 65), QPoint(115, 25), 128, false},
        {90, 1.0, 0, QPoint(55, 115), QPoint(105, 25), 255, false},
        {0, 1.0, 1.0, QPoint(15, 25), QPoint(112, 45), 255, true},
    };
    for (const Case &c : cases) {
        auto watermark = VQImageWatermark::imageWatermark();
        watermark->setImage(solidPicture(200, 100));
        watermark->setShouldUseRelativePosition(false);
        watermark->setShouldUseRelativeSize(false);
        watermark->setBounds(QRectF(0, 0, 200, 200));
        watermark->setSize(QSizeF(100, 50)); // the picture is scaled down into it
        watermark->setOrigin(QPointF(10, 20));
        watermark->setRotation(c.rotation);
        watermark->setAlpha(c.alpha);
        watermark->setShadow(c.shadow);
        auto context = VQGraphicsContext::createBitmapContext(200, 200);
        watermark->renderInContext(*context);
        const QImage out = context->createImage();
        // Red above 200 shows the red picture itself, not shadow, is at the inside point.
        const QColor in = pixelAt(out, c.inside.x(), c.inside.y());
        EXPECT_NEAR(in.alpha(), c.insideAlpha, 1) << c.rotation << " " << c.alpha;
        EXPECT_GT(in.red(), 200);
        const QColor beside = pixelAt(out, c.outside.x(), c.outside.y());
        // With a shadow, the point just right of the frame is partly opaque and dark; without one,
        // nothing is drawn there.
        if (c.shadowBeside) {
            EXPECT_GT(beside.alpha(), 20);
            EXPECT_LT(beside.red(), 40);
        } else {
            EXPECT_EQ(beside.alpha(), 0) << c.rotation << " " << c.alpha;
        }
    }
}

TEST_F(ImageWatermark, ArchiveFindsThePictureByUuid)
{
    auto watermark = VQImageWatermark::imageWatermark();
    watermark->setImage(solidPicture(64, 32));
    // Round trip through the keyed archiver, with the watermark class names allowed when decoding.
    const QByteArray data = VQKeyedArchiver::archivedDataWithRootObject(
        QVariant::fromValue(VQCodingPtr(watermark)));
    const QVariant root = VQKeyedUnarchiver::unarchivedObject(data, VQWatermark::archiveClassNames());
    auto decoded = std::dynamic_pointer_cast<VQImageWatermark>(root.value<VQCodingPtr>());
    ASSERT_TRUE(decoded);
    // The decoded watermark equals the original and reloads the picture, recovering its max size
    // and pixel size.
    EXPECT_TRUE(decoded->isEqualToWatermark(watermark));
    EXPECT_EQ(decoded->maxSize(), QSizeF(64, 32));
    EXPECT_EQ(decoded->internalImage().size(), QSize(64, 32));
}

// A preset of every kind on a real photograph, once upright and once with the turnable
// kinds turned. Each watermark changes the photo inside its footprint. With
// QUILLON_CONTACT_SHEET set, the two renderings are written side by side to that path.
TEST_F(ImageWatermark, ContactSheetOfEveryKind)
{
    // Skips when no fixture folder is set or the photograph is absent.
    const QString fixtures = VQTestFixturesDir();
    const QString path = fixtures + "/orientation/Landscape_1.jpg";
    if (fixtures.isEmpty() || !QFile::exists(path))
        GTEST_SKIP() << "no fixture photographs";
    const auto source = VQImageSource::createWithURL(path);
    ASSERT_TRUE(source);
    // A null preset renders the photo without watermarks, the baseline for every comparison below.
    const QImage plain = CGImageCreateWatermarkedImageWithPreset(source.get(), nullptr);
    ASSERT_FALSE(plain.isNull());

    // A semi-transparent blue rounded rectangle with white text, so the image watermark's alpha
    // and shadow show against the photo.
    QImage logo(400, 200, QImage::Format_ARGB32_Premultiplied);
    logo.fill(Qt::transparent);
    {
        QPainter painter(&logo);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(30, 90, 200, 200));
        painter.setPen(QPen(Qt::white, 8));
        painter.drawRoundedRect(QRectF(10, 10, 380, 180), 40, 40);
        painter.setFont(QFont("Helvetica", 70, QFont::Bold));
        painter.drawText(QRectF(0, 0, 400, 200), Qt::AlignCenter, "LOGO");
    }

    QList<QImage> sheets;
    // turn 0 keeps every watermark upright; turn 1 applies each rotation passed to place.
    for (const double turn : {0.0, 1.0}) {
        auto preset = std::make_shared<VQPreset>();
        // Switches relative placement off and sets a fixed frame in photo pixels, then inserts at
        // index 0.
        const auto place = [&](const VQWatermarkPtr &w, QRectF rect, double rotation) {
            w->setShouldUseRelativePosition(false);
            w->setShouldUseRelativeSize(false);
            w->setOrigin(QPointF(rect.x(), rect.y()));
            w->setSize(rect.size());
            w->setRotation(rotation * turn);
            preset->insertWatermark(w, 0);
        };
        auto pixellate = VQPixellateWatermark::pixellateWatermark();
        pixellate->setIntensity(30);
        place(pixellate, QRectF(900, 420, 500, 300), 20);
        auto text = VQTextWatermark::textWatermark();
        text->setStringValue("Quillon");
        text->setFontColor(Qt::white);
        text->setFontSize(110);
        text->setShadow(0.8);
        // The frame uses the text's own size, read after the string and font size are set.
        place(text, QRectF(60, 950, text->size().width(), text->size().height()), 15);
        auto square = VQShapeWatermark::squareShapeWatermark();
        square->setStrokeColor(Qt::yellow);
        square->setFillColor(QColor(255, 255, 0, 70));
        square->setStrokeThickness(8);
        square->setLineDash(20);
        place(square, QRectF(80, 80, 300, 220), 20);
        auto circle = VQShapeWatermark::circleShapeWatermark();
        circle->setStrokeColor(Qt::red);
        circle->setStrokeThickness(6);
        place(circle, QRectF(480, 80, 300, 220), 20);
        auto strike = VQStrikethroughWatermark::strikethroughWatermark();
        strike->setColor(Qt::red);
        strike->setAlpha(0.4);
        strike->setStrokeThickness(6);
        // The strikethrough and the arrow skip place and keep their own geometry; the arrow runs
        // between relative ends at (0.45, 0.2) and (0.7, 0.4).
        preset->insertWatermark(strike, 0);
        auto arrow = VQArrowWatermark::arrowWatermark();
        arrow->setStrokeColor(QColor(0, 120, 255));
        arrow->setStrokeThickness(12);
        arrow->setShadow(0.8);
        arrow->setRelativeBeginning(QSizeF(0.45, 0.2));
        arrow->setRelativeEnding(QSizeF(0.7, 0.4));
        preset->insertWatermark(arrow, 0);
        auto image = VQImageWatermark::imageWatermark();
        image->setImage(logo);
        image->setShadow(0.8);
        place(image, QRectF(1250, 850, 400, 200), 30);

        const QImage out = CGImageCreateWatermarkedImageWithPreset(source.get(), preset.get());
        ASSERT_EQ(out.size(), plain.size());
        // The strikethrough is skipped here and checked at the centre pixel instead.
        for (const VQWatermarkPtr &w : preset->watermarks()) {
            if (w->type() == VQWatermarkTypeStrikethrough)
                continue;
            // Each frame is clipped to the image and flipped into QImage rows, since frames have y
            // up; the pixels there must differ from the plain photo.
            const QRect frame = w->frame().toAlignedRect().intersected(QRect(QPoint(0, 0), out.size()));
            const QRect rows(frame.x(), out.height() - frame.y() - frame.height(), frame.width(), frame.height());
            EXPECT_NE(out.copy(rows), plain.copy(rows)) << w->title().toStdString() << " turn " << turn;
        }
        EXPECT_NE(out.pixel(out.width() / 2, out.height() / 2), plain.pixel(plain.width() / 2, plain.height() / 2))
            << "the strikethrough crosses the centre";
        sheets << out;
    }

    // The sheet is built only when the variable names a path: both renderings side by side with a
    // 20-pixel white gap, saved at half width.
    const QString sheetPath = qEnvironmentVariable("QUILLON_CONTACT_SHEET");
    if (!sheetPath.isEmpty()) {
        QImage sheet(plain.width() * 2 + 20, plain.height(), QImage::Format_RGB32);
        sheet.fill(Qt::white);
        QPainter painter(&sheet);
        painter.drawImage(0, 0, sheets[0]);
        painter.drawImage(plain.width() + 20, 0, sheets[1]);
        painter.end();
        EXPECT_TRUE(sheet.scaledToWidth(sheet.width() / 2, Qt::SmoothTransformation).save(sheetPath));
    }
}
