#pragma once

// Pixel-format records and premultiplied "over" compositing of two bitmaps.

#include "base/VQExport.h"

#include <QImage>

#include <cstdint>

// Describes a 32-bit pixel layout: bits per component and per pixel, colour space (null is
// the default RGB), bitmap info (alpha placement and byte order), version, decode array,
// rendering intent.
struct VQImageFormatRecord {
    uint32_t bitsPerComponent = 0;
    uint32_t bitsPerPixel = 0;
    const void *colorSpace = nullptr;
    uint32_t bitmapInfo = 0;
    uint32_t version = 0;
    const double *decode = nullptr;
    int renderingIntent = 0;
};

// Alpha types: 1 premultiplied last, 2 premultiplied first, 5 none (skip last),
// 6 none (skip first).
QUILLCORE_EXPORT VQImageFormatRecord formatForCGImageAlphaType(uint32_t alphaType);
QUILLCORE_EXPORT VQImageFormatRecord CGImageAlphaPremultipliedLastFormat();
QUILLCORE_EXPORT VQImageFormatRecord CGImageAlphaNoneSkipLastFormat();
QUILLCORE_EXPORT VQImageFormatRecord CGImageAlphaPremultipliedFirstFormat();
QUILLCORE_EXPORT VQImageFormatRecord CGImageAlphaNoneSkipFirstFormat();

// overlay blended over base with premultiplied alpha (Porter-Duff "over"), in the base's
// own pixel format. Answers a null image when either is null or their sizes differ.
QUILLCORE_EXPORT QImage CGImageCreateFromAlphaComposite(const QImage &base, const QImage &overlay);
