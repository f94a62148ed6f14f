#pragma once

// A lasting reference to a file: its canonical absolute path with the device and inode
// it had when the bookmark was made. Resolving checks the path; a file replaced under the
// same name (a new inode) resolves, but the bookmark is reported stale so that the holder
// makes a fresh one.

#include "base/VQExport.h"

#include <QByteArray>
#include <QString>

class QUILLCORE_EXPORT VQBookmark
{
public:
    // The bookmark of an existing file or folder; empty (and error set) when it does not
    // exist or cannot be examined.
    static QByteArray create(const QString &path, QString *error = nullptr);

    // The path a bookmark refers to, or an empty string (and error set) when the bookmark
    // is malformed or the file is gone. stale is set when the file at the path is no longer
    // the one bookmarked.
    static QString resolve(const QByteArray &bookmark, bool *stale = nullptr, QString *error = nullptr);
};
