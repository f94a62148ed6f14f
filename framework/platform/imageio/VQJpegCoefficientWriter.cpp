/*
 * Changes a JPEG's pixels under given areas by working on its quantised DCT coefficients, so every
 * block outside the re-encoded MCUs keeps its exact coefficients. rewrite reads the header through
 * a Job, whose error manager jumps back into guarded steps, and refuses unsupported files and
 * files over the pixel limit. Large single-scan baseline files go to rewriteStreaming; any other
 * file has all its coefficients loaded by jpeg_read_coefficients. On both paths MarkedMcus flags
 * the MCUs under the areas, tilesFor merges them into rectangles, and redrawTile decodes each
 * rectangle with a ring of context through Redrawer, calls the draw function, and re-encodes only
 * the MCUs whose pixels changed. turnedUpright separately applies an EXIF orientation with
 * TurboJPEG's lossless transform.
 */
#include "imageio/VQJpegCoefficientWriter.h"

#include <QElapsedTimer>

#include <algorithm>
#include <bit>
#include <array>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

#include <jpeglib.h>
#include <turbojpeg.h>

namespace {

// libjpeg reports errors by calling error_exit, which must not return: it jumps back to the
// step that called the library. Steps keep no objects with destructors on the stack between
// the jump's target and the library call.
struct ErrorManager {
    // Must stay the first member: failWithMessage casts the library's err pointer, which points at
    // pub, back to the whole ErrorManager.
    jpeg_error_mgr pub;
    // Set by setjmp in guarded before each step; failWithMessage jumps here.
    std::jmp_buf jump;
    // Filled by format_message just before the jump and read through Job::message; it stays empty
    // when no error has happened.
    char message[JMSG_LENGTH_MAX] = {};
};

// Installed as error_exit. It formats the library's message into the manager, then jumps back to
// the setjmp of the running guarded step, which makes that step return false.
extern "C" void failWithMessage(j_common_ptr info)
{
    auto *manager = reinterpret_cast<ErrorManager *>(info->err);
    (*info->err->format_message)(info, manager->message);
    std::longjmp(manager->jump, 1);
}

// Warnings (damaged data the decoder papers over) are counted, never printed.
extern "C" void countWarning(j_common_ptr info, int level)
{
    // The library passes -1 for warnings and 0 or more for trace messages, which are ignored.
    // rewrite reads num_warnings after reading and after writing and refuses the photo when it is
    // above zero.
    if (level < 0)
        ++info->err->num_warnings;
}

// Owns a decompressor and a compressor that share one error manager, the output buffer from
// jpeg_mem_dest and the coefficient arrays. Copying is deleted because both structs hold a pointer
// into errors.
struct Job {
    ErrorManager errors;
    jpeg_decompress_struct source = {};
    jpeg_compress_struct output = {};
    // Set inside the step right after the create call, so the destructor destroys each struct that
    // was created, even when a later call in the same step jumped out.
    bool sourceMade = false;
    bool outputMade = false;
    // Allocated by jpeg_mem_dest while the output is written; released by the destructor.
    unsigned char *encoded = nullptr;
    unsigned long encodedSize = 0;
    // The arrays live in the decompressor's memory pool, so they last only until
    // jpeg_destroy_decompress.
    jvirt_barray_ptr *coefficients = nullptr;

    // The err pointers are in place before any jpeg_create call, because those calls report
    // through them.
    Job()
    {
        jpeg_std_error(&errors.pub);
        errors.pub.error_exit = failWithMessage;
        errors.pub.emit_message = countWarning;
        source.err = &errors.pub;
        output.err = &errors.pub;
    }
    // The compressor is destroyed first; it was handed coefficient arrays that belong to the
    // decompressor.
    ~Job()
    {
        if (outputMade)
            jpeg_destroy_compress(&output);
        if (sourceMade)
            jpeg_destroy_decompress(&source);
        std::free(encoded);
    }
    Job(const Job &) = delete;
    Job &operator=(const Job &) = delete;

    QString message() const { return QString::fromLocal8Bit(errors.message); }
};

// Runs one step of library calls; false when the library failed in it.
template <typename Step>
bool guarded(Job &job, Step step)
{
    // setjmp returns 0 when first called and nonzero when failWithMessage jumps back. Whatever the
    // step created before failing stays in the Job for its destructor.
    if (setjmp(job.errors.jump))
        return false;
    step();
    return true;
}

struct FrameHeader {
    uchar marker = 0; // SOF0 to SOF15; 0 when there is none to read
    // The frame header's first payload byte.
    int precision = 0;
};

// The frame header, walking the segments before it. The library refuses precisions it was
// not built for in words of its own; this names them.
FrameHeader frameHeader(const QByteArray &jpeg)
{
    // The walk starts at offset 2, just past SOI. Each segment is FF, a marker byte and a two-byte
    // length that counts itself. For example, an APP0 at offset 2 with length 16 moves the walk to
    // 2 + 2 + 16 = 20.
    const auto *b = reinterpret_cast<const uchar *>(jpeg.constData());
    qsizetype at = 2;
    while (at + 4 < jpeg.size()) {
        if (b[at] != 0xFF)
            return {};
        const uchar marker = b[at + 1];
        // Extra FF fill bytes before a marker are skipped one at a time.
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        const int length = b[at + 2] << 8 | b[at + 3];
        // C0 to CF are frame markers, apart from C4 (Huffman tables), C8 (reserved) and CC
        // (arithmetic conditioning).
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame)
            return {marker, at + 4 < jpeg.size() ? int(b[at + 4]) : 0};
        // When a scan starts before any frame header, the walk ends. It also ends on a length
        // under 2, which could not move past the length field.
        if (marker == 0xDA || length < 2)
            return {};
        at += 2 + length;
    }
    return {};
}

// 0 when no frame header was found; callers then leave the precision check to the library.
int framePrecision(const QByteArray &jpeg)
{
    return frameHeader(jpeg).precision;
}

// jpeg_mem_src reads straight from jpeg's buffer, so that array must outlive every later use of
// job.source. sourceMade is set before any call that could fail.
bool readHeader(Job &job, const QByteArray &jpeg)
{
    return guarded(job, [&] {
        jpeg_create_decompress(&job.source);
        job.sourceMade = true;
        jpeg_mem_src(&job.source, reinterpret_cast<const unsigned char *>(jpeg.constData()),
                     static_cast<unsigned long>(jpeg.size()));
        jpeg_read_header(&job.source, TRUE);
    });
}

// The shape of the MCU grid and of each component's blocks.
struct Geometry {
    // In pixels, from the frame header.
    int width = 0, height = 0;
    int components = 0;
    // The largest sampling factors. An MCU covers 8·maxH by 8·maxV pixels: 16 by 16 for 4:2:0
    // (luma 2×2, chroma 1×1).
    int maxH = 1, maxV = 1;
    int mcuWidth = 8, mcuHeight = 8;
    // Rounded up. A 1000-pixel-wide 4:2:0 photo has (1000 + 15) / 16 = 63 MCUs across.
    int mcusAcross = 0, mcusDown = 0;
    // Three slots, because unsupported lets only one or three components through.
    std::array<int, 3> h{}, v{};
    // The component's blocks that cover the photo. These can be fewer than MCUs × factor: 4:2:0
    // luma at 1000 pixels has 125 blocks across, not 126. The redrawer never goes past these
    // counts.
    std::array<int, 3> blocksAcross{}, blocksDown{};
};

// Returns an empty string when the redrawer can work on the file. That means 8-bit Huffman-coded
// data that is either one grey component or YCbCr with luma factors 1 or 2 and chroma 1×1 (4:4:4,
// 4:2:2, 4:4:0 and 4:2:0).
QString unsupported(const jpeg_decompress_struct &info)
{
    if (info.data_precision != 8)
        return QStringLiteral("%1-bit samples").arg(info.data_precision);
    if (info.arith_code)
        return QStringLiteral("arithmetic coding");
    if (info.num_components == 4)
        return QStringLiteral("CMYK");
    if (info.num_components == 1) {
        if (info.jpeg_color_space != JCS_GRAYSCALE)
            return QStringLiteral("an unusual colour model");
        return QString();
    }
    if (info.num_components != 3)
        return QStringLiteral("%1 colour components").arg(info.num_components);
    if (info.jpeg_color_space != JCS_YCbCr)
        return info.jpeg_color_space == JCS_RGB ? QStringLiteral("RGB coding") : QStringLiteral("an unusual colour model");
    // With chroma at 1×1, maxH / h and maxV / v are whole numbers (1 or 2), which encode and
    // decode rely on.
    const jpeg_component_info *c = info.comp_info;
    const bool lumaOk = c[0].h_samp_factor >= 1 && c[0].h_samp_factor <= 2 && c[0].v_samp_factor >= 1
                        && c[0].v_samp_factor <= 2;
    const bool chromaOk = c[1].h_samp_factor == 1 && c[1].v_samp_factor == 1 && c[2].h_samp_factor == 1
                          && c[2].v_samp_factor == 1;
    if (!lumaOk || !chromaOk)
        return QStringLiteral("an unusual chroma sampling");
    return QString();
}

