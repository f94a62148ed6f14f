/*
 * Produces the pseudo-translation. translate() ignores context, disambiguation and count and
 * passes the UTF-8 source to pseudoTranslate(). That function walks the string once, copies
 * markup, entities, placeholders and mnemonics verbatim, swaps listed characters for marked ones,
 * and counts letters to size the padding.
 */
#include "controls/VQPseudoTranslator.h"

#include <QRegularExpression>

VQPseudoTranslator::VQPseudoTranslator(QObject *parent) : QTranslator(parent) {}

QString VQPseudoTranslator::translate(const char *, const char *sourceText, const char *, int) const
{
    // The null result for a null or empty source is taken as no translation.
    if (!sourceText || !*sourceText)
        return {};
    return pseudoTranslate(QString::fromUtf8(sourceText));
}

namespace {

QChar accented(QChar c)
{
    static const QString plain = QStringLiteral("aceinosuyACEINOSUYz");
    static const QString marked = QStringLiteral("\u00e5\u00e7\u00e9\u00ee\u00f1\u00f6\u0161\u00fc\u00fd\u00c5\u00c7\u00c9\u00ce\u00d1\u00d6\u0160\u00dc\u00dd\u017e");
    // Positions in plain and marked pair one to one, and a character not in plain comes back
    // unchanged.
    const qsizetype at = plain.indexOf(c);
    return at < 0 ? c : marked.at(at);
}

} // namespace

QString VQPseudoTranslator::pseudoTranslate(const QString &source)
{
    if (source.isEmpty())
        return source;
    QString out;
    out.reserve(source.size() * 2 + 4);
    out += QLatin1Char('[');
    int letters = 0;
    for (qsizetype i = 0; i < source.size(); ++i) {
        const QChar c = source.at(i);
        // Markup and entities pass whole.
        if (c == QLatin1Char('<') || (c == QLatin1Char('&') && source.indexOf(QLatin1Char(';'), i) > i
                                      && source.indexOf(QLatin1Char(';'), i) - i < 8
                                      && source.mid(i + 1, source.indexOf(QLatin1Char(';'), i) - i - 1)
                                             .contains(QRegularExpression(QStringLiteral("^#?[A-Za-z0-9]+$"))))) {
            // This is reached for any '<', or for '&' when a ';' follows within 7 characters with
            // only letters and digits (and an optional leading '#') between: "&amp;" is copied
            // whole, while "&File" goes on to the mnemonic case. A '<' with no later '>' falls
            // through.
            const qsizetype end = source.indexOf(c == QLatin1Char('<') ? QLatin1Char('>') : QLatin1Char(';'), i);
            if (end > i) {
                out += source.mid(i, end - i + 1);
                i = end;
                continue;
            }
        }
        // Placeholders and mnemonics: the marker and what follows stay together.
        if ((c == QLatin1Char('%') || c == QLatin1Char('&')) && i + 1 < source.size()) {
            // "%1", "%L12" and "%n" are copied whole, and "&F" keeps its letter unaccented and
            // uncounted. A lone "%" is copied by itself.
            qsizetype end = i + 1;
            if (c == QLatin1Char('%') && source.at(end) == QLatin1Char('L'))
                ++end;
            while (c == QLatin1Char('%') && end < source.size() && (source.at(end).isDigit() || source.at(end) == QLatin1Char('n')))
                ++end;
            if (c == QLatin1Char('&'))
                ++end;
            out += source.mid(i, end - i);
            i = end - 1;
            continue;
        }
        if (c.isLetter())
            ++letters;
        out += accented(c);
    }
    // A third longer: padding before the closing bracket, so a cut shows.
    const int padding = (letters + 2) / 3;
    // This rounds a third up: 8 letters give (8 + 2) / 3 = 3 characters, alternating a middle dot
    // and a tilde.
    for (int i = 0; i < padding; ++i)
        out += (i % 2 == 0) ? QChar(0x00b7) : QLatin1Char('~');
    out += QLatin1Char(']');
    return out;
}
