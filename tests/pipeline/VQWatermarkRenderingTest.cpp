/*
 * Checks what the watermark pipeline produces: the output size that follows from the resize
 * settings and the EXIF orientation, that the orientation fixtures come out upright with and
 * without resizing, which metadata propertiesForImageSource keeps or drops, and the premultiplied
 * alpha composite with its format helpers. Test photos are either built in memory with
 * sidewaysJPEG or read from the shared fixtures directory, and the fixture tests are skipped when
 * VQTestFixturesDir returns nothing. Upright output is judged by comparing the mean colours of
 * small patches with patch and distance, within a tolerance, rather than by exact pixels.
 */
#include "TestSupport.h"
#include "graphics/VQGraphicsContext.h"
#include "imageio/VQImageDestination.h"
#include "pipeline/VQImageFormat.h"
#include "imageio/VQImageSource.h"
#include "model/VQPreset.h"
#include "pipeline/VQWatermarkRendering.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

namespace {

// Mean colour of a small patch centred on a fraction of the image.
QColor patch(const QImage &image, double fx, double fy)
{
    // A patch of the same share of the picture whatever its size.
    const int cx = int(fx * image.width()), cy = int(fy * image.height());
    // The radius is 1/60 of the width, but at least 2. For an 1800-pixel-wide fixture it is 30,
    // giving a 61 × 61 patch. Coordinates past an edge are clamped, so patches at the edge repeat
    // border pixels and n stays (2r + 1)².
    const int radius = std::max(2, image.width() / 60);
    long r = 0, g = 0, b = 0, n = 0;
    for (int y = cy - radius; y <= cy + radius; ++y)
        for (int x = cx - radius; x <= cx + radius; ++x) {
            const QRgb p = image.pixel(std::clamp(x, 0, image.width() - 1), std::clamp(y, 0, image.height() - 1));
            r += qRed(p), g += qGreen(p), b += qBlue(p), ++n;
        }
    return QColor(int(r / n), int(g / n), int(b / n));
}

int distance(const QColor &a, const QColor &b)
{
    // The sum of the absolute channel differences, from 0 to 765; the fixture test accepts
    // anything under 60.
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// A JPEG whose stored pixels are w × h with the given EXIF orientation written in.
std::shared_ptr<VQImageSource> sidewaysJPEG(int w, int h, unsigned orientation)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::gray);
    VQImageProperties properties; // nothing but the orientation: no density either
    properties.setValue(kVQImagePropertyOrientation, orientation);
    // Encodes through VQImageDestination, so the orientation is written as image metadata while
    // the stored pixels stay w × h and uniformly gray.
    return VQImageSource::createWithData(VQImageDestination::encodedData(image, properties, "public.jpeg"));
}

} // namespace

TEST(Rendering, OutputSizeFollowsResizeRuleThenOrientation)
{
    // Each row gives the stored size, the EXIF orientation, the resize settings and the expected
    // output. The resize rule works on the stored pixels, and the result is then turned: at width
    // 100, 400 × 300 becomes 100 × 75, and orientations 6 and 8 turn that into 75 × 100. The rows
    // asking for width 1000 or 150 % leave the photo at 400 × 300, 0 % still gives 20 × 15, and
    // height 256 gives a width of 400 × 256 / 300 = 341.33, truncated to 341.
    struct Case {
        QSize stored;
        unsigned orientation;
        bool resize;
        unsigned method, constraint;
        double value;
        QSize output;
    } cases[] = {
        {{400, 300}, 6, false, 0, 0, 0, {300, 400}},
        {{400, 300}, 6, true, VQResizeMethodPixels, VQResizeConstraintWidth, 100, {75, 100}},
        {{400, 300}, 8, true, VQResizeMethodPixels, VQResizeConstraintWidth, 100, {75, 100}},
        {{400, 300}, 1, true, VQResizeMethodPixels, VQResizeConstraintWidth, 1000, {400, 300}},
        {{400, 300}, 1, true, VQResizeMethodPercentage, VQResizeConstraintLongerSide, 50, {200, 150}},
        {{400, 300}, 1, true, VQResizeMethodPercentage, VQResizeConstraintWidth, 150, {400, 300}},
        {{400, 300}, 1, true, VQResizeMethodPercentage, VQResizeConstraintWidth, 0, {20, 15}},
        {{400, 300}, 1, true, VQResizeMethodPixels, VQResizeConstraintHeight, 256, {341, 256}},
        {{300, 300}, 1, true, VQResizeMethodPixels, VQResizeConstraintLongerSide, 100, {100, 100}},
        {{400, 300}, 5, false, 0, 0, 0, {300, 400}},
        {{400, 300}, 7, false, 0, 0, 0, {300, 400}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString("%1x%2 o%3 value %4").arg(c.stored.width()).arg(c.stored.height()).arg(c.orientation).arg(c.value).toStdString());
        auto source = sidewaysJPEG(c.stored.width(), c.stored.height(), c.orientation);
        ASSERT_TRUE(source);
        VQPreset preset;
        preset.setShouldResize(c.resize);
        preset.setResizeMethod(c.method);
        preset.setResizeConstraint(c.constraint);
        preset.setResizeValue(c.value);
        const QImage output = CGImageCreateWatermarkedImageWithPreset(source.get(), &preset);
        EXPECT_EQ(output.size(), c.output);
    }
    // No preset: the photo upright at its own size; no readable source: nothing.
    EXPECT_EQ(CGImageCreateWatermarkedImageWithPreset(sidewaysJPEG(40, 30, 6).get(), nullptr).size(), QSize(30, 40));
    EXPECT_TRUE(CGImageCreateWatermarkedImageWithPreset(nullptr, nullptr).isNull());
}

