#include "model/VQTextWatermark.h"

#include "graphics/VQGraphicsContext.h"
#include "model/VQGraphicsUtilities.h"
#include "archive/VQKeyedArchiver.h"
#include "archive/VQKeyedUnarchiver.h"
#include "graphics/VQTextLayout.h"
#include "model/VQTextTokens.h"

#include <QMetaType>
#include <QVariant>

#include <cmath>

namespace {

// The blur of the drop shadow the base sets for text and images.
constexpr double kShadowBlur = 7.0;

[[maybe_unused]] const bool registered = [] {
    VQKeyedUnarchiver::registerClass(QStringLiteral("VQTextWatermark"), [](VQKeyedUnarchiver &coder) {
        auto watermark = std::make_shared<VQTextWatermark>();
        watermark->initWithCoder(coder);
        return std::static_pointer_cast<VQCoding>(watermark);
    });
    return true;
}();

} // namespace

// MARK: Measuring

QSizeF VQAttributedStringDisplaySize(const QString &string, const QString &fontName, double fontSize)
{
    if (string.isEmpty())
        return QSizeF(0, 0);
    const VQTextLayout layout(string, VQTextLayout::fontWithName(fontName, fontSize));
    const VQTextLayout::LineMetrics m = layout.lineMetrics();
    const double scale = 1.0 + kVQTextWatermarkFontBuffer;
    return QSizeF(m.width * scale, (m.ascent + m.descent + m.leading) * scale);
}

double VQAttributedStringSetDynamicSize(const QString &string, const QString &fontName, double width,
                                        double height)
{
    if (string.isNull() || !std::isfinite(width) || !std::isfinite(height))
        return 1.0;
    const qsizetype length = string.size();
    const double available = std::floor(float(width - kVQTextWatermarkFontBuffer * width));
    const double top = std::roundf(float(height));

    const auto fits = [&](double size) {
        const VQTextLayout layout(string, VQTextLayout::fontWithName(fontName, size));
        const int k = layout.suggestLineBreak(available);
        const VQTextLayout::LineMetrics m = layout.lineMetrics(k);
        const double lineHeight = double(std::roundf(float(m.ascent))) + double(std::roundf(float(m.descent)))
                                  + double(std::roundf(float(m.leading)));
        return k >= length && lineHeight <= height;
    };

    // The sizes tried are top, top − 2, … while above 1; the answer is the first that
    // fits, else the first size not above 1. A smaller size never fits worse than a
    // larger one, so the first fit is found by halving the candidates instead of trying
    // each (boxes may be thousands of units high).
    if (top <= 1)
        return top;
    const double count = std::ceil((top - 1) / 2); // candidates above 1: indices 0 … count − 1
    double lo = 0, hi = count;
    while (lo < hi) {
        const double mid = std::floor((lo + hi) / 2);
        if (fits(top - 2 * mid))
            hi = mid;
        else
            lo = mid + 1;
    }
    return top - 2 * lo; // lo = count: none fitted, and this is the first size not above 1
}

// MARK: Creation

VQTextWatermark::VQTextWatermark() = default;
VQTextWatermark::~VQTextWatermark() = default;

std::shared_ptr<VQTextWatermark> VQTextWatermark::textWatermark()
{
    auto watermark = std::make_shared<VQTextWatermark>();
    watermark->initWatermarkWithOptions({{QLatin1String(kVQWatermarkTypeKey), unsigned(VQWatermarkTypeText)},
                                         {QLatin1String(kVQWatermarkTitleKey), QStringLiteral("Text")},
                                         {QLatin1String(kVQWatermarkSizeKey), QSizeF(0, 0)},
                                         {QLatin1String(kVQWatermarkProportionalKey), true}});
    watermark->setStringValue(QStringLiteral("Text..."));
    watermark->setFontSize(96);
    watermark->setArchivedFont(VQArchivedFont(QStringLiteral("Helvetica"), watermark->fontSize(),
                                              VQArchivedFont::kDefaultFlags, QByteArray()));
    watermark->setFontColor(QColor(Qt::black));
    watermark->setShouldUseDynamicFontSize(false);
    watermark->setShouldUseRelativeSize(false);
    watermark->setVisible(true);
    return watermark;
}

