/*
 * Builds font values for watermarks. A font chosen here records its face's PostScript name and its
 * point or pixel size, while one read from an archive keeps its name, size, flags and bytes as
 * given. Both constructors get the face to draw through resolve(), which swaps an unusable size
 * for the layout default.
 */
#include "archive/VQArchivedFont.h"

#include "graphics/VQFontResolver.h"
#include "graphics/VQTextLayout.h"

#include <cmath>

namespace {

// QVariant::value<QFont>() of a decoded font keeps working.
const bool kConverterRegistered = QMetaType::registerConverter<VQArchivedFont, QFont>(&VQArchivedFont::font);

// Only the size asked of the layout changes: a NaN, infinite, zero or negative size draws at the
// default, while the stored size stays as given.
double usableSize(double size)
{
    return std::isfinite(size) && size > 0 ? size : VQTextLayout::kDefaultFontSize;
}

} // namespace

VQArchivedFont::VQArchivedFont(const QFont &font)
    : m_name(VQFontResolver::postScriptNameOf(font))
    , m_size(font.pointSizeF() > 0 ? font.pointSizeF() : double(qMax(0, font.pixelSize())))
{
    Q_UNUSED(kConverterRegistered);
    m_font = resolve(m_name, m_size);
}

VQArchivedFont::VQArchivedFont(const QString &postScriptName, double size, qint64 flags, const QByteArray &archive)
    : m_name(postScriptName)
    , m_size(size)
    , m_flags(flags)
    , m_archive(postScriptName.isEmpty() ? QByteArray() : archive)
    , m_font(resolve(postScriptName, size))
{
}

VQArchivedFont VQArchivedFont::edited(const QFont &font) const
{
    // The face this font is drawn with, handed back, is no edit.
    if (isValid() && font.family() == m_font.family() && font.styleName() == m_font.styleName()
        && font.weight() == m_font.weight() && font.style() == m_font.style())
        return *this;
    return VQArchivedFont(font);
}

QFont VQArchivedFont::resolve(const QString &postScriptName, double size)
{
    return VQTextLayout::fontWithName(postScriptName, usableSize(size));
}