// Also sets up the MCU grid from the sampling factors, as in the examples on Geometry's fields.
Geometry geometryOf(const jpeg_decompress_struct &info)
{
    Geometry g;
    g.width = int(info.image_width);
    g.height = int(info.image_height);
    g.components = info.num_components;
    g.maxH = info.max_h_samp_factor;
    g.maxV = info.max_v_samp_factor;
    g.mcuWidth = 8 * g.maxH;
    g.mcuHeight = 8 * g.maxV;
    g.mcusAcross = (g.width + g.mcuWidth - 1) / g.mcuWidth;
    g.mcusDown = (g.height + g.mcuHeight - 1) / g.mcuHeight;
    for (int c = 0; c < g.components; ++c) {
        g.h[c] = info.comp_info[c].h_samp_factor;
        g.v[c] = info.comp_info[c].v_samp_factor;
        g.blocksAcross[c] = int(info.comp_info[c].width_in_blocks);
        g.blocksDown[c] = int(info.comp_info[c].height_in_blocks);
    }
    return g;
}

// The orthonormal 8-point DCT basis: kBasis[u][x] = C(u) / 2 · cos((2x + 1) u π / 16).
struct Basis {
    // Indexed [frequency][position].
    float m[8][8];
    Basis()
    {
        for (int u = 0; u < 8; ++u)
            for (int x = 0; x < 8; ++x)
                m[u][x] = float((u == 0 ? std::sqrt(0.5) : 1.0) / 2.0 * std::cos((2 * x + 1) * u * M_PI / 16.0));
    }
};
// Built once, during static initialisation, and shared by both transforms.
const Basis kBasis;

// Samples (level-shifted back to 0...255, unrounded) of one block from its coefficients.
void inverseTransform(const JCOEF *coefficients, const UINT16 *quantisation, float out[64])
{
    float dequantised[64];
    for (int i = 0; i < 64; ++i)
        dequantised[i] = float(coefficients[i]) * float(quantisation[i]);
    float rows[64]; // rows[v][x] = Σu F[v][u] m[u][x]
    for (int v = 0; v < 8; ++v)
        for (int x = 0; x < 8; ++x) {
            float sum = 0;
            for (int u = 0; u < 8; ++u)
                sum += dequantised[v * 8 + u] * kBasis.m[u][x];
            rows[v * 8 + x] = sum;
        }
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            float sum = 0;
            for (int v = 0; v < 8; ++v)
                sum += rows[v * 8 + x] * kBasis.m[v][y];
            out[y * 8 + x] = sum + 128.0f;
        }
}

// The quantised coefficients of one block of samples (0...255).
void forwardTransform(const float samples[64], const UINT16 *quantisation, JCOEF *coefficients)
{
    float rows[64]; // rows[y][u] = Σx f[y][x] m[u][x]
    for (int y = 0; y < 8; ++y)
        for (int u = 0; u < 8; ++u) {
            float sum = 0;
            for (int x = 0; x < 8; ++x)
                sum += (samples[y * 8 + x] - 128.0f) * kBasis.m[u][x];
            rows[y * 8 + u] = sum;
        }
    for (int v = 0; v < 8; ++v)
        for (int u = 0; u < 8; ++u) {
            float sum = 0;
            for (int y = 0; y < 8; ++y)
                sum += rows[y * 8 + u] * kBasis.m[v][y];
            const long q = std::lround(sum / float(quantisation[v * 8 + u]));
            // The largest magnitudes an 8-bit baseline code holds: 11 bits for DC, which is also
            // decodeBlock's limit, and 10 bits for AC.
            const long limit = v == 0 && u == 0 ? 2047 : 1023;
            coefficients[v * 8 + u] = JCOEF(std::clamp(q, -limit, limit));
        }
}

inline int clampByte(float value)
{
    return std::clamp(int(std::lround(value)), 0, 255);
}

// A rectangle of whole MCUs, in MCU units.
struct McuRect {
    int x0, y0, x1, y1; // half-open
};

// Views the coefficients as rows of blocks for each component. It turns an MCU rectangle into RGB
// pixels and writes drawn MCUs back as coefficients in place. It works over a whole file's virtual
// arrays, or over rows that rewriteStreaming sets as it decodes them.
class Redrawer
{
public:
    Redrawer(jpeg_decompress_struct &info, jvirt_barray_ptr *arrays, const Geometry &geometry)
        : m_geometry(geometry)
    {
        for (int c = 0; c < geometry.components; ++c) {
            // The table the library attached to the component. It can be null, and hasTables then
            // refuses the job.
            m_quantisation[c] = info.comp_info[c].quant_table ? info.comp_info[c].quant_table->quantval : nullptr;
            // One pointer slot for each block row; fetchRows fills the slots later.
            m_rows[c].resize(size_t(std::max(1, geometry.blocksDown[c])));
            // Kept for fetchRows.
            m_arrays[c] = arrays[c];
        }
    }

    // For coefficients held a few rows at a time: rows are set as they are decoded.
    Redrawer(const Geometry &geometry, const std::array<const UINT16 *, 3> &quantisation)
        : m_geometry(geometry)
        , m_quantisation(quantisation)
    {
        for (int c = 0; c < geometry.components; ++c)
            m_rows[c].assign(size_t(std::max(1, geometry.blocksDown[c])), nullptr);
    }

    // Rows past blocksDown (the padding rows of the last MCU row) have no slot and are dropped.
    // nullptr clears a row once rewriteStreaming has written it.
    void setRow(int component, int row, JBLOCKROW blocks)
    {
        if (row < m_geometry.blocksDown[component])
            m_rows[component][size_t(row)] = blocks;
    }

    // Block rows, fetched once (the coefficients live in memory for the whole job). Library
    // calls: run inside a guarded step.
    void fetchRows(jpeg_decompress_struct &info)
    {
        // Requests each row as writable (TRUE), so blocks that encode changes are the ones
        // jpeg_write_coefficients later writes.
        for (int c = 0; c < m_geometry.components; ++c)
            for (int row = 0; row < m_geometry.blocksDown[c]; ++row)
                m_rows[c][size_t(row)] = (*info.mem->access_virt_barray)(reinterpret_cast<j_common_ptr>(&info),
                                                                          m_arrays[c], JDIMENSION(row), 1, TRUE)[0];
    }

    // Checked before any decode, since both transforms read the quantisers without a null check.
    bool hasTables() const
    {
        for (int c = 0; c < m_geometry.components; ++c)
            if (!m_quantisation[c])
                return false;
        return true;
    }

    // The pixels of the MCUs of the rectangle that lie in the photo.
    QRect pixelRect(const McuRect &r) const
    {
        const Geometry &g = m_geometry;
        return QRect(QPoint(r.x0 * g.mcuWidth, r.y0 * g.mcuHeight),
                     QPoint(std::min(r.x1 * g.mcuWidth, g.width) - 1, std::min(r.y1 * g.mcuHeight, g.height) - 1));
    }

