/*
 * Normalises every valid colour to RGB and every invalid one to a default QColor, and keeps
 * archived bytes only for a valid colour read from an archive.
 */
#include "archive/VQArchivedColor.h"

namespace {

// QVariant::value<QColor>() of a decoded colour keeps working.
const bool kConverterRegistered = QMetaType::registerConverter<VQArchivedColor, QColor>(&VQArchivedColor::color);

} // namespace

VQArchivedColor::VQArchivedColor(const QColor &color)
    : m_color(color.isValid() ? color.toRgb() : QColor())
{
    Q_UNUSED(kConverterRegistered);
}

VQArchivedColor::VQArchivedColor(const QColor &color, const QByteArray &archive)
    : m_color(color.isValid() ? color.toRgb() : QColor())
    , m_archive(color.isValid() ? archive : QByteArray())
{
}

VQArchivedColor VQArchivedColor::edited(const QColor &color) const
{
    const QColor rgb = color.isValid() ? color.toRgb() : QColor();
    // Both sides are compared after the same RGB conversion, so an equal colour returns this
    // object with its archive, and any other colour gives a new value without one.
    if (rgb == m_color)
        return *this;
    return VQArchivedColor(rgb);
}
