// Decoding what cameras, the web and other programs never meant to send: files cut short,
// headers announcing billions of pixels, metadata blocks of many megabytes. Every refusal
// carries a reason, and nothing is allocated for pixels a header merely claims.

#include "TestSupport.h"
#include "VQHostileFiles.h"
#include "imageio/VQImageDestination.h"
#include "imageio/VQImageSource.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QtEndian>

namespace {

// The decoder's pixel limit for the life of one test.
class PixelLimit
{
public:
    explicit PixelLimit(qint64 count) : m_saved(VQImageSource::maxPixelCount()) { VQImageSource::setMaxPixelCount(count); }
    ~PixelLimit() { VQImageSource::setMaxPixelCount(m_saved); }

private:
    qint64 m_saved;
};

// Why the bytes gave no image, or an empty string when they gave one.
QString refusal(const QByteArray &bytes)
{
    const auto source = VQImageSource::createWithData(bytes);
    if (!source)
        return QStringLiteral("not an image");
    if (!source->createThumbnail(32).isNull())
        return {};
    const QString thumbnailReason = source->lastError();
    if (!source->createImage().isNull())
        return {};
    return thumbnailReason.isEmpty() ? QStringLiteral("(no reason)") : thumbnailReason;
}

} // namespace

TEST(HostileImages, RefusedFilesGiveAReasonQuickly)
{
    for (const auto &file : VQHostile::refusedFiles()) {
        QElapsedTimer clock;
        clock.start();
        const QString why = refusal(file.bytes);
        EXPECT_FALSE(why.isEmpty()) << qPrintable(file.name) << " was decoded";
        EXPECT_NE(why, QStringLiteral("(no reason)")) << qPrintable(file.name);
        EXPECT_LT(clock.elapsed(), 3000) << qPrintable(file.name);
    }
    // A chunk announcing a gigabyte is found before the decoder allocates it.
    const auto source = VQImageSource::createWithData(VQHostile::pngWithChunkClaiming(1u << 30));
    ASSERT_TRUE(source);
    EXPECT_TRUE(source->createImage().isNull());
    EXPECT_TRUE(source->lastError().contains("truncated")) << qPrintable(source->lastError());
}

TEST(HostileImages, LyingHeadersMeetThePixelLimitBeforeDecoding)
{
    // Headers announcing 4000 × 4000 over small pictures: under a limit of one million pixels
    // each is refused by the limit itself, which names the size the header claims.
    PixelLimit limit(1'000'000);
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"png", VQHostile::pngClaiming(4000, 4000)},
        {"jpeg", VQHostile::jpegClaiming(4000, 4000)},
        {"bmp", VQHostile::bmpClaiming(4000, 4000)},
        {"gif logical screen", VQHostile::gifScreenClaiming(4000, 4000)},
        {"tiff", VQHostile::tiffClaiming(4000, 4000)},
        {"webp canvas", VQHostile::webpCanvasClaiming(4000, 4000)},
    };
    for (const auto &c : cases) {
        const auto source = VQImageSource::createWithData(c.bytes);
        ASSERT_TRUE(source) << c.name;
        EXPECT_TRUE(source->createImage().isNull()) << c.name;
        EXPECT_TRUE(source->lastError().contains("4000 × 4000 pixels, more than the 1000000 pixels allowed"))
            << c.name << ": " << qPrintable(source->lastError());
    }
    // The same small pictures with honest headers decode under that limit.
    EXPECT_FALSE(VQImageSource::createWithData(VQHostile::smallGif())->createImage().isNull());
    EXPECT_FALSE(VQImageSource::createWithData(VQHostile::encoded("bmp"))->createImage().isNull());
}

