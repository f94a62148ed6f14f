#pragma once

// Photo-like pictures for the benchmarks: smooth colour fields, a few hard-edged shapes and
// sensor-like grain, so that a JPEG of them costs what a camera's file costs to decode and
// encode. Everything follows from the seed: the same arguments give the same bytes.

#include <QByteArray>
#include <QImage>
#include <QString>

class VQBenchPhoto
{
public:
    // The pixels, stored orientation, RGB32.
    static QImage createImage(int width, int height, quint32 seed);

    // A JPEG at quality 90 of createImage(width, height, seed) with a camera's EXIF block
    // (make, model, dates, exposure, 300 DPI, the given orientation) and, when gps is set, a
    // GPS block. An empty array when encoding fails.
    static QByteArray createJPEG(int width, int height, quint32 seed, unsigned orientation, bool gps);

    // Writes createJPEG(...) to path; answers whether it was written.
    static bool writeJPEG(const QString &path, int width, int height, quint32 seed, unsigned orientation,
                          bool gps);
};
