#pragma once

// Runs blocks one after another, in the order they were sent, on a thread of its own.

#include "base/VQExport.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class QUILLCORE_EXPORT VQSerialQueue
{
public:
    VQSerialQueue();
    // Runs what is queued, then stops the thread.
    ~VQSerialQueue();

    VQSerialQueue(const VQSerialQueue &) = delete;
    VQSerialQueue &operator=(const VQSerialQueue &) = delete;

    void async(std::function<void()> block);
    // Blocks until everything sent so far has run (not to be called from a block).
    void waitForDone();

private:
    void run();

    std::mutex m_mutex; // guards everything below
    std::condition_variable m_changed;
    std::deque<std::function<void()>> m_blocks;
    bool m_running = false;
    bool m_stopping = false;
    std::thread m_thread;
};
