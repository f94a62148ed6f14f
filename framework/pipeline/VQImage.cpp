/*
 * Wraps one file path for the image strip: it opens an image source on demand and names the
 * picture by its file URL and its size on disk.
 */
#include "pipeline/VQImage.h"

#include <QFileInfo>
#include <QLocale>
#include <QUrl>

std::shared_ptr<VQImage> VQImage::imageWithURL(const QString &path)
{
    return path.isEmpty() ? nullptr : std::make_shared<VQImage>(path);
}

VQImage::VQImage(const QString &path) : m_path(path) {}

std::shared_ptr<VQImageSource> VQImage::copyCGImageSource() const
{
    return VQImageSource::createWithURL(m_path);
}

QString VQImage::imageUID() const
{
    return QUrl::fromLocalFile(m_path).toString(QUrl::FullyEncoded);
}

QString VQImage::imageTitle() const
{
    // The last component of the URL, percent-escapes kept.
    const QString uid = imageUID();
    // With no '/' lastIndexOf gives −1, so the title is the whole URL.
    return uid.mid(uid.lastIndexOf(QLatin1Char('/')) + 1);
}

QString VQImage::imageSubtitle() const
{
    const QFileInfo info(m_path);
    if (!info.exists())
        return QString();
    return QLocale().formattedDataSize(info.size(), 1, QLocale::DataSizeSIFormat);
}
