#include "imageio/VQJpegCoefficientWriter.h"

#include <QElapsedTimer>

#include <algorithm>
#include <array>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include <jpeglib.h>
#include <turbojpeg.h>

namespace {

// libjpeg reports errors by calling error_exit, which must not return: it jumps back to the
// step that called the library. Steps keep no objects with destructors on the stack between
// the jump's target and the library call.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX] = {};
};

extern "C" void failWithMessage(j_common_ptr info)
{
    auto *manager = reinterpret_cast<ErrorManager *>(info->err);
    (*info->err->format_message)(info, manager->message);
    std::longjmp(manager->jump, 1);
}

// Warnings (damaged data the decoder papers over) are counted, never printed.
extern "C" void countWarning(j_common_ptr info, int level)
{
    if (level < 0)
        ++info->err->num_warnings;
}

struct Job {
    ErrorManager errors;
    jpeg_decompress_struct source = {};
    jpeg_compress_struct output = {};
    bool sourceMade = false;
    bool outputMade = false;
    unsigned char *encoded = nullptr;
    unsigned long encodedSize = 0;
    jvirt_barray_ptr *coefficients = nullptr;

    Job()
    {
        jpeg_std_error(&errors.pub);
        errors.pub.error_exit = failWithMessage;
        errors.pub.emit_message = countWarning;
        source.err = &errors.pub;
        output.err = &errors.pub;
    }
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
    if (setjmp(job.errors.jump))
        return false;
    step();
    return true;
}

struct FrameHeader {
    uchar marker = 0; // SOF0 to SOF15; 0 when there is none to read
    int precision = 0;
};

// The frame header, walking the segments before it. The library refuses precisions it was
// not built for in words of its own; this names them.
FrameHeader frameHeader(const QByteArray &jpeg)
{
    const auto *b = reinterpret_cast<const uchar *>(jpeg.constData());
    qsizetype at = 2;
    while (at + 4 < jpeg.size()) {
        if (b[at] != 0xFF)
            return {};
        const uchar marker = b[at + 1];
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        const int length = b[at + 2] << 8 | b[at + 3];
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame)
            return {marker, at + 4 < jpeg.size() ? int(b[at + 4]) : 0};
        if (marker == 0xDA || length < 2)
            return {};
        at += 2 + length;
    }
    return {};
}

int framePrecision(const QByteArray &jpeg)
{
    return frameHeader(jpeg).precision;
}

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
    int width = 0, height = 0;
    int components = 0;
    int maxH = 1, maxV = 1;
    int mcuWidth = 8, mcuHeight = 8;
    int mcusAcross = 0, mcusDown = 0;
    std::array<int, 3> h{}, v{};
    std::array<int, 3> blocksAcross{}, blocksDown{};
};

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
    const jpeg_component_info *c = info.comp_info;
    const bool lumaOk = c[0].h_samp_factor >= 1 && c[0].h_samp_factor <= 2 && c[0].v_samp_factor >= 1
                        && c[0].v_samp_factor <= 2;
    const bool chromaOk = c[1].h_samp_factor == 1 && c[1].v_samp_factor == 1 && c[2].h_samp_factor == 1
                          && c[2].v_samp_factor == 1;
    if (!lumaOk || !chromaOk)
        return QStringLiteral("an unusual chroma sampling");
    return QString();
}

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
    float m[8][8];
    Basis()
    {
        for (int u = 0; u < 8; ++u)
            for (int x = 0; x < 8; ++x)
                m[u][x] = float((u == 0 ? std::sqrt(0.5) : 1.0) / 2.0 * std::cos((2 * x + 1) * u * M_PI / 16.0));
    }
};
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

class Redrawer
{
public:
    Redrawer(jpeg_decompress_struct &info, jvirt_barray_ptr *arrays, const Geometry &geometry)
        : m_geometry(geometry)
    {
        for (int c = 0; c < geometry.components; ++c) {
            m_quantisation[c] = info.comp_info[c].quant_table ? info.comp_info[c].quant_table->quantval : nullptr;
            m_rows[c].resize(size_t(std::max(1, geometry.blocksDown[c])));
            m_arrays[c] = arrays[c];
        }
    }