TEST(Rendering, FixturesComeOutUpright)
{
    const QString fixtures = VQTestFixturesDir();
    if (fixtures.isEmpty())
        GTEST_SKIP() << "no shared fixtures";
    // Longer side 600: the 1800 × 1200 landscape fixtures come out at 600 × 400 and the portrait
    // ones at 400 × 600, which is what QSize::scaled with KeepAspectRatio computes below.
    VQPreset resized;
    resized.setShouldResize(true);
    resized.setResizeMethod(VQResizeMethodPixels);
    resized.setResizeConstraint(VQResizeConstraintLongerSide);
    resized.setResizeValue(600);
    for (const QString &family : {QString("Landscape"), QString("Portrait")}) {
        // Rendered without a preset, the _1 file of each family is the reference that every file
        // of that family, itself included, is compared against.
        const auto reference = VQImageSource::createWithURL(fixtures + "/orientation/" + family + "_1.jpg");
        ASSERT_TRUE(reference);
        const QImage upright = CGImageCreateWatermarkedImageWithPreset(reference.get(), nullptr);
        const QStringList files = QDir(fixtures + "/orientation").entryList({family + "_*.jpg"});
        for (const QString &file : files) {
            SCOPED_TRACE(file.toStdString());
            const auto source = VQImageSource::createWithURL(fixtures + "/orientation/" + file);
            ASSERT_TRUE(source);
            // Each file is rendered both without a preset and with the resized one. Because patch
            // takes fractions, the 600-pixel output is compared with the full-size reference at
            // matching places.
            for (VQPreset *preset : {static_cast<VQPreset *>(nullptr), &resized}) {
                const QImage output = CGImageCreateWatermarkedImageWithPreset(source.get(), preset);
                const QSize expected = family == "Landscape" ? QSize(1800, 1200) : QSize(1200, 1800);
                EXPECT_EQ(output.size(), preset ? expected.scaled(600, 600, Qt::KeepAspectRatio) : expected);
                // The centre shows each file's own orientation number; compare around it.
                for (double fx : {0.2, 0.35, 0.65, 0.8})
                    for (double fy : {0.25, 0.75})
                        EXPECT_LT(distance(patch(output, fx, fy), patch(upright, fx, fy)), 60) << fx << "," << fy;
            }
            // The output pixels already come out upright, as checked above, and the properties
            // that go with them must carry no orientation, neither at the top level nor in the
            // TIFF group.
            const VQImageProperties properties = propertiesForImageSource(source.get(), false);
            EXPECT_FALSE(properties.contains(kVQImagePropertyOrientation));
            EXPECT_FALSE(properties.groupContains(kVQImagePropertyTIFFDictionary, kVQImagePropertyTIFFOrientation));
        }
    }
}

