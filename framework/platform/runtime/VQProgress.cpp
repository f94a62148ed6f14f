/*
 * Counts completed units atomically against a total clamped at zero; cancellation runs the handler
 * at most once.
 */
#include "runtime/VQProgress.h"

#include <algorithm>

VQProgress::VQProgress(qint64 totalUnitCount) : m_total(std::max<qint64>(0, totalUnitCount)) {}

qint64 VQProgress::completeUnit()
{
    return ++m_completed;
}

double VQProgress::fractionCompleted() const
{
    // A total of 0 answers 0, and 5 of 4 is capped at 1.0.
    return m_total > 0 ? std::min(1.0, double(m_completed.load()) / double(m_total)) : 0.0;
}

void VQProgress::setCancellationHandler(std::function<void()> handler)
{
    std::lock_guard lock(m_mutex);
    m_handler = std::move(handler);
}

void VQProgress::cancel()
{
    // Only the first cancel goes on, and the handler runs outside the lock.
    if (m_cancelled.exchange(true))
        return;
    std::function<void()> handler;
    {
        std::lock_guard lock(m_mutex);
        handler = std::move(m_handler);
    }
    if (handler)
        handler();
}
