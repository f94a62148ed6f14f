#pragma once

// A translation made up on the fly for checking the windows: every string comes back in
// brackets, its letters swapped for accented look-alikes and lengthened by about a third,
// so text that never went through translation stands out unbracketed and text that is cut
// off loses its closing bracket. Placeholders (%1, %n), mnemonics (&), markup (<b>) and
// entities (&amp;) stay as they are.
//
// Threads: any, like every translator.

#include "base/VQExport.h"

#include <QTranslator>

class QUILLCORE_EXPORT VQPseudoTranslator : public QTranslator
{
    Q_OBJECT

public:
    explicit VQPseudoTranslator(QObject *parent = nullptr);

    QString translate(const char *context, const char *sourceText, const char *disambiguation = nullptr,
                      int n = -1) const override;
    bool isEmpty() const override { return false; }

    // The pseudo-translation of one string.
    static QString pseudoTranslate(const QString &source);
};