TEST(Rendering, PropertiesDropSizeOrientationAndLocationWhenAsked)
{
    const QString fixtures = VQTestFixturesDir();
    if (fixtures.isEmpty())
        GTEST_SKIP() << "no shared fixtures";
    const auto source = VQImageSource::createWithURL(fixtures + "/gps/DSCN0010.jpg");
    ASSERT_TRUE(source);
    ASSERT_TRUE(source->properties().contains(kVQImagePropertyGPSDictionary));
    // The fixture's 300 DPI is asserted first, which shows that the 72 expected below replaces the
    // source value rather than merely repeating it.
    ASSERT_EQ(source->properties().value(kVQImagePropertyDPIWidth).toInt(), 300);

    for (bool strip : {false, true}) {
        SCOPED_TRACE(strip ? "strip" : "keep");
        // Whatever strip is, the pixel sizes and the TIFF resolution are dropped, the DPI becomes
        // 72, and the camera Make and the Exif group remain; only GPS depends on strip.
        const VQImageProperties properties = propertiesForImageSource(source.get(), strip);
        EXPECT_FALSE(properties.contains(kVQImagePropertyPixelWidth));
        EXPECT_FALSE(properties.contains(kVQImagePropertyPixelHeight));
        EXPECT_EQ(properties.value(kVQImagePropertyDPIWidth).toInt(), 72);
        EXPECT_EQ(properties.value(kVQImagePropertyDPIHeight).toInt(), 72);
        EXPECT_FALSE(properties.groupContains(kVQImagePropertyTIFFDictionary, kVQImagePropertyTIFFXResolution));
        EXPECT_EQ(properties.contains(kVQImagePropertyGPSDictionary), !strip);
        EXPECT_TRUE(properties.groupContains(kVQImagePropertyTIFFDictionary, "Make"));
        EXPECT_TRUE(properties.contains(kVQImagePropertyExifDictionary));

        // What lands in the file.
        VQPreset preset;
        preset.setShouldStripMetadata(strip);
        const QImage image = CGImageCreateWatermarkedImageWithPreset(source.get(), &preset);
        // Encodes the output with these properties and reads the file back, which checks what a
        // written file carries: GPS only when it was kept, 72 DPI, the Model tag, and no
        // Exif.Thumbnail keys.
        const auto written = VQImageSource::createWithData(VQImageDestination::encodedData(image, properties, "public.jpeg"));
        ASSERT_TRUE(written);
        const VQImageProperties read = written->properties();
        EXPECT_EQ(read.contains(kVQImagePropertyGPSDictionary), !strip);
        EXPECT_EQ(read.value(kVQImagePropertyDPIWidth).toInt(), 72);
        EXPECT_TRUE(read.groupContains(kVQImagePropertyTIFFDictionary, "Model"));
        for (const QString &key : read.metadataKeys()) {
            EXPECT_FALSE(key.startsWith("Exif.Thumbnail")) << qPrintable(key);
            if (strip) {
                EXPECT_FALSE(key.contains("GPS")) << qPrintable(key);
            }
        }
    }
    // A source without DPI gets none.
    const auto plain = sidewaysJPEG(10, 10, 1);
    // A generated JPEG has no DPI, and none is added for it, unlike the 72 set above for a source
    // that had one.
    EXPECT_FALSE(propertiesForImageSource(plain.get(), false).contains(kVQImagePropertyDPIWidth));
}

TEST(Rendering, AlphaCompositeIsPremultipliedOver)
{
    QImage base(2, 1, QImage::Format_RGB32);
    base.setPixel(0, 0, qRgb(0, 0, 255));
    base.setPixel(1, 0, qRgb(0, 0, 255));
    QImage overlay(2, 1, QImage::Format_ARGB32_Premultiplied);
    overlay.setPixel(0, 0, qRgba(128, 0, 0, 128)); // half-transparent red
    overlay.setPixel(1, 0, qRgba(0, 0, 0, 0));
    // Premultiplied over: result = overlay + base × (1 − alpha). For the first pixel, red is 128 +
    // 0 = 128 and blue is 0 + 255 × 127/255 = 127, which gives (128, 0, 127). A fully transparent
    // overlay pixel leaves the base blue.
    const QImage result = CGImageCreateFromAlphaComposite(base, overlay);
    ASSERT_EQ(result.format(), QImage::Format_RGB32);
    EXPECT_EQ(result.pixel(0, 0), qRgb(128, 0, 127));
    EXPECT_EQ(result.pixel(1, 0), qRgb(0, 0, 255));
    // An overlay whose size differs from the base gives a null image.
    EXPECT_TRUE(CGImageCreateFromAlphaComposite(base, QImage(3, 1, QImage::Format_ARGB32)).isNull());

    // Pins the bitmap-info values the format helper returns for alpha types 2, 6, 1 and 5; type 3
    // yields zero bits per component.
    EXPECT_EQ(formatForCGImageAlphaType(2).bitmapInfo, 8450u);
    EXPECT_EQ(formatForCGImageAlphaType(6).bitmapInfo, 8454u);
    EXPECT_EQ(formatForCGImageAlphaType(1).bitmapInfo, 1u);
    EXPECT_EQ(formatForCGImageAlphaType(5).bitmapInfo, 5u);
    EXPECT_EQ(formatForCGImageAlphaType(3).bitsPerComponent, 0u);
    EXPECT_EQ(CGRectFromCGSize(QSizeF(0, 0)), QRectF(0, 0, 0, 0));
}
