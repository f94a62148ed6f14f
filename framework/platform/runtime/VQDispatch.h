#pragma once

// Deferred and background work.
//
// The main queue is the Qt main thread's event loop: blocks sent there run in order, after
// the current turn of the loop, on the main thread. The global queue is Qt's global
// thread pool.

#include "base/VQExport.h"

#include <functional>

class QUILLCORE_EXPORT VQDispatch
{
public:
    using Block = std::function<void()>;

    // Runs block on the main thread after the current turn of its event loop. Dropped,
    // with a log line, when no application object exists.
    static void asyncMain(Block block);
    // Runs block on the main thread after at least delayMs milliseconds.
    static void afterMain(int delayMs, Block block);
    // Runs block on a thread of the global pool.
    static void asyncGlobal(Block block);
    // Whether the caller is on the main thread.
    static bool isMainThread();
};
