/*
 * Builds 32-bit format records with 8 bits per component that differ only in bitmap info, and maps
 * alpha types 1, 2, 5 and 6 onto them. It also composites one bitmap over another pixel by pixel
 * in premultiplied ARGB.
 */
#include "pipeline/VQImageFormat.h"

#include <QColorSpace>

namespace {

VQImageFormatRecord record32(uint32_t bitmapInfo)
{
    VQImageFormatRecord format;
    format.bitsPerComponent = 8;
    format.bitsPerPixel = 32;
    format.bitmapInfo = bitmapInfo;
    return format;
}

} // namespace

VQImageFormatRecord CGImageAlphaPremultipliedLastFormat() { return record32(0x1); }
VQImageFormatRecord CGImageAlphaNoneSkipLastFormat() { return record32(0x5); }
VQImageFormatRecord CGImageAlphaPremultipliedFirstFormat() { return record32(0x2102); }
VQImageFormatRecord CGImageAlphaNoneSkipFirstFormat() { return record32(0x2106); }

VQImageFormatRecord formatForCGImageAlphaType(uint32_t alphaType)
{
    switch (alphaType) {
    case 1: return CGImageAlphaPremultipliedLastFormat();
    case 2: return CGImageAlphaPremultipliedFirstFormat();
    case 5: return CGImageAlphaNoneSkipLastFormat();
    case 6: return CGImageAlphaNoneSkipFirstFormat();
    // Any other alpha type answers a record with every field zero.
    default: return VQImageFormatRecord();
    }
}

QImage CGImageCreateFromAlphaComposite(const QImage &base, const QImage &overlay)
{
    if (base.isNull() || overlay.isNull() || base.size() != overlay.size())
        return QImage();
    QImage result = base.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage top = overlay.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < result.height(); ++y) {
        auto *out = reinterpret_cast<QRgb *>(result.scanLine(y));
        const auto *in = reinterpret_cast<const QRgb *>(top.constScanLine(y));
        for (int x = 0; x < result.width(); ++x) {
            const QRgb s = in[x], d = out[x];
            // A source alpha of 128 leaves inverse 127, so a destination red of 200 contributes
            // (200 × 127 + 127) / 255 = 100.
            const uint inverse = 255 - qAlpha(s);
            // Channel-wise s + d × (1 − αs), rounded.
            const auto blend = [inverse](uint sc, uint dc) { return sc + (dc * inverse + 127) / 255; };
            out[x] = qRgba(blend(qRed(s), qRed(d)), blend(qGreen(s), qGreen(d)), blend(qBlue(s), qBlue(d)),
                           blend(qAlpha(s), qAlpha(d)));
        }
    }
    result.setColorSpace(base.colorSpace());
    // The base's colour space is copied and the pixels return to its format, so the result matches
    // the base.
    return result.convertToFormat(base.format());
}
