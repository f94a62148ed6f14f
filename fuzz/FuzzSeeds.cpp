// quillon-fuzz-seeds DIR: writes the seed corpus of every fuzz target into DIR/<target>/,
// made with Quillon's own code, so that a fresh clone needs no sample files:
//   fuzz_unarchiver        presets.bin files holding each kind of watermark
//   fuzz_image_source      small pictures in every readable type, with EXIF, GPS, XMP, IPTC
//                          and a colour profile where the type carries them (HEIC and AVIF
//                          where the encoders are installed), and an animated GIF
//   fuzz_filename_pattern  a few byte strings the data provider turns into patterns
//   fuzz_vector_picture    SVG logos, plain and hostile (outside references, entities, giant
//                          drawing areas)

#include "FuzzSupport.h"

#include "model/VQArrowWatermark.h"
#include "imageio/VQImageDestination.h"
#include "imageio/VQImageSource.h"
#include "model/VQImageWatermark.h"
#include "metadata/VQJpegSegments.h"
#include "archive/VQKeyedArchiver.h"
#include "model/VQPixellateWatermark.h"
#include "metadata/VQPngChunks.h"
#include "model/VQPreset.h"
#include "model/VQShapeWatermark.h"
#include "model/VQStrikethroughWatermark.h"
#include "model/VQTextWatermark.h"

#include <QBuffer>
#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QtEndian>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

#include <cstdio>

