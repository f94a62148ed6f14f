// Any bytes as an SVG logo, as a person may choose or drop one, or a preset document may
// carry one: the checks either refuse it with a reason or take a drawing whose size is
// within bounds, which is then drawn small. Nothing outside the document is ever read: the
// fuzzer runs with a working folder holding a file an outside reference would name.

#include "FuzzSupport.h"

#include "graphics/VQVectorPicture.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    VQFuzzInitialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QString error;
    const VQVectorPicture picture = VQVectorPicture::fromData(bytes, &error);
    if (picture.isNull()) {
        if (error.isEmpty()) {
            fprintf(stderr, "a drawing was refused without a reason\n");
            std::abort();
        }
        return 0;
    }
    const QSizeF drawing = picture.defaultSize();
    if (!(drawing.width() > 0 && drawing.height() > 0 && drawing.width() <= VQVectorPicture::kMaximumSide
          && drawing.height() <= VQVectorPicture::kMaximumSide)) {
        fprintf(stderr, "a drawing of %g x %g was taken\n", drawing.width(), drawing.height());
        std::abort();
    }
    const QImage small = picture.rasterizeWithLongerSide(48);
    if (small.isNull() || std::max(small.width(), small.height()) != 48) {
        fprintf(stderr, "a taken drawing could not be drawn at 48 pixels\n");
        std::abort();
    }
    return 0;
}
