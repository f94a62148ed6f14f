#pragma once

// A piece of text in one font: measured as one line, broken into lines for a width, and
// drawn wrapped inside a rectangle of a graphics context's user space (y up).
//
// Sizes are in user-space units whatever the surface: a font of size 96 has an em of
// 96 units, so what is measured here is what is drawn on a bitmap, a widget or a
// scaled context alike. Metrics are unhinted and scale with the size.
//
// Names of fonts are family names ("Helvetica", which fontconfig resolves to a metric
// twin) or, as archives write them, family and style joined by a dash
// ("Helvetica-BoldOblique"), or PostScript names of installed faces ("DejaVuSans-Bold").
// An empty name gives the default sans-serif face.
//
// Layouts and fonts are plain values; one layout is used by one thread at a time.

#include "base/VQExport.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;
class VQGraphicsContext;

class QUILLCORE_EXPORT VQTextLayout
{
public:
    struct LineMetrics
    {
        double width = 0;   // advance of the line
        double ascent = 0;  // above the baseline
        double descent = 0; // below the baseline, positive
        double leading = 0; // extra space below the line, never negative
    };

    // The size a font gets when asked for one that is not positive or not finite.
    static constexpr double kDefaultFontSize = 12.0;
    // Sizes above this are drawn at it: the font engine's coordinates are bounded.
    static constexpr double kMaximumFontSize = 32768.0;

    // The font called name at size (see above for names and sizes).
    static QFont fontWithName(const QString &name, double size);
    // The name under which a font is archived and found again by fontWithName().
    static QString fontName(const QFont &font);
    // The font's style name, or one made from its weight and slant ("BoldItalic"); empty
    // for a regular face.
    static QString fontStyleName(const QFont &font);
    // Sets the weight and slant a style name such as "BoldOblique" stands for, so that a
    // font matches by weight and slant where no face carries the style name itself.
    static void applyStyleWords(QFont &font, const QString &style);

    VQTextLayout(const QString &text, const QFont &font);

    QString text() const { return m_text; }
    QFont font() const { return m_font; }

    // The whole text set on one line, or its first length UTF-16 units. An empty text
    // measures zero.
    LineMetrics lineMetrics() const;
    LineMetrics lineMetrics(int length) const;

    // How many UTF-16 units from the start fit on a line of the given width: the line
    // breaks after a word, or inside a word longer than the line, and always ends after
    // a line break in the text. At least one character for a non-empty text.
    int suggestLineBreak(double width) const;

    // Draws the text in color, wrapped inside rect: lines start at the top, align to the
    // start side of the text's direction, and a line that does not fit above the bottom
    // is left out with all after it. An invalid colour draws nothing.
    //
    // The context's current state applies (transform, alpha, clip). When the context
    // casts a shadow, pass its blur as shadowBlur: the glyphs are then rendered
    // off-screen and placed with drawImage(), so that the shadow falls under them.
    void drawInRect(VQGraphicsContext &context, const QRectF &rect, const QColor &color,
                    double shadowBlur = 0) const;

    // The same with a painter whose transform maps y-up user space onto its device.
    void drawInRect(QPainter &painter, const QRectF &rect, const QColor &color) const;

private:
    QString m_text;
    QFont m_font;
};
