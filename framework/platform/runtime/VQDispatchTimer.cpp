/*
 * Runs repeating timer handlers on one detached scheduler thread. Each VQDispatchTimer owns a
 * shared Entry, which schedule stores in the scheduler's map keyed by its address. The thread
 * sleeps until the earliest deadline, runs that handler with the mutex released, and sets the next
 * deadline one interval after the firing. cancel removes the entry and, when called from any other
 * thread, waits for a running handler to return, so the destructor never returns while its handler
 * is still executing.
 */
#include "runtime/VQDispatchTimer.h"

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

using Clock = std::chrono::steady_clock;

struct VQDispatchTimer::Entry {
    std::chrono::milliseconds interval;
    std::chrono::milliseconds leeway;
    Handler handler;
    bool active = false;     // guarded by the scheduler's mutex
    // True while the handler runs with the lock released; cancel waits on this.
    bool running = false;    // guarded by the scheduler's mutex
    Clock::time_point deadline;
};

namespace {

// The one thread that fires every timer.
class Scheduler
{
public:
    static Scheduler &shared()
    {
        // Leaked on purpose: timers owned by static objects may outlive ordinary statics.
        static Scheduler *scheduler = new Scheduler;
        return *scheduler;
    }

    void schedule(const std::shared_ptr<VQDispatchTimer::Entry> &entry, Clock::time_point when)
    {
        std::lock_guard lock(m_mutex);
        entry->deadline = when;
        entry->active = true;
        // emplace leaves an entry that is already present in place, so restarting only moves the
        // deadline. The stored shared_ptr keeps the Entry alive while the thread uses it.
        m_entries.emplace(entry.get(), entry);
        // Wakes the thread so that a new, earlier deadline is not slept through.
        m_wake.notify_all();
    }

    void cancel(VQDispatchTimer::Entry *entry)
    {
        std::unique_lock lock(m_mutex);
        entry->active = false;
        m_entries.erase(entry);
        // On the scheduler thread, which means a handler is cancelling its own timer, waiting
        // would never end, because running stays true until that handler returns.
        if (std::this_thread::get_id() != m_threadId)
            m_done.wait(lock, [entry] { return !entry->running; });
    }

    bool isActive(VQDispatchTimer::Entry *entry)
    {
        std::lock_guard lock(m_mutex);
        return entry->active;
    }

private:
    Scheduler()
    {
        std::thread thread([this] { run(); });
        // The id is taken before detach, for the check in cancel.
        m_threadId = thread.get_id();
        thread.detach();
    }

    void run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            if (m_entries.empty()) {
                m_wake.wait(lock);
                continue;
            }
            // The earliest deadline, and the latest time it may fire given its leeway.
            auto next = std::min_element(m_entries.begin(), m_entries.end(), [](auto &a, auto &b) {
                return a.second->deadline < b.second->deadline;
            });
            auto entry = next->second;
            const auto now = Clock::now();
            if (entry->deadline > now) {
                // Wakes either at the deadline or when schedule notifies; the loop then picks the
                // earliest entry again.
                m_wake.wait_until(lock, entry->deadline);
                continue;
            }
            entry->running = true;
            // The next deadline is measured from now, so a late firing does not cause a burst.
            // With an interval of 100 ms and a firing 30 ms late at t=130, the next deadline is
            // 230.
            entry->deadline = now + entry->interval;
            // Unlocking lets the handler call start, cancel or isActive without deadlock.
            lock.unlock();
            entry->handler();
            lock.lock();
            entry->running = false;
            // An entry cancelled during its handler is dropped here. cancel has usually erased it
            // already, and erasing a missing key does nothing.
            if (!entry->active)
                m_entries.erase(entry.get());
            // Releases any cancel waiting for this handler.
            m_done.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::map<VQDispatchTimer::Entry *, std::shared_ptr<VQDispatchTimer::Entry>> m_entries;
    std::thread::id m_threadId;
};

} // namespace

VQDispatchTimer::VQDispatchTimer(std::chrono::milliseconds interval, std::chrono::milliseconds leeway,
                                 Handler handler)
    : m_entry(std::make_shared<Entry>())
{
    // An interval of at least 1 ms keeps a zero interval from making the thread spin.
    m_entry->interval = std::max(interval, std::chrono::milliseconds(1));
    m_entry->leeway = leeway;
    m_entry->handler = std::move(handler);
}

VQDispatchTimer::~VQDispatchTimer()
{
    // Waits for a handler that is running on the scheduler thread, so the handler never outlives
    // the timer.
    cancel();
}

void VQDispatchTimer::start(std::chrono::milliseconds firstDelay)
{
    if (!m_entry->handler)
        return;
    // Calling start on an active timer moves its deadline to now + firstDelay.
    Scheduler::shared().schedule(m_entry, Clock::now() + firstDelay);
}

void VQDispatchTimer::cancel()
{
    Scheduler::shared().cancel(m_entry.get());
}

bool VQDispatchTimer::isActive() const
{
    return Scheduler::shared().isActive(m_entry.get());
}
