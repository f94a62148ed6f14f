#include "graphics/VQTextLayout.h"

#include "graphics/VQFontResolver.h"
#include "graphics/VQGraphicsContext.h"
#include "base/VQRect.h"

#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace {

// How far (in units) the ink of the last line may reach below the rectangle and still
// count as fitting: ascent and descent are fractional, box heights are whole units.
constexpr double kFitTolerance = 1.0;

// The paint device every layout is made for: at 72 dots per inch a point is a pixel, so
// a font's size is its em in user-space units whatever surface it is drawn on later.
const QPaintDevice *unitDevice()
{
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        image.setDotsPerMeterX(2835); // 72.009 dpi, which the device reports as 72
        image.setDotsPerMeterY(2835);
        return image;
    }();
    return &device;
}

bool isFiniteRect(const QRectF &r)
{
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) && std::isfinite(r.height());
}

// Hard line breaks of any convention become the layout engine's line separator, one
// character for one so that positions in the text stay valid.
QString withLineSeparators(QString text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
            text[i] = QChar(0x200B); // zero-width space: the \n that follows breaks the line
        else if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::ParagraphSeparator)
            text[i] = QChar::LineSeparator;
    }
    return text;
}


VQTextLayout::LineMetrics metricsOf(const QTextLine &line)
{
    VQTextLayout::LineMetrics m;
    m.width = line.horizontalAdvance();
    m.ascent = line.ascent();
    m.descent = line.descent();
    m.leading = std::max(0.0, double(line.leading()));
    return m;
}

} // namespace

namespace {

// Monospaced faces archives name that fontconfig knows no substitute for: drawn with
// DejaVu Sans Mono (which Menlo is drawn from, glyph for glyph in width) rather than with a
// proportional default. Registered as the library loads, before any thread measures text.
bool registerSubstitutes()
{
    for (const char *family : {"Menlo", "SFMono", "SF Mono", "Monaco"})
        QFont::insertSubstitution(QString::fromLatin1(family), QStringLiteral("DejaVu Sans Mono"));
    return true;
}

const bool kSubstitutesRegistered = registerSubstitutes();

} // namespace

QFont VQTextLayout::fontWithName(const QString &name, double size)
{
    Q_UNUSED(kSubstitutesRegistered);
    const QString trimmed = name.trimmed();
    QFont font;
    if (trimmed.isEmpty()) {
        font.setFamily(QStringLiteral("Sans Serif"));
        font.setStyleHint(QFont::SansSerif);
    } else if (QFontDatabase::hasFamily(trimmed)) {
        font.setFamily(trimmed);
    } else if (QString family, style; VQFontResolver::installedFace(trimmed, &family, &style)) {
        // A PostScript name of an installed face.
        font.setFamily(family);
        applyStyleWords(font, style);
        if (QFontDatabase::styles(family).contains(style))
            font.setStyleName(style);
    } else {
        // "Family-Style" as archives write it; otherwise the name goes to fontconfig as a
        // family, which knows the usual substitutes.
        const qsizetype dash = trimmed.lastIndexOf(QLatin1Char('-'));
        if (dash > 0 && dash < trimmed.size() - 1) {
            const QString family = trimmed.left(dash);
            const QString style = trimmed.mid(dash + 1);
            font.setFamily(family);
            applyStyleWords(font, style);
            if (QFontDatabase::styles(family).contains(style))
                font.setStyleName(style);
        } else {
            font.setFamily(trimmed);
        }
    }
    font.setHintingPreference(QFont::PreferNoHinting);
    const double pointSize = std::isfinite(size) && size > 0 ? std::min(size, kMaximumFontSize) : kDefaultFontSize;
    font.setPointSizeF(pointSize);
    return font;
}

QString VQTextLayout::fontStyleName(const QFont &font)
{
    if (!font.styleName().isEmpty())
        return font.styleName() == QLatin1String("Regular") ? QString() : font.styleName();
    static const struct
    {
        int weight;
        const char *word;
    } weights[] = {
        {QFont::Thin, "Thin"},         {QFont::ExtraLight, "ExtraLight"}, {QFont::Light, "Light"},
        {QFont::Normal, ""},           {QFont::Medium, "Medium"},         {QFont::DemiBold, "SemiBold"},
        {QFont::Bold, "Bold"},         {QFont::ExtraBold, "ExtraBold"},   {QFont::Black, "Black"},
    };
    QString style;
    for (const auto &entry : weights)
        if (font.weight() >= entry.weight)
            style = QLatin1String(entry.word);
    if (font.style() == QFont::StyleItalic)
        style += QLatin1String("Italic");
    else if (font.style() == QFont::StyleOblique)
        style += QLatin1String("Oblique");
    return style;
}

QString VQTextLayout::fontName(const QFont &font)
{
    QString name = font.family();
    const QString style = fontStyleName(font);
    if (!style.isEmpty())
        name += QLatin1Char('-') + QString(style).remove(QLatin1Char(' '));
    return name;
}

VQTextLayout::VQTextLayout(const QString &text, const QFont &font)
    : m_text(text), m_font(font)
{
}

VQTextLayout::LineMetrics VQTextLayout::lineMetrics() const
{
    return lineMetrics(int(std::min<qsizetype>(m_text.size(), INT_MAX)));
}

VQTextLayout::LineMetrics VQTextLayout::lineMetrics(int length) const
{
    const QString part = m_text.left(std::max(0, length));
    if (part.isEmpty())
        return {};
    QTextLayout layout(part, m_font, unitDevice());
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (!line.isValid()) {
        layout.endLayout();
        return {};
    }
    line.setNumColumns(int(part.size()));
    layout.endLayout();
    return metricsOf(line);
}

