/*
 * Implements the helpers declared in TestSupport.h. It spins the event loop so that main-queue
 * work can run, looks up the fixtures folder, and writes a synthetic colour-ramp image. It also
 * mounts a tmpfs through the mount and umount commands, and installs a temporary container folder
 * as VQContainer's path override.
 */
#include "TestSupport.h"

#include "files/VQContainer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>

bool VQTestSpinUntil(const std::function<bool()> &predicate, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!predicate()) {
        // The predicate is checked once more after the timeout, so a condition met during the last
        // slice still counts.
        if (timer.elapsed() > timeoutMs)
            return predicate();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

void VQTestSpin(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
}

QString VQTestFixturesDir()
{
    QDir dir(QStringLiteral(QUILLON_FIXTURES_DIR));
    return dir.exists() ? dir.absolutePath() : QString();
}

#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

bool VQTestWriteImage(const QString &path, const char *format, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    // max(1, size - 1) avoids dividing by zero for a one-pixel side and lets the last column reach
    // 255: width 64 gives 63 * 255 / 63 = 255.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 255 / std::max(1, width - 1), y * 255 / std::max(1, height - 1), 128));
    return image.save(path, format);
}

VQTestSmallFileSystem::VQTestSmallFileSystem(int kilobytes, bool readOnly)
{
    QTemporaryDir dir;
    // The folder must outlive this QTemporaryDir, which is destroyed when the constructor returns;
    // the destructor removes it instead.
    dir.setAutoRemove(false);
    m_path = dir.path();
    QStringList options{QStringLiteral("size=%1k").arg(kilobytes)};
    if (readOnly)
        options << QStringLiteral("ro");
    // mount's exit status sets m_mounted; 32 kilobytes read-only runs mount -t tmpfs -o
    // size=32k,ro tmpfs with the folder's path.
    m_mounted = QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"),
                                                            QStringLiteral("-o"), options.join(QLatin1Char(',')),
                                                            QStringLiteral("tmpfs"), m_path}) == 0;
}

VQTestSmallFileSystem::~VQTestSmallFileSystem()
{
    if (m_mounted)
        QProcess::execute(QStringLiteral("umount"), {m_path});
    QDir(m_path).removeRecursively();
}

bool VQTestSmallFileSystem::setReadOnly(bool readOnly)
{
    return m_mounted
           && QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-o"),
                                                          readOnly ? QStringLiteral("remount,ro") : QStringLiteral("remount,rw"),
                                                          m_path}) == 0;
}

VQTestContainer::VQTestContainer()
{
    VQContainer::setContainerPathOverride(m_dir.path());
}

VQTestContainer::~VQTestContainer()
{
    VQContainer::setContainerPathOverride(QString());
}
