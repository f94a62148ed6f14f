/*
 * Reads and writes HEIF-family files through the libheif C API. Every reader starts in
 * openPrimary, which calls ensureHeif, parses the caller's bytes into a context without copying
 * them and takes the primary image handle. The unique_ptr aliases release each libheif object when
 * it leaves scope, so every early return frees what was made so far. inspect reads sizes, alpha,
 * metadata and the colour profile from the handle alone; decode turns the decoded interleaved
 * plane into a 32-bit QImage; encode copies a QImage's rows into a new libheif image, encodes it,
 * attaches metadata and gathers the written file through a writer callback.
 */
#include "imageio/VQHeifCodec.h"

#include <QColorSpace>

#include <libheif/heif.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace {

void ensureHeif()
{
    // Before 1.14 the library needed no set-up; heif_init() registers the codec plugins and
    // is counted, so it is called once for the whole program and never undone.
    static std::once_flag once;
    // std::call_once runs the lambda exactly once, even when several threads reach it first at the
    // same moment; the others wait until it has finished.
    std::call_once(once, [] {
#if LIBHEIF_HAVE_VERSION(1, 13, 0)
        heif_init(nullptr);
#endif
    });
}

// Each deleter hands its pointer to libheif's own release function; unique_ptr skips the deleter
// when it holds null, so these never see a null pointer.
struct ContextDeleter {
    void operator()(heif_context *context) const { heif_context_free(context); }
};
struct HandleDeleter {
    void operator()(heif_image_handle *handle) const { heif_image_handle_release(handle); }
};
struct ImageDeleter {
    void operator()(heif_image *image) const { heif_image_release(image); }
};
struct EncoderDeleter {
    void operator()(heif_encoder *encoder) const { heif_encoder_release(encoder); }
};
using Context = std::unique_ptr<heif_context, ContextDeleter>;
using Handle = std::unique_ptr<heif_image_handle, HandleDeleter>;
using Image = std::unique_ptr<heif_image, ImageDeleter>;
using Encoder = std::unique_ptr<heif_encoder, EncoderDeleter>;

// libheif may leave the message pointer null, so a fixed text stands in rather than building a
// QString from null.
QString messageOf(const heif_error &error)
{
    return QString::fromUtf8(error.message ? error.message : "unknown error");
}

// "public.heif" counts as HEVC here, so canEncode and encode write HEIF files with the HEVC
// encoder; any other identifier yields undefined, which every caller treats as unsupported.
heif_compression_format compressionFor(const QString &type)
{
    if (type == QLatin1String("public.heic") || type == QLatin1String("public.heif"))
        return heif_compression_HEVC;
    if (type == QLatin1String("public.avif"))
        return heif_compression_AV1;
    return heif_compression_undefined;
}

// Metadata blocks larger than this are not read (see docs/limits.md); the image stays readable.
constexpr size_t kMaxMetadataBytes = size_t(4) << 20;

// Returns the first block of the given item type (and, when contentType is not null, of exactly
// that content type) that is non-empty, within kMaxMetadataBytes and readable; blocks failing any
// test are skipped rather than failing the whole read, and the result is empty when none
// qualifies.
QByteArray metadataBlock(const heif_image_handle *handle, const char *type, const char *contentType)
{
    const int count = heif_image_handle_get_number_of_metadata_blocks(handle, type);
    if (count <= 0)
        return {};
    // count is known to be positive here, so the vector gets at least one slot for the IDs libheif
    // fills in.
    std::vector<heif_item_id> ids(static_cast<size_t>(count));
    heif_image_handle_get_list_of_metadata_block_IDs(handle, type, ids.data(), count);
    for (const heif_item_id id : ids) {
        if (contentType) {
            const char *content = heif_image_handle_get_metadata_content_type(handle, id);
            if (!content || std::strcmp(content, contentType) != 0)
                continue;
        }
        const size_t size = heif_image_handle_get_metadata_size(handle, id);
        if (size == 0 || size > kMaxMetadataBytes)
            continue;
        QByteArray block(qsizetype(size), Qt::Uninitialized);
        if (heif_image_handle_get_metadata(handle, id, block.data()).code != heif_error_Ok)
            continue;
        return block;
    }
    return {};
}

// An EXIF item starts with the offset of the TIFF header from the end of that offset field.
QByteArray tiffStructure(const QByteArray &exifItem)
{
    if (exifItem.size() < 4)
        return {};
    const auto *b = reinterpret_cast<const uchar *>(exifItem.constData());
    const quint32 offset = quint32(b[0]) << 24 | quint32(b[1]) << 16 | quint32(b[2]) << 8 | b[3];
    // Keeps 4 + offset within the item so mid never starts past its end; for example a 10-byte
    // item with offset 6 leaves an empty remainder, which the byte-order test then rejects.
    if (offset > quint32(exifItem.size() - 4))
        return {};
    const QByteArray tiff = exifItem.mid(4 + qsizetype(offset));
    if (!tiff.startsWith("II*") && !tiff.startsWith("MM\0*"))
        return {};
    return tiff;
}

