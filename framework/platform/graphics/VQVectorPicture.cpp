/*
 * Checks an SVG document in one streaming pass before any renderer sees it, then draws accepted
 * documents on demand. fromData() walks every XML token and refuses entity declarations and uses,
 * outside document types, xml-stylesheet instructions, href and url() targets that leave the
 * document, and element counts or nesting beyond the class limits. The first element must be an
 * svg whose view box, or width and height, gives a positive size within kMaximumSide. Only after
 * the walk ends without error does a QSvgRenderer parse the data, and then the bytes and size are
 * kept. rasterize() and rasterizeWithLongerSide() each build a fresh renderer from those bytes.
 */
#include "graphics/VQVectorPicture.h"

#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QXmlStreamReader>

#include <cmath>

namespace {

// Whether a reference stays inside the document: a fragment ("#id") or an embedded
// raster picture.
bool isInternalReference(QStringView target)
{
    // The target is trimmed, so " #id" also counts as a fragment; an empty or blank target names
    // nothing outside and is accepted.
    const QString t = target.trimmed().toString();
    if (t.isEmpty() || t.startsWith(QLatin1Char('#')))
        return true;
    // Only base64 data addresses of these four raster types pass; any other data: address, such as
    // an embedded SVG, counts as outside.
    static const QRegularExpression embedded(QStringLiteral("^data:image/(png|jpeg|jpg|gif);base64,"),
                                             QRegularExpression::CaseInsensitiveOption);
    return embedded.match(t).hasMatch();
}

// Every url(…) of a style text, and @import rules.
bool styleStaysInside(const QString &style, QString *outside)
{
    // Any @import in the text refuses it without looking at what it imports; outside gets the
    // rule's name so the error message can show it.
    if (style.contains(QLatin1String("@import"), Qt::CaseInsensitive)) {
        *outside = QStringLiteral("@import");
        return false;
    }
    // Captures the target after url( and an optional opening quote, up to the next quote or
    // closing parenthesis: for url( 'a.png' ) the capture is a.png. Every match must pass, and the
    // first that does not is reported.
    static const QRegularExpression url(QStringLiteral("url\\(\\s*['\"]?([^'\")]*)"), QRegularExpression::CaseInsensitiveOption);
    for (auto it = url.globalMatch(style); it.hasNext();) {
        const QString target = it.next().captured(1);
        if (!isInternalReference(target)) {
            *outside = target;
            return false;
        }
    }
    return true;
}

// A length of the root element in user units; NaN when absent or relative.
double lengthOf(QStringView text)
{
    // Accepts a signed decimal number with an optional exponent and at most one absolute unit; a
    // percentage, em or any other text fails the match and gives NaN, which callers test with
    // std::isfinite.
    static const QRegularExpression number(QStringLiteral("^\\s*([-+]?[0-9]*\\.?[0-9]+(?:[eE][-+]?[0-9]+)?)\\s*(px|pt|mm|cm|in)?\\s*$"));
    const QRegularExpressionMatch m = number.match(text.toString());
    if (!m.hasMatch())
        return NAN;
    const double value = m.captured(1).toDouble();
    const QString unit = m.captured(2);
    // Conversions use 96 user units per inch: 12pt gives 16, 25.4mm gives 96, 1in gives 96; a
    // number with px or no unit is taken as it is.
    if (unit == QLatin1String("pt"))
        return value * 4.0 / 3.0;
    if (unit == QLatin1String("mm"))
        return value * 96.0 / 25.4;
    if (unit == QLatin1String("cm"))
        return value * 96.0 / 2.54;
    if (unit == QLatin1String("in"))
        return value * 96.0;
    return value;
}

// Keeps error messages short: a 100-character target becomes its first 57 characters plus three
// dots, 60 in all.
QString shortened(const QString &text)
{
    return text.size() > 60 ? text.left(57) + QStringLiteral("...") : text;
}

} // namespace

bool VQVectorPicture::looksLikeSvg(const QByteArray &data)
{
    // Only the first 1024 bytes are looked at, after leading white space is trimmed; a UTF-8 byte
    // order mark before a tag also counts, and a DOCTYPE counts only if svg appears within that
    // head.
    const QByteArray head = data.left(1024).trimmed();
    return head.startsWith("<?xml") || head.startsWith("<svg") || head.startsWith("<!--")
           || head.startsWith("\xEF\xBB\xBF<") || (head.startsWith("<!DOCTYPE") && head.contains("svg"));
}

