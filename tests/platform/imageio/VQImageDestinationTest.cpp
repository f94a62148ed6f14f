/*
 * Writes images with their properties through VQImageDestination and reads the results back with
 * VQImageSource to check pixels, colour profile, orientation, density and metadata in each
 * writable format. propertiesForImageSource prepares the properties to write; with true as its
 * second argument the tests expect location data to be gone, with false they expect it to remain.
 * Further cases cover density only where the source had one, types that cannot be written, refusal
 * to replace a file or write into a missing or locked folder, and encoding from several threads at
 * once. File writes go through createWithURL, addImage and finalize in that order, and finalize
 * succeeds at most once.
 */
#include "imageio/VQImageDestination.h"
#include "imageio/VQImageSource.h"
#include "pipeline/VQWatermarkRendering.h"

#include "TestSupport.h"

#include <QBuffer>
#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <unistd.h>

// Test photographs, from VQImageSourceTest.cpp.
namespace VQImageTestFiles {
QByteArray taggedJpeg(const QImage &stored, int orientation, quint32 dpi);
QImage quadrantImage(int width, int height);
QImage storedForOrientation(const QImage &upright, int orientation);
::testing::AssertionResult showsQuadrants(const QImage &image);
} // namespace VQImageTestFiles

using namespace VQImageTestFiles;