    // Null when the image cannot be allocated; redrawTile reports that as lack of memory.
    QImage decode(const McuRect &r) const
    {
        const Geometry &g = m_geometry;
        const QRect pixels = pixelRect(r);
        QImage image(pixels.size(), QImage::Format_ARGB32_Premultiplied);
        if (image.isNull())
            return image;
        // Each component's samples over the rectangle's MCUs.
        std::array<std::vector<float>, 3> planes;
        std::array<int, 3> planeWidth{};
        for (int c = 0; c < g.components; ++c) {
            // Each component's block range: MCU range × sampling factor.
            const int bx0 = r.x0 * g.h[c], bx1 = r.x1 * g.h[c];
            const int by0 = r.y0 * g.v[c], by1 = r.y1 * g.v[c];
            planeWidth[c] = (bx1 - bx0) * 8;
            // Starts at 128, mid-grey with zero chroma, where blocks past blocksAcross or
            // blocksDown are absent.
            planes[c].assign(size_t(planeWidth[c]) * size_t((by1 - by0) * 8), 128.0f);
            float block[64];
            for (int by = by0; by < std::min(by1, g.blocksDown[c]); ++by)
                for (int bx = bx0; bx < std::min(bx1, g.blocksAcross[c]); ++bx) {
                    // In the streaming path every row of the rectangle, ring included, has been
                    // decoded before this is reached.
                    inverseTransform(m_rows[c][size_t(by)][bx], m_quantisation[c], block);
                    float *to = planes[c].data() + size_t((by - by0) * 8) * size_t(planeWidth[c]) + size_t((bx - bx0) * 8);
                    for (int y = 0; y < 8; ++y)
                        std::copy(block + y * 8, block + y * 8 + 8, to + size_t(y) * size_t(planeWidth[c]));
                }
        }
        // Nearest-sample upsampling: sampled back down by averaging, untouched chroma returns
        // to the values it had.
        const int left = r.x0 * g.mcuWidth, top = r.y0 * g.mcuHeight;
        for (int y = 0; y < pixels.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            const int py = pixels.y() + y - top;
            for (int x = 0; x < pixels.width(); ++x) {
                const int px = pixels.x() + x - left;
                const auto sample = [&](int c) {
                    // Maps a pixel to the sample of component c that covers it. For 4:2:0 chroma,
                    // pixel column 5 gives sample 5 · 1 / 2 = 2.
                    return planes[c][size_t(py * g.v[c] / g.maxV) * size_t(planeWidth[c]) + size_t(px * g.h[c] / g.maxH)];
                };
                const float luma = sample(0);
                if (g.components == 1) {
                    const int grey = clampByte(luma);
                    line[x] = qRgb(grey, grey, grey);
                    continue;
                }
                const float cb = sample(1) - 128.0f, cr = sample(2) - 128.0f;
                // Full-range YCbCr to RGB with the JFIF coefficients; every pixel comes out
                // opaque.
                line[x] = qRgb(clampByte(luma + 1.402f * cr), clampByte(luma - 0.344136f * cb - 0.714136f * cr),
                               clampByte(luma + 1.772f * cb));
            }
        }
        return image;
    }

    // Whether every pixel of the MCU is a shade of grey, all a grey photo can hold.
    bool isGrey(int mx, int my, const QImage &image, const QRect &imageRect) const
    {
        const QRect mcu = pixelRect(McuRect{mx, my, mx + 1, my + 1}).translated(-imageRect.topLeft());
        for (int y = mcu.top(); y <= mcu.bottom(); ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            for (int x = mcu.left(); x <= mcu.right(); ++x)
                if (qRed(line[x]) != qGreen(line[x]) || qGreen(line[x]) != qBlue(line[x]))
                    return false;
        }
        return true;
    }

    // Re-encodes one MCU from drawn pixels; image holds the photo's pixels of imageRect.
    void encode(int mx, int my, const QImage &image, const QRect &imageRect)
    {
        const Geometry &g = m_geometry;
        const auto pixel = [&](int x, int y) {
            // Past the photo's edge the last pixel repeats, as an encoder pads.
            x = std::clamp(x, 0, g.width - 1) - imageRect.x();
            y = std::clamp(y, 0, g.height - 1) - imageRect.y();
            QRgb rgb = reinterpret_cast<const QRgb *>(image.constScanLine(y))[x];
            // The image is premultiplied, so any pixel that is not fully opaque is unpremultiplied
            // before conversion.
            if (qAlpha(rgb) != 255)
                rgb = qUnpremultiply(rgb);
            return rgb;
        };
        for (int c = 0; c < g.components; ++c) {
            // How many pixels each sample spans: 2 by 2 for 4:2:0 chroma and 1 by 1 for luma.
            const int stepX = g.maxH / g.h[c], stepY = g.maxV / g.v[c];
            const float share = 1.0f / float(stepX * stepY);
            for (int by = my * g.v[c]; by < (my + 1) * g.v[c] && by < g.blocksDown[c]; ++by)
                for (int bx = mx * g.h[c]; bx < (mx + 1) * g.h[c] && bx < g.blocksAcross[c]; ++bx) {
                    float samples[64];
                    for (int sy = 0; sy < 8; ++sy)
                        for (int sx = 0; sx < 8; ++sx) {
                            float sum = 0;
                            for (int j = 0; j < stepY; ++j)
                                for (int i = 0; i < stepX; ++i) {
                                    const QRgb rgb = pixel((bx * 8 + sx) * stepX + i, (by * 8 + sy) * stepY + j);
                                    const float r = float(qRed(rgb)), gr = float(qGreen(rgb)), b = float(qBlue(rgb));
                                    if (c == 0)
                                        sum += g.components == 1 ? r : 0.299f * r + 0.587f * gr + 0.114f * b;
                                    else if (c == 1)
                                        sum += -0.168736f * r - 0.331264f * gr + 0.5f * b + 128.0f;
                                    else
                                        sum += 0.5f * r - 0.418688f * gr - 0.081312f * b + 128.0f;
                                }
                            // share is 1 / (stepX · stepY), which turns the sum into an average.
                            samples[sy * 8 + sx] = sum * share;
                        }
                    forwardTransform(samples, m_quantisation[c], m_rows[c][size_t(by)][bx]);
                    ++m_blocksReencoded;
                    if (m_reencoded)
                        m_reencoded(c, by, bx);
                }
        }
    }

    // Whether the drawing changed any pixel of the MCU.
    bool changed(int mx, int my, const QImage &before, const QImage &after, const QRect &imageRect) const
    {
        const QRect mcu = pixelRect(McuRect{mx, my, mx + 1, my + 1}).translated(-imageRect.topLeft());
        for (int y = mcu.top(); y <= mcu.bottom(); ++y) {
            const auto *a = reinterpret_cast<const QRgb *>(before.constScanLine(y)) + mcu.left();
            const auto *b = reinterpret_cast<const QRgb *>(after.constScanLine(y)) + mcu.left();
            if (!std::equal(a, a + mcu.width(), b))
                return true;
        }
        return false;
    }

    // Counts blocks, not MCUs, across all components.
    qint64 blocksReencoded() const { return m_blocksReencoded; }

private:
    Geometry m_geometry;
    std::array<const UINT16 *, 3> m_quantisation{};
    std::array<std::vector<JBLOCKROW>, 3> m_rows;
    std::array<jvirt_barray_ptr, 3> m_arrays{};
    qint64 m_blocksReencoded = 0;

public:
    // Told of every block re-encoded (component, block row, block column).
    std::function<void(int, int, int)> m_reencoded;
};

// The MCUs under the areas, as disjoint rectangles: runs of a row merged with the same run
// of the rows below.
std::vector<McuRect> tilesFor(const std::vector<char> &touched, const Geometry &g)
{
    std::vector<McuRect> done, open;
    // The extra pass at my == mcusDown has no runs, so it closes every rectangle still open.
    for (int my = 0; my <= g.mcusDown; ++my) {
        std::vector<McuRect> runs;
        for (int mx = 0; my < g.mcusDown && mx < g.mcusAcross;) {
            if (!touched[size_t(my) * size_t(g.mcusAcross) + size_t(mx)]) {
                ++mx;
                continue;
            }
            const int start = mx;
            while (mx < g.mcusAcross && touched[size_t(my) * size_t(g.mcusAcross) + size_t(mx)])
                ++mx;
            runs.push_back({start, my, mx, my + 1});
        }
        std::vector<McuRect> next;
        for (McuRect run : runs) {
            auto same = std::find_if(open.begin(), open.end(), [&](const McuRect &o) { return o.x0 == run.x0 && o.x1 == run.x1; });
            if (same != open.end()) {
                run.y0 = same->y0;
                open.erase(same);
            }
            next.push_back(run);
        }
        // Rectangles that this row did not continue are finished.
        done.insert(done.end(), open.begin(), open.end());
        open = std::move(next);
    }
    return done;
}

// The MCUs under the marks' areas, and the ring of MCUs of context each drawing gets.
struct MarkedMcus {
    std::vector<char> touched;
    int ringX = 1, ringY = 1;