// MARK: Properties

void VQTextWatermark::setStringValue(const QString &string)
{
    if (string.isNull())
        return;
    m_string = string;
    if (!m_string.isEmpty())
        reloadText();
}

void VQTextWatermark::setFont(const QFont &font)
{
    m_font = m_font.edited(font);
    reloadText();
}

void VQTextWatermark::setArchivedFont(const VQArchivedFont &font)
{
    m_font = font;
    reloadText();
}

QString VQTextWatermark::fontName() const
{
    return m_font.postScriptName();
}

void VQTextWatermark::setFontSize(double size)
{
    m_fontSize = size;
    reloadText();
}

void VQTextWatermark::setUsesTokens(bool on)
{
    if (m_usesTokens == on)
        return;
    m_usesTokens = on;
    if (m_hasTokenValues)
        m_dynamic ? fitFontSize() : reloadText();
}

void VQTextWatermark::setTokenValues(const QHash<QString, QString> &values)
{
    if (m_hasTokenValues && values == m_tokenValues)
        return;
    m_tokenValues = values;
    m_hasTokenValues = true;
    if (!m_usesTokens)
        return;
    if (m_dynamic) {
        if (!bounds().isEmpty())
            fitFontSize();
    } else {
        reloadText();
    }
}

QString VQTextWatermark::displayString() const
{
    if (!m_usesTokens || !m_hasTokenValues)
        return m_string;
    return VQTextTokens::expand(m_string, m_tokenValues);
}

QStringList VQTextWatermark::missingTokens() const
{
    QStringList missing;
    if (m_usesTokens && m_hasTokenValues)
        VQTextTokens::expand(m_string, m_tokenValues, &missing);
    return missing;
}

void VQTextWatermark::reloadText()
{
    // An empty text measures nothing; a zero size would leave the box without an aspect
    // ratio for relative placement, so the box stays as it is.
    const QString text = displayString();
    if (text.isEmpty())
        return;
    setSize(VQAttributedStringDisplaySize(text, fontName(), m_fontSize));
}

void VQTextWatermark::fitFontSize()
{
    const QRectF rect = drawRect();
    m_fontSize = VQAttributedStringSetDynamicSize(displayString(), fontName(), rect.width(), rect.height());
}

// MARK: Archiving and copying

void VQTextWatermark::initWithCoder(VQKeyedUnarchiver &coder)
{
    VQWatermark::initWithCoder(coder);
    const QSizeF archivedBox = size();
    setRotation(coder.decodeFloat(kVQWatermarkRotationKey));
    setArchivedFont(coder.decodeObject(kVQTextWatermarkFont, {QStringLiteral("NSFont")}).value<VQArchivedFont>());
    setFontSize(coder.decodeFloat(kVQTextWatermarkFontSize));
    m_fontColor = coder.decodeObject(kVQTextWatermarkFontColor, {QStringLiteral("NSColor")}).value<VQArchivedColor>();
    setShouldUseDynamicFontSize(coder.decodeInteger(kVQTextWatermarkUseDynamicFontSizeKey) != 0
                                || coder.decodeBool(kVQTextWatermarkUseDynamicFontSizeKey));
    const QVariant string = coder.decodeObject(kVQTextWatermarkStringKey,
                                               {QStringLiteral("NSString"), QStringLiteral("NSMutableString")});
    const QString usesTokens = QLatin1String(kVQTextWatermarkUsesTokensKey);
    m_usesTokens = coder.containsValue(usesTokens) && (coder.decodeInteger(usesTokens) != 0 || coder.decodeBool(usesTokens));
    m_tiling.initWithCoder(coder);
    if (string.typeId() == QMetaType::QString)
        setStringValue(string.toString());
    // A dynamic text's box is placed, not measured: re-measuring it would change its
    // proportions, and with them the box and font size at the next placement. It keeps
    // the archived box, as a copy does.
    if (m_dynamic && archivedBox.width() > 0 && archivedBox.height() > 0)
        setSize(archivedBox);
}

