/*
 * Encodes frames of one size into a still or animated GIF in memory through giflib, choosing a
 * palette of up to 256 colours for each frame. For each frame, paletteFor() takes the exact opaque
 * colours when there are few enough; otherwise it bins pixels at 5 bits per channel and reduces
 * the bins by median cut to their mean colours. encode() writes the screen descriptor and an
 * optional looping extension, then for each frame a graphics control extension, a local colour map
 * and the indexed rows, mapping each pixel to its exact entry or to the entry nearest its bin.
 * Pixels with alpha under 128 count as transparent throughout.
 */
#include "imageio/VQGifCodec.h"

#include <QHash>

#include <gif_lib.h>

#include <algorithm>
#include <climits>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Colours are gathered in bins of 5 bits per channel; each bin keeps the sums of the exact
// colours that fell into it, so a palette entry is the true mean of the pixels it stands for.
constexpr int kBins = 32 * 32 * 32;

// Keeps the top 5 bits of each channel, red in bits 10 to 14, green 5 to 9 and blue 0 to 4:
// qRgb(255, 128, 7) falls in bin 31 << 10 | 16 << 5 | 0 = 32256.
inline int binOf(QRgb c)
{
    return (qRed(c) >> 3) << 10 | (qGreen(c) >> 3) << 5 | (qBlue(c) >> 3);
}

// Pixel count and sums of the exact 8-bit channels, from which the bin's mean colour is taken.
struct Bin {
    quint64 count = 0;
    quint64 r = 0, g = 0, b = 0;
};

// count is the pixels of its bins; longestAxis and range are set by measure() from those bins.
struct Box {
    std::vector<int> bins; // indices of non-empty bins
    quint64 count = 0;
    int longestAxis = 0;
    int range = 0;
};

// Takes the spread of bin coordinates on each axis and keeps the widest; starting range at -1
// gives a one-bin box axis 0 and range 0, and ties go to the lower axis.
void measure(Box &box)
{
    int lo[3] = {31, 31, 31}, hi[3] = {0, 0, 0};
    for (const int index : box.bins) {
        const int c[3] = {index >> 10, (index >> 5) & 31, index & 31};
        for (int axis = 0; axis < 3; ++axis) {
            lo[axis] = std::min(lo[axis], c[axis]);
            hi[axis] = std::max(hi[axis], c[axis]);
        }
    }
    box.range = -1;
    for (int axis = 0; axis < 3; ++axis) {
        if (hi[axis] - lo[axis] > box.range) {
            box.range = hi[axis] - lo[axis];
            box.longestAxis = axis;
        }
    }
}

// Axis 0 is red, 1 green and 2 blue, matching binOf()'s layout.
inline int axisValue(int index, int axis)
{
    return axis == 0 ? index >> 10 : axis == 1 ? (index >> 5) & 31 : index & 31;
}

