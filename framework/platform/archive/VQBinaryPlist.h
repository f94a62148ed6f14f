#pragma once

// Reads binary property lists for the keyed archives. libplist stops the program (a failed
// assertion) when a string or dictionary key that holds a zero character is read back, and a
// copy of such a string is written past its end; a damaged or hostile presets.bin may hold
// one. Such characters read here as U+FFFD, before libplist sees them.

#include "base/VQExport.h"

#include <QByteArray>

class QUILLCORE_EXPORT VQBinaryPlist
{
public:
    // The parsed property list (a libplist node the caller frees), or null when the bytes are
    // not one.
    static void *parse(const QByteArray &bytes);

    // The bytes with every zero character of their UTF-16 strings replaced by U+FFFD; the
    // bytes themselves when there is none or they are not a binary property list.
    static QByteArray withoutZeroCharacters(const QByteArray &bytes);
};
