/*
 * Maps watermark picture file names to file URLs inside the images folder, which VQContainer
 * creates on demand.
 */
#include "files/VQImageCache.h"

#include "files/VQContainer.h"

#include <QDir>

QUrl VQImageCache::imageCacheDestinationURL()
{
    const QString folder = VQContainer::imagesFolder();
    if (folder.isEmpty())
        return QUrl();
    return QUrl::fromLocalFile(folder);
}

QUrl VQImageCache::imageCacheDestinationURLForFilename(const QString &filename)
{
    // Rejecting separators, NUL and the dot names keeps the result a direct child of the images
    // folder.
    if (filename.isEmpty() || filename == QLatin1String(".") || filename == QLatin1String("..")
        || filename.contains(QLatin1Char('/')) || filename.contains(QChar(0))) {
        qWarning("VQImageCache: refusing the picture file name \"%s\"", qPrintable(filename));
        return QUrl();
    }
    const QString folder = VQContainer::imagesFolder();
    if (folder.isEmpty())
        return QUrl();
    return QUrl::fromLocalFile(folder + QLatin1Char('/') + filename);
}
