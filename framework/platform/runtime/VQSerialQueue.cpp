/*
 * One worker thread pops blocks from a deque under m_mutex and runs them unlocked. m_changed wakes
 * the worker on new work or stop, and wakes waitForDone when the queue is empty and nothing is
 * running.
 */
#include "runtime/VQSerialQueue.h"

// m_thread is declared last, so every other member exists before run starts.
VQSerialQueue::VQSerialQueue() : m_thread([this] { run(); }) {}

VQSerialQueue::~VQSerialQueue()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void VQSerialQueue::async(std::function<void()> block)
{
    if (!block)
        return;
    {
        std::lock_guard lock(m_mutex);
        m_blocks.push_back(std::move(block));
    }
    m_changed.notify_all();
}

void VQSerialQueue::waitForDone()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_blocks.empty() && !m_running; });
}

void VQSerialQueue::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return !m_blocks.empty() || m_stopping; });
        // The worker returns only once the queue is empty, so the destructor drains the queue
        // first.
        if (m_blocks.empty())
            return; // stopping, and nothing left
        std::function<void()> block = std::move(m_blocks.front());
        m_blocks.pop_front();
        m_running = true;
        lock.unlock();
        block();
        lock.lock();
        m_running = false;
        m_changed.notify_all();
    }
}
