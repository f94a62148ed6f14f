/*
 * Resolves fonts through fontconfig. An exact PostScript-name lookup gives a face's family and
 * style, cached in a process-wide table. The reverse lookup matches a QFont's family, and its
 * style or its weight and slant, to a face and answers that face's PostScript name. Patterns are
 * held by unique_ptr with a deleter, so every early return frees them.
 */
#include "graphics/VQFontResolver.h"

#include "graphics/VQTextLayout.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <fontconfig/fontconfig.h>

#include <memory>
#include <optional>
#include <utility>

namespace {

struct PatternDeleter
{
    void operator()(FcPattern *p) const { FcPatternDestroy(p); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

QString patternString(FcPattern *pattern, const char *object)
{
    FcChar8 *value = nullptr;
    // Missing objects and null strings both answer an empty string, which callers treat as not
    // found.
    if (FcPatternGetString(pattern, object, 0, &value) != FcResultMatch || !value)
        return {};
    return QString::fromUtf8(reinterpret_cast<const char *>(value));
}

// The family and style of the installed face with exactly this PostScript name.
bool exactFace(const QString &postScriptName, QString *family, QString *style)
{
    const QByteArray name = postScriptName.toUtf8();
    Pattern pattern(FcPatternCreate());
    if (!pattern)
        return false;
    FcPatternAddString(pattern.get(), FC_POSTSCRIPT_NAME, reinterpret_cast<const FcChar8 *>(name.constData()));
    // The list is limited to family and style, and FcFontList with a null config uses the current
    // configuration; the first listed face is taken.
    FcObjectSet *objects = FcObjectSetBuild(FC_FAMILY, FC_STYLE, static_cast<char *>(nullptr));
    FcFontSet *set = FcFontList(nullptr, pattern.get(), objects);
    FcObjectSetDestroy(objects);
    bool found = false;
    if (set && set->nfont > 0) {
        *family = patternString(set->fonts[0], FC_FAMILY);
        *style = patternString(set->fonts[0], FC_STYLE);
        found = !family->isEmpty();
    }
    if (set)
        FcFontSetDestroy(set);
    return found;
}

// The face fontconfig matches for a family and style, substitutes included.
Pattern matchFace(const QString &family, const QString &style, int weight, int slant)
{
    Pattern pattern(FcPatternCreate());
    if (!pattern)
        return nullptr;
    const QByteArray familyBytes = family.toUtf8();
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8 *>(familyBytes.constData()));
    const QByteArray styleBytes = style.toUtf8();
    if (!style.isEmpty())
        FcPatternAddString(pattern.get(), FC_STYLE, reinterpret_cast<const FcChar8 *>(styleBytes.constData()));
    if (weight >= 0)
        FcPatternAddInteger(pattern.get(), FC_WEIGHT, weight);
    if (slant >= 0)
        FcPatternAddInteger(pattern.get(), FC_SLANT, slant);
    // The config and default substitutions fill in what the pattern leaves out, so a match can be
    // a substitute family; callers compare families afterwards.
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    Pattern match(FcFontMatch(nullptr, pattern.get(), &result));
    return result == FcResultMatch ? std::move(match) : nullptr;
}

} // namespace

bool VQFontResolver::installedFace(const QString &postScriptName, QString *family, QString *style)
{
    if (postScriptName.isEmpty())
        return false;
    // Text is measured many times over while a size is fitted: the answers are kept.
    static QMutex mutex;
    // Negative answers are cached as nullopt too, so a missing name is asked of fontconfig once.
    static QHash<QString, std::optional<std::pair<QString, QString>>> faces;
    {
        QMutexLocker locker(&mutex);
        const auto found = faces.constFind(postScriptName);
        if (found != faces.constEnd()) {
            if (*found) {
                *family = (*found)->first;
                *style = (*found)->second;
            }
            return found->has_value();
        }
    }
    QString foundFamily, foundStyle;
    // The lookup runs unlocked so threads do not wait on fontconfig. Two threads may look up the
    // same name, and the later insert simply overwrites.
    const bool found = exactFace(postScriptName, &foundFamily, &foundStyle);
    QMutexLocker locker(&mutex);
    // Past 1024 entries the whole table is dropped rather than evicted one by one, bounding
    // memory.
    if (faces.size() > 1024)
        faces.clear();
    faces.insert(postScriptName, found ? std::make_optional(std::make_pair(foundFamily, foundStyle)) : std::nullopt);
    if (found) {
        *family = foundFamily;
        *style = foundStyle;
    }
    return found;
}

QString VQFontResolver::postScriptNameOf(const QFont &font)
{
    if (font.family().isEmpty())
        return {};
    const QString style = font.styleName();
    int weight = -1, slant = -1;
    // With a style name, weight and slant are left out. Otherwise the QFont weight maps to three
    // fontconfig weights; for example, Medium (between Light and Bold) becomes regular.
    if (style.isEmpty()) {
        weight = font.weight() >= QFont::Bold ? FC_WEIGHT_BOLD : font.weight() <= QFont::Light ? FC_WEIGHT_LIGHT : FC_WEIGHT_REGULAR;
        slant = font.style() == QFont::StyleItalic ? FC_SLANT_ITALIC
            : font.style() == QFont::StyleOblique  ? FC_SLANT_OBLIQUE
                                                    : FC_SLANT_ROMAN;
    }
    // The face fontconfig gives the family, when the family is installed; a family that is
    // only a substitute's alias ("Helvetica") keeps its own name, as other systems know it.
    if (const Pattern match = matchFace(font.family(), style, weight, slant)) {
        const QString name = patternString(match.get(), FC_POSTSCRIPT_NAME);
        if (!name.isEmpty() && patternString(match.get(), FC_FAMILY).compare(font.family(), Qt::CaseInsensitive) == 0)
            return name;
    }
    // Otherwise the answer is the name VQTextLayout gives the font, with its spaces removed.
    return VQTextLayout::fontName(font).remove(QLatin1Char(' '));
}
