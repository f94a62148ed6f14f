// JPEGs saved at their own size: the blocks the marks do not touch decode to the source's
// pixels, the marks look as the ordinary path draws them, the metadata is what the ordinary
// path writes, and what cannot be done exactly goes to the ordinary path with its reason.

#include "TestSupport.h"
#include "imageio/VQImageDestination.h"
#include "imageio/VQImageSource.h"
#include "imageio/VQJpegCoefficientWriter.h"
#include "metadata/VQJpegSegments.h"
#include "model/VQImageWatermark.h"
#include "model/VQPixellateWatermark.h"
#include "model/VQPreset.h"
#include "model/VQShapeWatermark.h"
#include "model/VQTextWatermark.h"
#include "pipeline/VQFullSizeJpegWriter.h"
#include "pipeline/VQModel.h"
#include "pipeline/VQPresetManager.h"
#include "pipeline/VQSaveManager.h"
#include "pipeline/VQWatermarkRendering.h"

#include <gtest/gtest.h>

#include <QColorSpace>
#include <QFile>
#include <QTemporaryDir>
#include <QImage>
#include <QPainter>
#include <QtEndian>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace {

using Segment = VQJpegSegments::Segment;

// Options that encodeJpeg passes to libjpeg. The defaults give a baseline 4:2:0 file at quality 88
// with standard Huffman tables.
struct Form {
    // Luma sampling factors over chroma at 1 × 1: 2,2 is 4:2:0, 1,1 is 4:4:4, 2,1 is 4:2:2 and 4,1
    // is 4:1:1. They are used only for colour, non-CMYK files.
    int h = 2, v = 2;       // luma sampling (chroma 1 × 1)
    bool grey = false;
    bool progressive = false;
    // Passed to libjpeg as restart_in_rows, counted in MCU rows; 0 writes no restart markers.
    int restartRows = 0;
    bool arithmetic = false;
    bool cmyk = false;
    int quality = 88;
    bool optimize = false; // Huffman tables fitted to the picture
};

// libjpeg's error manager followed by a jump buffer. pub comes first, so the error pointer libjpeg
// passes back can be cast to the whole struct in testJpegFail.
struct JpegError {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

// Replaces error_exit, which by default ends the process. Instead it jumps back to the setjmp of
// whichever helper is running, which destroys the codec and returns an empty result.
extern "C" void testJpegFail(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegError *>(info->err)->jump, 1);
}

// A JPEG of the picture in the given form, with nothing but a JFIF header.
QByteArray encodeJpeg(const QImage &picture, const Form &form)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    jpeg_compress_struct info;
    JpegError error;
    info.err = jpeg_std_error(&error.pub);
    error.pub.error_exit = testJpegFail;
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    // Reached a second time only through testJpegFail. The memory destination's buffer, null until
    // libjpeg allocates it, is freed, and the empty result tells the caller that encoding failed.
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        return {};
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(rgb.width());
    info.image_height = JDIMENSION(rgb.height());
    info.input_components = form.cmyk ? 4 : 3;
    info.in_color_space = form.cmyk ? JCS_CMYK : JCS_RGB;
    // jpeg_set_defaults resets colour space, quality and sampling, so every setting after it has
    // to come later.
    jpeg_set_defaults(&info);
    if (form.grey)
        jpeg_set_colorspace(&info, JCS_GRAYSCALE);
    // TRUE keeps the quantization tables within baseline limits, even at low quality.
    jpeg_set_quality(&info, form.quality, TRUE);
    // Only component 0, the luma, is changed; the chroma components keep their 1 × 1 factors.
    if (!form.grey && !form.cmyk) {
        info.comp_info[0].h_samp_factor = form.h;
        info.comp_info[0].v_samp_factor = form.v;
    }
    if (form.progressive)
        jpeg_simple_progression(&info);
    info.restart_in_rows = form.restartRows;
    info.arith_code = form.arithmetic;
    info.optimize_coding = form.optimize;
    jpeg_start_compress(&info, TRUE);
    // Four bytes per pixel, so one buffer fits a CMYK row; RGB rows use only the first three bytes
    // of each pixel.
    std::vector<unsigned char> row(size_t(rgb.width()) * 4);
    while (info.next_scanline < info.image_height) {
        const uchar *line = rgb.constScanLine(int(info.next_scanline));
        // No colour conversion: the R, G and B bytes go into the first three channels and the
        // fourth is set to 0.
        if (form.cmyk) {
            for (int x = 0; x < rgb.width(); ++x)
                for (int c = 0; c < 3; ++c)
                    row[size_t(x) * 4 + size_t(c)] = line[x * 3 + c], row[size_t(x) * 4 + 3] = 0;
        } else {
            std::copy(line, line + rgb.width() * 3, row.begin());
        }
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // The bytes are copied out before the libjpeg buffer is freed.
    QByteArray out(reinterpret_cast<const char *>(buffer), qsizetype(size));
    std::free(buffer);
    return out;
}

