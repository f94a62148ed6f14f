#include "VQUniqueFilename.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The name inside the folder. Not QDir::filePath: it takes a name starting with ":" for a
// resource path and answers the name alone, outside the folder.
QString pathInFolder(const QString &folder, const QString &name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

} // namespace

QString VQUniqueFilename::sanitizedFilename(const QString &name)
{
    QString safe = name;
    safe.replace(QLatin1Char('/'), QLatin1Char('-'));
    safe.replace(QChar(u'\0'), QLatin1Char('-'));
    if (safe.isEmpty() || safe == QLatin1String(".") || safe == QLatin1String(".."))
        safe = QStringLiteral("_");
    return safe;
}

QString VQUniqueFilename::URLWithValidFilename(const QString &folder, const QString &name,
                                               const std::function<bool(const QString &)> &alsoTaken)
{
    const QString safe = sanitizedFilename(name);
    const auto taken = [&](const QString &path) {
        // A dangling link counts as taken too: writing through it is never wanted.
        return QFileInfo::exists(path) || QFileInfo(path).isSymLink() || (alsoTaken && alsoTaken(path));
    };
    const QString base = pathInFolder(folder, safe);
    if (!taken(base))
        return base;
    const QFileInfo info(safe);
    const QString extension = info.suffix();
    QString stem = safe;
    if (!extension.isEmpty() || safe.endsWith(QLatin1Char('.')))
        stem.chop(extension.size() + 1);
    for (unsigned long n = 1;; ++n) {
        const QString candidate =
            pathInFolder(folder, QStringLiteral("%1_Watermarked_%2.%3").arg(stem).arg(n).arg(extension));
        if (!taken(candidate))
            return candidate;
    }
}
