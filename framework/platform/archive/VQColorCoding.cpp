/*
 * Converts archived colour objects to sRGB QColors. toSRgb() first tries the exact components
 * through fromComponents(), which chooses a space from the NSID or NSSpaceID identifiers or from
 * an ICC profile; grey profiles go through a sampled tone curve. When that gives nothing, it reads
 * the legacy RGB, white or CMYK string that the colour-space number selects, or returns the
 * catalogue fallback. Components are clamped to 0–1 as they are parsed and again before a colour
 * is built.
 */
#include "archive/VQColorCoding.h"

#include <QColorTransform>
#include <QPointF>
#include <QtEndian>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// NaN and infinities become 0 instead of reaching colour values.
double clamp01(double v)
{
    return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0;
}

QColor rgbColor(double r, double g, double b, double a)
{
    return QColor::fromRgbF(float(clamp01(r)), float(clamp01(g)), float(clamp01(b)), float(clamp01(a)));
}

// Treats r, g, b as coordinates in space and maps them to sRGB. The transform is applied to an
// opaque colour and alpha is set afterwards. An invalid space gives an invalid QColor, which
// fromComponents returns as its result.
QColor transformed(const QColorSpace &space, double r, double g, double b, double a)
{
    if (!space.isValid())
        return {};
    const QColorTransform transform = space.transformationToColorSpace(QColorSpace::SRgb);
    QColor mapped = transform.map(rgbColor(r, g, b, 1));
    mapped.setAlphaF(float(clamp01(a)));
    return mapped;
}

// A grey of linear light l drawn in sRGB.
QColor grayFromLinear(double linear, double alpha)
{
    // The linear value is re-encoded with the sRGB curve; e.g. linear 0.5 gives about 0.735.
    const double v = VQColorCoding::linearToSRgbCurve(clamp01(linear));
    return rgbColor(v, v, v, alpha);
}

quint32 be32(const QByteArray &bytes, qsizetype at)
{
    // Reads a big-endian 32-bit field at byte offset at; each caller checks the bounds before
    // calling.
    return qFromBigEndian<quint32>(bytes.constData() + at);
}