// The pixels a decoder shows, with its default settings.
QImage decodeJpeg(const QByteArray &jpeg)
{
    jpeg_decompress_struct info;
    JpegError error;
    info.err = jpeg_std_error(&error.pub);
    error.pub.error_exit = testJpegFail;
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        return {};
    }
    jpeg_create_decompress(&info);
    // Reads the QByteArray in place, so the array must outlive decoding.
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char *>(jpeg.constData()), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&info, TRUE);
    // Set after reading the header, so grey and YCbCr files both come out as three bytes per
    // pixel, which matches the RGB888 rows.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    QImage image(int(info.output_width), int(info.output_height), QImage::Format_RGB888);
    while (info.output_scanline < info.output_height) {
        JSAMPROW rows[] = {image.scanLine(int(info.output_scanline))};
        jpeg_read_scanlines(&info, rows, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    // Converted to RGB32 so that pixel() values compare directly with the other QImages in these
    // tests.
    return image.convertToFormat(QImage::Format_RGB32);
}

// Something like a photograph: gradients and fine texture in every channel.
QImage photo(int w, int h)
{
    // Deterministic, so every run and every encoding starts from the same pixels. The texture
    // gives blocks non-trivial coefficients.
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // A per-pixel hash of the coordinates, in the range 0 to 22.
            const int noise = int(((quint32(x) * 73856093u) ^ (quint32(y) * 19349663u)) % 23u);
            // Red ramps from left to right, green from top to bottom with twice the noise, and
            // blue follows x − y. The & 255 wraps blue into 0 to 255 even when the sum goes out of
            // range.
            image.setPixel(x, y, qRgb((x * 255 / w + noise) % 256, (y * 255 / h + 2 * noise) % 256,
                                      (128 + (x - y) / 3 + noise) & 255));
        }
    return image;
}

// Little-endian writers to match the II byte order of the TIFF header below.
QByteArray le16(quint16 v) { QByteArray b(2, 0); qToLittleEndian(v, b.data()); return b; }
QByteArray le32(quint32 v) { QByteArray b(4, 0); qToLittleEndian(v, b.data()); return b; }

// An EXIF block with a camera name, an orientation, a resolution of 300 and a pixel size.
QByteArray exifBlock(quint16 orientation, QSize size)
{
    // A 12-byte directory entry: tag, type, count, then four bytes of value or offset. Shorter
    // values, such as the 2-byte orientation, are padded with zeros.
    const auto entry = [](quint16 tag, quint16 type, quint32 count, const QByteArray &value) {
        return le16(tag) + le16(type) + le32(count) + value.leftJustified(4, '\0');
    };
    // Directory 0 at 8: five entries; its values after it; the Exif directory after them.
    const quint32 valuesAt = 8 + 2 + 5 * 12 + 4;
    // Two 8-byte rationals and the 10-byte name follow the directory, so the Exif directory starts
    // at 74 + 8 + 8 + 10 = 100.
    const quint32 exifAt = valuesAt + 8 + 8 + 10;
    // A little-endian TIFF header whose first directory is at offset 8 and holds five entries.
    QByteArray out = QByteArray("II*\0", 4) + le32(8) + le16(5);
    // A 10-byte ASCII string at 74 + 16 = 90, after the two resolution rationals.
    out += entry(0x010F, 2, 10, le32(valuesAt + 16));
    out += entry(0x0112, 3, 1, le16(orientation));
    // The two resolution rationals, at 74 and at 82.
    out += entry(0x011A, 5, 1, le32(valuesAt));
    out += entry(0x011B, 5, 1, le32(valuesAt + 8));
    out += entry(0x8769, 4, 1, le32(exifAt));
    // A next-directory offset of 0 means there is no second directory.
    out += le32(0);
    // The values, in the order the offsets above point to: 300/1 twice, then the 10-byte name.
    out += le32(300) + le32(1) + le32(300) + le32(1) + QByteArray("Quillcam\0\0", 10);
    // The Exif directory at 100: two entries for the pixel width and height, then its own
    // terminating 0.
    out += le16(2) + entry(0xA002, 4, 1, le32(quint32(size.width()))) + entry(0xA003, 4, 1, le32(quint32(size.height())))
        + le32(0);
    // The APP1 identifier goes in front; the TIFF offsets count from just after it.
    return QByteArray("Exif\0\0", 6) + out;
}