namespace {

// Hidden files are listed too, so no leftover file written during a failed or finished write can
// escape the comparison.
QStringList filesIn(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Returns false without touching error when the type cannot be written, because createWithURL then
// gives null; otherwise the error string is copied after finalize whether or not it succeeded.
bool write(const QString &path, const QString &type, const QImage &image, const VQImageProperties &p,
           QString *error = nullptr)
{
    auto destination = VQImageDestination::createWithURL(path, type);
    if (!destination)
        return false;
    destination->addImage(image, p);
    const bool ok = destination->finalize();
    if (error)
        *error = destination->errorString();
    return ok;
}

bool anyKeyStartsWith(const QStringList &keys, const QString &prefix)
{
    return std::any_of(keys.begin(), keys.end(), [&prefix](const QString &k) { return k.startsWith(prefix); });
}

} // namespace

TEST(VQImageDestinationTest, RoundTripInEveryWritableFormat)
{
    // The 240 × 160 picture is stored rotated for orientation 6 and tagged with 6 and 300 dpi, so
    // a correct reader must turn it upright.
    const auto source = VQImageSource::createWithData(taggedJpeg(storedForOrientation(quadrantImage(240, 160), 6), 6, 300));
    ASSERT_NE(source, nullptr);
    const VQImageProperties properties = propertiesForImageSource(source.get(), true);
    // The thumbnail is upright with its longer side 120, giving 120 × 80 from the upright 240 ×
    // 160.
    QImage image = source->createThumbnail(120);
    ASSERT_EQ(image.size(), QSize(120, 80));
    // Tagging the pixels with Display P3 lets each format be checked for writing that profile.
    image.setColorSpace(QColorSpace(QColorSpace::DisplayP3));

    QTemporaryDir dir;
    QStringList expectedFiles;
    for (const char *typeName : {"public.jpeg", "public.png", "public.tiff", "org.webmproject.webp"}) {
        const QString type = QLatin1String(typeName);
        SCOPED_TRACE(typeName);
        // Names come out as out.jpg, out.png, out.tif and out.webp, matching the table in
        // TypesItCannotWrite.
        const QString name = QStringLiteral("out.") + VQImageDestination::preferredExtension(type);
        expectedFiles << name;
        QString error;
        ASSERT_TRUE(write(dir.filePath(name), type, image, properties, &error)) << error.toStdString();

        const auto back = VQImageSource::createWithURL(dir.filePath(name));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->typeIdentifier(), type);
        EXPECT_EQ(back->pixelSize(), QSizeF(120, 80));
        // The pixels are already upright, so a written orientation other than 0 would rotate them
        // a second time.
        EXPECT_EQ(back->orientation(), 0u);
        const QImage pixels = back->createImage();
        EXPECT_TRUE(showsQuadrants(pixels));
        // Only the lossless formats are compared pixel for pixel; the others rely on the quadrant
        // check.
        if (type == QLatin1String("public.png") || type == QLatin1String("public.tiff")) {
            EXPECT_EQ(pixels.convertToFormat(QImage::Format_RGB32), image.convertToFormat(QImage::Format_RGB32));
        }
        EXPECT_EQ(pixels.colorSpace(), QColorSpace(QColorSpace::DisplayP3));

        const VQImageProperties p = back->properties();
        const QStringList keys = p.metadataKeys();
        EXPECT_EQ(p.groupValue(kVQImagePropertyTIFFDictionary, QStringLiteral("Make")), QStringLiteral("Quillcam"));
        EXPECT_EQ(p.groupValue(kVQImagePropertyTIFFDictionary, QStringLiteral("Model")), QStringLiteral("QC-100"));
        EXPECT_EQ(p.groupValue(kVQImagePropertyExifDictionary, QStringLiteral("ExposureTime")), QStringLiteral("1/250"));
        // The pixel dimensions describe the written 120 × 80 image, not the source's size.
        EXPECT_EQ(p.metadataValue(QStringLiteral("Exif.Photo.PixelXDimension")), QStringLiteral("120"));
        EXPECT_EQ(p.metadataValue(QStringLiteral("Exif.Photo.PixelYDimension")), QStringLiteral("80"));
        // Embedded thumbnails, location in both EXIF and XMP form, and orientation tags are all
        // expected to be gone.
        EXPECT_FALSE(anyKeyStartsWith(keys, QStringLiteral("Exif.Thumbnail."))) << keys.join(' ').toStdString();
        EXPECT_FALSE(anyKeyStartsWith(keys, QStringLiteral("Exif.GPSInfo.")));
        EXPECT_FALSE(anyKeyStartsWith(keys, QStringLiteral("Xmp.exif.GPS")));
        EXPECT_FALSE(keys.contains(QStringLiteral("Exif.Image.Orientation")));
        EXPECT_FALSE(keys.contains(QStringLiteral("Xmp.tiff.Orientation")));
        EXPECT_TRUE(p.xmpPacket().contains("Ada Lovelace"));
        if (type != QLatin1String("org.webmproject.webp")) { // no IPTC block in WebP files
            EXPECT_EQ(p.groupValue(kVQImagePropertyIPTCDictionary, QStringLiteral("Keywords")),
                      QStringLiteral("harbour, boats"));
        }
        // The 300 dpi of the source is written as 72/1 with resolution unit 2, the EXIF code for
        // inches.
        EXPECT_EQ(p.metadataValue(QStringLiteral("Exif.Image.XResolution")), QStringLiteral("72/1"));
        EXPECT_EQ(p.metadataValue(QStringLiteral("Exif.Image.ResolutionUnit")), QStringLiteral("2"));
        EXPECT_DOUBLE_EQ(p.value(kVQImagePropertyDPIWidth).toDouble(), 72);
        EXPECT_EQ(QColorSpace::fromIccProfile(p.iccProfile()), QColorSpace(QColorSpace::DisplayP3));

        // The JFIF header fills the first 18 bytes: start marker 2, segment marker 2, length 2,
        // identifier "JFIF\0" 5, version 2, units 1, then x and y density 2 each, so the
        // identifier sits at 6, the units at 13 and the densities at 14 and 16.
        if (type == QLatin1String("public.jpeg")) {
            QFile file(dir.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QByteArray head = file.read(18);
            ASSERT_TRUE(head.mid(6, 5) == QByteArray("JFIF\0", 5));
            EXPECT_EQ(int(head[13]), 1); // dots per inch
            EXPECT_EQ(qFromBigEndian<quint16>(head.constData() + 14), 72);
            EXPECT_EQ(qFromBigEndian<quint16>(head.constData() + 16), 72);
        }
    }
    // Nothing else in the folder: no temporary files.
    expectedFiles.sort();
    // Both lists are sorted by name, so any extra file, such as a leftover temporary, makes them
    // differ.
    EXPECT_EQ(filesIn(dir.path()), expectedFiles);

    // How a TIFF stores its pixels does not travel into another format.
    const auto tiff = VQImageSource::createWithURL(dir.filePath(QStringLiteral("out.tif")));
    ASSERT_NE(tiff, nullptr);
    // Re-encoding a 60-pixel thumbnail of the TIFF as JPEG must drop tags that describe the TIFF's
    // own storage while keeping camera fields and rewriting the pixel size.
    const auto jpeg = VQImageSource::createWithData(VQImageDestination::encodedData(
        tiff->createThumbnail(60), tiff->properties(), QStringLiteral("public.jpeg"), nullptr));
    ASSERT_NE(jpeg, nullptr);
    const QStringList keys = jpeg->properties().metadataKeys();
    for (const char *tag : {"ImageWidth", "ImageLength", "Compression", "BitsPerSample", "StripOffsets",
                            "XMLPacket", "IPTCNAA", "InterColorProfile"})
        EXPECT_FALSE(keys.contains(QLatin1String("Exif.Image.") + QLatin1String(tag))) << tag;
    EXPECT_EQ(jpeg->properties().groupValue(kVQImagePropertyTIFFDictionary, QStringLiteral("Make")),
              QStringLiteral("Quillcam"));
    EXPECT_EQ(jpeg->properties().metadataValue(QStringLiteral("Exif.Photo.PixelXDimension")), QStringLiteral("60"));
}

namespace {

// An uncompressed RGB TIFF of 4 × 2 grey pixels with no resolution tags, as scanners and
// some editors write them; Qt's writer always adds a resolution, so this is built by hand.
QByteArray tiffWithoutResolution()
{
    // Layout: 8-byte header, directory at offset 8 with a 2-byte count, 12 bytes per entry and a
    // 4-byte next-directory offset, then three 16-bit values and finally the pixels.
    const quint16 width = 4, height = 2;
    const struct {
        quint16 tag, type;
        quint32 count, value;
    } entries[] = {
        {256, 3, 1, width}, {257, 3, 1, height}, {258, 3, 3, 0 /* offset below */}, {259, 3, 1, 1},
        {262, 3, 1, 2},     {273, 4, 1, 0 /* pixels */}, {277, 3, 1, 3}, {278, 3, 1, height},
        {279, 4, 1, quint32(width * height * 3)},
    };
    const quint32 count = sizeof(entries) / sizeof(entries[0]);
    // With 9 entries, bits = 8 + 2 + 108 + 4 = 122 and pixels = 122 + 6 = 128, just after the
    // three 16-bit values.
    const quint32 ifd = 8, bits = ifd + 2 + count * 12 + 4, pixels = bits + 6;
    QByteArray tiff("II*\0", 4);
    tiff.append(QByteArray(4, 0));
    qToLittleEndian(ifd, tiff.data() + 4);
    QByteArray directory(2, 0);
    qToLittleEndian(quint16(count), directory.data());
    for (const auto &e : entries) {
        QByteArray entry(12, 0);
        qToLittleEndian(e.tag, entry.data());
        qToLittleEndian(e.type, entry.data() + 2);
        qToLittleEndian(e.count, entry.data() + 4);
        // Entries 258 and 273 take the offsets computed above instead of the zero placeholders in
        // the table.
        const quint32 value = e.tag == 258 ? bits : e.tag == 273 ? pixels : e.value;
        // A single 16-bit value is stored little-endian in the first two bytes of the four-byte
        // value field; every other entry is written as a full 32-bit value.
        if (e.type == 3 && e.count == 1)
            qToLittleEndian(quint16(value), entry.data() + 8);
        else
            qToLittleEndian(value, entry.data() + 8);
        directory += entry;
    }
    // A zero next-directory offset ends the chain after this one directory.
    directory += QByteArray(4, 0);
    tiff += directory;
    // The three 16-bit values of 8 placed at offset bits, referenced by entry 258 whose count of 3
    // does not fit in the value field.
    for (int i = 0; i < 3; ++i)
        tiff += QByteArray("\x08\0", 2);
    // 4 × 2 × 3 = 24 bytes of 0x80, a mid grey in every channel.
    tiff += QByteArray(width * height * 3, char(0x80));
    return tiff;
}

// The writer's result is not checked, so a failed write gives an empty array.
QByteArray encodeAs(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, format).write(image);
    return bytes;
}

// Whether the PNG has a chunk of this type.
bool pngHasChunk(const QByteArray &png, const char *type)
{
    // Chunks start after the 8-byte signature; each has a 4-byte length, 4-byte type, its data and
    // a 4-byte checksum, hence 12 plus the length, and the loop stops when fewer than 12 bytes
    // remain.
    for (qsizetype pos = 8; pos + 12 <= png.size();) {
        if (png.mid(pos + 4, 4) == type)
            return true;
        pos += 12 + qsizetype(qFromBigEndian<quint32>(png.constData() + pos));
    }
    return false;
}

QByteArray withoutPngChunk(QByteArray png, const char *type)
{
    // Removes only the first chunk of that type, checksum included; the data comes back unchanged
    // when none is found.
    for (qsizetype pos = 8; pos + 12 <= png.size();) {
        const qsizetype length = 12 + qsizetype(qFromBigEndian<quint32>(png.constData() + pos));
        if (png.mid(pos + 4, 4) == type)
            return png.remove(pos, length);
        pos += length;
    }
    return png;
}

} // namespace