namespace {

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // Answers false when the file won't open or fewer bytes go out than given. An empty array
    // writes an empty file and still counts as written.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray archive(const QList<std::shared_ptr<VQPreset>> &presets)
{
    QVariantList list;
    // Each preset goes in as a shared_ptr to VQCoding, so every list element has the same pointer
    // type.
    for (const auto &preset : presets)
        list.append(QVariant::fromValue(std::static_pointer_cast<VQCoding>(preset)));
    return VQKeyedArchiver::archivedDataWithRootObject(list);
}

QImage picture(int width, int height, bool alpha)
{
    QImage image(width, height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    // A gradient: red grows with x, green with y, and blue stays 128. In a 24 × 16 picture, pixel
    // (10, 5) gets red 10·255/24 = 106 and green 5·255/16 = 79. Alpha is (x + y) % 256, so a 16 ×
    // 24 picture runs from 0 to 38.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgba(x * 255 / width, y * 255 / height, 128, alpha ? (x + y) % 256 : 255));
    image.setColorSpace(QColorSpace::SRgb);
    return image;
}

QByteArray encode(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(50);
    // A format with no writer, or a failed write, answers an empty array.
    return writer.write(image) ? bytes : QByteArray();
}

// The metadata a camera and a photo library would leave, written through exiv2.
QByteArray withMetadata(const QByteArray &encoded, bool iptc)
{
    // Any std::exception from exiv2, such as a format it cannot write into, falls back to the
    // input unchanged. The seed is then still written, just without metadata.
    try {
        auto image = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte *>(encoded.constData()),
                                               long(encoded.size()));
        image->readMetadata();
        Exiv2::ExifData exif;
        exif["Exif.Image.Make"] = "Quillon";
        exif["Exif.Image.Orientation"] = uint16_t(6);
        exif["Exif.Image.XResolution"] = Exiv2::URational(300, 1);
        exif["Exif.Image.YResolution"] = Exiv2::URational(300, 1);
        exif["Exif.Photo.DateTimeOriginal"] = "2024:05:01 10:00:00";
        exif["Exif.Photo.UserComment"] = "charset=Ascii seed";
        exif["Exif.GPSInfo.GPSLatitudeRef"] = "N";
        exif["Exif.GPSInfo.GPSLatitude"] = "52/1 30/1 0/1";
        exif["Exif.GPSInfo.GPSLongitudeRef"] = "E";
        exif["Exif.GPSInfo.GPSLongitude"] = "13/1 24/1 0/1";
        // setExifData replaces what readMetadata loaded rather than merging with it.
        image->setExifData(exif);
        Exiv2::XmpData xmp;
        xmp["Xmp.dc.title"] = "lang=\"x-default\" Seed";
        xmp["Xmp.exif.GPSLatitude"] = "52,30.0N";
        xmp["Xmp.tiff.Orientation"] = "6";
        image->setXmpData(xmp);
        // The WebP seed and the JPEG whose Exif feeds text.png are made without IPTC.
        if (iptc) {
            Exiv2::IptcData data;
            data["Iptc.Application2.City"] = "Berlin";
            data["Iptc.Application2.Caption"] = "A seed";
            image->setIptcData(data);
        }
        image->writeMetadata();
        // writeMetadata rewrote the in-memory io, and all of it is read back from the start.
        Exiv2::BasicIo &io = image->io();
        io.open();
        QByteArray result(long(io.size()), Qt::Uninitialized);
        io.seek(0, Exiv2::BasicIo::beg);
        io.read(reinterpret_cast<Exiv2::byte *>(result.data()), long(result.size()));
        io.close();
        return result;
    } catch (const std::exception &e) {
        fprintf(stderr, "quillon-fuzz-seeds: no metadata added: %s\n", e.what());
        return encoded;
    }
}

QByteArray bigEndian32(quint32 v)
{
    QByteArray b(4, 0);
    qToBigEndian(v, b.data());
    return b;
}

// A JPEG as cameras and editors leave them: a thumbnail, a maker note with a preview inside,
// comments, Photoshop resources with a thumbnail, a multi-picture segment, extended XMP.
QByteArray cameraJpeg(const QImage &image)
{
    // An 8 × 6 JPEG used three times: in the maker note, as the Exif thumbnail and in the
    // image-resource segment.
    const QByteArray preview = encode(image.scaled(8, 6), "jpeg");
    QByteArray tagged;
    try {
        const QByteArray plain = encode(image, "jpeg");
        auto file = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte *>(plain.constData()), long(plain.size()));
        file->readMetadata();
        Exiv2::ExifData exif;
        exif["Exif.Image.Make"] = "Quillon";
        exif["Exif.Image.Orientation"] = uint16_t(3);
        exif["Exif.Photo.PixelXDimension"] = uint32_t(image.width());
        exif["Exif.Photo.FocalPlaneXResolution"] = Exiv2::URational(4000, 1);
        // A fixed 22-byte header followed by the preview, stored as raw data.
        const QByteArray note = QByteArray("Nikon\0\x02\x10\0\0II*\0\x08\0\0\0\0\0\0\0\0\0", 22) + preview;
        Exiv2::DataValue value(reinterpret_cast<const Exiv2::byte *>(note.constData()), long(note.size()));
        exif.add(Exiv2::ExifKey("Exif.Photo.MakerNote"), &value);
        exif["Exif.GPSInfo.GPSLatitudeRef"] = "S";
        Exiv2::ExifThumb(exif).setJpegThumbnail(reinterpret_cast<const Exiv2::byte *>(preview.constData()),
                                                long(preview.size()));
        file->setExifData(exif);
        file->writeMetadata();
        Exiv2::BasicIo &io = file->io();
        io.open();
        tagged = QByteArray(long(io.size()), Qt::Uninitialized);
        io.seek(0, Exiv2::BasicIo::beg);
        io.read(reinterpret_cast<Exiv2::byte *>(tagged.data()), long(tagged.size()));
        io.close();
    } catch (const std::exception &e) {
        fprintf(stderr, "quillon-fuzz-seeds: no camera metadata: %s\n", e.what());
        // On an exiv2 failure the seed is a plain JPEG with none of the extra segments.
        return encode(image, "jpeg");
    }
    QList<VQJpegSegments::Segment> segments;
    QByteArray rest;
    // If the tagged file cannot be split, it is written as exiv2 left it.
    if (!VQJpegSegments::split(tagged, &segments, &rest))
        return tagged;
    const QByteArray iptc = QByteArray("\x1c\x02\x19\x00\x04seed", 9);
    // Two resources, each with a big-endian length in front. The first is the 9-byte IPTC record
    // with one zero byte after it. The second is 28 zero bytes plus the preview, and its length
    // counts both, e.g. 700 for a 672-byte preview.
    const QByteArray photoshop = QByteArray("Photoshop 3.0\0", 14) + "8BIM" + QByteArray("\x04\x04\0\0", 4)
        + bigEndian32(quint32(iptc.size())) + iptc + '\0' + "8BIM" + QByteArray("\x04\x0c\0\0", 4)
        + bigEndian32(quint32(preview.size() + 28)) + QByteArray(28, '\0') + preview + (preview.size() % 2 ? "\0" : "");
    const QByteArray extended = QByteArray("http://ns.adobe.com/xmp/extension/\0", 35) + QByteArray(32, 'A')
        + bigEndian32(40) + bigEndian32(0) + "<x:xmpmeta xmlns:x='adobe:ns:meta/'/>  ";
    // Each insert at index 1 lands before the previous ones, so after the first segment the order
    // is 0xE1, 0xE2, 0xED, 0xEC, 0xFE.
    segments.insert(1, {0xFE, "A comment"});
    segments.insert(1, {0xEC, QByteArray("Ducky\0\x01\0\0\0\x3c", 11)});
    segments.insert(1, {0xED, photoshop});
    segments.insert(1, {0xE2, QByteArray("MPF\0MM\0*\0\0\0\x08\0\0", 14)});
    segments.insert(1, {0xE1, extended});
    return VQJpegSegments::compose(segments, rest);
}