// The source with camera metadata: EXIF, a colour profile for colour photos, XMP, a comment.
QByteArray withMetadata(const QByteArray &jpeg, bool colour, quint16 orientation, QSize size)
{
    // Puts fresh metadata segments first (EXIF, an ICC profile for colour, XMP, a comment), then
    // every non-metadata segment of the source, then the data after the segments.
    QList<Segment> segments, out;
    QByteArray rest;
    // EXPECT rather than ASSERT, because this helper returns a value.
    EXPECT_TRUE(VQJpegSegments::split(jpeg, &segments, &rest));
    out.append({0xE1, exifBlock(orientation, size)});
    if (colour)
        out.append({0xE2, QByteArray("ICC_PROFILE\0\x01\x01", 14) + QColorSpace(QColorSpace::SRgb).iccProfile()});
    out.append({0xE1, QByteArray("http://ns.adobe.com/xap/1.0/\0", 29)
                          + "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
                            "<rdf:Description xmlns:dc='http://purl.org/dc/elements/1.1/' dc:format='image/jpeg'/>"
                            "</rdf:RDF></x:xmpmeta>"});
    out.append({0xFE, "taken on the quay"});
    for (const Segment &s : segments)
        if (!s.isMetadata())
            out.append(s);
    return VQJpegSegments::compose(out, rest);
}

// The metadata segments in file order, compared one by one between the two save paths.
QList<Segment> metadataOf(const QByteArray &jpeg)
{
    QList<Segment> segments, metadata;
    QByteArray rest;
    EXPECT_TRUE(VQJpegSegments::split(jpeg, &segments, &rest));
    for (const Segment &s : segments)
        if (s.isMetadata())
            metadata.append(s);
    return metadata;
}

// The mark is placed relative to a quadrant, with its position and size given as fractions of the
// photo.
template <typename T>
std::shared_ptr<T> placed(std::shared_ptr<T> mark, unsigned quadrant, QPointF position, QSizeF size)
{
    mark->setShouldUseRelativePosition(true);
    mark->setShouldUseRelativeSize(true);
    mark->setRelativeQuadrant(quadrant);
    mark->setRelativePosition(position);
    mark->setRelativeSize(size);
    return mark;
}

// A translucent white text mark with a dynamic font size. The shadow argument selects the shadowed
// or unshadowed case.
std::shared_ptr<VQTextWatermark> text(double shadow)
{
    auto mark = VQTextWatermark::textWatermark();
    mark->setStringValue(QStringLiteral("© Quillon"));
    mark->setFontColor(QColor(255, 255, 255, 220));
    mark->setShadow(shadow);
    mark->setShouldUseDynamicFontSize(true);
    return mark;
}

// make builds a fresh preset on every call, so no two checks share watermark objects.
struct Marks {
    const char *name;
    std::function<std::shared_ptr<VQPreset>()> make;
    // The full-size writer refuses these marks on grey sources, which the main test checks.
    bool coloured; // draws colours a grey photo cannot hold
};

const Marks kMarks[] = {
    {"corner text",
     [] {
         auto preset = VQPreset::presetWithName(QStringLiteral("corner"));
         preset->addWatermark(placed(text(0), VQRelativeQuadrantBottomRight, {0.04, 0.04}, {0.35, 0.08}));
         return preset;
     },
     false},
    {"shadowed text",
     [] {
         auto preset = VQPreset::presetWithName(QStringLiteral("shadow"));
         preset->addWatermark(placed(text(0.8), VQRelativeQuadrantTopLeft, {0.1, 0.1}, {0.4, 0.1}));
         return preset;
     },
     false},
    {"logo at an edge",
     [] {
         auto preset = VQPreset::presetWithName(QStringLiteral("logo"));
         auto logo = VQImageWatermark::imageWatermark();
         QImage picture(40, 30, QImage::Format_ARGB32);
         picture.fill(QColor(20, 90, 200, 180));
         logo->setImage(picture);
         // An offset of 0 from the top-right quadrant puts the logo against the photo's edge.
         preset->addWatermark(placed(logo, VQRelativeQuadrantTopRight, {0, 0.3}, {0.2, 0.15}));
         return preset;
     },
     true},
    {"pixellate",
     [] {
         auto preset = VQPreset::presetWithName(QStringLiteral("pixellate"));
         auto mark = VQPixellateWatermark::pixellateWatermark();
         mark->setIntensity(9);
         preset->addWatermark(placed(mark, VQRelativeQuadrantBottomLeft, {0.3, 0.2}, {0.25, 0.3}));
         return preset;
     },
     false},
    {"a mark over the whole photo",
     [] {
         auto preset = VQPreset::presetWithName(QStringLiteral("whole"));
         auto square = VQShapeWatermark::squareShapeWatermark();
         square->setFillColor(QColor(200, 30, 30, 60));
         preset->addWatermark(placed(square, VQRelativeQuadrantBottomLeft, {0, 0}, {1, 1}));
         return preset;
     },
     true},
};

