/*
 * Sends std::function blocks to the Qt main thread's event loop or to the global thread pool.
 * asyncMain posts a queued call on the application object. afterMain goes through asyncMain, so
 * its timer is created on the main thread. asyncGlobal passes the block to QThreadPool.
 */
#include "runtime/VQDispatch.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QRunnable>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

namespace {

bool ensureApplication()
{
    if (QCoreApplication::instance())
        return true;
    qWarning("VQDispatch: no application object; main-queue block dropped");
    return false;
}

} // namespace

void VQDispatch::asyncMain(Block block)
{
    if (!block || !ensureApplication())
        return;
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(block), Qt::QueuedConnection);
}

void VQDispatch::afterMain(int delayMs, Block block)
{
    if (!block || !ensureApplication())
        return;
    // Starting the timer inside a main-queue block ties it to the main loop even when the caller
    // is a worker. Negative delays become 0.
    asyncMain([delayMs, block = std::move(block)]() mutable {
        QTimer::singleShot(std::max(0, delayMs), QCoreApplication::instance(), std::move(block));
    });
}

void VQDispatch::asyncGlobal(Block block)
{
    if (!block)
        return;
    QThreadPool::globalInstance()->start(std::move(block));
}

bool VQDispatch::isMainThread()
{
    auto *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}
