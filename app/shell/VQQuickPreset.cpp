/*
 * Builds a one-off preset from command-line options when no stored preset is used.
 * commandLineOptions registers the options, isRequested tells whether any was given, parse checks
 * each value into Options, and build makes a preset holding a text mark, a logo mark or both, with
 * shared opacity, shadow and tiling. place sizes and positions the marks as one group on an output
 * size and stores them as relative values; build calls it once for a 3000×2000 photo so the preset
 * holds values before any photo is seen.
 */
#include "VQQuickPreset.h"

#include "graphics/VQTextLayout.h"
#include "graphics/VQVectorPicture.h"
#include "model/VQImageWatermark.h"
#include "model/VQTextTokens.h"
#include "model/VQTextWatermark.h"
#include "model/VQWatermarkTiling.h"

#include <QCommandLineParser>
#include <QFile>
#include <QImageReader>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

// Both lists feed commandLineOptions and isRequested, so a name added to either is both registered
// and detected.
const char *const kValued[] = {"text", "logo", "position", "margin", "size", "opacity", "color", "font",
                               "angle", "spacing", "resize", "save-preset"};
const char *const kFlags[] = {"shadow", "tile", "strip-location", "replace"};

// The gap between a logo and the text beside it, as a fraction of the photo's width.
constexpr double kStackGap = 0.01;
// A logo beside a text is this much of the text's width.
constexpr double kLogoBesideText = 0.4;

// Accepts a trimmed number within [low, high] inclusive; non-numbers, NaN and infinity fail and
// leave *value untouched, so the caller's default stays.
bool parseFraction(const QString &text, double low, double high, double *value)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v) || v < low || v > high)
        return false;
    *value = v;
    return true;
}

} // namespace

QList<QCommandLineOption> VQQuickPreset::commandLineOptions()
{
    QList<QCommandLineOption> options;
    for (const char *name : kValued)
        options << QCommandLineOption(QString::fromLatin1(name), QString(), QStringLiteral("VALUE"));
    for (const char *name : kFlags)
        options << QCommandLineOption(QString::fromLatin1(name));
    return options;
}

bool VQQuickPreset::isRequested(const QCommandLineParser &parser)
{
    for (const char *name : kValued)
        if (parser.isSet(QString::fromLatin1(name)))
            return true;
    for (const char *name : kFlags)
        if (parser.isSet(QString::fromLatin1(name)))
            return true;
    return false;
}

std::optional<VQQuickPreset::Position> VQQuickPreset::positionNamed(const QString &name)
{
    static const QStringList names{QStringLiteral("top-left"),    QStringLiteral("top"),    QStringLiteral("top-right"),
                                   QStringLiteral("left"),        QStringLiteral("center"), QStringLiteral("right"),
                                   QStringLiteral("bottom-left"), QStringLiteral("bottom"), QStringLiteral("bottom-right")};
    // Case and surrounding spaces are ignored; the index is cast straight to Position, and place
    // reads it as row index / 3 (top first) and column index % 3, e.g. "Bottom-Right " gives 8:
    // row 2, column 2.
    const qsizetype index = names.indexOf(name.trimmed().toLower());
    if (index < 0)
        return std::nullopt;
    return Position(index);
}