// Where each mark of the preset may change pixels on a photo of the size: its frame with a
// generous border for edges and shadows, in pixels with y down.
QList<QRect> markAreas(const VQPreset &preset, QSize size)
{
    // Export mode with the bounds set to the full photo makes frame() return photo pixels.
    const auto copy = preset.renderingCopy();
    copy->setEnableExportMode();
    copy->setWatermarkBounds(QRectF(QPointF(0, 0), QSizeF(size)));
    QList<QRect> areas;
    for (const auto &mark : copy->watermarks()) {
        const QRectF f = mark->frame();
        // Frames have y pointing up, so the top is height − y − height of frame; on a 240-pixel
        // photo, a frame at y 10 and 20 high becomes the rows from 210. Then 24 pixels are added
        // on each side.
        areas << QRectF(f.x(), size.height() - f.y() - f.height(), f.width(), f.height()).toAlignedRect().adjusted(-24, -24, 24, 24);
    }
    return areas;
}

// The areas on whole MCUs, widened by the pixel chroma upsampling reads across an edge.
QImage footprintMask(const QList<QRect> &areas, QSize size, QSize mcu)
{
    // The mask is 255 where the full-size writer may change pixels and 0 where output must match
    // the source exactly.
    QImage mask(size, QImage::Format_Grayscale8);
    mask.fill(0);
    for (QRect r : areas) {
        r = r.intersected(QRect(QPoint(0, 0), size));
        if (r.isEmpty())
            continue;
        // Snaps the area outward to the MCU grid. With 16 × 16 MCUs, columns 37 to 100 become 32
        // to (100/16 + 1) × 16 − 1 = 111.
        const QRect aligned(QPoint(r.left() / mcu.width() * mcu.width(), r.top() / mcu.height() * mcu.height()),
                            QPoint((r.right() / mcu.width() + 1) * mcu.width() - 1, (r.bottom() / mcu.height() + 1) * mcu.height() - 1));
        // One more pixel on each side, because upsampled chroma at an MCU edge mixes in the
        // neighbouring block. The result is clipped back to the photo.
        const QRect widened = aligned.adjusted(-1, -1, 1, 1).intersected(QRect(QPoint(0, 0), size));
        for (int y = widened.top(); y <= widened.bottom(); ++y)
            std::fill_n(mask.scanLine(y) + widened.left(), widened.width(), uchar(255));
    }
    return mask;
}

// The ordinary path's file for the source and preset.
QByteArray ordinarySave(const VQImageSource &source, const VQPreset &preset)
{
    // The ordinary path draws on the decoded photo and re-encodes the whole picture, with the same
    // properties the full-size writer receives.
    const QImage image = CGImageCreateWatermarkedImageWithPreset(&source, preset.renderingCopy().get());
    return VQImageDestination::encodedData(image, propertiesForImageSource(&source, false), "public.jpeg");
}

struct Source {
    const char *name;
    QSize size;
    Form form;
};

// 333 × 251 and 203 × 149 are not whole MCUs, so the partial blocks at the right and bottom edges
// are covered.
const Source kSources[] = {
    {"baseline 4:2:0", {320, 240}, {}},
    {"4:4:4", {320, 240}, {.h = 1, .v = 1}},
    {"4:2:2", {320, 240}, {.h = 2, .v = 1}},
    {"progressive", {320, 240}, {.progressive = true}},
    {"restart intervals", {320, 240}, {.restartRows = 1}},
    {"grey", {320, 240}, {.grey = true}},
    {"not whole MCUs", {333, 251}, {}},
    {"progressive, not whole MCUs, 4:4:4", {203, 149}, {.h = 1, .v = 1, .progressive = true}},
};