void VQTextWatermark::encodeWithCoder(VQKeyedArchiver &coder) const
{
    VQWatermark::encodeWithCoder(coder);
    coder.encodeObject(kVQTextWatermarkStringKey, m_string);
    coder.encodeObject(kVQTextWatermarkFontColor, QVariant::fromValue(m_fontColor));
    coder.encodeObject(kVQTextWatermarkFont, QVariant::fromValue(m_font));
    coder.encodeFloat(kVQTextWatermarkFontSize, float(m_fontSize));
    coder.encodeInteger(kVQTextWatermarkUseDynamicFontSizeKey, m_dynamic ? 1 : 0);
    // Extra keys, written only when set, so untouched texts archive exactly as before.
    if (m_usesTokens)
        coder.encodeInteger(QLatin1String(kVQTextWatermarkUsesTokensKey), 1);
    m_tiling.encodeWithCoder(coder);
}

QString VQTextWatermark::archiveClassName() const
{
    return QStringLiteral("VQTextWatermark");
}

QStringList VQTextWatermark::archiveClassHierarchy() const
{
    return {QStringLiteral("VQTextWatermark"), QStringLiteral("VQWatermark"), QStringLiteral("NSObject")};
}

std::shared_ptr<VQWatermark> VQTextWatermark::copy() const
{
    // The copy takes the source's rectangle as it is: re-measuring it would change the box
    // of a dynamic text (whose box is placed, not measured) and so its font size.
    auto watermark = std::make_shared<VQTextWatermark>();
    copyBaseInto(*watermark);
    watermark->m_string = m_string;
    watermark->m_fontColor = m_fontColor;
    watermark->m_font = m_font;
    watermark->m_fontSize = m_fontSize;
    watermark->m_dynamic = m_dynamic;
    watermark->m_usesTokens = m_usesTokens;
    watermark->m_hasTokenValues = m_hasTokenValues;
    watermark->m_tokenValues = m_tokenValues;
    watermark->m_tiling = m_tiling;
    return watermark;
}

// MARK: Placement and hit-testing

void VQTextWatermark::setBounds(const QRectF &newBounds)
{
    if (VQRectEqualToRect(newBounds, bounds()))
        return;
    VQWatermark::setBounds(newBounds);
    if (m_dynamic)
        fitFontSize();
}

void VQTextWatermark::resizeByMovingHandle(VQWatermarkHandle handle, const QPointF &point)
{
    VQWatermark::resizeByMovingHandle(handle, point);
    if (m_dynamic)
        fitFontSize();
    calculateRelativePosition();
}

VQWatermarkHandle VQTextWatermark::handleUnderPoint(const QPointF &point, double scale) const
{
    return m_dynamic ? VQWatermark::handleUnderPoint(point, scale) : VQWatermarkHandleNone;
}

// MARK: Drawing

void VQTextWatermark::renderInContext(VQGraphicsContext &context)
{
    if (!isVisible())
        return;
    VQWatermark::renderInContext(context);
    if (m_dynamic && isEditable())
        drawHandlesInContext(context);

    CGContextSaveStateWithCompletion(context, [&] {
        const QRectF rect = drawRect();
        if (!std::isfinite(rect.width()) || !std::isfinite(rect.height())) {
            qWarning("%s Frame inf+ Bailing out.", "renderInContext");
            return;
        }
        if (!m_fontColor.isValid())
            return;
        const VQTextLayout layout(displayString(), VQTextLayout::fontWithName(fontName(), m_fontSize));
        const double blur = shadow() != 0 ? kShadowBlur : 0.0;
        const QList<QTransform> tiles = m_tiling.isEnabled() ? m_tiling.tileTransforms(rect, bounds(), 2 * blur)
                                                              : QList<QTransform>{QTransform()};
        for (const QTransform &tile : tiles) {
            CGContextSaveStateWithCompletion(context, [&] {
                context.concatCTM(tile);
                applyShadow(context);
                context.setAlpha(alpha());
                context.concatCTM(rotationTransform());
                layout.drawInRect(context, rect, m_fontColor.color(), blur);
            });
        }
    });
}