// Whether the item properties of the file hold a rotation ("irot") or a mirror ("imir"):
// ftyp, then meta (a full box) > iprp > ipco > the properties. Sizes are checked at every step.
bool hasTransformProperties(const QByteArray &data)
{
    const auto *b = reinterpret_cast<const uchar *>(data.constData());
    // Walks the boxes between from and to: a 32-bit big-endian size, then a 4-byte type; size 1
    // means a 64-bit size follows the type (16-byte header), size 0 means the box runs to the end
    // of the range. visit gets the type and the payload bounds and stops the walk by returning
    // true.
    const auto boxes = [&](qsizetype from, qsizetype to, const auto &visit) {
        qsizetype pos = from;
        while (pos + 8 <= to) {
            // For example the bytes 00 00 00 18 followed by a type give a 24-byte box whose
            // payload runs from pos + 8 to pos + 24, and the next box starts at pos + 24.
            quint64 size = quint32(b[pos]) << 24 | quint32(b[pos + 1]) << 16 | quint32(b[pos + 2]) << 8 | b[pos + 3];
            qsizetype header = 8;
            if (size == 1) {
                if (pos + 16 > to)
                    return;
                size = 0;
                for (int i = 0; i < 8; ++i)
                    size = size << 8 | b[pos + 8 + i];
                header = 16;
            } else if (size == 0) {
                size = quint64(to - pos);
            }
            // A size smaller than its own header or running past the range ends the walk, so a
            // damaged file only yields false and never reads beyond the data.
            if (size < quint64(header) || size > quint64(to - pos))
                return;
            if (visit(QByteArray(data.constData() + pos + 4, 4), pos + header, pos + qsizetype(size)))
                return;
            pos += qsizetype(size);
        }
    };
    bool found = false;
    // Each level returns true once it has met the box it looks for, so only the first meta, iprp
    // and ipco boxes are searched, whether or not a property turned up.
    boxes(0, data.size(), [&](const QByteArray &type, qsizetype begin, qsizetype end) {
        if (type != "meta")
            return false;
        // begin + 4 skips the version and flags that meta carries as a full box before its child
        // boxes.
        boxes(begin + 4, end, [&](const QByteArray &type, qsizetype begin, qsizetype end) {
            if (type != "iprp")
                return false;
            boxes(begin, end, [&](const QByteArray &type, qsizetype begin, qsizetype end) {
                if (type != "ipco")
                    return false;
                boxes(begin, end, [&](const QByteArray &type, qsizetype, qsizetype) {
                    found = found || type == "irot" || type == "imir";
                    return found;
                });
                return true;
            });
            return true;
        });
        return true;
    });
    return found;
}

// On failure *error is set and *context may still hold an allocated context, which the caller's
// unique_ptr frees. The context reads data in place, so data must outlive both context and handle;
// each caller keeps them in the same scope as its data argument.
bool openPrimary(const QByteArray &data, Context *context, Handle *handle, QString *error)
{
    ensureHeif();
    context->reset(heif_context_alloc());
    if (!*context) {
        *error = QStringLiteral("out of memory");
        return false;
    }
    heif_error result = heif_context_read_from_memory_without_copy(context->get(), data.constData(),
                                                                    size_t(data.size()), nullptr);
    if (result.code != heif_error_Ok) {
        *error = QStringLiteral("the file cannot be read: %1").arg(messageOf(result));
        return false;
    }
    heif_image_handle *primary = nullptr;
    result = heif_context_get_primary_image_handle(context->get(), &primary);
    if (result.code != heif_error_Ok || !primary) {
        *error = QStringLiteral("the file has no primary image: %1").arg(messageOf(result));
        return false;
    }
    handle->reset(primary);
    return true;
}

} // namespace

bool VQHeifCodec::canDecode(const QString &typeIdentifier)
{
    ensureHeif();
    // A file labelled HEIF may hold either HEVC or AV1 pictures, so decoding is promised only when
    // both decoders are present.
    if (typeIdentifier == QLatin1String("public.heif"))
        return heif_have_decoder_for_format(heif_compression_HEVC) && heif_have_decoder_for_format(heif_compression_AV1);
    const heif_compression_format format = compressionFor(typeIdentifier);
    return format != heif_compression_undefined && heif_have_decoder_for_format(format);
}

bool VQHeifCodec::canEncode(const QString &typeIdentifier)
{
    ensureHeif();
    const heif_compression_format format = compressionFor(typeIdentifier);
    return format != heif_compression_undefined && heif_have_encoder_for_format(format);
}