// The save of the file with the marks on the kept-blocks path: outside the marks' footprints
// the pixels of `before` (the source upright) exactly; inside, the drawn pixels no further
// from them than the ordinary path's second encoding is; the metadata byte for byte the
// ordinary path's.
void expectOnlyTheMarksChanged(const QByteArray &file, const QImage &before, QSize mcu, const Marks &m)
{
    const auto source = VQImageSource::createWithData(file);
    ASSERT_NE(source, nullptr);
    const QSize size = before.size();
    const auto preset = m.make();
    QString fallback;
    // When the writer declines, out is empty and fallback holds the reason, which the next
    // assertion prints.
    const QByteArray out = VQFullSizeJpegWriter::encodedData(source.get(), preset->renderingCopy().get(),
                                                             propertiesForImageSource(source.get(), false), &fallback);
    ASSERT_FALSE(out.isEmpty()) << qPrintable(fallback);
    const QByteArray ordinary = ordinarySave(*source, *preset);
    const QImage after = decodeJpeg(out);
    const QImage reference = decodeJpeg(ordinary);
    ASSERT_EQ(after.size(), size);
    ASSERT_EQ(reference.size(), size);

    // The marks drawn without compression: the target that both encodings are measured against
    // inside the mask.
    const QImage drawn = CGImageCreateWatermarkedImageWithPreset(source.get(), preset->renderingCopy().get());
    const QImage mask = footprintMask(markAreas(*preset, size), size, mcu);
    // The summed absolute difference over the three channels, from 0 to 765.
    const auto error = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
    };
    qint64 outsideDiffering = 0, inside = 0;
    double ourError = 0, ordinaryError = 0;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const QRgb a = after.pixel(x, y);
            // Outside the mask, any difference from the decoded source counts as a failure.
            if (!mask.constScanLine(y)[x]) {
                outsideDiffering += a != before.pixel(x, y);
                continue;
            }
            ourError += error(a, drawn.pixel(x, y));
            ordinaryError += error(reference.pixel(x, y), drawn.pixel(x, y));
            ++inside;
        }
    EXPECT_EQ(outsideDiffering, 0);
    ASSERT_GT(inside, 0);
    // The mean error per channel. The writer may be 25% worse than the ordinary path, plus 0.5 of
    // a level, before this fails.
    ourError /= double(inside * 3);
    ordinaryError /= double(inside * 3);
    EXPECT_LT(ourError, ordinaryError * 1.25 + 0.5) << "mean error inside the marks, the ordinary path's " << ordinaryError;

    // The metadata must match in count, in order, in marker and in exact payload.
    const QList<Segment> ours = metadataOf(out), theirs = metadataOf(ordinary);
    ASSERT_EQ(ours.size(), theirs.size());
    for (qsizetype i = 0; i < ours.size(); ++i) {
        EXPECT_EQ(ours[i].marker, theirs[i].marker) << "segment " << i;
        EXPECT_TRUE(ours[i].payload == theirs[i].payload) << "segment " << i << " of marker " << int(ours[i].marker);
    }
}

} // namespace

TEST(FullSizeJpeg, OnlyTheMarksBlocksChangeAndTheyMatchTheOrdinaryPath)
{
    for (const Source &s : kSources) {
        const QByteArray plain = encodeJpeg(photo(s.size.width(), s.size.height()), s.form);
        ASSERT_FALSE(plain.isEmpty()) << s.name;
        // Orientation 1 is upright, so no turn is involved here.
        const QByteArray file = withMetadata(plain, !s.form.grey, 1, s.size);
        const QImage before = decodeJpeg(file);
        // MCU size in pixels: 8 × 8 for grey, otherwise 8 × h by 8 × v, so 4:2:2 gives 16 × 8.
        const QSize mcu = s.form.grey ? QSize(8, 8) : QSize(8 * s.form.h, 8 * s.form.v);
        for (const Marks &m : kMarks) {
            SCOPED_TRACE(std::string(s.name) + " × " + m.name);
            // Coloured marks on a grey photo must give empty output with this exact reason, never
            // a file.
            if (s.form.grey && m.coloured) {
                const auto source = VQImageSource::createWithData(file);
                QString fallback;
                EXPECT_TRUE(VQFullSizeJpegWriter::encodedData(source.get(), m.make()->renderingCopy().get(),
                                                              propertiesForImageSource(source.get(), false), &fallback)
                                .isEmpty());
                EXPECT_EQ(fallback, QStringLiteral("coloured marks on a grey photo"));
                continue;
            }
            expectOnlyTheMarksChanged(file, before, mcu, m);
        }
    }
}

