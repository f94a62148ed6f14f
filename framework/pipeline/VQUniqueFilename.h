#pragma once

// Picks a file name in a folder that no existing file has: the name itself when it is
// free, else "<name>_Watermarked_<n>.<extension>" with the first free n from 1.

#include "base/VQExport.h"

#include <QString>

#include <functional>

class QUILLCORE_EXPORT VQUniqueFilename
{
public:
    // alsoTaken, when given, names candidates to treat as taken although no file has them
    // yet (names already chosen for other images of the same batch).
    static QString URLWithValidFilename(const QString &folder, const QString &name,
                                        const std::function<bool(const QString &path)> &alsoTaken = {});

    // The first of name, "<stem>_Watermarked_1.<ext>", "_2"... (after sanitizing) that taken
    // does not claim: the same numbering, against any set of names instead of a folder.
    static QString uniqueFilename(const QString &name, const std::function<bool(const QString &name)> &taken);

    // The path of a name inside a folder.
    static QString pathInFolder(const QString &folder, const QString &name);

    // The name with anything that could leave the folder made harmless: "/" and NUL become
    // "-", and the names "", "." and ".." become "_".
    static QString sanitizedFilename(const QString &name);
};