VQVectorPicture VQVectorPicture::fromData(const QByteArray &data, QString *error)
{
    // Every rejection goes through refuse, which sets the optional error text and returns a null
    // picture, so isNull() is true for the caller.
    const auto refuse = [error](const QString &why) {
        if (error)
            *error = why;
        return VQVectorPicture();
    };
    if (data.isEmpty())
        return refuse(QStringLiteral("the file is empty"));
    // kMaximumBytes >> 20 states the limit in MB: 8 << 20 bytes gives 8.
    if (data.size() > kMaximumBytes)
        return refuse(QStringLiteral("it is larger than %1 MB").arg(kMaximumBytes >> 20));

    QXmlStreamReader reader(data);
    // With namespace processing attribute.name() is the local name, so xlink:href and a plain href
    // both compare as href.
    reader.setNamespaceProcessing(true);
    // elements counts every start element of the document, depth the current nesting; sawRoot
    // makes the size be read from the first element only.
    int elements = 0, depth = 0;
    bool sawRoot = false;
    QSizeF size;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::DTD) {
            // Entities are where unbounded expansion and outside files come from: a picture
            // that declares any is refused before one is expanded.
            if (!reader.entityDeclarations().isEmpty() || reader.text().contains(QLatin1String("<!ENTITY")))
                return refuse(QStringLiteral("it declares XML entities, which Quillon does not expand"));
            // A DOCTYPE that carries a system or public id passes only when its public id starts
            // like the W3C SVG one; a DOCTYPE with no ids passes.
            if (!reader.dtdSystemId().isEmpty() || !reader.dtdPublicId().isEmpty()) {
                // The standard SVG document type is only named, never read.
                if (!reader.dtdPublicId().startsWith(QLatin1String("-//W3C//DTD SVG")))
                    return refuse(QStringLiteral("it names an outside document type (%1)")
                                      .arg(shortened(reader.dtdSystemId().toString())));
            }
            continue;
        }
        // Any entity reference that reaches the token stream is refused, named in the message.
        if (token == QXmlStreamReader::EntityReference)
            return refuse(QStringLiteral("it uses an XML entity (&%1;)").arg(reader.name().toString()));
        // Only xml-stylesheet instructions are refused; other processing instructions are skipped
        // like comments.
        if (token == QXmlStreamReader::ProcessingInstruction && reader.processingInstructionTarget() == QLatin1String("xml-stylesheet"))
            return refuse(QStringLiteral("it refers to an outside style sheet"));
        // End tags only lower depth, so depth counts open elements and the text check below sees
        // only text inside some element.
        if (token == QXmlStreamReader::EndElement) {
            --depth;
            continue;
        }
        if (token == QXmlStreamReader::Characters && depth > 0) {
            // Text of <style> elements: checked for outside references like style attributes.
            QString outside;
            // The text is scanned fully only when it contains url( or @import, so plain text costs
            // two searches.
            if (reader.text().contains(QLatin1String("url(")) || reader.text().contains(QLatin1String("@import")))
                if (!styleStaysInside(reader.text().toString(), &outside))
                    return refuse(QStringLiteral("it refers to an outside file or address (%1)").arg(shortened(outside)));
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        // Both limits are checked before attributes are read, so the first element beyond
        // kMaximumElements or kMaximumDepth ends the walk.
        if (++elements > kMaximumElements)
            return refuse(QStringLiteral("it has more than %1 elements").arg(kMaximumElements));
        if (++depth > kMaximumDepth)
            return refuse(QStringLiteral("its elements nest more than %1 deep").arg(kMaximumDepth));
        const QXmlStreamAttributes attributes = reader.attributes();
        for (const QXmlStreamAttribute &attribute : attributes) {
            const QStringView name = attribute.name();
            if (name == QLatin1String("href") && !isInternalReference(attribute.value()))
                return refuse(QStringLiteral("it refers to an outside file or address (%1)")
                                  .arg(shortened(attribute.value().toString())));
            // Every attribute value is scanned for url(, not only style, so
            // fill="url(other.svg#g)" is refused as well.
            QString outside;
            if (attribute.value().contains(QLatin1String("url(")) && !styleStaysInside(attribute.value().toString(), &outside))
                return refuse(QStringLiteral("it refers to an outside file or address (%1)").arg(shortened(outside)));
        }
        if (!sawRoot) {
            sawRoot = true;
            if (reader.name() != QLatin1String("svg"))
                return refuse(QStringLiteral("it is not an SVG drawing"));
            // viewBox is split on commas and white space; with four numbers the last two give the
            // size, so "0,0 200 100" gives 200 × 100.
            const QStringList box = attributes.value(QLatin1String("viewBox")).toString().simplified()
                                        .replace(QLatin1Char(','), QLatin1Char(' ')).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (box.size() == 4)
                size = QSizeF(box.at(2).toDouble(), box.at(3).toDouble());
            const double width = lengthOf(attributes.value(QLatin1String("width")));
            const double height = lengthOf(attributes.value(QLatin1String("height")));
            // Finite width and height override the view box; when only one is finite and the view
            // box gave nothing, it serves for both sides, so width="50" alone gives 50 × 50.
            if (std::isfinite(width) && std::isfinite(height))
                size = QSizeF(width, height);
            else if (size.isEmpty() && (std::isfinite(width) || std::isfinite(height)))
                size = QSizeF(std::isfinite(width) ? width : height, std::isfinite(height) ? height : width);
            if (!size.isValid() || size.isEmpty())
                return refuse(QStringLiteral("it states no drawing size (a view box or a width and height)"));
            // The negated test also refuses NaN sides, which fail every comparison.
            if (!(size.width() > 0 && size.height() > 0 && size.width() <= kMaximumSide && size.height() <= kMaximumSide))
                return refuse(QStringLiteral("its drawing area (%1 × %2) is beyond %3 on a side")
                                  .arg(size.width()).arg(size.height()).arg(kMaximumSide));
        }
    }
    // A syntax error or a premature end stops atEnd() and is reported here with the reader's line
    // number.
    if (reader.hasError())
        return refuse(QStringLiteral("it is not well-formed XML (line %1: %2)").arg(reader.lineNumber()).arg(reader.errorString()));
    if (!sawRoot)
        return refuse(QStringLiteral("it is not an SVG drawing"));

    // The renderer parses only after every check has passed, and one it cannot read is refused
    // too.
    QSvgRenderer renderer(data);
    if (!renderer.isValid())
        return refuse(QStringLiteral("it is not a readable SVG drawing"));
    VQVectorPicture picture;
    picture.m_data = data;
    picture.m_size = size;
    return picture;
}