TEST(VQImageDestinationTest, DensityOnlyWhereTheSourceHadOne)
{
    QImage dense = quadrantImage(8, 6);
    // 300 / 0.0254 is about 11811.02, rounded to 11811 dots per metre.
    dense.setDotsPerMeterX(int(std::lround(300 / 0.0254)));
    dense.setDotsPerMeterY(int(std::lround(300 / 0.0254)));
    const struct {
        const char *name;
        QByteArray source;
        const char *type;
        // Where the source has a density the expected value is 72, because written files carry 72
        // dpi rather than the source's 300.
        double dpi; // 0: none
    } cases[] = {
        {"PNG without pHYs", withoutPngChunk(encodeAs(quadrantImage(8, 6), "png"), "pHYs"), "public.png", 0},
        {"PNG at 300 dpi", encodeAs(dense, "png"), "public.png", 72},
        {"TIFF without resolution", tiffWithoutResolution(), "public.tiff", 0},
        {"TIFF at 300 dpi", encodeAs(dense, "tiff"), "public.tiff", 72},
        {"JPEG without density", taggedJpeg(quadrantImage(8, 6), 1, 0), "public.jpeg", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto source = VQImageSource::createWithData(c.source);
        ASSERT_NE(source, nullptr);
        // Confirms each source really has, or lacks, a density before testing what the writer does
        // with it.
        ASSERT_EQ(source->properties().contains(kVQImagePropertyDPIWidth), c.dpi > 0);
        QString error;
        const QByteArray out = VQImageDestination::encodedData(
            source->createImage(), propertiesForImageSource(source.get(), false), QLatin1String(c.type), &error);
        ASSERT_FALSE(out.isEmpty()) << qPrintable(error);
        const auto back = VQImageSource::createWithData(out);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->createImage().size(), source->createImage().size());
        const VQImageProperties p = back->properties();
        EXPECT_EQ(p.value(kVQImagePropertyDPIWidth).toDouble(), c.dpi);
        EXPECT_EQ(p.value(kVQImagePropertyDPIHeight).toDouble(), c.dpi);
        // The TIFF's resolution is its own; the others get no EXIF they did not have.
        EXPECT_EQ(p.metadataKeys().contains(QStringLiteral("Exif.Image.XResolution")),
                  c.dpi > 0 && QLatin1String(c.type) == QLatin1String("public.tiff"));
        if (QLatin1String(c.type) == QLatin1String("public.png")) {
            EXPECT_EQ(pngHasChunk(out, "pHYs"), c.dpi > 0);
        }
    }
}