    MarkedMcus(const VQJpegCoefficientWriter::Options &options, const Geometry &g)
        : touched(size_t(g.mcusAcross) * size_t(g.mcusDown), 0)
    {
        const QRect photo(0, 0, g.width, g.height);
        // Each area is clipped to the photo. The MCUs from its top-left to its bottom-right pixel
        // are flagged; an area over pixels 20 to 40 across with 16-pixel MCUs flags columns 1 and
        // 2.
        for (const QRect &area : options.areas) {
            const QRect r = area.intersected(photo);
            if (r.isEmpty())
                continue;
            for (int my = r.top() / g.mcuHeight; my <= r.bottom() / g.mcuHeight; ++my)
                std::fill_n(touched.begin() + qsizetype(my) * g.mcusAcross + r.left() / g.mcuWidth,
                            r.right() / g.mcuWidth - r.left() / g.mcuWidth + 1, char(1));
        }
        // The margin in pixels, rounded up to whole MCUs, plus one MCU. A margin of 5 with
        // 16-pixel MCUs gives (5 + 15) / 16 + 1 = 2, and a margin of 0 gives 1.
        ringX = (std::max(0, options.margin) + g.mcuWidth - 1) / g.mcuWidth + 1;
        ringY = (std::max(0, options.margin) + g.mcuHeight - 1) / g.mcuHeight + 1;
    }

    bool at(int mx, int my, const Geometry &g) const { return touched[size_t(my) * size_t(g.mcusAcross) + size_t(mx)]; }
};

// Decodes the tile with its ring of context, draws on it, and re-encodes the tile's MCUs the
// drawing changed. Why not, or an empty string.
QString redrawTile(Redrawer &redrawer, const MarkedMcus &marked, const Geometry &g, const McuRect &tile,
                   const VQJpegCoefficientWriter::DrawFunction &draw)
{
    // The tile grown by the ring on each side, clipped to the MCU grid.
    const McuRect context{std::max(0, tile.x0 - marked.ringX), std::max(0, tile.y0 - marked.ringY),
                          std::min(g.mcusAcross, tile.x1 + marked.ringX), std::min(g.mcusDown, tile.y1 + marked.ringY)};
    const QRect contextPixels = redrawer.pixelRect(context);
    const QImage before = redrawer.decode(context);
    if (before.isNull())
        return QStringLiteral("not enough memory for the marks' area");
    // A deep copy, so that before stays as decoded and changed() can compare against it.
    QImage after = before.copy();
    // The drawer gets the context's top-left in photo pixels, so it can place marks given in photo
    // coordinates.
    draw(after, contextPixels.topLeft());
    if (after.size() != before.size())
        return QStringLiteral("the marks were drawn at another size");
    if (after.format() != QImage::Format_ARGB32_Premultiplied)
        after = after.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int my = context.y0; my < context.y1; ++my)
        for (int mx = context.x0; mx < context.x1; ++mx) {
            const bool inTile = mx >= tile.x0 && mx < tile.x1 && my >= tile.y0 && my < tile.y1;
            // Another tile's MCUs are judged and re-encoded when that tile is redrawn.
            if (!inTile && marked.at(mx, my, g))
                continue; // another tile's
            if (!redrawer.changed(mx, my, before, after, contextPixels))
                continue;
            // A ring MCU is context only and is never re-encoded, so a change to it would be lost.
            // The whole rewrite is refused instead.
            if (!inTile)
                return QStringLiteral("a mark reaches past the area measured for it");
            if (g.components == 1 && !redrawer.isGrey(mx, my, after, contextPixels))
                return QStringLiteral("coloured marks on a grey photo");
            // Reads from after, so the MCU's pixels include the drawing.
            redrawer.encode(mx, my, after, contextPixels);
        }
    return QString();
}

// MARK: Streaming baseline files

// Zigzag position to natural (row-major) position.
constexpr int kNaturalOrder[64] = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63,
};

// One block as the library lays it out (JBLOCK), in a form containers hold.
struct Block {
    JCOEF coefficients[64];
};
// Makes sure the cast of Block storage to JBLOCKROW in decodeRow matches the library's block
// layout.
static_assert(sizeof(Block) == sizeof(JBLOCK));

// Huffman decoding of one table: codes up to 9 bits by lookup, longer ones by length.
struct HuffmanDecoder {
    std::array<uint8_t, 512> lookLength{};
    std::array<uint8_t, 512> lookSymbol{};
    std::array<int32_t, 18> maxCode{};
    std::array<int32_t, 17> valueOffset{};
    std::array<uint8_t, 256> values{};

    // Builds canonical codes: the codes of each length are consecutive, and the next length starts
    // from the last code plus one, shifted left. For example, one 2-bit code and five 3-bit codes
    // give 00, then 010, 011, 100, 101 and 110. Returns false for a null table, for more than 256
    // codes, or for a length with more codes than it can hold.
    bool build(const JHUFF_TBL *table)
    {
        if (!table)
            return false;
        std::array<int, 257> sizes{};
        std::array<uint32_t, 257> codes{};
        int count = 0;
        for (int length = 1; length <= 16; ++length)
            for (int i = 0; i < table->bits[length]; ++i) {
                if (count >= 256)
                    return false;
                sizes[size_t(count++)] = length;
            }
        uint32_t code = 0;
        int size = sizes[0];
        for (int p = 0; p < count;) {
            while (p < count && sizes[size_t(p)] == size)
                codes[size_t(p++)] = code++;
            if (code > (1u << size))
                return false; // more codes than the length holds
            code <<= 1;
            ++size;
        }
        int p = 0;
        for (int length = 1; length <= 16; ++length) {
            if (table->bits[length]) {
                // The index of the first code of this length minus that code, so code +
                // valueOffset is the code's index in values.
                valueOffset[size_t(length)] = p - int(codes[size_t(p)]);
                p += table->bits[length];
                maxCode[size_t(length)] = int32_t(codes[size_t(p - 1)]);
            } else {
                maxCode[size_t(length)] = -1;
            }
        }
        // A sentinel above every code, for the search past length 16.
        maxCode[17] = 0x7FFFFFFF;
        std::copy(table->huffval, table->huffval + 256, values.begin());
        // A code of length L fills each of the 2^(9 − L) lookup slots that begin with it. For
        // example, 010 of length 3 fills slots 128 to 191.
        for (int i = 0; i < count; ++i)
            if (sizes[size_t(i)] <= 9) {
                const uint32_t first = codes[size_t(i)] << (9 - sizes[size_t(i)]);
                for (uint32_t j = 0; j < (1u << (9 - sizes[size_t(i)])); ++j) {
                    lookLength[first + j] = uint8_t(sizes[size_t(i)]);
                    lookSymbol[first + j] = table->huffval[i];
                }
            }
        return true;
    }
};

// The entropy-coded bits of a scan: byte stuffing undone, stopping at markers. Bits past a
// marker read as zeros and count as damage.
class BitReader
{
public:
    BitReader(const uchar *data, qsizetype size, qsizetype at) : m_data(data), m_size(size), m_at(at) {}

    uint32_t peek(int n)
    {
        if (m_count < n)
            fill();
        // The next n bits, most significant first, without using them.
        return uint32_t(m_buffer >> (m_count - n)) & ((1u << n) - 1);
    }
    // Only after a peek of at least n bits.
    void skip(int n) { m_count -= n; }
    uint32_t get(int n)
    {
        if (n == 0)
            return 0;
        const uint32_t v = peek(n);
        m_count -= n;
        return v;
    }
    // Whether more bits were used than the data held.
    bool overrun() const { return m_padding * 8 > m_count; }
    // Drops the partial byte and reads the restart marker expected here.
    bool restart(int number)
    {
        // m_count − 8·m_padding is the real data still unread. Only the fill bits up to a byte
        // boundary, at most 7, may remain before a marker.
        if (overrun() || m_count - m_padding * 8 >= 8)
            return false;
        m_count = 0;
        m_buffer = 0;
        m_padding = 0;
        m_marker = false;
        // m_at still points at the FF where fill stopped, and that must be RSTn with the expected
        // number.
        if (m_at + 2 > m_size || m_data[m_at] != 0xFF || m_data[m_at + 1] != 0xD0 + number)
            return false;
        m_at += 2;
        return true;
    }
    // After the last MCU: only the end of the image may follow.
    bool atEnd()
    {
        if (overrun() || m_count - m_padding * 8 >= 8)
            return false;
        return m_at + 2 <= m_size && m_data[m_at] == 0xFF && m_data[m_at + 1] == 0xD9;
    }

private:
    // FF followed by 00 stands for an FF data byte. Any other FF is a marker: reading stops there
    // and zero bytes are fed in instead.
    void fill()
    {
        while (m_count <= 56) {
            uint8_t byte = 0;
            if (!m_marker && m_at < m_size) {
                byte = m_data[m_at];
                if (byte == 0xFF) {
                    if (m_at + 1 < m_size && m_data[m_at + 1] == 0x00) {
                        m_at += 2;
                    } else {
                        m_marker = true; // stays in place for restart() and atEnd()
                        byte = 0;
                        ++m_padding;
                    }
                } else {
                    ++m_at;
                }
            } else {
                ++m_padding;
            }
            m_buffer = (m_buffer << 8) | byte;
            m_count += 8;
        }
    }