bool VQHeifCodec::inspect(const QByteArray &data, Info *info, QString *error)
{
    Context context;
    Handle handle;
    if (!openPrimary(data, &context, &handle, error))
        return false;
    const heif_image_handle *h = handle.get();
    info->size = QSize(heif_image_handle_get_width(h), heif_image_handle_get_height(h));
    // The ispe size is the coded size; when the file states none it comes back empty and the shown
    // size takes its place.
    info->storedSize = QSize(heif_image_handle_get_ispe_width(h), heif_image_handle_get_ispe_height(h));
    if (info->storedSize.isEmpty())
        info->storedSize = info->size;
    info->hasAlpha = heif_image_handle_has_alpha_channel(h) != 0;
    // The transform flag comes from walking the raw container bytes, not from libheif.
    info->transforms = hasTransformProperties(data);
    info->exif = tiffStructure(metadataBlock(h, "Exif", nullptr));
    info->xmp = metadataBlock(h, "mime", "application/rdf+xml");
    const heif_color_profile_type profile = heif_image_handle_get_color_profile_type(h);
    // Only the "prof" and "rICC" profile types carry raw ICC bytes; any other profile type leaves
    // info->icc empty.
    if (profile == heif_color_profile_type_prof || profile == heif_color_profile_type_rICC) {
        const size_t size = heif_image_handle_get_raw_color_profile_size(h);
        if (size > 0 && size <= kMaxMetadataBytes) {
            QByteArray icc(qsizetype(size), Qt::Uninitialized);
            if (heif_image_handle_get_raw_color_profile(h, icc.data()).code == heif_error_Ok)
                info->icc = icc;
        }
    }
    return true;
}

