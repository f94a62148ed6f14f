/*
 * Fills in brace-delimited token names in text. One scanner, scan, serves both expand and
 * containsToken. It copies literal text, turns a doubled brace into a single brace, and hands each
 * known name to a callback. Unknown names and unclosed braces pass through as written.
 */
#include "model/VQTextTokens.h"

QStringList VQTextTokens::names()
{
    return {QStringLiteral("filename"), QStringLiteral("date"),   QStringLiteral("year"),
            QStringLiteral("camera"),   QStringLiteral("lens"),   QStringLiteral("artist"),
            QStringLiteral("copyright")};
}

QString VQTextTokens::placeholder(const QString &name)
{
    return QLatin1Char('{') + name + QLatin1Char('}');
}

namespace {

// Walks text, handing each token name found to onToken and appending everything else
// (braces unescaped) to out.
template<typename OnToken>
void scan(const QString &text, QString *out, OnToken onToken)
{
    // The static list is built once, on the first call.
    static const QStringList known = VQTextTokens::names();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        // Doubled braces are checked before tokens, so "{{date}}" yields "{date}" and calls no
        // callback.
        if ((c == QLatin1Char('{') || c == QLatin1Char('}')) && i + 1 < n && text.at(i + 1) == c) {
            if (out)
                out->append(c);
            ++i;
            continue;
        }
        if (c == QLatin1Char('{')) {
            const qsizetype close = text.indexOf(QLatin1Char('}'), i + 1);
            // An unknown name, or a missing closing brace, falls through and appends the '{'
            // alone. Scanning then resumes right after it, so "{foo}" is kept as written.
            if (close > i) {
                const QString name = text.mid(i + 1, close - i - 1);
                if (known.contains(name)) {
                    onToken(name);
                    i = close;
                    continue;
                }
            }
        }
        if (out)
            out->append(c);
    }
}

} // namespace

QString VQTextTokens::expand(const QString &text, const QHash<QString, QString> &values, QStringList *missing)
{
    QString result;
    result.reserve(text.size());
    scan(text, &result, [&](const QString &name) {
        const QString value = values.value(name);
        // An empty value counts as missing, exactly like an absent key, and the name is recorded
        // only once however often it occurs.
        if (value.isEmpty()) {
            if (missing && !missing->contains(name))
                missing->append(name);
            return;
        }
        result.append(value);
    });
    return result;
}

bool VQTextTokens::containsToken(const QString &text)
{
    bool found = false;
    // With a null out pointer nothing is built, but the scan still walks the whole text and never
    // stops at the first token.
    scan(text, nullptr, [&](const QString &) { found = true; });
    return found;
}