TEST(HostileImages, DamagedButDecodableFilesDoNotBreakMetadata)
{
    for (const auto &file : VQHostile::damagedFiles()) {
        const auto source = VQImageSource::createWithData(file.bytes);
        if (!source)
            continue;
        const VQImageProperties properties = source->properties();
        (void)properties.keys();
        const QImage image = source->createImage();
        if (image.isNull()) {
            EXPECT_FALSE(source->lastError().isEmpty()) << qPrintable(file.name);
            continue;
        }
        QString error;
        const QByteArray out = VQImageDestination::encodedData(image, properties, source->typeIdentifier(), &error);
        if (out.isEmpty()) {
            EXPECT_FALSE(error.isEmpty()) << qPrintable(file.name);
        }
    }
    // The orientation inside the EXIF block that points outside the file is still read.
    EXPECT_EQ(VQImageSource::createWithData(VQHostile::jpegWithExifPointingOutside())->orientation(), 6u);
}

TEST(HostileImages, OversizedMetadataBlocksAreNotCopied)
{
    // A PNG with a 5 MB XMP packet and an EXIF block whose description is 5 MB long, next to
    // an orientation and a small XMP title that stay.
    const QByteArray filler(5 << 20, 'x');
    const QByteArray xmp = "<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
                           "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
                           "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" dc:format=\""
                           + filler + "\"/></rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>";
    const QByteArray itxt = QByteArray("XML:com.adobe.xmp\0\0\0\0\0", 22) + xmp;

    QByteArray tiff("II*\0\x08\0\0\0\x02\0", 10);
    QByteArray entries(24, '\0');
    qToLittleEndian(quint16(0x010E), entries.data()); // ImageDescription, ASCII
    qToLittleEndian(quint16(2), entries.data() + 2);
    qToLittleEndian(quint32(filler.size() + 1), entries.data() + 4);
    qToLittleEndian(quint32(8 + 2 + 24 + 4), entries.data() + 8);
    qToLittleEndian(quint16(0x0112), entries.data() + 12); // Orientation 6
    qToLittleEndian(quint16(3), entries.data() + 14);
    qToLittleEndian(quint32(1), entries.data() + 16);
    qToLittleEndian(quint16(6), entries.data() + 20);
    tiff += entries + QByteArray(4, '\0') + filler + QByteArray(1, '\0');

    const QByteArray png = VQHostile::encoded("png");
    QByteArray big = VQHostile::pngWithChunkAfterHeader(png, VQHostile::pngChunk("eXIf", tiff));
    big = VQHostile::pngWithChunkAfterHeader(big, VQHostile::pngChunk("iTXt", itxt));

    const auto source = VQImageSource::createWithData(big);
    ASSERT_TRUE(source);
    const VQImageProperties properties = source->properties();
    EXPECT_EQ(source->orientation(), 6u);
    EXPECT_TRUE(properties.xmpPacket().isEmpty());
    EXPECT_FALSE(properties.metadataKeys().contains("Exif.Image.ImageDescription"));
    EXPECT_TRUE(properties.metadataKeys().contains("Exif.Image.Orientation"));

    // The decoded image carries none of it either (Qt's PNG decoder keeps text chunks, and
    // its encoder would write them back).
    const QImage image = source->createImage();
    EXPECT_TRUE(image.textKeys().isEmpty());
    QString error;
    const QByteArray out = VQImageDestination::encodedData(image, properties, "public.png", &error);
    ASSERT_FALSE(out.isEmpty()) << qPrintable(error);
    EXPECT_LT(out.size(), 1 << 20);
}

TEST(HostileImages, HeifFilesMeetTheSameLimits)
{
    QImage photo(64, 48, QImage::Format_RGB32);
    photo.fill(qRgb(40, 120, 200));
    const QByteArray heic = VQImageDestination::encodedData(photo, VQImageProperties(), QStringLiteral("public.heic"));
    if (heic.isEmpty())
        GTEST_SKIP() << "no HEVC encoder";
    ASSERT_TRUE(refusal(heic).isEmpty());
    {
        // The size the container declares meets the limit before anything is decoded.
        PixelLimit limit(64 * 48 - 1);
        EXPECT_TRUE(refusal(heic).contains("pixels allowed")) << qPrintable(refusal(heic));
    }
    // Cut short anywhere: refused with a reason, never a crash or a half picture.
    for (const qsizetype keep : {qsizetype(12), qsizetype(40), heic.size() / 2, heic.size() - 10}) {
        SCOPED_TRACE(keep);
        EXPECT_FALSE(refusal(heic.left(keep)).isEmpty());
    }
}
