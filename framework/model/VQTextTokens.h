#pragma once

// Placeholders a text watermark may hold, filled in from each photo: {filename}, {date},
// {year}, {camera}, {lens}, {artist}, {copyright}. "{{" and "}}" write a brace; any other
// text in braces is kept as written.

#include "base/VQExport.h"

#include <QHash>
#include <QString>
#include <QStringList>

class QUILLCORE_EXPORT VQTextTokens
{
public:
    // The token names, without braces, in menu order.
    static QStringList names();
    // "{name}".
    static QString placeholder(const QString &name);

    // text with every token replaced by its value. A token without a value (absent or
    // empty) becomes empty text and its name is added once to missing.
    static QString expand(const QString &text, const QHash<QString, QString> &values,
                          QStringList *missing = nullptr);
    // Whether text holds at least one token.
    static bool containsToken(const QString &text);
};