int VQTextLayout::suggestLineBreak(double width) const
{
    if (m_text.isEmpty())
        return 0;
    QTextLayout layout(withLineSeparators(m_text), m_font, unitDevice());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    int length = 0;
    if (line.isValid()) {
        line.setLineWidth(std::isfinite(width) ? std::max(0.0, width) : 0.0);
        length = line.textLength();
    }
    layout.endLayout();
    return std::max(length, 1);
}

void VQTextLayout::drawInRect(QPainter &painter, const QRectF &rect, const QColor &color) const
{
    if (!color.isValid() || m_text.isEmpty() || !isFiniteRect(rect))
        return;
    const double width = maxX(rect) - minX(rect);
    const double height = maxY(rect) - minY(rect);
    if (width <= 0 || height <= 0)
        return;

    QTextLayout layout(withLineSeparators(m_text), m_font, unitDevice());
    QTextOption option(Qt::AlignLeft); // the start side: right for right-to-left text
    option.setTextDirection(Qt::LayoutDirectionAuto);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);

    // Lines go down from the top of the rectangle, in a y-down box of its size.
    std::vector<QTextLine> lines;
    double y = 0;
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        const LineMetrics m = metricsOf(line);
        if (y + m.ascent + m.descent > height + kFitTolerance)
            break;
        line.setPosition(QPointF(0, y));
        lines.push_back(line);
        y += m.ascent + m.descent + m.leading;
    }
    layout.endLayout();
    if (lines.empty())
        return;

    painter.save();
    painter.translate(minX(rect), maxY(rect));
    painter.scale(1, -1);
    painter.setPen(color);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    for (const QTextLine &line : lines)
        line.draw(&painter, QPointF(0, 0));
    painter.restore();
}

void VQTextLayout::drawInRect(VQGraphicsContext &context, const QRectF &rect, const QColor &color,
                              double shadowBlur) const
{
    if (!color.isValid() || m_text.isEmpty() || !isFiniteRect(rect))
        return;
    if (!(shadowBlur > 0) || !std::isfinite(shadowBlur)) {
        drawInRect(*context.painter(), rect, color);
        return;
    }

    // Render the glyphs into a buffer aligned with the surface's pixels, then place it
    // with the context's untransformed space so that its shadow is cast by their shape.
    const double dpr = context.devicePixelRatio();
    const QTransform userToBase = context.getCTM() * QTransform::fromScale(1.0 / dpr, 1.0 / dpr);
    bool invertible = false;
    const QTransform baseToUser = userToBase.inverted(&invertible);
    if (!invertible)
        return;
    // Ink may overhang the typographic box a little (italics, accents); the shadow reaches
    // three sigma (blur / 2) beyond the ink.
    const double overhang = 0.5 * m_font.pointSizeF();
    const double reach = std::ceil(1.5 * shadowBlur) + 1.0;
    QRectF box = userToBase.mapRect(rect.normalized().adjusted(-overhang, -overhang, overhang, overhang));
    box = box.adjusted(-reach, -reach, reach, reach)
              .intersected(QRectF(0, 0, context.width(), context.height()).adjusted(-reach, -reach, reach, reach));
    if (box.isEmpty())
        return;
    box = QRectF(QPointF(std::floor(box.left()), std::floor(box.top())),
                 QPointF(std::ceil(box.right()), std::ceil(box.bottom())));
    const double pixelWidth = std::ceil(box.width() * dpr), pixelHeight = std::ceil(box.height() * dpr);
    if (pixelWidth * pixelHeight > 64.0 * 1024 * 1024) {
        qWarning("VQTextLayout: text too large for its shadow; drawn without it.");
        drawInRect(*context.painter(), rect, color);
        return;
    }
    QImage buffer(int(pixelWidth), int(pixelHeight), QImage::Format_ARGB32_Premultiplied);
    if (buffer.isNull())
        return;
    buffer.fill(Qt::transparent);
    {
        QPainter bp(&buffer);
        bp.setRenderHint(QPainter::Antialiasing, true);
        // user space -> base space -> buffer pixels (y down from the box's top).
        const QTransform baseToBuffer = QTransform::fromTranslate(-box.left(), -box.bottom())
                                        * QTransform(dpr, 0, 0, -dpr, 0, 0);
        bp.setWorldTransform(userToBase * baseToBuffer);
        drawInRect(bp, rect, color);
    }
    context.saveGState();
    context.concatCTM(baseToUser);
    context.drawImage(box, buffer);
    context.restoreGState();
}

void VQTextLayout::applyStyleWords(QFont &font, const QString &style)
{
    static const struct
    {
        const char *word;
        QFont::Weight weight;
    } weights[] = {
        {"ExtraLight", QFont::ExtraLight}, {"UltraLight", QFont::ExtraLight}, {"SemiBold", QFont::DemiBold},
        {"DemiBold", QFont::DemiBold},     {"ExtraBold", QFont::ExtraBold},   {"UltraBold", QFont::ExtraBold},
        {"Thin", QFont::Thin},             {"Light", QFont::Light},           {"Medium", QFont::Medium},
        {"Bold", QFont::Bold},             {"Black", QFont::Black},           {"Heavy", QFont::Black},
    };
    for (const auto &entry : weights) {
        if (style.contains(QLatin1String(entry.word), Qt::CaseInsensitive)) {
            font.setWeight(entry.weight);
            break;
        }
    }
    if (style.contains(QLatin1String("Italic"), Qt::CaseInsensitive)
        || style.contains(QLatin1String("Oblique"), Qt::CaseInsensitive))
        font.setItalic(true);
}