    const uchar *m_data;
    qsizetype m_size;
    qsizetype m_at;
    uint64_t m_buffer = 0;
    int m_count = 0;
    int m_padding = 0; // zero bytes given past a marker or the end
    bool m_marker = false;
};

// JPEG's signed coding of a value in size bits: values below half the range are negative. With
// size 3, bits 2 give 2 − 8 + 1 = −5 and bits 5 give 5.
inline int extend(uint32_t value, int size)
{
    return size == 0 ? 0 : (value < (1u << (size - 1)) ? int(value) - (1 << size) + 1 : int(value));
}

// One block's coefficients (natural order); false on a code no table holds.
bool decodeBlock(BitReader &bits, const HuffmanDecoder &dc, const HuffmanDecoder &ac, int &predictor, JCOEF *block,
                 uint64_t &nonzero)
{
    nonzero = 0;
    const auto symbol = [&bits](const HuffmanDecoder &table) -> int {
        const uint32_t look = bits.peek(9);
        // A lookLength of 0 means the code is longer than 9 bits.
        if (const int length = table.lookLength[look]) {
            bits.skip(length);
            return table.lookSymbol[look];
        }
        int length = 10;
        int32_t code = int32_t(bits.peek(10));
        // Grows the length until the code fits under that length's largest code. Past 16 bits no
        // table holds the code.
        while (code > table.maxCode[size_t(length)]) {
            if (++length > 16)
                return -1;
            code = int32_t(bits.peek(length));
        }
        bits.skip(length);
        const int index = code + table.valueOffset[size_t(length)];
        return index >= 0 && index < 256 ? table.values[size_t(index)] : -1;
    };
    std::fill(block, block + 64, JCOEF(0));
    const int s = symbol(dc);
    // DC categories above 11 do not occur in 8-bit data.
    if (s < 0 || s > 11)
        return false;
    predictor += extend(bits.get(s), s);
    block[0] = JCOEF(predictor);
    for (int k = 1; k < 64; ++k) {
        const int rs = symbol(ac);
        if (rs < 0)
            return false;
        const int run = rs >> 4, size = rs & 15;
        if (size == 0) {
            if (run != 15)
                break; // end of block
            // Symbol F0 is a run of 16 zeros: 15 here plus the loop's own step.
            k += 15;
            continue;
        }
        k += run;
        // A run past position 63 would write outside the block.
        if (k > 63)
            return false;
        block[kNaturalOrder[k]] = JCOEF(extend(bits.get(size), size));
        nonzero |= uint64_t(block[kNaturalOrder[k]] != 0) << k;
    }
    return true;
}

// Huffman encoding, the same bits as the library's encoder for the same tables.
struct HuffmanEncoder {
    std::array<uint32_t, 256> code{};
    std::array<uint8_t, 256> size{};

    void build(const JHUFF_TBL &table)
    {
        uint32_t next = 0;
        int p = 0;
        for (int length = 1; length <= 16; ++length) {
            for (int i = 0; i < table.bits[length]; ++i, ++p) {
                code[table.huffval[p]] = next++;
                size[table.huffval[p]] = uint8_t(length);
            }
            next <<= 1;
        }
    }
};

// Collects bits in a 64-bit buffer and hands out whole bytes once 32 or more are queued, putting a
// 00 after every FF byte. Each put adds at most 16 bits, so the buffer never holds more than 47.
class BitWriter
{
public:
    BitWriter() { m_bytes.reserve(size_t(1) << 16); }
    void put(uint32_t bits, int count)
    {
        m_buffer = (m_buffer << count) | (bits & ((1u << count) - 1));
        m_count += count;
        if (m_count < 32)
            return;
        while (m_count >= 8) {
            const uint8_t byte = uint8_t(m_buffer >> (m_count - 8));
            m_bytes.push_back(byte);
            if (byte == 0xFF)
                m_bytes.push_back(0);
            m_count -= 8;
        }
        // Keeps only the bits not yet handed out.
        m_buffer &= (uint64_t(1) << m_count) - 1;
    }
    // The whole bytes so far handed out; the bits of a partial byte stay.
    void drainInto(QByteArray &out)
    {
        out.append(reinterpret_cast<const char *>(m_bytes.data()), qsizetype(m_bytes.size()));
        m_bytes.clear();
    }
    // The partial byte filled with ones, and the bytes so far handed out.
    void flushInto(QByteArray &out)
    {
        // Seven ones cover any partial byte. After the whole bytes are handed out, the at most 7
        // ones left over are dropped: 3 pending bits plus 7 give one byte, and 2 ones are dropped.
        put(0x7F, 7);
        while (m_count >= 8) {
            const uint8_t byte = uint8_t(m_buffer >> (m_count - 8));
            m_bytes.push_back(byte);
            if (byte == 0xFF)
                m_bytes.push_back(0);
            m_count -= 8;
        }
        m_buffer = 0;
        m_count = 0;
        out.append(reinterpret_cast<const char *>(m_bytes.data()), qsizetype(m_bytes.size()));
        m_bytes.clear();
    }

private:
    std::vector<uint8_t> m_bytes;
    uint64_t m_buffer = 0;
    int m_count = 0;
};

// The magnitude category; 5 gives 3.
inline int bitLength(int value)
{
    return int(std::bit_width(unsigned(value)));
}

// nonzero: the AC positions (zigzag) that are not zero, when known; ~0 when not.
void encodeBlock(BitWriter &bits, const HuffmanEncoder &dc, const HuffmanEncoder &ac, int &last, const JCOEF *block,
                 uint64_t nonzero)
{
    const int diff = block[0] - last;
    last = block[0];
    int n = bitLength(diff < 0 ? -diff : diff);
    bits.put(dc.code[size_t(n)], dc.size[size_t(n)]);
    if (n)
        bits.put(uint32_t(diff < 0 ? diff - 1 : diff), n);
    // ~0 marks a mask that is unknown or stale, because the block was re-encoded; it is rebuilt
    // from the coefficients.
    if (nonzero == ~uint64_t(0)) {
        nonzero = 0;
        for (int k = 1; k < 64; ++k)
            nonzero |= uint64_t(block[kNaturalOrder[k]] != 0) << k;
    }
    int previous = 0;
    while (nonzero) {
        // Steps through the nonzero positions in zigzag order; a gap of more than 15 zeros needs
        // one F0 symbol per 16 zeros.
        const int k = std::countr_zero(nonzero);
        nonzero &= nonzero - 1;
        int run = k - previous - 1;
        previous = k;
        while (run > 15) {
            bits.put(ac.code[0xF0], ac.size[0xF0]);
            run -= 16;
        }
        const int value = block[kNaturalOrder[k]];
        n = bitLength(value < 0 ? -value : value);
        const int symbol = (run << 4) + n;
        bits.put(ac.code[size_t(symbol)], ac.size[size_t(symbol)]);
        bits.put(uint32_t(value < 0 ? value - 1 : value), n);
    }
    // No end of block when the last coefficient, position 63, is nonzero.
    if (previous < 63)
        bits.put(ac.code[0], ac.size[0]);
}

// The length field counts its own two bytes as well as the payload.
void appendMarker(QByteArray &out, uchar marker, const QByteArray &payload)
{
    out.append(char(0xFF));
    out.append(char(marker));
    const int length = int(payload.size()) + 2;
    out.append(char(length >> 8));
    out.append(char(length & 0xFF));
    out.append(payload);
}

// Table class and index (0x10 added for AC tables), the 16 counts of codes per length, then the
// symbols.
QByteArray huffmanTablePayload(int index, const JHUFF_TBL &table)
{
    QByteArray payload(1, char(index));
    int count = 0;
    for (int i = 1; i <= 16; ++i) {
        payload.append(char(table.bits[i]));
        count += table.bits[i];
    }
    payload.append(reinterpret_cast<const char *>(table.huffval), count);
    return payload;
}