TEST(FullSizeJpeg, TurnedPhotosAreTurnedByTheirBlocksOrGoTheOrdinaryWay)
{
    // Stored sideways or mirrored: the blocks move upright without loss, and the marks land
    // on the upright photo. Compared with the lossless turn of the source, decoded alike.
    const QSize stored(320, 240); // whole 16-pixel MCUs both ways
    const QByteArray plain = encodeJpeg(photo(stored.width(), stored.height()), {});
    // Every EXIF orientation except upright. Values 5 to 8 swap width and height, as the size
    // check below expects.
    for (unsigned orientation = 2; orientation <= 8; ++orientation) {
        SCOPED_TRACE(orientation);
        // The source's blocks are turned losslessly. This is the upright picture that pixels
        // outside the marks must match exactly.
        const QByteArray turned = VQJpegCoefficientWriter::turnedUpright(plain, orientation, nullptr);
        ASSERT_FALSE(turned.isEmpty());
        const QImage before = decodeJpeg(turned);
        ASSERT_EQ(before.size(), orientation >= 5 ? stored.transposed() : stored);
        // The turn is the one the ordinary path makes of the decoded picture.
        const QImage upright = VQImageSource::imageByApplyingOrientation(decodeJpeg(plain), orientation);
        // The two upright pictures come from different routes, so they are compared only at two
        // points, each within 6 levels on one channel.
        EXPECT_LT(std::abs(qGreen(upright.pixel(5, 5)) - qGreen(before.pixel(5, 5))), 6);
        EXPECT_LT(std::abs(qRed(upright.pixel(200, 100)) - qRed(before.pixel(200, 100))), 6);
        // The stored pixels stay sideways and the EXIF orientation says how to turn them; the
        // writer has to turn them upright itself.
        const QByteArray file = withMetadata(plain, true, quint16(orientation), stored);
        for (const Marks &m : {kMarks[1], kMarks[2]}) {
            SCOPED_TRACE(m.name);
            // 320 × 240 in 4:2:0 has whole 16 × 16 MCUs in either orientation.
            expectOnlyTheMarksChanged(file, before, QSize(16, 16), m);
        }
    }

    // A turn that would have to trim a partial MCU at the edge it moves is refused.
    const QByteArray ragged = withMetadata(encodeJpeg(photo(333, 251), {}), true, 6, QSize(333, 251));
    const auto source = VQImageSource::createWithData(ragged);
    ASSERT_NE(source, nullptr);
    QString fallback;
    EXPECT_TRUE(VQFullSizeJpegWriter::encodedData(source.get(), kMarks[0].make()->renderingCopy().get(),
                                                  propertiesForImageSource(source.get(), false), &fallback)
                    .isEmpty());
    EXPECT_EQ(fallback, QStringLiteral("orientation"));
}

TEST(FullSizeJpeg, WhatCannotBeDoneExactlyIsLeftToTheOrdinaryPathWithItsReason)
{
    // 96 × 64 is whole 4:2:0 MCUs, so only the property under test causes a refusal.
    const QImage picture = photo(96, 64);
    const QByteArray plain = encodeJpeg(picture, {});
    // A 12-bit frame header on an 8-bit file: the precision byte follows the SOF marker's length.
    QByteArray twelveBit = plain;
    // The first baseline frame marker. After the two marker bytes and the two length bytes, the
    // precision byte is at +4.
    const qsizetype sof = twelveBit.indexOf("\xFF\xC0");
    ASSERT_GT(sof, 0);
    // Only the header claims 12 bits; the data stays 8-bit.
    twelveBit[sof + 4] = 12;
    const struct {
        const char *name;
        QByteArray jpeg;
        QString reason;
    } cases[] = {
        {"CMYK", encodeJpeg(picture, {.cmyk = true}), QStringLiteral("CMYK")},
        {"arithmetic coding", encodeJpeg(picture, {.arithmetic = true}), QStringLiteral("arithmetic coding")},
        {"12-bit", twelveBit, QStringLiteral("12-bit")},
        {"damaged", plain.left(plain.size() * 2 / 3), QStringLiteral("damaged data")},
        {"4:1:1", encodeJpeg(picture, {.h = 4, .v = 1}), QStringLiteral("an unusual chroma sampling")},
    };
    int drawn = 0;
    // Counts how many times drawing is requested. The callback receives a pixel buffer and the
    // photo position of that buffer's top-left corner.
    const auto draw = [&drawn](QImage &, const QPoint &) { ++drawn; };
    VQJpegCoefficientWriter::Options options;
    options.areas << QRect(10, 10, 20, 20);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.jpeg.isEmpty());
        QString reason;
        EXPECT_TRUE(VQJpegCoefficientWriter::rewrite(c.jpeg, options, draw, &reason).isEmpty());
        EXPECT_TRUE(reason.contains(c.reason)) << qPrintable(reason);
    }
    EXPECT_EQ(drawn, 0) << "nothing is drawn for a photo that is refused";

    // A drawing that reaches past its area and its margin is refused, not clipped.
    QString reason;
    // Filling the whole buffer changes pixels beyond the 20 × 20 area and its margin. The rewrite
    // must then return nothing, with this reason.
    const auto sprawling = [](QImage &pixels, const QPoint &) { pixels.fill(Qt::red); };
    EXPECT_TRUE(VQJpegCoefficientWriter::rewrite(plain, options, sprawling, &reason).isEmpty());
    EXPECT_EQ(reason, QStringLiteral("a mark reaches past the area measured for it"));
    // Within the area, the same drawing is kept.
    options.areas = {QRect(0, 0, 96, 64)};
    const QByteArray whole = VQJpegCoefficientWriter::rewrite(plain, options, sprawling, &reason);
    ASSERT_FALSE(whole.isEmpty()) << qPrintable(reason);
    const QImage red = decodeJpeg(whole);
    // At (40, 30), red's distance from 255 plus green plus blue stays under 12 levels.
    EXPECT_LT(std::abs(qRed(red.pixel(40, 30)) - 255) + qGreen(red.pixel(40, 30)) + qBlue(red.pixel(40, 30)), 12);

    // Resized saves are not this path's.
    const auto sideways = VQImageSource::createWithData(withMetadata(plain, true, 6, picture.size()));
    ASSERT_NE(sideways, nullptr);
    auto preset = kMarks[0].make();
    // A sideways photo is still this path's; only resizing takes it away.
    EXPECT_TRUE(VQFullSizeJpegWriter::applies(sideways.get(), preset.get()));
    preset->setShouldResize(true);
    EXPECT_FALSE(VQFullSizeJpegWriter::applies(sideways.get(), preset.get()));
}