QImage VQVectorPicture::rasterize(QSize size) const
{
    // The pixel count is formed in 64 bits, so 16384 × 16385 is refused without an int overflow.
    if (isNull() || size.isEmpty() || qint64(size.width()) * size.height() > kMaximumRasterPixels)
        return QImage();
    QImage raster(size, QImage::Format_ARGB32_Premultiplied);
    // A raster too large to allocate is null, and a null image is returned.
    if (raster.isNull())
        return QImage();
    raster.fill(Qt::transparent);
    QSvgRenderer renderer(m_data);
    // The drawing is stretched to fill the whole raster, so a size out of the drawing's
    // proportions distorts it; rasterizeWithLongerSide() keeps them.
    renderer.setAspectRatioMode(Qt::IgnoreAspectRatio);
    QPainter painter(&raster);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    renderer.render(&painter, QRectF(0, 0, size.width(), size.height()));
    painter.end();
    return raster;
}

QImage VQVectorPicture::rasterizeWithLongerSide(int longerSide) const
{
    if (isNull() || longerSide <= 0)
        return QImage();
    // For a 200 × 100 drawing and longerSide 64 the scale is 0.32, giving 64 × 32; each side is
    // rounded and kept at 1 pixel or more.
    const double scale = longerSide / std::max(m_size.width(), m_size.height());
    return rasterize(QSize(std::max(1, int(std::lround(m_size.width() * scale))),
                           std::max(1, int(std::lround(m_size.height() * scale)))));
}
