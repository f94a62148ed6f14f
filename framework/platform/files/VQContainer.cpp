/*
 * Works out the shared container folder from an override, the environment or the XDG data folder.
 * Below it, the application and images folders are built and created on demand.
 */
#include "files/VQContainer.h"

#include <QDir>
#include <QMutex>
#include <QStandardPaths>

namespace {

// The mutex lets the override be set and read from different threads.
QMutex overrideMutex;
QString overridePath; // guarded by overrideMutex

QString ensureFolder(const QString &path)
{
    if (path.isEmpty())
        return QString();
    // mkpath also creates missing parents; on failure a warning is logged and the empty answer
    // tells callers the folder is unusable.
    if (QDir(path).exists() || QDir().mkpath(path))
        return path;
    qWarning("Quillon: cannot create the folder %s", qPrintable(path));
    return QString();
}

} // namespace

QString VQContainer::containerPath()
{
    {
        QMutexLocker lock(&overrideMutex);
        if (!overridePath.isEmpty())
            return overridePath;
    }
    const QString fromEnvironment = qEnvironmentVariable("QUILLON_CONTAINER");
    if (!fromEnvironment.isEmpty())
        return QDir(fromEnvironment).absolutePath();
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (dataHome.isEmpty())
        dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    const QString identifier = QString::fromLatin1(kVQGroupIdentifier);
    // Only the last dot-separated section of the group identifier names the folder under the data
    // home.
    return dataHome + QLatin1Char('/') + identifier.section(QLatin1Char('.'), -1);
}

QString VQContainer::applicationFolder()
{
    return ensureFolder(containerPath() + QLatin1Char('/') + QLatin1String(kVQGroupContainerSubpath));
}

QString VQContainer::imagesFolder()
{
    const QString application = applicationFolder();
    if (application.isEmpty())
        return QString();
    return ensureFolder(application + QLatin1Char('/') + QLatin1String(kVQWatermarkImagesDirectory));
}

void VQContainer::setContainerPathOverride(const QString &path)
{
    QMutexLocker lock(&overrideMutex);
    overridePath = path.isEmpty() ? QString() : QDir(path).absolutePath();
}