TEST(FullSizeJpeg, RowByRowWritesWhatTheLibraryWritesBitForBit)
{
    // Baseline files go row by row through an entropy coder of our own; the library's coder
    // holding the whole photo is the reference, with and without drawing.
    const struct {
        const char *name;
        QSize size;
        Form form;
    } sources[] = {
        {"4:2:0", {320, 240}, {}},
        {"4:4:4", {320, 240}, {.h = 1, .v = 1}},
        {"4:2:2", {320, 240}, {.h = 2, .v = 1}},
        {"4:4:0", {320, 240}, {.h = 1, .v = 2}},
        {"grey", {320, 240}, {.grey = true}},
        {"restart every row", {320, 240}, {.restartRows = 1}},
        {"restart every MCU row, not whole MCUs", {333, 251}, {.restartRows = 1}},
        {"fitted Huffman tables, not whole MCUs", {203, 149}, {.optimize = true}},
        {"low quality", {320, 240}, {.quality = 20}},
        {"quality 100", {320, 240}, {.quality = 100}},
    };
    // Translating by −origin lets the square be drawn in photo coordinates on the buffer. The
    // half-pixel offsets with antialiasing leave partly covered edge pixels.
    const auto square = [](QImage &pixels, const QPoint &origin) {
        // A grey square at (40, 30) of the photo, 70 × 50, and a soft edge.
        QPainter painter(&pixels);
        painter.translate(-origin);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(QRectF(40.5, 30.5, 70, 50), QColor(90, 90, 90, 200));
    };
    for (const auto &s : sources) {
        SCOPED_TRACE(s.name);
        const QByteArray plain = encodeJpeg(photo(s.size.width(), s.size.height()), s.form);
        ASSERT_FALSE(plain.isEmpty());
        for (const bool drawing : {false, true}) {
            SCOPED_TRACE(drawing ? "with a square" : "untouched");
            VQJpegCoefficientWriter::Options options;
            // Both runs use the same options, so only streamAboveBytes differs between them.
            options.dpiX = options.dpiY = 72;
            options.iccProfile = QColorSpace(QColorSpace::SRgb).iccProfile();
            if (drawing)
                options.areas << QRect(36, 26, 80, 60);
            QString reason;
            VQJpegCoefficientWriter::Statistics rowByRow, whole;
            // 0 for the row-by-row run, −1 for the whole-photo reference.
            options.streamAboveBytes = 0;
            const QByteArray streamed = VQJpegCoefficientWriter::rewrite(plain, options, square, &reason, &rowByRow);
            ASSERT_FALSE(streamed.isEmpty()) << qPrintable(reason);
            options.streamAboveBytes = -1;
            const QByteArray reference = VQJpegCoefficientWriter::rewrite(plain, options, square, &reason, &whole);
            ASSERT_FALSE(reference.isEmpty()) << qPrintable(reason);
            EXPECT_EQ(streamed.size(), reference.size());
            EXPECT_TRUE(streamed == reference) << "first difference at byte "
                                               << std::mismatch(streamed.begin(), streamed.end(), reference.begin()).first - streamed.begin();
            EXPECT_EQ(rowByRow.blocksReencoded, whole.blocksReencoded);
            // Blocks are re-encoded only when something was drawn.
            EXPECT_EQ(drawing, whole.blocksReencoded > 0);
            if (!drawing) {
                // With nothing drawn, the rewrite decodes to exactly the source's pixels.
                EXPECT_TRUE(decodeJpeg(streamed) == decodeJpeg(plain)) << "untouched, the same pixels";
            }
        }
    }

    // Damage anywhere in the data is refused, never written.
    const QByteArray plain = encodeJpeg(photo(160, 120), {.restartRows = 1});
    const qsizetype scan = plain.indexOf("\xFF\xDA");
    ASSERT_GT(scan, 0);
    VQJpegCoefficientWriter::Options streaming;
    streaming.streamAboveBytes = 0;
    // Each cut, whether near the end, early in the scan or in the middle, must give empty output
    // with the reason damaged data.
    for (const qsizetype cut : {plain.size() - 8, scan + 40, plain.size() / 2}) {
        QString reason;
        EXPECT_TRUE(VQJpegCoefficientWriter::rewrite(plain.left(cut) + "\xFF\xD9", streaming, square, &reason).isEmpty()) << cut;
        EXPECT_EQ(reason, QStringLiteral("damaged data")) << cut;
    }
}