// The library's standard tables, as its encoder writes them: DC and AC for luma, then chroma.
bool standardTables(std::array<JHUFF_TBL, 4> &tables)
{
    auto job = std::make_unique<Job>();
    return guarded(*job, [&] {
        jpeg_create_compress(&job->output);
        job->outputMade = true;
        job->output.in_color_space = JCS_RGB;
        job->output.input_components = 3;
        jpeg_set_defaults(&job->output);
        tables[0] = *job->output.dc_huff_tbl_ptrs[0];
        tables[1] = *job->output.ac_huff_tbl_ptrs[0];
        tables[2] = *job->output.dc_huff_tbl_ptrs[1];
        tables[3] = *job->output.ac_huff_tbl_ptrs[1];
    });
}

// Rewrites a single-scan baseline file a few MCU rows at a time: each row is entropy-decoded,
// the marks drawn on the rows that hold them (with their ring of context decoded too), and
// each row entropy-encoded as soon as no drawing needs it. The output is what the library
// writes for the same coefficients. notStreamable is set (and nothing else) for files of
// another structure.
QByteArray rewriteStreaming(Job &job, const QByteArray &jpeg, const Geometry &g,
                            const VQJpegCoefficientWriter::Options &options,
                            const VQJpegCoefficientWriter::DrawFunction &draw, QString *reason, bool *notStreamable,
                            VQJpegCoefficientWriter::Statistics &stats)
{
    jpeg_decompress_struct &info = job.source;
    *notStreamable = true;
    // Only one interleaved scan carrying every coefficient at full precision can be streamed;
    // progressive, multi-scan and arithmetic-coded files go to the full path.
    if (info.progressive_mode || info.arith_code || info.comps_in_scan != info.num_components || info.Ss != 0
        || info.Se != 63 || info.Ah != 0 || info.Al != 0)
        return {};
    // A one-component scan has one block per MCU, so Geometry's MCU matches it only with 1×1
    // sampling.
    if (g.components == 1 && (g.h[0] != 1 || g.v[0] != 1))
        return {};
    std::array<const UINT16 *, 3> quantisation{};
    std::array<HuffmanDecoder, 3> dcIn, acIn;
    std::array<int, 3> scanOrder{};
    // cur_comp_info lists the components in scan order, which can differ from index order. Each
    // component gets decoders for its own file tables.
    for (int i = 0; i < info.comps_in_scan; ++i) {
        const jpeg_component_info *component = info.cur_comp_info[i];
        const int c = component->component_index;
        scanOrder[size_t(i)] = c;
        const JQUANT_TBL *table = component->quant_tbl_no >= 0 && component->quant_tbl_no < NUM_QUANT_TBLS
                                      ? info.quant_tbl_ptrs[component->quant_tbl_no] : nullptr;
        if (!table || component->dc_tbl_no < 0 || component->dc_tbl_no >= NUM_HUFF_TBLS || component->ac_tbl_no < 0
            || component->ac_tbl_no >= NUM_HUFF_TBLS || !dcIn[size_t(c)].build(info.dc_huff_tbl_ptrs[component->dc_tbl_no])
            || !acIn[size_t(c)].build(info.ac_huff_tbl_ptrs[component->ac_tbl_no]))
            return {};
        quantisation[size_t(c)] = table->quantval;
    }
    std::array<JHUFF_TBL, 4> standard;
    if (!standardTables(standard))
        return {};
    *notStreamable = false;
    const auto fail = [reason](const QString &why) {
        *reason = why;
        return QByteArray();
    };

    // The header, as the library writes it for these parameters.
    QByteArray out;
    out.reserve(jpeg.size() + 4096);
    out.append("\xFF\xD8", 2);
    {
        // JFIF 1.1 with no thumbnail. Units are 1 (dots per inch) when a DPI is given; otherwise
        // units are 0 with a 1:1 aspect ratio, as the full path sets at the end.
        const bool density = options.dpiX > 0 || options.dpiY > 0;
        const int x = density ? std::clamp(options.dpiX, 0, 65535) : 1;
        const int y = density ? std::clamp(options.dpiY, 0, 65535) : 1;
        QByteArray jfif("JFIF\0\x01\x01", 7);
        jfif.append(char(density ? 1 : 0));
        jfif.append(char(x >> 8)).append(char(x & 0xFF)).append(char(y >> 8)).append(char(y & 0xFF));
        jfif.append(2, '\0');
        appendMarker(out, 0xE0, jfif);
    }
    if (!options.iccProfile.isEmpty()) {
        // The largest marker length, 65535, minus its 2 length bytes, the 12-byte signature and
        // the 2 sequence bytes. A 150000-byte profile takes 3 chunks.
        constexpr qsizetype kChunk = 65519;
        const int chunks = int((options.iccProfile.size() + kChunk - 1) / kChunk);
        for (int i = 0; i < chunks; ++i) {
            QByteArray payload("ICC_PROFILE\0", 12);
            payload.append(char(i + 1)).append(char(chunks));
            payload.append(options.iccProfile.mid(qsizetype(i) * kChunk, kChunk));
            appendMarker(out, 0xE2, payload);
        }
    }
    bool sixteenBit = false;
    // Each table is written once, in component order. A quantiser above 255 needs a 16-bit table,
    // and the frame is then marked C1 (extended sequential) instead of C0.
    std::array<bool, NUM_QUANT_TBLS> sent{};
    for (int c = 0; c < g.components; ++c) {
        const int index = info.comp_info[c].quant_tbl_no;
        if (sent[size_t(index)])
            continue;
        sent[size_t(index)] = true;
        const UINT16 *q = info.quant_tbl_ptrs[index]->quantval;
        const bool wide = std::any_of(q, q + 64, [](UINT16 v) { return v > 255; });
        sixteenBit = sixteenBit || wide;
        QByteArray payload(1, char((wide ? 0x10 : 0) + index));
        for (int i = 0; i < 64; ++i) {
            // DQT stores zigzag order, while quantval is row-major.
            const UINT16 v = q[kNaturalOrder[i]];
            if (wide)
                payload.append(char(v >> 8));
            payload.append(char(v & 0xFF));
        }
        appendMarker(out, 0xDB, payload);
    }
    {
        QByteArray frame;
        // Precision 8, height, width and component count, then each component's id, sampling
        // factors and quantisation table.
        frame.append(char(8)).append(char(g.height >> 8)).append(char(g.height & 0xFF));
        frame.append(char(g.width >> 8)).append(char(g.width & 0xFF)).append(char(g.components));
        for (int c = 0; c < g.components; ++c)
            frame.append(char(info.comp_info[c].component_id)).append(char((g.h[size_t(c)] << 4) + g.v[size_t(c)]))
                .append(char(info.comp_info[c].quant_tbl_no));
        appendMarker(out, sixteenBit ? 0xC1 : 0xC0, frame);
    }
    std::array<HuffmanEncoder, 3> dcOut, acOut;
    // Luma uses standard table 0 and both chroma components use table 1, so each pair is sent
    // once, when component 0 or 1 comes up.
    for (int i = 0; i < g.components; ++i) {
        const int c = scanOrder[size_t(i)];
        const int table = c == 0 ? 0 : 1;
        dcOut[size_t(c)].build(standard[size_t(2 * table)]);
        acOut[size_t(c)].build(standard[size_t(2 * table + 1)]);
        if (c <= 1) {
            appendMarker(out, 0xC4, huffmanTablePayload(table, standard[size_t(2 * table)]));
            appendMarker(out, 0xC4, huffmanTablePayload(0x10 + table, standard[size_t(2 * table + 1)]));
        }
    }
    const int restartInterval = int(info.restart_interval);
    // The file's restart interval is kept, so restart markers fall after the same MCU counts.
    if (restartInterval)
        appendMarker(out, 0xDD, QByteArray(1, char(restartInterval >> 8)) + char(restartInterval & 0xFF));
    {
        QByteArray scan(1, char(g.components));
        for (int i = 0; i < g.components; ++i) {
            const int c = scanOrder[size_t(i)];
            // Table selectors 0/0 for luma and 1/1 for chroma; spectral range 0 to 63 and no
            // successive approximation.
            scan.append(char(info.comp_info[c].component_id)).append(char(c == 0 ? 0x00 : 0x11));
        }
        scan.append(char(0)).append(char(63)).append(char(0));
        appendMarker(out, 0xDA, scan);
    }

    // Rows of MCUs in memory, by row number; decoded ahead of the drawing, written behind it.
    struct Row {
        std::array<std::vector<Block>, 3> blocks; // per component: v rows of (MCUs across × h) blocks
        std::array<std::vector<uint64_t>, 3> nonzero; // each block's nonzero AC positions; ~0 once re-encoded
    };
    // Keyed by MCU row. A row lives from decodeRow until encodeRow erases it.
    std::map<int, Row> rows;
    Redrawer redrawer(g, quantisation);
    // A re-encoded block's nonzero mask is stale, so it is set to ~0 for encodeBlock to rebuild.
    // by / v gives the MCU row and by % v the block row inside it: luma block row 7 in 4:2:0 is
    // MCU row 3, inner row 1.
    redrawer.m_reencoded = [&rows, &g](int c, int by, int bx) {
        const auto row = rows.find(by / g.v[size_t(c)]);
        if (row != rows.end())
            row->second.nonzero[size_t(c)][size_t(by % g.v[size_t(c)]) * size_t(g.mcusAcross) * size_t(g.h[size_t(c)])
                                          + size_t(bx)] = ~uint64_t(0);
    };
    const MarkedMcus marked(options, g);
    const auto rowBlocks = [&g](int c) { return size_t(g.mcusAcross) * size_t(g.h[size_t(c)]); };

    const auto *data = reinterpret_cast<const uchar *>(jpeg.constData());
    // After jpeg_read_header the library's input pointer stands just past the scan header, at the
    // first byte of entropy-coded data.
    const qsizetype scanStart = qsizetype(info.src->next_input_byte - data);
    BitReader reader(data, jpeg.size(), scanStart);
    std::array<int, 3> predictors{};
    qint64 mcusRead = 0;
    int restartNumber = 0;
    int decoded = 0;
    QElapsedTimer clock;
    // Decodes MCU row `decoded` into rows and hands its block rows to the redrawer. Fails on a
    // code no table holds, a missing or wrong restart marker, or data used up early.
    const auto decodeRow = [&]() -> bool {
        Row &row = rows[decoded];
        for (int c = 0; c < g.components; ++c) {
            row.blocks[size_t(c)].resize(rowBlocks(c) * size_t(g.v[size_t(c)]));
            row.nonzero[size_t(c)].resize(rowBlocks(c) * size_t(g.v[size_t(c)]));
        }
        for (int mx = 0; mx < g.mcusAcross; ++mx) {
            // A restart marker comes before every MCU whose count is a multiple of the interval,
            // but not before the first; the DC predictors start again from zero after it.
            if (restartInterval && mcusRead > 0 && mcusRead % restartInterval == 0) {
                if (!reader.restart(restartNumber))
                    return false;
                restartNumber = (restartNumber + 1) & 7;
                predictors = {};
            }
            for (int i = 0; i < g.components; ++i) {
                const int c = scanOrder[size_t(i)];
                for (int by = 0; by < g.v[size_t(c)]; ++by)
                    for (int bx = 0; bx < g.h[size_t(c)]; ++bx) {
                        // Blocks are laid out by inner block row, then MCU × h + block column.
                        const size_t at = size_t(by) * rowBlocks(c) + size_t(mx * g.h[size_t(c)] + bx);
                        if (!decodeBlock(reader, dcIn[size_t(c)], acIn[size_t(c)], predictors[size_t(c)],
                                         row.blocks[size_t(c)][at].coefficients, row.nonzero[size_t(c)][at]))
                            return false;
                    }
            }
            ++mcusRead;
        }
        for (int c = 0; c < g.components; ++c)
            for (int by = 0; by < g.v[size_t(c)]; ++by)
                redrawer.setRow(c, decoded * g.v[size_t(c)] + by,
                                reinterpret_cast<JBLOCKROW>(row.blocks[size_t(c)].data() + size_t(by) * rowBlocks(c)));
        ++decoded;
        // Running past the data or into a marker means the row was read from padding.
        return !reader.overrun();
    };

    BitWriter writer;
    std::array<int, 3> lastDc{};
    int restartsToGo = restartInterval;
    int nextRestart = 0;
    int written = 0;
    JBLOCK dummy{}; // past the picture: a flat block with the DC of the block before it
    // Writes MCU row `written`, taking the rows from the top, then releases it from the redrawer
    // and the map.
    const auto encodeRow = [&] {
        Row &row = rows[written];
        for (int mx = 0; mx < g.mcusAcross; ++mx) {
            if (restartInterval) {
                // As the library does: pad the partial byte with ones, write RSTn, and reset the
                // DC predictions.
                if (restartsToGo == 0) {
                    writer.flushInto(out);
                    out.append(char(0xFF)).append(char(0xD0 + nextRestart));
                    nextRestart = (nextRestart + 1) & 7;
                    restartsToGo = restartInterval;
                    lastDc = {};
                }
                --restartsToGo;
            }
            JCOEF previousDc = 0;
            for (int i = 0; i < g.components; ++i) {
                const int c = scanOrder[size_t(i)];
                for (int by = 0; by < g.v[size_t(c)]; ++by)
                    for (int bx = 0; bx < g.h[size_t(c)]; ++bx) {
                        const int blockX = mx * g.h[size_t(c)] + bx, blockY = written * g.v[size_t(c)] + by;
                        const size_t at = size_t(by) * rowBlocks(c) + size_t(blockX);
                        const JCOEF *block = row.blocks[size_t(c)][at].coefficients;
                        uint64_t nonzero = row.nonzero[size_t(c)][at];
                        // Blocks of the MCU grid past the component's coverage (the padding of the
                        // last MCU column or row) are written as a flat block with the DC of the
                        // block written just before in this MCU, whatever they held in the source.
                        if (blockX >= g.blocksAcross[size_t(c)] || blockY >= g.blocksDown[size_t(c)]) {
                            dummy[0] = previousDc;
                            block = dummy;
                            nonzero = 0;
                        }
                        encodeBlock(writer, dcOut[size_t(c)], acOut[size_t(c)], lastDc[size_t(c)], block, nonzero);
                        previousDc = block[0];
                    }
            }
        }
        // The redrawer's pointers are cleared before the row's storage is erased.
        for (int c = 0; c < g.components; ++c)
            for (int by = 0; by < g.v[size_t(c)]; ++by)
                redrawer.setRow(c, written * g.v[size_t(c)] + by, nullptr);
        rows.erase(written);
        ++written;
        // Leaves the partial byte for the next row or a restart.
        writer.drainInto(out);
    };

    // The drawings, in strips of rows: a tile taller than a strip is drawn a strip at a time.
    constexpr int kStripRows = 4;
    const std::vector<McuRect> tiles = tilesFor(marked.touched, g);
    for (int strip = 0; strip * kStripRows < g.mcusDown; ++strip) {
        const int top = strip * kStripRows, bottom = std::min(g.mcusDown, top + kStripRows);
        // The strip's tiles read ringY rows below it as context. With ringY 2, strip 2 (rows 8 to
        // 11) needs 14 rows decoded.
        const int needed = std::min(g.mcusDown, bottom + marked.ringY);
        clock.restart();
        while (decoded < needed)
            if (!decodeRow())
                return fail(QStringLiteral("damaged data"));
        stats.readNanoseconds += clock.nsecsElapsed();
        clock.restart();
        for (const McuRect &tile : tiles) {
            // Each tile is cut to the strip. The context above still lies in memory, since writing
            // lags ringY rows behind.
            const McuRect part{tile.x0, std::max(tile.y0, top), tile.x1, std::min(tile.y1, bottom)};
            if (part.y0 >= part.y1)
                continue;
            if (const QString why = redrawTile(redrawer, marked, g, part, draw); !why.isEmpty())
                return fail(why);
        }
        stats.redrawNanoseconds += clock.nsecsElapsed();
        clock.restart();
        // Rows above what the next strip's drawings read as context are done.
        const int keep = std::max(0, bottom - marked.ringY);
        while (written < keep)
            encodeRow();
        stats.writeNanoseconds += clock.nsecsElapsed();
    }
    clock.restart();
    // Every row has been decoded by now; only EOI may follow the scan data.
    if (!reader.atEnd())
        return fail(QStringLiteral("damaged data"));
    while (written < g.mcusDown)
        encodeRow();
    // Flushes the last partial byte before EOI.
    writer.flushInto(out);
    out.append("\xFF\xD9", 2);
    stats.writeNanoseconds += clock.nsecsElapsed();
    stats.blocksReencoded = redrawer.blocksReencoded();
    return out;
}

} // namespace