    // Block rows, fetched once (the coefficients live in memory for the whole job). Library
    // calls: run inside a guarded step.
    void fetchRows(jpeg_decompress_struct &info)
    {
        for (int c = 0; c < m_geometry.components; ++c)
            for (int row = 0; row < m_geometry.blocksDown[c]; ++row)
                m_rows[c][size_t(row)] = (*info.mem->access_virt_barray)(reinterpret_cast<j_common_ptr>(&info),
                                                                          m_arrays[c], JDIMENSION(row), 1, TRUE)[0];
    }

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
            const int bx0 = r.x0 * g.h[c], bx1 = r.x1 * g.h[c];
            const int by0 = r.y0 * g.v[c], by1 = r.y1 * g.v[c];
            planeWidth[c] = (bx1 - bx0) * 8;
            planes[c].assign(size_t(planeWidth[c]) * size_t((by1 - by0) * 8), 128.0f);
            float block[64];
            for (int by = by0; by < std::min(by1, g.blocksDown[c]); ++by)
                for (int bx = bx0; bx < std::min(bx1, g.blocksAcross[c]); ++bx) {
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
                    return planes[c][size_t(py * g.v[c] / g.maxV) * size_t(planeWidth[c]) + size_t(px * g.h[c] / g.maxH)];
                };
                const float luma = sample(0);
                if (g.components == 1) {
                    const int grey = clampByte(luma);
                    line[x] = qRgb(grey, grey, grey);
                    continue;
                }
                const float cb = sample(1) - 128.0f, cr = sample(2) - 128.0f;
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
            if (qAlpha(rgb) != 255)
                rgb = qUnpremultiply(rgb);
            return rgb;
        };
        for (int c = 0; c < g.components; ++c) {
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
                            samples[sy * 8 + sx] = sum * share;
                        }
                    forwardTransform(samples, m_quantisation[c], m_rows[c][size_t(by)][bx]);
                    ++m_blocksReencoded;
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

    qint64 blocksReencoded() const { return m_blocksReencoded; }

private:
    Geometry m_geometry;
    std::array<const UINT16 *, 3> m_quantisation{};
    std::array<std::vector<JBLOCKROW>, 3> m_rows;
    std::array<jvirt_barray_ptr, 3> m_arrays{};
    qint64 m_blocksReencoded = 0;
};

