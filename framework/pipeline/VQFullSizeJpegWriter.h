#pragma once

// Saves a JPEG at its own size by re-encoding only the blocks its watermarks change: the
// marks' areas are measured on the upright photo, drawn onto the MCUs under them, and the
// rest of the photo keeps its coefficients. A photo stored turned or mirrored is first turned
// upright by moving its blocks. What cannot be done exactly this way (a turn that would trim
// a partial MCU, CMYK, arithmetic coding, 12-bit samples, damaged data...) is left to the
// ordinary path, with the reason ("orientation", "CMYK", ...).

#include "base/VQExport.h"
#include "imageio/VQImageProperties.h"
#include "imageio/VQJpegCoefficientWriter.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class VQImageSource;
class VQPreset;

class QUILLCORE_EXPORT VQFullSizeJpegWriter
{
public:
    // Whether the save is a JPEG written at the photo's own size, the case this path is for.
    static bool applies(const VQImageSource *source, const VQPreset *preset);

    // The finished file (metadata as the ordinary path writes it), or empty with *fallback
    // saying why the ordinary path must write it instead. *warnings as for
    // VQImageDestination::encodedData().
    static QByteArray encodedData(const VQImageSource *source, VQPreset *preset, const VQImageProperties &properties,
                                  QString *fallback, QStringList *warnings = nullptr,
                                  VQJpegCoefficientWriter::Statistics *statistics = nullptr);
};
