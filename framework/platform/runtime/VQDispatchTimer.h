#pragma once

// A repeating timer whose handler runs on a background thread.
//
// All timers share one scheduler thread; handlers run there one after another, so a
// handler should be short (post heavier work elsewhere). Leeway lets the scheduler fire
// up to that much late to coalesce wake-ups.

#include "base/VQExport.h"

#include <chrono>
#include <functional>
#include <memory>

class QUILLCORE_EXPORT VQDispatchTimer
{
public:
    using Handler = std::function<void()>;

    VQDispatchTimer(std::chrono::milliseconds interval, std::chrono::milliseconds leeway,
                    Handler handler);
    // Cancels the timer and waits for a running handler to finish.
    ~VQDispatchTimer();

    VQDispatchTimer(const VQDispatchTimer &) = delete;
    VQDispatchTimer &operator=(const VQDispatchTimer &) = delete;

    // Starts firing after firstDelay, then every interval.
    void start(std::chrono::milliseconds firstDelay = std::chrono::milliseconds(0));
    // Stops the timer. When it returns, the handler is not running (unless cancel is
    // called from the handler itself) and will not run again.
    void cancel();
    bool isActive() const;

    struct Entry;

private:
    std::shared_ptr<Entry> m_entry;
};