// A PNG with text entries, one of them an EXIF raw profile with location.
QByteArray textPng(const QImage &image, const QByteArray &exifTiff)
{
    QList<VQPngChunks::Chunk> chunks;
    // A PNG that cannot be split gives an empty array, which is written as an empty file.
    if (!VQPngChunks::split(encode(image, "png"), &chunks))
        return QByteArray();
    VQPngChunks::Text raw;
    raw.keyword = "Raw profile type exif";
    // The count covers the 6-byte Exif header put in front and is right-justified in 8 characters.
    // A 120-byte TIFF gives '     126' followed by 252 hex digits.
    raw.text = "\nexif\n" + QByteArray::number(exifTiff.size() + 6).rightJustified(8, ' ') + "\n"
        + (QByteArray("Exif\0\0", 6) + exifTiff).toHex() + "\n";
    VQPngChunks::Text xmp;
    xmp.keyword = "XML:com.adobe.xmp";
    xmp.text = "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
               "<rdf:Description xmlns:exif='http://ns.adobe.com/exif/1.0/' exif:GPSLatitude='1,2N'/></rdf:RDF>"
               "</x:xmpmeta>";
    // Inserted at index 1 in reverse, so the first chunk is followed by tEXt, iTXt, zTXt.
    chunks.insert(1, VQPngChunks::textChunk({"zTXt", {}}, raw));
    chunks.insert(1, VQPngChunks::textChunk({"iTXt", {}}, xmp));
    chunks.insert(1, {"tEXt", QByteArray("Title\0A seed", 12)});
    return VQPngChunks::compose(chunks);
}

// A 2 × 2 GIF with a global palette (Qt reads GIF but does not write it).
QByteArray smallGif()
{
    static const unsigned char bytes[] = {
        'G', 'I', 'F', '8', '9', 'a', 2, 0, 2, 0, 0x80, 0, 0,     // screen 2 × 2, 2-colour table
        0xFF, 0, 0, 0, 0, 0xFF,                                  // red, blue
        0x21, 0xF9, 4, 0, 0, 0, 0, 0,                            // graphic control
        0x2C, 0, 0, 0, 0, 2, 0, 2, 0, 0,                         // image 2 × 2
        2, 3, 0x84, 0x1D, 0x05, 0,                               // LZW min 2, data, end
        0x3B};
    // The array has no terminating zero, so sizeof copies every byte.
    return QByteArray(reinterpret_cast<const char *>(bytes), sizeof bytes);
}

// A PNG whose header announces width × height with a correct checksum, and no pixels.
QByteArray pngClaiming(quint32 width, quint32 height)
{
    // After the 8-byte signature and the 4-byte IHDR length, the type sits at 12, width at 16 and
    // height at 20. The 13 data bytes end at 28.
    QByteArray png = encode(picture(4, 4, false), "png");
    qToBigEndian(width, png.data() + 16);
    qToBigEndian(height, png.data() + 20);
    // zlib's CRC-32 over type and data of IHDR.
    quint32 c = 0xFFFFFFFFu;
    // Bytes 12 to 28 are the type and the data. Each byte is xored in and shifted eight times. 0u
    // - (c & 1u) is all ones when the low bit is set, so the reflected polynomial is xored only
    // then.
    for (int i = 12; i < 29; ++i) {
        c ^= uchar(png[i]);
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    // Inverted and stored big-endian at 29, right after the data, so a reader that checks the CRC
    // accepts the header.
    qToBigEndian(c ^ 0xFFFFFFFFu, png.data() + 29);
    return png;
}

} // namespace