// The tone curve of a grey ICC profile ("kTRC"), as linear light of a value; empty when the
// profile is not a grey one or its curve is not one this reads.
std::optional<std::vector<double>> grayCurveTable(const QByteArray &icc)
{
    // An ICC profile header holds its colour-space signature at byte 16 and its tag count at byte
    // 128, followed by 12-byte tag entries from byte 132.
    if (icc.size() < 132 || std::memcmp(icc.constData() + 16, "GRAY", 4) != 0)
        return std::nullopt;
    const quint32 tags = be32(icc, 128);
    // Caps the tag count at 1000 and requires the whole tag table to fit, so the loop reads
    // entries without further checks.
    if (tags > 1000 || 132 + qsizetype(tags) * 12 > icc.size())
        return std::nullopt;
    for (quint32 i = 0; i < tags; ++i) {
        const qsizetype entry = 132 + qsizetype(i) * 12;
        if (std::memcmp(icc.constData() + entry, "kTRC", 4) != 0)
            continue;
        const quint32 offset = be32(icc, entry + 4), size = be32(icc, entry + 8);
        // Rejects a tag that runs past the profile; comparing against size minus offset avoids
        // overflowing offset plus size, and 12 bytes is the smallest curv or para header accepted.
        if (offset > quint32(icc.size()) || size > quint32(icc.size()) - offset || size < 12)
            return std::nullopt;
        const QByteArray tag = icc.mid(offset, size);
        // The curve is sampled at 256 evenly spaced inputs, and lookUp interpolates between the
        // samples.
        std::vector<double> table(256);
        if (tag.startsWith("curv")) {
            // For a curv tag, count 0 is the identity and count 1 is a gamma stored as 8.8 fixed
            // point (0x01CD gives 461/256 ≈ 1.80). More entries form a 16-bit table that is
            // interpolated linearly.
            const quint32 count = be32(tag, 8);
            // The entries must fit after the 12-byte header, two bytes each.
            if (count > (quint32(tag.size()) - 12) / 2)
                return std::nullopt;
            auto entryAt = [&](quint32 k) { return qFromBigEndian<quint16>(tag.constData() + 12 + 2 * k) / 65535.0; };
            for (int k = 0; k < 256; ++k) {
                const double x = k / 255.0;
                if (count == 0) {
                    table[size_t(k)] = x;
                } else if (count == 1) {
                    table[size_t(k)] = std::pow(x, qFromBigEndian<quint16>(tag.constData() + 12) / 256.0);
                } else {
                    // E.g. with 3 entries, input 0.5 lands on the middle entry, and input 0.25
                    // lands halfway between the first two.
                    const double pos = x * (count - 1);
                    const quint32 lo = quint32(std::floor(pos));
                    const quint32 hi = std::min(lo + 1, count - 1);
                    table[size_t(k)] = entryAt(lo) + (entryAt(hi) - entryAt(lo)) * (pos - lo);
                }
            }
            return table;
        }
        // A para tag holds function type 0–4 with 1, 3, 4, 5 or 7 s15.16 parameters, in the order
        // g, a, b, c, d, e, f of the ICC parametric curves. Parameters the type does not use keep
        // the values set in p.
        if (tag.startsWith("para") && tag.size() >= 16) {
            const quint16 type = qFromBigEndian<quint16>(tag.constData() + 8);
            static const int counts[] = {1, 3, 4, 5, 7};
            if (type > 4 || tag.size() < 12 + counts[type] * 4)
                return std::nullopt;
            double p[7] = {1, 1, 0, 0, 0, 0, 0};
            for (int k = 0; k < counts[type]; ++k)
                p[k] = qint32(be32(tag, 12 + 4 * k)) / 65536.0;
            const double g = p[0], a = p[1], b = p[2], c = p[3], d = p[4], e = p[5], f = p[6];
            for (int k = 0; k < 256; ++k) {
                const double x = k / 255.0;
                double y = 0;
                switch (type) {
                case 0: y = std::pow(x, g); break;
                case 1: y = x >= -b / a ? std::pow(a * x + b, g) : 0; break;
                case 2: y = x >= -b / a ? std::pow(a * x + b, g) + c : c; break;
                case 3: y = x >= d ? std::pow(a * x + b, g) : c * x; break;
                default: y = x >= d ? std::pow(a * x + b, g) + e : c * x + f; break;
                }
                // Each sample is clamped, so a curve that overshoots stays within 0–1.
                table[size_t(k)] = clamp01(y);
            }
            return table;
        }
        // Only the first kTRC tag is used; any other tag type there gives no table.
        return std::nullopt;
    }
    return std::nullopt;
}

// Interpolates linearly in a table sampled over 0–1; e.g. with 256 samples, v = 0.5 sits at
// position 127.5, halfway between entries 127 and 128.
double lookUp(const std::vector<double> &table, double v)
{
    const double pos = clamp01(v) * double(table.size() - 1);
    const size_t lo = size_t(std::floor(pos));
    const size_t hi = std::min(lo + 1, table.size() - 1);
    return table[lo] + (table[hi] - table[lo]) * (pos - double(lo));
}

// The space an identifier names. Grey spaces answer through grayCurve instead.
enum class Known { None, SRgb, GenericRgb, AdobeRgb, DisplayP3, LinearSRgb, GrayGamma18, GraySRgbCurve, DeviceGray };

// NSID is checked first; NSSpaceID is checked only when NSID is none of the listed values.
Known knownSpace(qint64 nsid, qint64 spaceID)
{
    switch (nsid) {
    case 1: return Known::GenericRgb;
    case 2: return Known::GrayGamma18;
    case 4: return Known::SRgb;
    case 5: return Known::DeviceGray;
    case 7: return Known::SRgb;
    case 8: return Known::AdobeRgb;
    case 9: return Known::GraySRgbCurve;
    default: break;
    }
    switch (spaceID) {
    case 12: return Known::DisplayP3;
    case 14: return Known::SRgb;
    case 15: return Known::GraySRgbCurve;
    case 16:
    case 17: return Known::LinearSRgb;
    default: return Known::None;
    }
}