TEST(VQImageDestinationTest, LocationStaysUnlessRemoved)
{
    const auto source = VQImageSource::createWithData(taggedJpeg(quadrantImage(80, 60), 1, 0));
    ASSERT_NE(source, nullptr);
    // Passing false keeps location data, which must then survive in both its EXIF and XMP forms.
    const QByteArray bytes = VQImageDestination::encodedData(source->createImage(),
                                                             propertiesForImageSource(source.get(), false),
                                                             QStringLiteral("public.jpeg"), nullptr);
    const auto back = VQImageSource::createWithData(bytes);
    ASSERT_NE(back, nullptr);
    const VQImageProperties p = back->properties();
    EXPECT_TRUE(p.groupContains(kVQImagePropertyGPSDictionary, QStringLiteral("Latitude")));
    EXPECT_TRUE(p.metadataKeys().contains(QStringLiteral("Xmp.exif.GPSLatitude")));
    // No resolution in the source: none is made up.
    EXPECT_FALSE(p.contains(kVQImagePropertyDPIWidth));
    EXPECT_FALSE(p.groupContains(kVQImagePropertyTIFFDictionary, kVQImagePropertyTIFFXResolution));
}

TEST(VQImageDestinationTest, TypesItCannotWrite)
{
    QTemporaryDir dir;
    // Vector drawings, unknown types and an empty type each yield no destination.
    for (const char *type : {"public.svg-image", "public.unknown", ""})
        EXPECT_EQ(VQImageDestination::createWithURL(dir.filePath(QStringLiteral("x")), QLatin1String(type)), nullptr) << type;
    const QStringList writable = VQImageDestination::writableTypeIdentifiers();
    EXPECT_TRUE(writable.contains(QStringLiteral("public.jpeg")));
    EXPECT_FALSE(writable.contains(QStringLiteral("public.svg-image")));
    const struct {
        const char *type, *extension;
    } extensions[] = {{"public.jpeg", "jpg"}, {"public.png", "png"}, {"public.tiff", "tif"},
                      {"org.webmproject.webp", "webp"}, {"com.microsoft.bmp", "bmp"}, {"com.compuserve.gif", "gif"}};
    for (const auto &e : extensions)
        EXPECT_EQ(VQImageDestination::preferredExtension(QLatin1String(e.type)), QLatin1String(e.extension));

    // BMP carries pixels only.
    const QImage image = quadrantImage(40, 20);
    // BMP output is written without properties and only its pixels are compared after reading
    // back.
    const auto back = VQImageSource::createWithData(
        VQImageDestination::encodedData(image, VQImageProperties(), QStringLiteral("com.microsoft.bmp"), nullptr));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->createImage().convertToFormat(QImage::Format_RGB32), image);
}

