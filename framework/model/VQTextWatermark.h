#pragma once

// A piece of text in one font, size and colour, drawn inside the watermark's rectangle.
//
// Two modes. With a fixed font size the rectangle follows the text: it is the size of the
// text set on one line plus 5 %, and it has no handles. With a dynamic font size (the mode
// a text watermark enters when it is added to a preset) the rectangle is placed and sized
// like any other watermark, and the font size is refitted at every change of bounds and
// every handle resize: the largest size, counting down in steps of 2 from the box height,
// at which the whole text fits on one line inside the box. Text longer than the box wraps
// inside it when drawn.
//
// The text "none" is a null QString: setStringValue(QString()) changes nothing.

#include "base/VQExport.h"
#include "model/VQWatermark.h"
#include "model/VQWatermarkTiling.h"

#include "archive/VQArchivedColor.h"
#include "archive/VQArchivedFont.h"

#include <QColor>
#include <QHash>
#include <QFont>
#include <QSizeF>
#include <QString>

#include <memory>

inline constexpr char kVQTextWatermarkStringKey[] = "stringValue";
inline constexpr char kVQTextWatermarkFontColor[] = "fontColor";
inline constexpr char kVQTextWatermarkFont[] = "font";
inline constexpr char kVQTextWatermarkFontSize[] = "fontSize";
inline constexpr char kVQTextWatermarkUseDynamicFontSizeKey[] = "useDynamicFontSize";
// Extra key, written only when on: the text's tokens ({filename}, {date}, …) are filled in.
inline constexpr char kVQTextWatermarkUsesTokensKey[] = "usesTokens";
// Label of the dynamic choice among the font sizes of the text settings.
inline constexpr char kVQTextWatermarkFontSizeDynamic[] = "Dynamic";
// The margin both measuring functions add.
inline constexpr double kVQTextWatermarkFontBuffer = 0.05;

// The size of string set on one line in the named font at fontSize (typographic width,
// and ascent + descent + leading), each enlarged by kVQTextWatermarkFontBuffer. An empty
// or null string measures (0, 0).
QUILLCORE_EXPORT QSizeF VQAttributedStringDisplaySize(const QString &string, const QString &fontName,
                                                      double fontSize);

// The font size for string in a box of width × height: the first of round(height),
// round(height) − 2, … at which the whole string fits on one line within 95 % of the
// width and the rounded ascent + descent + leading is at most height. When none above 1
// fits, the first size not above 1 (1 or 0, by the parity of round(height)). A null
// string, or a box that is not finite, gives 1.
QUILLCORE_EXPORT double VQAttributedStringSetDynamicSize(const QString &string, const QString &fontName,
                                                         double width, double height);

class QUILLCORE_EXPORT VQTextWatermark : public VQWatermark
{
public:
    // Everything zero or off, an empty text and no colour: the starting point of copies
    // and of decoding.
    VQTextWatermark();
    ~VQTextWatermark() override;

    // "Text..." in Helvetica 96, black, fixed size, sized to the text, visible.
    static std::shared_ptr<VQTextWatermark> textWatermark();

    QString stringValue() const { return m_string; }
    // Null is ignored. Otherwise stores the text and, unless it is empty, resizes the
    // rectangle to it.
    void setStringValue(const QString &string);
    // Only the font's name is used; the size comes from fontSize(). Re-measures.
    // The face drawn (see VQArchivedFont); setting the face it already has keeps the
    // archived font. A nil font is drawn with the default font and archived as nil.
    QFont font() const { return m_font.font(); }
    void setFont(const QFont &font);
    VQArchivedFont archivedFont() const { return m_font; }
    void setArchivedFont(const VQArchivedFont &font);
    // The name the text is laid out with: the archived PostScript name (empty for nil).
    QString fontName() const;
    double fontSize() const { return m_fontSize; }
    void setFontSize(double size); // re-measures
    // An invalid colour draws no text.
    // In sRGB. Setting the colour it already has keeps its archived form.
    QColor fontColor() const { return m_fontColor.color(); }
    void setFontColor(const QColor &color) { m_fontColor = m_fontColor.edited(color); }
    VQArchivedColor archivedFontColor() const { return m_fontColor; }
    bool shouldUseDynamicFontSize() const { return m_dynamic; }
    // Stored only: the next change of bounds or handle resize applies it.
    void setShouldUseDynamicFontSize(bool on) override { m_dynamic = on; }

    // Tokens (see VQTextTokens) are filled in only when this is on, so a stored text that
    // happens to hold braces draws as written. Archived as an extra key.
    bool usesTokens() const { return m_usesTokens; }
    void setUsesTokens(bool on);
    // The values of the photo being drawn, by token name. Not archived. Re-measures (fixed
    // size) or refits the font size (dynamic) to the filled-in text.
    void setTokenValues(const QHash<QString, QString> &values);
    QHash<QString, QString> tokenValues() const { return m_tokenValues; }
    // The text as drawn: filled in when tokens are on and values have been given, else as
    // written.
    QString displayString() const;
    // The tokens of the text that have no value for the photo given (empty without values).
    QStringList missingTokens() const;

    // Repeating across the photo. Archived as extra keys.
    VQWatermarkTiling tiling() const { return m_tiling; }
    void setTiling(const VQWatermarkTiling &tiling) { m_tiling = tiling; }

    // Sets the rectangle's size to the measured size of the text. An empty text leaves
    // the size as it is.
    void reloadText();

    // Archiving and copying. A copy keeps the source's rectangle, in both modes.
    void initWithCoder(VQKeyedUnarchiver &coder) override;
    void encodeWithCoder(VQKeyedArchiver &coder) const override;
    QString archiveClassName() const override;
    QStringList archiveClassHierarchy() const override;
    std::shared_ptr<VQWatermark> copy() const override;

    // Placement and hit-testing: in dynamic mode the font size follows the box; fixed-size
    // text has no handles.
    void setBounds(const QRectF &bounds) override;
    using VQWatermark::resizeByMovingHandle;
    void resizeByMovingHandle(VQWatermarkHandle handle, const QPointF &point) override;
    VQWatermarkHandle handleUnderPoint(const QPointF &point, double scale) const override;

    // The selection frame, the handles (dynamic mode only), then the text.
    void renderInContext(VQGraphicsContext &context) override;

private:
    void fitFontSize();

    QString m_string;
    VQArchivedFont m_font;
    double m_fontSize = 0;
    VQArchivedColor m_fontColor;
    bool m_dynamic = false;
    bool m_usesTokens = false;
    bool m_hasTokenValues = false;
    QHash<QString, QString> m_tokenValues;
    VQWatermarkTiling m_tiling;
};

using VQTextWatermarkPtr = std::shared_ptr<VQTextWatermark>;