std::optional<QColor> fromComponents(const VQColorCoding::Source &s)
{
    const std::vector<double> c = VQColorCoding::parseComponents(s.components);
    if (c.empty())
        return std::nullopt;
    const Known known = knownSpace(s.spaceNSID, s.spaceID);
    const bool gray = known == Known::GrayGamma18 || known == Known::GraySRgbCurve || known == Known::DeviceGray;
    // A grey space, or an unlisted one whose ICC profile has a readable grey curve, uses the first
    // component as the grey value and the second, if present, as alpha.
    if (gray || (known == Known::None && grayCurveTable(s.icc))) {
        const double alpha = c.size() > 1 ? c[1] : 1.0;
        switch (known) {
        case Known::GrayGamma18: return grayFromLinear(VQColorCoding::grayGamma18ToLinear(c[0]), alpha);
        case Known::GraySRgbCurve:
        // These are taken as sRGB grey, so the value is used directly for all three channels.
        case Known::DeviceGray: return rgbColor(c[0], c[0], c[0], alpha);
        // Reached only by an unlisted space whose curve was already read in the condition above,
        // so the table is present.
        default: return grayFromLinear(lookUp(*grayCurveTable(s.icc), c[0]), alpha);
        }
    }
    // RGB forms need three components, and a fourth, if present, is alpha.
    if (c.size() < 3)
        return std::nullopt;
    const double alpha = c.size() > 3 ? c[3] : 1.0;
    switch (known) {
    case Known::SRgb: return rgbColor(c[0], c[1], c[2], alpha);
    case Known::GenericRgb: return transformed(VQColorCoding::genericRgb(), c[0], c[1], c[2], alpha);
    case Known::AdobeRgb: return transformed(VQColorCoding::adobeRgb(), c[0], c[1], c[2], alpha);
    case Known::DisplayP3: return transformed(QColorSpace(QColorSpace::DisplayP3), c[0], c[1], c[2], alpha);
    case Known::LinearSRgb: return transformed(QColorSpace(QColorSpace::SRgbLinear), c[0], c[1], c[2], alpha);
    default: break;
    }
    // An unlisted space can be used only through its ICC profile; without one, toSRgb falls back
    // to the legacy values.
    if (s.icc.isEmpty())
        return std::nullopt;
    const QColorSpace space = QColorSpace::fromIccProfile(s.icc);
    if (!space.isValid())
        return std::nullopt;
    // An sRGB profile skips the transform, so the components pass through unchanged.
    if (space == QColorSpace(QColorSpace::SRgb))
        return rgbColor(c[0], c[1], c[2], alpha);
    return transformed(space, c[0], c[1], c[2], alpha);
}

} // namespace

// Reads at most 8 numbers and stops at the first NUL; e.g. "0.2 0.4 0.6 1" gives {0.2, 0.4, 0.6,
// 1}. Any token that is not a finite number empties the whole result.
std::vector<double> VQColorCoding::parseComponents(const QByteArray &bytes)
{
    std::vector<double> out;
    const char *p = bytes.constData();
    const char *nul = static_cast<const char *>(std::memchr(p, '\0', size_t(bytes.size())));
    const char *end = nul ? nul : p + bytes.size();
    while (p < end && out.size() < 8) {
        while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r'))
            ++p;
        if (p >= end)
            break;
        // std::from_chars does not accept a leading '+', so it is skipped here; a leading '-' is
        // parsed and then clamped to 0.
        if (*p == '+')
            ++p;
        double value = 0;
        const auto result = std::from_chars(p, end, value, std::chars_format::general);
        if (result.ec != std::errc() || !std::isfinite(value))
            return {};
        out.push_back(std::clamp(value, 0.0, 1.0));
        p = result.ptr;
    }
    return out;
}