TEST(FullSizeJpeg, TheBatchSaysHowEachPhotoWasWritten)
{
    VQTestContainer container;
    auto store = std::make_shared<VQPresetManager>(false);
    auto model = std::make_shared<VQModel>();
    QTemporaryDir input, output;
    const QImage picture = photo(96, 64);
    // Two files take the coefficient path, one straight and one turned by orientation 8, which
    // makes it 64 × 96. The CMYK file and the ragged file with orientation 6 are re-encoded, each
    // with its reason.
    const struct {
        const char *name;
        QByteArray data;
        QString encoding;
        QSize upright;
    } files[] = {
        {"plain.jpg", withMetadata(encodeJpeg(picture, {}), true, 1, picture.size()), QStringLiteral("coefficients"), {96, 64}},
        {"turned.jpg", withMetadata(encodeJpeg(picture, {}), true, 8, picture.size()), QStringLiteral("coefficients"), {64, 96}},
        {"cmyk.jpg", encodeJpeg(picture, {.cmyk = true}), QStringLiteral("re-encoded: CMYK"), {96, 64}},
        {"ragged.jpg", withMetadata(encodeJpeg(photo(99, 61), {}), true, 6, QSize(99, 61)),
         QStringLiteral("re-encoded: orientation"), {61, 99}},
    };
    for (const auto &f : files) {
        QFile file(input.filePath(f.name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(f.data);
        file.close();
        // Each file adds exactly one image, under the store's first preset.
        ASSERT_EQ(model->addURL(file.fileName(), store->firstPreset()->uuid()), 1) << f.name;
    }
    auto saver = VQSaveManager::saveManagerWithURL(output.path());
    saver->setModel(model);
    saver->setPresetManager(store);
    saver->saveImageAtIndexes({0, 1, 2, 3});
    saver->waitForDone();
    // The outcomes are read in the order the files were added, so outcomes[i] belongs to files[i].
    const QList<VQSaveOutcome> outcomes = saver->outcomes();
    ASSERT_EQ(outcomes.size(), 4);
    for (qsizetype i = 0; i < outcomes.size(); ++i) {
        SCOPED_TRACE(files[i].name);
        EXPECT_TRUE(outcomes[i].written()) << qPrintable(outcomes[i].reason);
        EXPECT_EQ(outcomes[i].encoding, files[i].encoding);
        const auto back = VQImageSource::createWithURL(outcomes[i].destination);
        ASSERT_NE(back, nullptr);
        // The reopened output reports orientation 0 and the upright pixel size, so every file,
        // whichever path wrote it, holds its pixels upright.
        EXPECT_EQ(back->orientation(), 0u);
        EXPECT_EQ(back->pixelSize(), QSizeF(files[i].upright));
    }
    // Lets the store's pending writes finish while the container's folder still exists.
    store->waitForPendingSaves();
}
