#pragma once

// How archived colours map to the colours watermarks are drawn in, and back.
//
// Watermark colours are drawn as sRGB. An archived colour comes in one of the colour-space
// forms below ("NSColorSpace"):
//   1 calibrated RGB ("NSRGB", the Generic RGB profile: its primaries, D65, gamma 1.8)
//   2 device RGB ("NSRGB", taken as sRGB)
//   3 calibrated white ("NSWhite", grey of gamma 1.8)
//   4 device white ("NSWhite", taken as sRGB grey)
//   5 device CMYK ("NSCMYK", converted naively, as a device does)
//   6 a named colour of a catalogue, with its value as a fallback colour ("NSColor")
// and, from current systems, the exact components ("NSComponents") in a colour space of
// their own ("NSCustomColorSpace"): a well-known space named by "NSID" or "NSSpaceID", or
// any space given by its ICC profile ("NSICC"). The legacy values of the forms above are
// then a converted copy, read only when the components' space cannot be used.
//
// Identifiers mapped ("NSID"): 1 Generic RGB, 2 Generic Gray (gamma 1.8), 4 device RGB
// (sRGB), 5 device grey, 7 sRGB, 8 Adobe RGB (1998), 9 Gray Gamma 2.2 (grey with the sRGB
// curve). ("NSSpaceID"): 12 Display P3, 14 extended sRGB, 15 extended grey (sRGB curve),
// 16 and 17 linear sRGB. An identifier not listed, with no profile Qt can read, falls back
// to the legacy values.
//
// Plain functions on values; any thread.

#include "base/VQExport.h"

#include <QByteArray>
#include <QColor>
#include <QColorSpace>

#include <optional>
#include <vector>

class QUILLCORE_EXPORT VQColorCoding
{
public:
    // What an archived colour object holds, as read.
    struct Source
    {
        qint64 colorSpace = -1;  // "NSColorSpace", -1 when missing
        QByteArray rgb;          // "NSRGB"
        QByteArray white;        // "NSWhite"
        QByteArray cmyk;         // "NSCMYK"
        QByteArray components;   // "NSComponents"
        bool hasCustomSpace = false;
        qint64 spaceNSID = 0;    // of "NSCustomColorSpace"
        qint64 spaceID = 0;      // "NSSpaceID" of it
        QByteArray icc;          // "NSICC" of it
        std::optional<QColor> fallback; // a catalogue colour's "NSColor", already converted
    };

    // The sRGB colour the source stands for, or nothing when it cannot be read.
    static std::optional<QColor> toSRgb(const Source &source);

    // Numbers separated by spaces up to the end or a NUL byte; empty when malformed.
    static std::vector<double> parseComponents(const QByteArray &bytes);
    // Numbers as archives write them: "%.10g" separated by spaces.
    static QByteArray formatComponents(const std::vector<double> &values);

    // The colour spaces behind the legacy forms and identifiers.
    static QColorSpace genericRgb();
    static QColorSpace adobeRgb();

    // An sRGB colour in Generic RGB, as calibrated RGB values (r, g, b).
    static std::vector<double> sRgbToGenericRgb(const QColor &color);

    // Grey curves: the linear light of a grey value and back.
    static double grayGamma18ToLinear(double v);
    static double sRgbCurveToLinear(double v);
    static double linearToSRgbCurve(double v);
};