TEST(VQImageDestinationTest, NeverReplacesAFileAndFailsCleanly)
{
    QTemporaryDir dir;
    const QImage image = quadrantImage(40, 20);
    const QString existing = dir.filePath(QStringLiteral("photo.jpg"));
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("keep me");
    file.close();

    QString error;
    // An existing file is refused, the error mentions "exists", and the file's original bytes
    // remain.
    EXPECT_FALSE(write(existing, QStringLiteral("public.jpeg"), image, VQImageProperties(), &error));
    EXPECT_TRUE(error.contains(QLatin1String("exists"))) << error.toStdString();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("keep me"));
    file.close();

    const QString missingFolder = dir.filePath(QStringLiteral("missing/photo.jpg"));
    // A missing folder is not created on the way to reporting the failure.
    EXPECT_FALSE(write(missingFolder, QStringLiteral("public.jpeg"), image, VQImageProperties(), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("missing"))));

    if (::geteuid() != 0) { // permission bits do not stop root
        const QString locked = dir.filePath(QStringLiteral("locked"));
        ASSERT_TRUE(QDir().mkdir(locked));
        // Read and execute only, so creating a file inside fails; permissions are restored
        // afterwards so the temporary directory can still be removed.
        QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        EXPECT_FALSE(write(locked + QStringLiteral("/photo.png"), QStringLiteral("public.png"), image,
                           VQImageProperties(), &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_TRUE(filesIn(locked).isEmpty());
        QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    // No image, or a second finalize: refused with a reason.
    auto empty = VQImageDestination::createWithURL(dir.filePath(QStringLiteral("empty.png")), QStringLiteral("public.png"));
    ASSERT_NE(empty, nullptr);
    // Finalizing with no image added fails and sets a message.
    EXPECT_FALSE(empty->finalize());
    EXPECT_FALSE(empty->errorString().isEmpty());
    auto twice = VQImageDestination::createWithURL(dir.filePath(QStringLiteral("twice.png")), QStringLiteral("public.png"));
    twice->addImage(image, VQImageProperties());
    EXPECT_TRUE(twice->finalize());
    // A second finalize after a successful one is refused.
    EXPECT_FALSE(twice->finalize());

    // Only the file written before the test and the one successful write remain; empty.png and
    // every failed write left nothing behind.
    EXPECT_EQ(filesIn(dir.path()), QStringList({QStringLiteral("photo.jpg"), QStringLiteral("twice.png")}));
}

TEST(VQImageDestinationTest, CameraPhotographLosesLocationOnly)
{
    const QString fixtures = VQTestFixturesDir();
    // Skips when no fixture directory is configured rather than failing.
    if (fixtures.isEmpty())
        GTEST_SKIP() << "no test photographs";
    const auto source = VQImageSource::createWithURL(fixtures + QStringLiteral("/gps/DSCN0010.jpg"));
    ASSERT_NE(source, nullptr);
    const VQImageProperties original = source->properties();
    const auto back = VQImageSource::createWithData(VQImageDestination::encodedData(
        source->createImage(), propertiesForImageSource(source.get(), true), QStringLiteral("public.jpeg"), nullptr));
    ASSERT_NE(back, nullptr);
    const VQImageProperties p = back->properties();
    // With true passed to propertiesForImageSource the whole GPS group is gone, along with any
    // embedded thumbnail.
    EXPECT_FALSE(p.contains(kVQImagePropertyGPSDictionary));
    EXPECT_FALSE(anyKeyStartsWith(p.metadataKeys(), QStringLiteral("Exif.Thumbnail.")));
    EXPECT_DOUBLE_EQ(p.value(kVQImagePropertyDPIWidth).toDouble(), 72);
    EXPECT_EQ(p.metadataValue(QStringLiteral("Exif.Photo.PixelXDimension")), QStringLiteral("640"));
    for (const QString &group : {kVQImagePropertyTIFFDictionary, kVQImagePropertyExifDictionary}) {
        for (const QString &tag : original.groupKeys(group)) {
            // Orientation and resolution tags are rewritten on output, so only they are excused
            // from the check that every other TIFF and Exif tag of the original survives.
            if (group == kVQImagePropertyTIFFDictionary && (tag == QLatin1String("Orientation") || tag.endsWith(QLatin1String("Resolution"))))
                continue;
            EXPECT_TRUE(p.groupContains(group, tag)) << group.toStdString() << " " << tag.toStdString();
        }
    }
}

TEST(VQImageDestinationTest, SourceProfileGoesWithUntaggedPixels)
{
    // A renderer that drew the photo without tagging its canvas still saves it in the
    // photo's colour space.
    QImage photo = quadrantImage(40, 20);
    photo.setColorSpace(QColorSpace(QColorSpace::AdobeRgb));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    photo.save(&buffer, "PNG");
    const auto source = VQImageSource::createWithData(png);
    ASSERT_NE(source, nullptr);
    QImage canvas = source->createImage();
    // Clearing the canvas's colour space makes the profile in the source properties the only one
    // available to the writer.
    canvas.setColorSpace(QColorSpace());
    for (const char *type : {"public.jpeg", "org.webmproject.webp"}) {
        const auto back = VQImageSource::createWithData(
            VQImageDestination::encodedData(canvas, source->properties(), QLatin1String(type), nullptr));
        ASSERT_NE(back, nullptr) << type;
        EXPECT_EQ(QColorSpace::fromIccProfile(back->properties().iccProfile()), QColorSpace(QColorSpace::AdobeRgb)) << type;
    }
}

TEST(VQImageDestinationTest, SeveralThreadsAtOnce)
{
    // Stored 160 × 120 with orientation 6, the upright picture is 120 × 160, so an 80-pixel
    // thumbnail is 60 × 80, which is the size checked below.
    const QByteArray photo = taggedJpeg(quadrantImage(160, 120), 6, 300);
    std::atomic<int> good{0};
    std::vector<std::thread> threads;
    // Four threads each encode five times, so all 20 round trips must succeed for the count to
    // match.
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 5; ++i) {
                const auto source = VQImageSource::createWithData(photo);
                const QByteArray bytes = VQImageDestination::encodedData(
                    source->createThumbnail(80), propertiesForImageSource(source.get(), true),
                    QStringLiteral("public.jpeg"), nullptr);
                const auto back = VQImageSource::createWithData(bytes);
                if (back && back->pixelSize() == QSizeF(60, 80) && back->properties().xmpPacket().contains("Ada Lovelace"))
                    ++good;
            }
        });
    }
    for (auto &thread : threads)
        thread.join();
    EXPECT_EQ(good.load(), 20);
}
