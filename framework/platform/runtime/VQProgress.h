#pragma once

// Progress of a piece of work counted in units: total, completed (safe to advance from
// several threads at once), and cancellation with a handler.

#include "base/VQExport.h"

#include <QtGlobal>

#include <atomic>
#include <functional>
#include <mutex>

class QUILLCORE_EXPORT VQProgress
{
public:
    explicit VQProgress(qint64 totalUnitCount);

    qint64 totalUnitCount() const { return m_total; }
    qint64 completedUnitCount() const { return m_completed.load(); }
    // Adds one unit; answers the new count.
    qint64 completeUnit();
    double fractionCompleted() const;

    // The handler runs once, on the thread that cancels.
    void setCancellationHandler(std::function<void()> handler);
    void cancel();
    bool isCancelled() const { return m_cancelled.load(); }

private:
    const qint64 m_total;
    std::atomic<qint64> m_completed{0};
    std::atomic<bool> m_cancelled{false};
    std::mutex m_mutex; // guards m_handler
    std::function<void()> m_handler;
};
