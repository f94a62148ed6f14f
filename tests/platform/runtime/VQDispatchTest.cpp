/*
 * Tests the dispatch queues and VQDispatchTimer from the main thread. Main-queue blocks run only
 * once the event loop turns, in the order they were queued, and on the main thread even when sent
 * from elsewhere. Global blocks run off the main thread, and afterMain waits out its delay. A
 * timer fires off the main thread until it is cancelled, and destroying it waits for a handler
 * that is already running.
 */
#include "TestSupport.h"
#include "runtime/VQDispatch.h"
#include "runtime/VQDispatchTimer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <thread>
#include <vector>

TEST(Dispatch, MainQueueRunsLaterInOrderOnTheMainThread)
{
    std::vector<int> order;
    bool onMain = true;
    // onMain is and-ed in, so a single block run off the main thread leaves it false for good.
    VQDispatch::asyncMain([&] { order.push_back(1); onMain = onMain && VQDispatch::isMainThread(); });
    VQDispatch::asyncMain([&] { order.push_back(2); });
    EXPECT_TRUE(order.empty()); // not before the current turn ends

    // Blocks sent from another thread arrive on the main thread too.
    std::thread([&] {
        VQDispatch::asyncMain([&] { order.push_back(3); onMain = onMain && VQDispatch::isMainThread(); });
    }).join();
    // The thread was joined, so block 3 is already queued behind 1 and 2 before this spin starts,
    // which is why the order 1, 2, 3 is expected.
    ASSERT_TRUE(VQTestSpinUntil([&] { return order.size() == 3; }));
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(onMain);
}

TEST(Dispatch, GlobalQueueAndDelays)
{
    std::atomic<bool> offMain{false};
    std::atomic<bool> ran{false};
    VQDispatch::asyncGlobal([&] {
        offMain = !VQDispatch::isMainThread();
        ran = true;
    });
    ASSERT_TRUE(VQTestSpinUntil([&] { return ran.load(); }));
    EXPECT_TRUE(offMain);

    bool delayed = false;
    VQDispatch::afterMain(80, [&] { delayed = true; });
    // 30 ms falls short of the 80 ms delay, so the block must not have run yet.
    VQTestSpin(30);
    EXPECT_FALSE(delayed);
    EXPECT_TRUE(VQTestSpinUntil([&] { return delayed; }));
}

TEST(DispatchTimer, RepeatsOffTheMainThreadUntilCancelled)
{
    std::atomic<int> firings{0};
    std::atomic<bool> offMain{true};
    VQDispatchTimer timer(std::chrono::milliseconds(20), std::chrono::milliseconds(5), [&] {
        offMain = offMain && QThread::currentThread() != QCoreApplication::instance()->thread();
        ++firings;
    });
    timer.start();
    ASSERT_TRUE(VQTestSpinUntil([&] { return firings >= 3; }));
    EXPECT_TRUE(offMain);
    timer.cancel();
    EXPECT_FALSE(timer.isActive());
    const int after = firings;
    VQTestSpin(80);
    EXPECT_EQ(firings, after);
}

TEST(DispatchTimer, CancelWaitsForARunningHandler)
{
    std::atomic<bool> inHandler{false};
    std::atomic<bool> finished{false};
    auto timer = std::make_unique<VQDispatchTimer>(std::chrono::milliseconds(1000), std::chrono::milliseconds(0), [&] {
        inHandler = true;
        QThread::msleep(100);
        finished = true;
    });
    timer->start();
    ASSERT_TRUE(VQTestSpinUntil([&] { return inHandler.load(); }));
    // This destroys the timer while the handler is in its 100 ms sleep; finished can be true on
    // the next line only if destruction waited for the handler to return.
    timer.reset(); // destroys while the handler sleeps
    EXPECT_TRUE(finished);
}