// The MCUs under the areas, as disjoint rectangles: runs of a row merged with the same run
// of the rows below.
std::vector<McuRect> tilesFor(const std::vector<char> &touched, const Geometry &g)
{
    std::vector<McuRect> done, open;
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
        done.insert(done.end(), open.begin(), open.end());
        open = std::move(next);
    }
    return done;
}

} // namespace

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
    static const TJXOP kOperations[] = {TJXOP_NONE, TJXOP_NONE, TJXOP_HFLIP, TJXOP_ROT180, TJXOP_VFLIP,
                                        TJXOP_TRANSPOSE, TJXOP_ROT90, TJXOP_TRANSVERSE, TJXOP_ROT270};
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
    if (frameHeader(jpeg).marker == 0xC2)
        transform.options |= TJXOPT_PROGRESSIVE;
    unsigned char *out = nullptr;
    unsigned long outSize = 0;
    const int status = tjTransform(handle, reinterpret_cast<const unsigned char *>(jpeg.constData()),
                                   static_cast<unsigned long>(jpeg.size()), 1, &out, &outSize, &transform, 0);
    QByteArray result;
    QString why;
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
    if (options.maxPixels > 0 && qint64(job->source.image_width) * qint64(job->source.image_height) > options.maxPixels)
        return fail(QStringLiteral("more pixels than allowed"));
    if (!guarded(*job, [&] { job->coefficients = jpeg_read_coefficients(&job->source); }) || !job->coefficients)
        return fail(QStringLiteral("unreadable data (%1)").arg(job->message()));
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
    Redrawer redrawer(job->source, job->coefficients, g);
    if (!redrawer.hasTables())
        return fail(QStringLiteral("a missing quantisation table"));
    if (!guarded(*job, [&] { redrawer.fetchRows(job->source); }))
        return fail(QStringLiteral("unreadable data (%1)").arg(job->message()));
    std::vector<char> touched(size_t(g.mcusAcross) * size_t(g.mcusDown), 0);
    const QRect photo(0, 0, g.width, g.height);
    for (const QRect &area : options.areas) {
        const QRect r = area.intersected(photo);
        if (r.isEmpty())
            continue;
        for (int my = r.top() / g.mcuHeight; my <= r.bottom() / g.mcuHeight; ++my)
            std::fill_n(touched.begin() + qsizetype(my) * g.mcusAcross + r.left() / g.mcuWidth,
                        r.right() / g.mcuWidth - r.left() / g.mcuWidth + 1, char(1));
    }
    const int ringX = (std::max(0, options.margin) + g.mcuWidth - 1) / g.mcuWidth + 1;
    const int ringY = (std::max(0, options.margin) + g.mcuHeight - 1) / g.mcuHeight + 1;
    for (const McuRect &tile : tilesFor(touched, g)) {
        const McuRect context{std::max(0, tile.x0 - ringX), std::max(0, tile.y0 - ringY),
                              std::min(g.mcusAcross, tile.x1 + ringX), std::min(g.mcusDown, tile.y1 + ringY)};
        const QRect contextPixels = redrawer.pixelRect(context);
        const QImage before = redrawer.decode(context);
        if (before.isNull())
            return fail(QStringLiteral("not enough memory for the marks' area"));
        QImage after = before.copy();
        draw(after, contextPixels.topLeft());
        if (after.size() != before.size())
            return fail(QStringLiteral("the marks were drawn at another size"));
        if (after.format() != QImage::Format_ARGB32_Premultiplied)
            after = after.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        for (int my = context.y0; my < context.y1; ++my)
            for (int mx = context.x0; mx < context.x1; ++mx) {
                const bool inTile = mx >= tile.x0 && mx < tile.x1 && my >= tile.y0 && my < tile.y1;
                if (!inTile && touched[size_t(my) * size_t(g.mcusAcross) + size_t(mx)])
                    continue; // another tile's
                if (!redrawer.changed(mx, my, before, after, contextPixels))
                    continue;
                if (!inTile)
                    return fail(QStringLiteral("a mark reaches past the area measured for it"));
                if (g.components == 1 && !redrawer.isGrey(mx, my, after, contextPixels))
                    return fail(QStringLiteral("coloured marks on a grey photo"));
                redrawer.encode(mx, my, after, contextPixels);
            }
    }
    stats.blocksReencoded = redrawer.blocksReencoded();
    stats.redrawNanoseconds = clock.nsecsElapsed();

    // The output: the photo's tables, sampling and form, with the coefficients as they are now.
    clock.restart();
    const bool written = guarded(*job, [&] {
        jpeg_create_compress(&job->output);
        job->outputMade = true;
        jpeg_mem_dest(&job->output, &job->encoded, &job->encodedSize);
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
        job->output.write_Adobe_marker = FALSE;
        jpeg_write_coefficients(&job->output, job->coefficients);
        if (!options.iccProfile.isEmpty())
            jpeg_write_icc_profile(&job->output, reinterpret_cast<const JOCTET *>(options.iccProfile.constData()),
                                   unsigned(options.iccProfile.size()));
        jpeg_finish_compress(&job->output);
    });
    if (!written)
        return fail(QStringLiteral("the photo could not be written (%1)").arg(job->message()));
    if (job->output.err->num_warnings > 0)
        return fail(QStringLiteral("the photo could not be written cleanly"));
    QByteArray result(reinterpret_cast<const char *>(job->encoded), qsizetype(job->encodedSize));
    stats.writeNanoseconds = clock.nsecsElapsed();
    if (statistics)
        *statistics = stats;
    return result;
}