QByteArray VQColorCoding::formatComponents(const std::vector<double> &values)
{
    QByteArray text;
    for (double v : values) {
        if (!text.isEmpty())
            text += ' ';
        char buffer[32];
        // %.10g keeps ten significant digits and drops trailing zeros; e.g. 0.5 is written as
        // "0.5" and 1 as "1".
        std::snprintf(buffer, sizeof buffer, "%.10g", clamp01(v));
        text += buffer;
    }
    return text;
}

QColorSpace VQColorCoding::genericRgb()
{
    // Built once on first use from a D65 white point, the three given primaries and a pure 1.8
    // gamma.
    static const QColorSpace space(QPointF(0.3127, 0.3290), QPointF(0.6300, 0.3400), QPointF(0.2950, 0.6050),
                                   QPointF(0.1550, 0.0770), QColorSpace::TransferFunction::Gamma, 1.8f);
    return space;
}

QColorSpace VQColorCoding::adobeRgb()
{
    return QColorSpace(QColorSpace::AdobeRgb);
}

std::vector<double> VQColorCoding::sRgbToGenericRgb(const QColor &color)
{
    // Alpha is not carried over; only r, g and b come back, in that order.
    const QColorTransform transform = QColorSpace(QColorSpace::SRgb).transformationToColorSpace(genericRgb());
    const QColor rgb = color.toRgb();
    const QColor mapped = transform.map(QColor::fromRgbF(rgb.redF(), rgb.greenF(), rgb.blueF()));
    return {mapped.redF(), mapped.greenF(), mapped.blueF()};
}

double VQColorCoding::grayGamma18ToLinear(double v)
{
    return std::pow(clamp01(v), 1.8);
}

double VQColorCoding::sRgbCurveToLinear(double v)
{
    v = clamp01(v);
    // E.g. 0.5 decodes to about 0.214 of linear light.
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

double VQColorCoding::linearToSRgbCurve(double v)
{
    v = clamp01(v);
    return v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
}

std::optional<QColor> VQColorCoding::toSRgb(const Source &s)
{
    // The exact components are tried first; if they give no colour, the legacy strings are read.
    if (s.hasCustomSpace && !s.components.isEmpty()) {
        if (const auto colour = fromComponents(s))
            return colour;
    }
    qint64 space = s.colorSpace;
    // Without NSColorSpace, the form follows whichever legacy string is present, checked in the
    // order RGB, white, CMYK; none gives -1 and no colour.
    if (space < 0)
        space = !s.rgb.isEmpty() ? 1 : !s.white.isEmpty() ? 3 : !s.cmyk.isEmpty() ? 5 : -1;
    switch (space) {
    case 1:
    case 2: {
        const std::vector<double> c = parseComponents(s.rgb);
        if (c.size() < 3)
            return std::nullopt;
        const double alpha = c.size() > 3 ? c[3] : 1.0;
        // Device RGB is taken as sRGB directly, while calibrated RGB goes through the Generic RGB
        // transform.
        if (space == 2)
            return rgbColor(c[0], c[1], c[2], alpha);
        return transformed(genericRgb(), c[0], c[1], c[2], alpha);
    }
    case 3:
    case 4: {
        const std::vector<double> c = parseComponents(s.white);
        if (c.empty())
            return std::nullopt;
        const double alpha = c.size() > 1 ? c[1] : 1.0;
        if (space == 4)
            return rgbColor(c[0], c[0], c[0], alpha);
        // Calibrated white is gamma 1.8 grey; e.g. 0.5 becomes linear 0.287 and is drawn as sRGB
        // of about 0.57.
        return grayFromLinear(grayGamma18ToLinear(c[0]), alpha);
    }
    case 5: {
        const std::vector<double> c = parseComponents(s.cmyk);
        if (c.size() < 4)
            return std::nullopt;
        // Uses Qt's plain CMYK-to-RGB conversion with no profile; a fifth component, if present,
        // is alpha.
        return QColor::fromCmykF(float(c[0]), float(c[1]), float(c[2]), float(c[3]), float(c.size() > 4 ? c[4] : 1.0))
            .toRgb();
    }
    case 6:
        // A catalogue colour answers with its converted fallback, which may itself hold no colour.
        return s.fallback;
    default:
        return std::nullopt;
    }
}