// The precision is checked first, from the raw bytes, because the library refuses unusual
// precisions in its own words. An empty result means the header passes unsupported's checks;
// rewrite can still fail later.
QString VQJpegCoefficientWriter::unsupportedReason(const QByteArray &jpeg)
{
    if (const int precision = framePrecision(jpeg); precision != 0 && precision != 8)
        return QStringLiteral("%1-bit samples").arg(precision);
    Job job;
    if (!readHeader(job, jpeg))
        return QStringLiteral("unreadable header (%1)").arg(job.message());
    return unsupported(job.source);
}

QByteArray VQJpegCoefficientWriter::turnedUpright(const QByteArray &jpeg, unsigned orientation, QString *reason)
{
    const auto fail = [reason](const QString &why) {
        if (reason)
            *reason = why;
        return QByteArray();
    };
    // Indexed by EXIF orientation; slots 0 and 1 do nothing, and 1 is refused just below.
    static const TJXOP kOperations[] = {TJXOP_NONE, TJXOP_NONE, TJXOP_HFLIP, TJXOP_ROT180, TJXOP_VFLIP,
                                        TJXOP_TRANSPOSE, TJXOP_ROT90, TJXOP_TRANSVERSE, TJXOP_ROT270};
    // Orientation 1 is already upright, so there is nothing to turn.
    if (orientation < 2 || orientation > 8)
        return fail(QStringLiteral("no turn for orientation %1").arg(orientation));
    if (jpeg.isEmpty())
        return fail(QStringLiteral("no data"));
    tjhandle handle = tjInitTransform();
    if (!handle)
        return fail(QStringLiteral("the transform could not start"));
    tjtransform transform{};
    transform.op = kOperations[orientation];
    // Never trimmed: an edge that cannot move as whole blocks refuses the turn.
    transform.options = TJXOPT_PERFECT | TJXOPT_COPYNONE;
    // A progressive source (C2) stays progressive.
    if (frameHeader(jpeg).marker == 0xC2)
        transform.options |= TJXOPT_PROGRESSIVE;
    unsigned char *out = nullptr;
    unsigned long outSize = 0;
    const int status = tjTransform(handle, reinterpret_cast<const unsigned char *>(jpeg.constData()),
                                   static_cast<unsigned long>(jpeg.size()), 1, &out, &outSize, &transform, 0);
    QByteArray result;
    QString why;
    // The library's buffer is copied into result before tjFree; on failure the library's error
    // text is kept.
    if (status == 0 && out)
        result = QByteArray(reinterpret_cast<const char *>(out), qsizetype(outSize));
    else
        why = QString::fromLocal8Bit(tjGetErrorStr2(handle));
    tjFree(out);
    tjDestroy(handle);
    if (result.isEmpty())
        return fail(why.isEmpty() ? QStringLiteral("the turn failed") : why);
    return result;
}