// Median cut: the box with the most pixels that can still be split is cut across its longest
// side where half its pixels lie on either side, until there are enough boxes.
QVector<QRgb> medianCut(const std::vector<Bin> &bins, int maxColors)
{
    // Non-empty bins are gathered in ascending index order; an image with no opaque pixels gives
    // an empty palette.
    Box all;
    for (int i = 0; i < kBins; ++i)
        if (bins[size_t(i)].count > 0) {
            all.bins.push_back(i);
            all.count += bins[size_t(i)].count;
        }
    if (all.bins.empty())
        return {};
    measure(all);
    std::vector<Box> boxes{std::move(all)};
    // Each pass splits one box and so adds one colour; it stops at maxColors or when no box has
    // more than one bin.
    while (int(boxes.size()) < maxColors) {
        int pick = -1;
        // The box picked has the largest pixel count times (range + 1), so a large, widely spread
        // box is cut before an equally large narrow one; a box of one bin cannot be split.
        for (int i = 0; i < int(boxes.size()); ++i)
            if (boxes[size_t(i)].bins.size() > 1
                && (pick < 0 || boxes[size_t(i)].count * quint64(boxes[size_t(i)].range + 1)
                        > boxes[size_t(pick)].count * quint64(boxes[size_t(pick)].range + 1)))
                pick = i;
        if (pick < 0)
            break;
        Box &box = boxes[size_t(pick)];
        const int axis = box.longestAxis;
        std::sort(box.bins.begin(), box.bins.end(),
                  [axis](int a, int b) { return axisValue(a, axis) < axisValue(b, axis); });
        // Walks the sorted bins until at least half the pixels lie below the cut, stopping before
        // the last bin so the upper part is never empty: with counts 5, 1, 1, 1 the cut falls
        // after the first bin.
        quint64 running = 0;
        size_t cut = 1;
        for (size_t i = 0; i + 1 < box.bins.size(); ++i) {
            running += bins[size_t(box.bins[i])].count;
            cut = i + 1;
            if (running * 2 >= box.count)
                break;
        }
        Box upper;
        upper.bins.assign(box.bins.begin() + qsizetype(cut), box.bins.end());
        box.bins.resize(cut);
        // Both halves are measured and recounted before upper is appended, since growing boxes
        // could move the element box refers to.
        for (Box *part : {&box, &upper}) {
            measure(*part);
            part->count = 0;
            for (const int i : part->bins)
                part->count += bins[size_t(i)].count;
        }
        boxes.push_back(std::move(upper));
    }
    // Each box becomes the pixel-weighted mean of its exact colours, rounded to nearest: a red sum
    // of 10 over 3 pixels gives (10 + 1) / 3 = 3.
    QVector<QRgb> palette;
    for (const Box &box : boxes) {
        quint64 n = 0, r = 0, g = 0, b = 0;
        for (const int i : box.bins) {
            const Bin &bin = bins[size_t(i)];
            n += bin.count;
            r += bin.r;
            g += bin.g;
            b += bin.b;
        }
        if (n > 0)
            palette.append(qRgb(int((r + n / 2) / n), int((g + n / 2) / n), int((b + n / 2) / n)));
    }
    return palette;
}

// Non-premultiplied ARGB32 keeps channel values as the colour itself rather than scaled by alpha;
// an image already in that format is returned as it is.
QImage straightArgb(const QImage &image)
{
    return image.format() == QImage::Format_ARGB32 ? image : image.convertToFormat(QImage::Format_ARGB32);
}

// The exact colours of the opaque pixels when there are at most maxColors of them.
bool exactColours(const QImage &argb, int maxColors, QVector<QRgb> *palette)
{
    // Maps each colour to the order it was first seen, so the palette lists colours in order of
    // appearance; alpha is forced to 255 so pixels differing only in alpha share an entry. One
    // colour beyond maxColors returns false at once, and no opaque pixels give true with an empty
    // palette.
    QHash<QRgb, int> seen;
    for (int y = 0; y < argb.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(row[x]) < 128)
                continue;
            const QRgb c = row[x] | 0xFF000000u;
            if (!seen.contains(c)) {
                if (seen.size() >= maxColors)
                    return false;
                seen.insert(c, int(seen.size()));
            }
        }
    }
    palette->resize(seen.size());
    for (auto it = seen.cbegin(); it != seen.cend(); ++it)
        (*palette)[it.value()] = it.key();
    return true;
}

QVector<QRgb> paletteFor(const QImage &argb, int maxColors)
{
    QVector<QRgb> palette;
    if (exactColours(argb, maxColors, &palette))
        return palette;
    std::vector<Bin> bins(kBins);
    for (int y = 0; y < argb.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            const QRgb c = row[x];
            if (qAlpha(c) < 128)
                continue;
            Bin &bin = bins[size_t(binOf(c))];
            ++bin.count;
            bin.r += quint64(qRed(c));
            bin.g += quint64(qGreen(c));
            bin.b += quint64(qBlue(c));
        }
    }
    return medianCut(bins, maxColors);
}

