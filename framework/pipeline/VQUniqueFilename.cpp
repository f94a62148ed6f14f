/*
 * Chooses a free file name in a folder by trying the sanitized name and then numbered
 * "_Watermarked_" variants until a taken-check declines the candidate. URLWithValidFilename
 * supplies that check from the file system plus an optional caller set, and uniqueFilename runs
 * the numbering against any check.
 */
#include "pipeline/VQUniqueFilename.h"

#include <QDir>
#include <QFileInfo>

// Not QDir::filePath: it takes a name starting with ":" for a resource path and answers the
// name alone, outside the folder.
QString VQUniqueFilename::pathInFolder(const QString &folder, const QString &name)
{
    // Joins with exactly one slash: "out/" and "out" both give "out/a.jpg".
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

QString VQUniqueFilename::sanitizedFilename(const QString &name)
{
    QString safe = name;
    safe.replace(QLatin1Char('/'), QLatin1Char('-'));
    safe.replace(QChar(u'\0'), QLatin1Char('-'));
    // These names would point at the folder itself or at its parent, so they are replaced rather
    // than used.
    if (safe.isEmpty() || safe == QLatin1String(".") || safe == QLatin1String(".."))
        safe = QStringLiteral("_");
    return safe;
}

QString VQUniqueFilename::URLWithValidFilename(const QString &folder, const QString &name,
                                               const std::function<bool(const QString &)> &alsoTaken)
{
    return pathInFolder(folder, uniqueFilename(name, [&](const QString &candidate) {
        const QString path = pathInFolder(folder, candidate);
        // A dangling link counts as taken too: writing through it is never wanted.
        return QFileInfo::exists(path) || QFileInfo(path).isSymLink() || (alsoTaken && alsoTaken(path));
    }));
}

QString VQUniqueFilename::uniqueFilename(const QString &name, const std::function<bool(const QString &)> &taken)
{
    const QString safe = sanitizedFilename(name);
    if (!taken(safe))
        return safe;
    // The stem is everything before the last dot, so "a.tar.gz" numbers as
    // "a.tar_Watermarked_1.gz", and "photo." as "photo_Watermarked_1.".
    const QFileInfo info(safe);
    const QString extension = info.suffix();
    QString stem = safe;
    if (!extension.isEmpty() || safe.endsWith(QLatin1Char('.')))
        stem.chop(extension.size() + 1);
    for (unsigned long n = 1;; ++n) {
        // n counts up from 1 until taken declines a candidate; with "IMG.jpg" and
        // "IMG_Watermarked_1.jpg" both taken the answer is "IMG_Watermarked_2.jpg".
        const QString candidate = QStringLiteral("%1_Watermarked_%2.%3").arg(stem).arg(n).arg(extension);
        if (!taken(candidate))
            return candidate;
    }
}