// statistics is written only when a photo is returned; reason is set only on failure.
QByteArray VQJpegCoefficientWriter::rewrite(const QByteArray &jpeg, const Options &options, const DrawFunction &draw,
                                            QString *reason, Statistics *statistics)
{
    const auto fail = [reason](const QString &why) {
        if (reason)
            *reason = why;
        return QByteArray();
    };
    Statistics stats;
    QElapsedTimer clock;
    clock.start();

    if (const int precision = framePrecision(jpeg); precision != 0 && precision != 8)
        return fail(QStringLiteral("%1-bit samples").arg(precision));
    auto job = std::make_unique<Job>();
    if (!readHeader(*job, jpeg))
        return fail(QStringLiteral("unreadable header (%1)").arg(job->message()));
    if (const QString why = unsupported(job->source); !why.isEmpty())
        return fail(why);
    // A maxPixels of 0 or less sets no limit.
    if (options.maxPixels > 0 && qint64(job->source.image_width) * qint64(job->source.image_height) > options.maxPixels)
        return fail(QStringLiteral("more pixels than allowed"));
    const Geometry header = geometryOf(job->source);
    qint64 allBlocks = 0;
    for (int c = 0; c < header.components; ++c)
        allBlocks += qint64(header.blocksAcross[size_t(c)]) * header.blocksDown[size_t(c)];
    // A negative streamAboveBytes turns streaming off. The test is on the memory all blocks would
    // take. A 6000×4000 4:2:0 photo has 375000 luma and 2 × 93750 chroma blocks, 562500 in all,
    // which at 128 bytes a block (64 16-bit JCOEFs) is about 72 MB.
    if (options.streamAboveBytes >= 0 && allBlocks * qint64(sizeof(JBLOCK)) > options.streamAboveBytes) {
        // Large single-scan baseline files are rewritten a few rows at a time.
        const Geometry &g = header;
        stats.blocks = allBlocks;
        bool notStreamable = false;
        QString why;
        const QByteArray streamed = rewriteStreaming(*job, jpeg, g, options, draw, &why, &notStreamable, stats);
        if (!notStreamable) {
            if (streamed.isEmpty())
                return fail(why);
            if (statistics)
                *statistics = stats;
            return streamed;
        }
        // rewriteStreaming refuses a file before reading any scan data, so the same job is still
        // positioned for jpeg_read_coefficients.
        stats = Statistics();
    }
    if (!guarded(*job, [&] { job->coefficients = jpeg_read_coefficients(&job->source); }) || !job->coefficients)
        return fail(QStringLiteral("unreadable data (%1)").arg(job->message()));
    // The library's warnings for data it patched over make the photo count as damaged.
    if (job->source.err->num_warnings > 0)
        return fail(QStringLiteral("damaged data"));
    const Geometry g = geometryOf(job->source);
    if (g.width <= 0 || g.height <= 0)
        return fail(QStringLiteral("no pixels"));
    stats.readNanoseconds = clock.nsecsElapsed();
    for (int c = 0; c < g.components; ++c)
        stats.blocks += qint64(g.blocksAcross[c]) * g.blocksDown[c];

    // The drawing: MCUs under the areas, decoded with a ring of context, drawn, and those
    // changed put back.
    clock.restart();
    // quant_table is filled in by jpeg_read_coefficients.
    Redrawer redrawer(job->source, job->coefficients, g);
    if (!redrawer.hasTables())
        return fail(QStringLiteral("a missing quantisation table"));
    if (!guarded(*job, [&] { redrawer.fetchRows(job->source); }))
        return fail(QStringLiteral("unreadable data (%1)").arg(job->message()));
    const MarkedMcus marked(options, g);
    // Each tile re-encodes straight into the shared arrays; tiles are disjoint and skip each
    // other's MCUs.
    for (const McuRect &tile : tilesFor(marked.touched, g))
        if (const QString why = redrawTile(redrawer, marked, g, tile, draw); !why.isEmpty())
            return fail(why);
    stats.blocksReencoded = redrawer.blocksReencoded();
    stats.redrawNanoseconds = clock.nsecsElapsed();

    // The output: the photo's tables, sampling and form, with the coefficients as they are now.
    clock.restart();
    const bool written = guarded(*job, [&] {
        jpeg_create_compress(&job->output);
        job->outputMade = true;
        jpeg_mem_dest(&job->output, &job->encoded, &job->encodedSize);
        // Copies the dimensions, sampling, components and quantisation tables, so the coefficients
        // are written unchanged against the same quantisers.
        jpeg_copy_critical_parameters(&job->source, &job->output);
        if (job->source.progressive_mode)
            jpeg_simple_progression(&job->output);
        job->output.restart_interval = job->source.restart_interval;
        job->output.write_JFIF_header = TRUE;
        job->output.JFIF_major_version = 1;
        job->output.JFIF_minor_version = 1;
        const bool density = options.dpiX > 0 || options.dpiY > 0;
        job->output.density_unit = density ? 1 : 0;
        job->output.X_density = UINT16(density ? std::clamp(options.dpiX, 0, 65535) : 1);
        job->output.Y_density = UINT16(density ? std::clamp(options.dpiY, 0, 65535) : 1);
        // No Adobe marker: the JFIF header alone describes the colour form.
        job->output.write_Adobe_marker = FALSE;
        jpeg_write_coefficients(&job->output, job->coefficients);
        if (!options.iccProfile.isEmpty())
            jpeg_write_icc_profile(&job->output, reinterpret_cast<const JOCTET *>(options.iccProfile.constData()),
                                   unsigned(options.iccProfile.size()));
        jpeg_finish_compress(&job->output);
    });
    if (!written)
        return fail(QStringLiteral("the photo could not be written (%1)").arg(job->message()));
    // The library's warnings while writing also refuse the result.
    if (job->output.err->num_warnings > 0)
        return fail(QStringLiteral("the photo could not be written cleanly"));
    // Copied out of the Job's buffer, which the Job's destructor releases.
    QByteArray result(reinterpret_cast<const char *>(job->encoded), qsizetype(job->encodedSize));
    stats.writeNanoseconds = clock.nsecsElapsed();
    if (statistics)
        *statistics = stats;
    return result;
}