// Linear search over squared channel differences weighted 2, 4 and 3; ties keep the lower index,
// and the largest distance, 9 × 255², fits an int.
int nearest(const QVector<QRgb> &palette, QRgb c)
{
    int best = 0;
    int bestDistance = INT_MAX;
    for (int i = 0; i < palette.size(); ++i) {
        const int dr = qRed(palette[i]) - qRed(c), dg = qGreen(palette[i]) - qGreen(c),
                  db = qBlue(palette[i]) - qBlue(c);
        // Weighted toward green, as the eye is.
        const int distance = 2 * dr * dr + 4 * dg * dg + 3 * db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

// giflib's output callback: appends each block to the QByteArray given to EGifOpen as user data
// and reports every byte as written.
int writeToArray(GifFileType *gif, const GifByteType *data, int length)
{
    static_cast<QByteArray *>(gif->UserData)->append(reinterpret_cast<const char *>(data), length);
    return length;
}

QString gifError(int code)
{
    // A code giflib has no text for gives a fixed message instead of a null string.
    const char *text = GifErrorString(code);
    return QString::fromUtf8(text ? text : "unknown error");
}

} // namespace

QVector<QRgb> VQGifCodec::palette(const QImage &image, int maxColors)
{
    // maxColors is clamped to 1 to 256, the size of a GIF colour map.
    return paletteFor(straightArgb(image), std::clamp(maxColors, 1, 256));
}

QByteArray VQGifCodec::encode(const QList<Frame> &frames, int loopCount, QString *error)
{
    const auto fail = [error](const QString &reason) {
        if (error)
            *error = reason;
        return QByteArray();
    };
    // The first frame sets the logical screen size, and every frame must match it, since each is
    // written as a full image at 0, 0.
    if (frames.isEmpty() || frames.first().image.isNull())
        return fail(QStringLiteral("there is no image to write"));
    const QSize size = frames.first().image.size();
    if (size.width() > 65535 || size.height() > 65535)
        return fail(QStringLiteral("GIF images are at most 65535 pixels wide and high; this one is %1 × %2")
                        .arg(size.width())
                        .arg(size.height()));
    for (const Frame &frame : frames)
        if (frame.image.size() != size)
            return fail(QStringLiteral("the frames of the animation differ in size"));

    QByteArray result;
    int code = 0;
    GifFileType *gif = EGifOpen(&result, writeToArray, &code);
    if (!gif)
        return fail(QStringLiteral("the image cannot be encoded: %1").arg(gifError(code)));
    // Closer closes the file on every early return; it is disarmed before the final close so that
    // close's own error can be reported.
    struct Closer {
        GifFileType *gif;
        ~Closer()
        {
            if (gif) {
                int ignored = 0;
                EGifCloseFile(gif, &ignored);
            }
        }
    } closer{gif};
    EGifSetGifVersion(gif, true);
    // Colour resolution 8, background 0 and no global colour map: each frame carries its own.
    if (EGifPutScreenDesc(gif, size.width(), size.height(), 8, 0, nullptr) == GIF_ERROR)
        return fail(QStringLiteral("the image cannot be encoded: %1").arg(gifError(gif->Error)));

    // The NETSCAPE2.0 block makes viewers repeat the animation: sub-block id 1, then the count as
    // a 16-bit little-endian value capped at 65535, so 300 is written 1, 44, 1. It is skipped for
    // a single frame or a negative loopCount.
    if (frames.size() > 1 && loopCount >= 0) {
        const unsigned char loop[3] = {1, uchar(std::min(loopCount, 65535) & 0xFF),
                                       uchar((std::min(loopCount, 65535) >> 8) & 0xFF)};
        if (EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR
            || EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") == GIF_ERROR
            || EGifPutExtensionBlock(gif, 3, loop) == GIF_ERROR || EGifPutExtensionTrailer(gif) == GIF_ERROR)
            return fail(QStringLiteral("the image cannot be encoded: %1").arg(gifError(gif->Error)));
    }

    // One row of indices, reused for every row of every frame.
    std::vector<GifByteType> line(size_t(size.width()));
    for (const Frame &frame : frames) {
        const QImage argb = straightArgb(frame.image);
        if (argb.isNull())
            return fail(QStringLiteral("out of memory"));
        // Stops at the first pixel with alpha under 128; if there is one, a palette slot is kept
        // free for it, leaving 255 for colours.
        bool transparent = false;
        for (int y = 0; y < argb.height() && !transparent; ++y) {
            const auto *row = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
            for (int x = 0; x < argb.width(); ++x)
                if (qAlpha(row[x]) < 128) {
                    transparent = true;
                    break;
                }
        }
        QVector<QRgb> colours = paletteFor(argb, transparent ? 255 : 256);
        // An all-transparent frame gets one black entry, so the transparent entry lands at index 1
        // and the map is never empty.
        if (colours.isEmpty())
            colours.append(qRgb(0, 0, 0));
        // The transparent entry is appended last, so its index equals the number of real colours.
        const int transparentIndex = transparent ? int(colours.size()) : NO_TRANSPARENT_COLOR;
        if (transparent)
            colours.append(qRgb(0, 0, 0));
        // A colour map holds a power of two entries.
        int mapSize = 2;
        // Five colours give a map of 8 and one colour a map of 2; entries past the colours stay
        // black.
        while (mapSize < colours.size())
            mapSize *= 2;
        std::vector<GifColorType> entries(size_t(mapSize), GifColorType{0, 0, 0});
        for (int i = 0; i < colours.size(); ++i)
            entries[size_t(i)] = GifColorType{GifByteType(qRed(colours[i])), GifByteType(qGreen(colours[i])),
                                              GifByteType(qBlue(colours[i]))};
        ColorMapObject *map = GifMakeMapObject(mapSize, entries.data());
        if (!map)
            return fail(QStringLiteral("out of memory"));

        GraphicsControlBlock control{};
        // Every frame is whole; one with transparent pixels must not show the last one through.
        control.DisposalMode = transparent ? DISPOSE_BACKGROUND : DISPOSE_DO_NOT;
        control.UserInputFlag = false;
        // GIF delays are in hundredths of a second: 75 ms rounds to 8, and the result is clamped
        // to 0 to 65535.
        control.DelayTime = std::clamp(int(std::lround(frame.delayMs / 10.0)), 0, 65535);
        control.TransparentColor = transparentIndex;
        GifByteType extension[4];
        EGifGCBToExtension(&control, extension);
        // When either write fails ok stays false, no row is written, and the error is reported
        // after the map is freed.
        bool ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension) != GIF_ERROR
            && EGifPutImageDesc(gif, 0, 0, size.width(), size.height(), false, map) != GIF_ERROR;

        // A colour the palette holds maps to its own entry; any other to the entry nearest its
        // bin of 5 bits per channel, looked up once per bin.
        QHash<QRgb, int> exactIndex;
        // Only real colours are indexed, never the trailing transparent entry, so no opaque pixel
        // can map to it; opaque below excludes it likewise.
        for (int i = 0; i < colours.size() - (transparent ? 1 : 0); ++i)
            exactIndex.insert(colours[i] | 0xFF000000u, i);
        // -1 marks a bin not yet looked up; an index is at most 255, which qint16 holds.
        std::vector<qint16> binIndex(kBins, -1);
        const QVector<QRgb> opaque = colours.mid(0, colours.size() - (transparent ? 1 : 0));
        for (int y = 0; ok && y < size.height(); ++y) {
            const auto *row = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
            for (int x = 0; x < size.width(); ++x) {
                const QRgb c = row[x];
                if (qAlpha(c) < 128) {
                    line[size_t(x)] = GifByteType(transparentIndex);
                    continue;
                }
                const auto hit = exactIndex.constFind(c | 0xFF000000u);
                if (hit != exactIndex.cend()) {
                    line[size_t(x)] = GifByteType(hit.value());
                    continue;
                }
                // Pixels of one bin share the entry found for the first such pixel met, so colours
                // differing only in their low 3 bits map alike.
                qint16 &cached = binIndex[size_t(binOf(c))];
                if (cached < 0)
                    cached = qint16(nearest(opaque, c));
                line[size_t(x)] = GifByteType(cached);
            }
            // Each row is written as soon as it is built, and a failure ends the row loop.
            ok = EGifPutLine(gif, line.data(), size.width()) != GIF_ERROR;
        }
        GifFreeMapObject(map);
        if (!ok)
            return fail(QStringLiteral("the image cannot be encoded: %1").arg(gifError(gif->Error)));
    }
    // Disarms Closer so the file is closed once, here, where an error in finishing it can be
    // reported.
    closer.gif = nullptr;
    if (EGifCloseFile(gif, &code) == GIF_ERROR)
        return fail(QStringLiteral("the image cannot be encoded: %1").arg(gifError(code)));
    return result;
}
