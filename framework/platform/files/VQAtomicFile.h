#pragma once

// Writes a whole file in one step: the bytes go to a hidden temporary file in the same
// folder, are flushed to disk, and the temporary file is then moved to the final name. A
// reader (or a crash) sees either the old file or the new one, never part of one.

#include "base/VQExport.h"

#include <QByteArray>
#include <QString>

class QUILLCORE_EXPORT VQAtomicFile
{
public:
    enum Mode {
        Replace,   // the new file replaces an existing one
        NoReplace, // fails when the final name exists; the existing file is untouched
    };

    // Answers whether the file was written; on failure nothing is left behind and error
    // (when given) says why.
    static bool write(const QString &path, const QByteArray &data, Mode mode, QString *error = nullptr);

    // Moves from to to in one step, failing (EEXIST in errorCode) when to exists; to is
    // never replaced. Answers whether it moved; error says why not.
    static bool moveNoReplace(const QString &from, const QString &to, QString *error = nullptr, int *errorCode = nullptr);

    // The prefix of temporary files, which are hidden and can be swept by name.
    static QString temporaryPrefix();

    // Removes the temporary files a killed writer left in the folder: regular files named
    // with temporaryPrefix() last modified at least minimumAgeSeconds ago. A temporary file
    // lives for the seconds of one write, so the age keeps the files other writers are
    // writing right now. Answers how many were removed.
    static int removeStaleTemporaryFiles(const QString &folder, qint64 minimumAgeSeconds = kStaleTemporaryAge);
    static constexpr qint64 kStaleTemporaryAge = 10 * 60;
};