std::optional<VQQuickPreset::Options> VQQuickPreset::parse(const QCommandLineParser &parser, QString *error)
{
    Options o;
    const auto fail = [error](const QString &message) {
        *error = message;
        return std::nullopt;
    };
    const auto value = [&](const char *name) { return parser.value(QString::fromLatin1(name)); };
    const auto isSet = [&](const char *name) { return parser.isSet(QString::fromLatin1(name)); };

    o.text = value("text");
    o.logoPath = value("logo");
    if (isSet("text") && o.text.trimmed().isEmpty())
        return fail(QStringLiteral("--text takes a text that is not empty"));
    if (isSet("logo") && o.logoPath.isEmpty())
        return fail(QStringLiteral("--logo takes a PNG, JPEG or SVG file"));
    if (o.text.isEmpty() && o.logoPath.isEmpty())
        return fail(QStringLiteral("--text or --logo is needed to watermark without a preset"));
    if (isSet("position")) {
        const auto position = positionNamed(value("position"));
        if (!position)
            return fail(QStringLiteral("--position: \"%1\" is not one of top-left, top, top-right, left, center, "
                                       "right, bottom-left, bottom, bottom-right").arg(value("position")));
        o.position = *position;
    }
    if (isSet("margin") && !parseFraction(value("margin"), 0, 0.45, &o.margin))
        return fail(QStringLiteral("--margin: \"%1\" is not a fraction from 0 to 0.45").arg(value("margin")));
    // The lower bound 0.001 keeps the mark from having zero width.
    if (isSet("size") && (!parseFraction(value("size"), 0.001, 1, &o.size)))
        return fail(QStringLiteral("--size: \"%1\" is not a fraction above 0 and at most 1").arg(value("size")));
    if (isSet("opacity") && !parseFraction(value("opacity"), 0, 1, &o.opacity))
        return fail(QStringLiteral("--opacity: \"%1\" is not a number from 0 to 1").arg(value("opacity")));
    if (isSet("color")) {
        static const QRegularExpression hex(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
        if (!hex.match(value("color").trimmed()).hasMatch())
            return fail(QStringLiteral("--color: \"%1\" is not a colour written #RRGGBB").arg(value("color")));
        o.color = QColor(value("color").trimmed());
    }
    if (isSet("font")) {
        if (value("font").trimmed().isEmpty())
            return fail(QStringLiteral("--font takes a font family"));
        o.font = value("font").trimmed();
    }
    o.shadow = isSet("shadow");
    o.tile = isSet("tile");
    if ((isSet("angle") || isSet("spacing")) && !o.tile)
        return fail(QStringLiteral("--angle and --spacing go with --tile"));
    if (isSet("angle") && !parseFraction(value("angle"), -360, 360, &o.angle))
        return fail(QStringLiteral("--angle: \"%1\" is not a number of degrees from -360 to 360").arg(value("angle")));
    if (isSet("spacing") && !parseFraction(value("spacing"), 0, VQWatermarkTiling::kMaximumSpacing, &o.spacing))
        return fail(QStringLiteral("--spacing: \"%1\" is not a fraction from 0 to %2")
                        .arg(value("spacing")).arg(VQWatermarkTiling::kMaximumSpacing));
    if (isSet("resize")) {
        // A trailing % selects a percentage read as a real number, "50%" giving 50; otherwise
        // toLongLong reads whole pixels, so "1200" gives 1200 and "1200.5" fails. Zero and
        // negatives fail either way.
        QString text = value("resize").trimmed();
        o.resizePercent = text.endsWith(QLatin1Char('%'));
        if (o.resizePercent)
            text.chop(1);
        bool ok = false;
        const double n = o.resizePercent ? text.toDouble(&ok) : double(text.toLongLong(&ok));
        const double high = o.resizePercent ? 1000 : 100000;
        if (!ok || !std::isfinite(n) || n <= 0 || n > high)
            return fail(QStringLiteral("--resize: \"%1\" is neither a number of pixels (1 to 100000) nor a "
                                       "percentage (above 0%, at most 1000%)").arg(value("resize")));
        o.resize = n;
    }
    o.stripLocation = isSet("strip-location");
    o.replace = isSet("replace");
    if (isSet("save-preset")) {
        o.savePreset = value("save-preset").trimmed();
        if (o.savePreset.isEmpty())
            return fail(QStringLiteral("--save-preset takes a name"));
    }
    if (o.replace && o.savePreset.isEmpty())
        return fail(QStringLiteral("--replace goes with --save-preset"));
    return o;
}

VQPresetPtr VQQuickPreset::build(const Options &o, QString *error)
{
    auto preset = VQPreset::presetWithName(o.savePreset.isEmpty() ? QStringLiteral("Watermark") : o.savePreset);
    // A positive value turns resizing on, applied to the longer side, in pixels or as a percentage
    // as parse decided.
    if (o.resize > 0) {
        preset->setShouldResize(true);
        preset->setResizeMethod(o.resizePercent ? VQResizeMethodPercentage : VQResizeMethodPixels);
        preset->setResizeConstraint(VQResizeConstraintLongerSide);
        preset->setResizeValue(o.resize);
    }
    preset->setShouldStripMetadata(o.stripLocation);

    VQWatermarkTiling tiling;
    tiling.setEnabled(o.tile);
    tiling.setAngle(o.angle);
    tiling.setSpacing(o.spacing);

    // Settings both marks share: opacity, shadow, placement by relative position and relative size
    // with the aspect kept, and the same tiling.
    const auto common = [&](VQWatermark &mark) {
        mark.setAlpha(o.opacity);
        mark.setShadow(o.shadow ? 0.8 : 0.0);
        mark.setShouldUseRelativePosition(true);
        mark.setShouldUseRelativeSize(true);
        mark.setShouldResizeProportionally(true);
        VQWatermarkTiling::apply(&mark, tiling);
    };

    if (!o.logoPath.isEmpty()) {
        QFile file(o.logoPath);
        if (!file.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("--logo: cannot read %1: %2").arg(o.logoPath, file.errorString());
            return nullptr;
        }
        // Reading one byte past VQVectorPicture::kMaximumBytes keeps a file over that limit
        // distinguishable from one exactly at it.
        const QByteArray bytes = file.read(VQVectorPicture::kMaximumBytes + 1);
        auto logo = VQImageWatermark::imageWatermark();
        logo->setTitle(QStringLiteral("Logo"));
        // SVG is chosen by content or by a .svg name in any case; anything else must decode as PNG
        // or JPEG.
        if (VQVectorPicture::looksLikeSvg(bytes) || o.logoPath.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
            QString why;
            if (!logo->setVectorPicture(bytes, &why)) {
                *error = QStringLiteral("--logo: %1 is refused: %2").arg(o.logoPath, why);
                return nullptr;
            }
        } else {
            QImageReader reader(o.logoPath);
            reader.setAutoTransform(true);
            const QByteArray format = reader.format();
            if (format != "png" && format != "jpeg") {
                *error = QStringLiteral("--logo: %1 is not a PNG, JPEG or SVG file").arg(o.logoPath);
                return nullptr;
            }
            const QSize pixels = reader.size();
            // Width times height is taken in 64 bits so a huge header cannot overflow int; the
            // size comes from the header, before reader.read decodes pixels.
            if (!pixels.isValid() || qint64(pixels.width()) * pixels.height() > qint64(16384) * 16384) {
                *error = QStringLiteral("--logo: %1 is too large or unreadable").arg(o.logoPath);
                return nullptr;
            }
            const QImage picture = reader.read();
            if (picture.isNull() || !logo->setImage(picture)) {
                *error = QStringLiteral("--logo: %1 cannot be read or stored: %2").arg(o.logoPath, reader.errorString());
                logo->removeImage();
                return nullptr;
            }
            // Placed by its relative size, a logo may be drawn larger than its pixels.
            logo->setHasMaxSize(false);
        }
        common(*logo);
        // Both marks go in at index 0, so the text, inserted later, comes first; place finds marks
        // by type, so this order does not change placement.
        preset->insertWatermark(logo, 0);
    }
    if (!o.text.isEmpty()) {
        auto text = VQTextWatermark::textWatermark();
        text->setTitle(QStringLiteral("Text"));
        text->setStringValue(o.text);
        // place measures the string at the same 96, so the measured aspect matches this font.
        text->setFont(VQTextLayout::fontWithName(o.font, 96));
        text->setFontSize(96);
        text->setFontColor(o.color);
        // Token handling also turns on for "{{" or "}}" alone, so escaped braces are written as
        // single braces even without a real token.
        text->setUsesTokens(VQTextTokens::containsToken(o.text) || o.text.contains(QLatin1String("{{"))
                            || o.text.contains(QLatin1String("}}")));
        text->setShouldUseDynamicFontSize(true);
        common(*text);
        preset->insertWatermark(text, 0);
    }
    // A first placement on a photo of a common shape, so that a preset kept with
    // --save-preset holds sensible relative values.
    // The marks are given no bounds: each photo's placement then always takes effect.
    place(preset.get(), o.position, o.margin, o.size, QSizeF(3000, 2000));
    return preset;
}

void VQQuickPreset::place(VQPreset *preset, Position position, double margin, double size, const QSizeF &output)
{
    const double bw = output.width(), bh = output.height();
    if (!preset || !(bw > 0 && bh > 0))
        return;
    VQTextWatermark *text = nullptr;
    VQImageWatermark *logo = nullptr;
    // Only the first text mark and the first image mark are placed.
    for (const VQWatermarkPtr &mark : preset->watermarks()) {
        if (!text)
            text = dynamic_cast<VQTextWatermark *>(mark.get());
        if (!logo)
            logo = dynamic_cast<VQImageWatermark *>(mark.get());
    }
    // The marks' sizes: the text (or the logo alone) is size × the photo's width wide.
    QSizeF textSize, logoSize;
    if (text) {
        const QSizeF measured = VQAttributedStringDisplaySize(text->displayString(), text->fontName(), 96);
        const double w = size * bw;
        // The text is size × width wide with the measured aspect, or 8:1 when nothing measured.
        // E.g. size 0.25 on 3000 wide gives 750; a measured 400×50 string makes it 93.75 high.
        textSize = measured.width() > 0 ? QSizeF(w, w * measured.height() / measured.width()) : QSizeF(w, w / 8);
    }
    if (logo) {
        const QImage picture = logo->internalImage();
        // A logo without a picture counts as square; beside a text it gets 0.4 of the text's
        // width, 300 for the 750 above.
        const double aspect = picture.isNull() ? 1.0 : double(picture.width()) / picture.height();
        const double w = (text ? kLogoBesideText : 1.0) * size * bw;
        logoSize = QSizeF(w, w / aspect);
    }
    // The group: the logo stacked over the text (under it at the top of the photo).
    double gap = text && logo ? kStackGap * bw : 0;
    double groupW = std::max(textSize.width(), logoSize.width());
    double groupH = textSize.height() + logoSize.height() + gap;
    const double mx = margin * bw, my = margin * bh;
    // A group larger than the photo within its margins (a wide mark on a panorama) shrinks
    // to fit rather than being cut off.
    const double fit = std::min({1.0, (bw - 2 * mx) / groupW, (bh - 2 * my) / groupH});
    if (fit > 0 && fit < 1) {
        textSize *= fit;
        logoSize *= fit;
        gap *= fit;
        groupW *= fit;
        groupH *= fit;
    }
    // Coordinates have y upward, so row 2 (bottom) uses y = my. Bottom-right, the 750×93.75 text,
    // margin 0.03 on 3000×2000: x = 3000 − 90 − 750 = 2160, y = 60.
    const int column = int(position) % 3, row = int(position) / 3; // row 0 is the top
    const double x = column == 0 ? mx : column == 1 ? (bw - groupW) / 2 : bw - mx - groupW;
    const double y = row == 2 ? my : row == 1 ? (bh - groupH) / 2 : bh - my - groupH; // y up
    // The absolute size and origin are kept alongside the same values as fractions of the output
    // from its bottom-left corner: 2160 / 3000 = 0.72, 60 / 2000 = 0.03.
    const auto put = [&](VQWatermark *mark, const QSizeF &s, double left, double bottom) {
        mark->setSize(s);
        mark->setOrigin(QPointF(left, bottom));
        mark->setRelativeQuadrant(VQRelativeQuadrantBottomLeft);
        mark->setRelativeSize(QSizeF(s.width() / bw, s.height() / bh));
        mark->setRelativePosition(QPointF(left / bw, bottom / bh));
    };
    // Within the group each mark lines up with its left edge, centre or right edge according to
    // the column.
    const auto alignedX = [&](double w) { return column == 0 ? x : column == 1 ? x + (groupW - w) / 2 : x + groupW - w; };
    if (text && logo) {
        // In rows 1 and 2 the logo sits above the text; in the top row it goes under, leaving the
        // text at the top edge.
        const bool logoAbove = row != 0;
        const double textBottom = logoAbove ? y : y + logoSize.height() + gap;
        const double logoBottom = logoAbove ? y + textSize.height() + gap : y;
        put(text, textSize, alignedX(textSize.width()), textBottom);
        put(logo, logoSize, alignedX(logoSize.width()), logoBottom);
    } else if (text) {
        put(text, textSize, x, y);
    } else if (logo) {
        put(logo, logoSize, x, y);
    }
}

QString VQQuickPreset::usage()
{
    return QStringLiteral(
        "Without a stored preset (not with --preset):\n"
        "  --text TEXT          a text mark; {filename}, {date}, {year}, {camera}, {lens},\n"
        "                       {artist} and {copyright} are filled in from each photo\n"
        "                       ({{ and }} write braces)\n"
        "  --logo FILE          a logo mark (PNG, JPEG or SVG), with or without --text\n"
        "  --position WHERE     top-left, top, top-right, left, center, right, bottom-left,\n"
        "                       bottom or bottom-right (default bottom-right)\n"
        "  --margin F           the gap to the edges as a fraction of the photo's width and\n"
        "                       of its height (default 0.03)\n"
        "  --size F             the mark's width as a fraction of the photo's (default 0.25)\n"
        "  --opacity A          from 0 to 1 (default 0.8)\n"
        "  --color #RRGGBB      the text's colour (default #FFFFFF)\n"
        "  --font FAMILY        the text's font (default Helvetica)\n"
        "  --shadow             a soft shadow under the marks\n"
        "  --tile               repeat the marks across the whole photo, with\n"
        "    --angle DEG          the tiles' angle (default 30)\n"
        "    --spacing F          the gap between tiles as a fraction of the mark (default 0.5)\n"
        "  --resize N | N%      the longer side in pixels, or a percentage of the photo\n"
        "  --strip-location     leave location data out of the outputs\n"
        "  --save-preset NAME   keep what was built as a preset (--replace to replace one)\n");
}