int main(int argc, char **argv)
{
    // Anything but exactly one argument prints usage and answers 2.
    if (argc != 2) {
        fprintf(stderr, "usage: quillon-fuzz-seeds DIR\n");
        return 2;
    }
    // Same setup as the fuzz targets: headless application, quiet logging, the 4,000,000-pixel cap
    // and the one-hour save check.
    VQFuzzInitialize();
    const QDir root(QString::fromLocal8Bit(argv[1]));
    // mkpath also succeeds for a directory that exists, so DIR can be reused. A directory that
    // could not be made shows up as failed writes.
    for (const char *target : {"fuzz_unarchiver", "fuzz_image_source", "fuzz_filename_pattern", "fuzz_vector_picture"})
        root.mkpath(QString::fromLatin1(target));
    // Cleared by any failed write. Every other seed is still written, and the tool answers 1 at
    // the end.
    bool ok = true;

    // Presets: the default one, one of each kind, an empty list.
    const QString presets = root.filePath(QStringLiteral("fuzz_unarchiver/"));
    // One preset with a text watermark and each other watermark kind, plus resizing to 50 and
    // metadata stripping, so those settings are archived too.
    auto full = VQPreset::presetWithName(QStringLiteral("Every kind"));
    auto text = VQTextWatermark::textWatermark();
    text->setStringValue(QStringLiteral("© Quillon"));
    full->addWatermark(text);
    full->addWatermark(VQImageWatermark::imageWatermark());
    full->addWatermark(VQShapeWatermark::squareShapeWatermark());
    full->addWatermark(VQShapeWatermark::circleShapeWatermark());
    full->addWatermark(VQStrikethroughWatermark::strikethroughWatermark());
    full->addWatermark(VQArrowWatermark::arrowWatermark());
    full->addWatermark(VQPixellateWatermark::pixellateWatermark());
    full->setShouldResize(true);
    full->setResizeValue(50);
    full->setShouldStripMetadata(true);
    ok &= writeFile(presets + "default.bin", archive({VQPreset::defaultPresetTemplate()}));
    // Holds two presets: the full one, then the default template.
    ok &= writeFile(presets + "every-kind.bin", archive({full, VQPreset::defaultPresetTemplate()}));
    ok &= writeFile(presets + "empty.bin", archive({}));

    // Pictures of every readable type.
    const QString images = root.filePath(QStringLiteral("fuzz_image_source/"));
    // The wide opaque picture feeds JPEG, TIFF, BMP, HEIC, AVIF and GIF; the tall one with alpha
    // feeds PNG and WebP.
    const QImage opaque = picture(24, 16, false);
    const QImage clear = picture(16, 24, true);
    ok &= writeFile(images + "plain.jpg", encode(opaque, "jpeg"));
    ok &= writeFile(images + "metadata.jpg", withMetadata(encode(opaque, "jpeg"), true));
    ok &= writeFile(images + "camera.jpg", cameraJpeg(opaque));
    {
        QList<VQJpegSegments::Segment> segments;
        QByteArray rest;
        QByteArray tiff;
        // payload.mid(6) drops the 6-byte Exif header, which textPng puts back. If the split fails
        // or no such segment is found, tiff stays empty and the raw profile holds only that
        // header, with count '       6'.
        if (VQJpegSegments::split(withMetadata(encode(opaque, "jpeg"), false), &segments, &rest))
            for (const auto &segment : segments)
                if (segment.marker == 0xE1 && segment.hasIdentifier("Exif"))
                    tiff = segment.payload.mid(6);
        ok &= writeFile(images + "text.png", textPng(clear, tiff));
    }
    ok &= writeFile(images + "plain.png", encode(clear, "png"));
    ok &= writeFile(images + "metadata.png", withMetadata(encode(clear, "png"), true));
    ok &= writeFile(images + "plain.tif", encode(opaque, "tiff"));
    ok &= writeFile(images + "metadata.tif", withMetadata(encode(opaque, "tiff"), true));
    ok &= writeFile(images + "plain.webp", encode(clear, "webp"));
    ok &= writeFile(images + "metadata.webp", withMetadata(encode(clear, "webp"), false));
    ok &= writeFile(images + "plain.bmp", encode(opaque, "bmp"));
    ok &= writeFile(images + "small.gif", smallGif());
    {
        // HEIC and AVIF with the metadata of the tagged JPEG, and a GIF of three frames.
        const auto tagged = VQImageSource::createWithData(withMetadata(encode(opaque, "jpeg"), true));
        // If the tagged JPEG cannot be read, default-built properties are used.
        const VQImageProperties properties = tagged ? tagged->properties() : VQImageProperties();
        for (const char *type : {"public.heic", "public.avif"}) {
            // A type whose encoder is missing answers empty and is skipped without clearing ok.
            const QByteArray heif = VQImageDestination::encodedData(opaque, properties, QLatin1String(type));
            if (!heif.isEmpty()) // encoders are optional on some systems
                ok &= writeFile(images + "metadata." + VQImageDestination::preferredExtension(QLatin1String(type)), heif);
        }
        // The picture as is, flipped top to bottom, and with red and blue swapped, each with a
        // different number.
        ok &= writeFile(images + "animated.gif",
                        VQGifCodec::encode({{opaque, 100}, {opaque.mirrored(), 200}, {opaque.rgbSwapped(), 300}}, 0,
                                           nullptr));
    }
    // Claims 100000 × 100000 = 10,000,000,000 pixels, far over the 4,000,000 cap, from a file made
    // of a 4 × 4 picture.
    ok &= writeFile(images + "claims-huge.png", pngClaiming(100000, 100000));
    ok &= writeFile(images + "small.svg",
                    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\">"
                    "<rect width=\"8\" height=\"4\" fill=\"red\"/></svg>\n");

    // Data-provider input for the pattern: a few plain byte strings.
    const QString names = root.filePath(QStringLiteral("fuzz_filename_pattern/"));
    static const char patternA[] = "\x03\x01\x00\x01\x02\x01\x03photo.jpg\x05\x00\x00\x00\x00\x00\x00\x07";
    static const char patternB[] = "\x05\x00-x/\x00y\x01\x01\x02..\x10\xff\xff\xff\xff\xff\xff\xff\xff";
    // sizeof - 1 drops only the terminating zero. Zeros inside the literal stay, since the length
    // is given.
    ok &= writeFile(names + "a", QByteArray(patternA, sizeof patternA - 1));
    ok &= writeFile(names + "b", QByteArray(patternB, sizeof patternB - 1));
    ok &= writeFile(names + "c", QByteArray(64, '\x41'));

    // SVG logos: plain ones, and the hostile kinds the checks refuse.
    const QString vectors = root.filePath(QStringLiteral("fuzz_vector_picture/"));
    // Uses a gradient, a same-file use reference, text, a rotated group and a curved path with an
    // inline style.
    ok &= writeFile(vectors + "logo.svg",
                    "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
                    "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"2in\" height=\"1in\" viewBox=\"0 0 200 100\">"
                    "<defs><linearGradient id=\"g\"><stop offset=\"0\" stop-color=\"#000\"/></linearGradient></defs>"
                    "<g transform=\"rotate(10)\"><rect id=\"r\" width=\"80\" height=\"40\" fill=\"url(#g)\"/>"
                    "<use xlink:href=\"#r\" x=\"90\"/><text x=\"10\" y=\"90\" font-size=\"20\">Q</text>"
                    "<path d=\"M0 0 C 50 100 150 0 200 100 Z\" style=\"stroke:#f00;fill:none\"/></g></svg>");
    // b expands to four copies of a, so the text holds 40 characters.
    ok &= writeFile(vectors + "entities.svg",
                    "<?xml version=\"1.0\"?><!DOCTYPE svg [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>"
                    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\"><text>&b;</text></svg>");
    // An image pointing at a local file by file URL, and a fill referring to another document.
    ok &= writeFile(vectors + "outside.svg",
                    "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                    "viewBox=\"0 0 10 10\"><image xlink:href=\"file:///etc/hostname\" width=\"10\" height=\"10\"/>"
                    "<rect style=\"fill:url(other.svg#p)\" width=\"1\" height=\"1\"/></svg>");
    // A 100000 × 100000 drawing area around a circle of radius 5.
    ok &= writeFile(vectors + "giant.svg",
                    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 100000 100000\"><circle r=\"5\"/></svg>");

    if (!ok) {
        fprintf(stderr, "quillon-fuzz-seeds: some seeds could not be written\n");
        return 1;
    }
    return 0;
}

#pragma GCC diagnostic pop