QImage VQHeifCodec::decode(const QByteArray &data, QString *error)
{
    Context context;
    Handle handle;
    if (!openPrimary(data, &context, &handle, error))
        return QImage();
    const bool alpha = heif_image_handle_has_alpha_channel(handle.get()) != 0;
    heif_image *decoded = nullptr;
    // If the options cannot be allocated, decoding still goes ahead with libheif's defaults, since
    // a null options pointer is passed.
    std::unique_ptr<heif_decoding_options, void (*)(heif_decoding_options *)> options(heif_decoding_options_alloc(),
                                                                                       heif_decoding_options_free);
    if (options)
        options->convert_hdr_to_8bit = 1;
    const heif_error result = heif_decode_image(handle.get(), &decoded, heif_colorspace_RGB,
                                                alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB,
                                                options.get());
    // The decoded image is wrapped before the result is checked, so it is released on every path,
    // failure included.
    Image image(decoded);
    if (result.code != heif_error_Ok || !image) {
        *error = QStringLiteral("The image cannot be decoded: %1").arg(messageOf(result));
        return QImage();
    }
    const int width = heif_image_get_width(image.get(), heif_channel_interleaved);
    const int height = heif_image_get_height(image.get(), heif_channel_interleaved);
    int stride = 0;
    const uint8_t *plane = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    if (!plane || width <= 0 || height <= 0) {
        *error = QStringLiteral("The image cannot be decoded: no pixels");
        return QImage();
    }
    // The view borrows libheif's plane without copying; convertToFormat makes an owning copy, so
    // result32 stays valid after image is released at the end of the function.
    const QImage view(plane, width, height, stride, alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    QImage result32 = view.convertToFormat(alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (result32.isNull()) {
        *error = QStringLiteral("The image cannot be decoded: out of memory");
        return QImage();
    }

    const heif_color_profile_type profile = heif_image_handle_get_color_profile_type(handle.get());
    if (profile == heif_color_profile_type_prof || profile == heif_color_profile_type_rICC) {
        const size_t size = heif_image_handle_get_raw_color_profile_size(handle.get());
        if (size > 0 && size <= kMaxMetadataBytes) {
            QByteArray icc(qsizetype(size), Qt::Uninitialized);
            if (heif_image_handle_get_raw_color_profile(handle.get(), icc.data()).code == heif_error_Ok)
                result32.setColorSpace(QColorSpace::fromIccProfile(icc));
        }
    }
    // An image without a usable profile is marked sRGB so callers always get a valid colour space.
    if (!result32.colorSpace().isValid())
        result32.setColorSpace(QColorSpace::SRgb);
    return result32;
}

QByteArray VQHeifCodec::encode(const QImage &source, const QString &typeIdentifier, int quality,
                               const QByteArray &exif, const QByteArray &xmp, const QByteArray &icc, QString *error)
{
    ensureHeif();
    const heif_compression_format format = compressionFor(typeIdentifier);
    if (format == heif_compression_undefined || !heif_have_encoder_for_format(format)) {
        *error = QStringLiteral("images of type %1 cannot be written").arg(typeIdentifier);
        return {};
    }
    if (source.isNull()) {
        *error = QStringLiteral("there is no image to write");
        return {};
    }
    // A premultiplied canvas has an alpha channel by its format alone; an alpha plane is
    // stored only when some pixel is not opaque.
    bool alpha = false;
    if (source.hasAlphaChannel()) {
        // ARGB32 and ARGB32_Premultiplied store alpha in the same bits, so both are read directly;
        // any other format with alpha is first converted.
        const QImage argb = source.format() == QImage::Format_ARGB32_Premultiplied || source.format() == QImage::Format_ARGB32
                                ? source
                                : source.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < argb.height() && !alpha; ++y) {
            const auto *row = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
            for (int x = 0; x < argb.width(); ++x)
                if (qAlpha(row[x]) != 255) {
                    alpha = true;
                    break;
                }
        }
    }
    // The row layout of pixels matches the chroma chosen below: 4 bytes per pixel with alpha, 3
    // without.
    const QImage pixels = source.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    if (pixels.isNull()) {
        *error = QStringLiteral("out of memory");
        return {};
    }

    heif_image *created = nullptr;
    heif_error result = heif_image_create(pixels.width(), pixels.height(), heif_colorspace_RGB,
                                          alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, &created);
    Image image(created);
    if (result.code == heif_error_Ok)
        result = heif_image_add_plane(image.get(), heif_channel_interleaved, pixels.width(), pixels.height(), 8);
    if (result.code != heif_error_Ok) {
        *error = QStringLiteral("the image cannot be encoded: %1").arg(messageOf(result));
        return {};
    }
    int stride = 0;
    uint8_t *plane = heif_image_get_plane(image.get(), heif_channel_interleaved, &stride);
    // libheif's stride may be larger than a packed row, so rows are copied one by one; for example
    // a 100-pixel RGB row copies 300 bytes into each stride-sized row.
    const qsizetype rowBytes = qsizetype(pixels.width()) * (alpha ? 4 : 3);
    for (int y = 0; y < pixels.height(); ++y)
        std::memcpy(plane + qsizetype(y) * stride, pixels.constScanLine(y), size_t(rowBytes));
    if (!icc.isEmpty())
        heif_image_set_raw_color_profile(image.get(), "prof", icc.constData(), size_t(icc.size()));

    Context context(heif_context_alloc());
    heif_encoder *rawEncoder = nullptr;
    result = heif_context_get_encoder_for_format(context.get(), format, &rawEncoder);
    Encoder encoder(rawEncoder);
    if (result.code != heif_error_Ok || !encoder) {
        *error = QStringLiteral("no encoder for %1: %2").arg(typeIdentifier, messageOf(result));
        return {};
    }
    // Out-of-range qualities are clamped, so 150 becomes 100 and -5 becomes 0.
    heif_encoder_set_lossy_quality(encoder.get(), std::clamp(quality, 0, 100));
    heif_encoder_set_lossless(encoder.get(), 0);

    heif_image_handle *rawHandle = nullptr;
    // Null encoding options select libheif's defaults; the returned handle is needed to attach the
    // metadata items below.
    result = heif_context_encode_image(context.get(), image.get(), encoder.get(), nullptr, &rawHandle);
    Handle handle(rawHandle);
    if (result.code != heif_error_Ok) {
        *error = QStringLiteral("the image cannot be encoded: %1").arg(messageOf(result));
        return {};
    }
    if (!exif.isEmpty()) {
        result = heif_context_add_exif_metadata(context.get(), handle.get(), exif.constData(), int(exif.size()));
        if (result.code != heif_error_Ok) {
            *error = QStringLiteral("could not write the metadata: %1").arg(messageOf(result));
            return {};
        }
    }
    if (!xmp.isEmpty()) {
        result = heif_context_add_XMP_metadata(context.get(), handle.get(), xmp.constData(), int(xmp.size()));
        if (result.code != heif_error_Ok) {
            *error = QStringLiteral("could not write the metadata: %1").arg(messageOf(result));
            return {};
        }
    }

    QByteArray encoded;
    // The callback appends each chunk libheif writes to the QByteArray passed as userdata and
    // always reports success.
    heif_writer writer{};
    writer.writer_api_version = 1;
    writer.write = [](heif_context *, const void *data, size_t size, void *userdata) {
        static_cast<QByteArray *>(userdata)->append(static_cast<const char *>(data), qsizetype(size));
        return heif_error{heif_error_Ok, heif_suberror_Unspecified, "Success"};
    };
    result = heif_context_write(context.get(), &writer, &encoded);
    // Output that came out empty counts as a failure too, keeping the rule that the result is
    // empty exactly when *error is set.
    if (result.code != heif_error_Ok || encoded.isEmpty()) {
        *error = QStringLiteral("the image cannot be written: %1").arg(messageOf(result));
        return {};
    }
    return encoded;
}
