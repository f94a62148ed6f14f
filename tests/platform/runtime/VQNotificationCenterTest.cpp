/*
 * Tests the default VQNotificationCenter. An observer receives only notifications of its own name,
 * with the posted object carried in a std::any. Main-queue posts arrive later, while the loop
 * spins. An observer ends when its token is reset or destroyed, or when its owning QObject is
 * deleted. Further cases remove observers from inside a delivery, and add and remove them on one
 * thread while another thread keeps posting.
 */
#include "TestSupport.h"
#include "runtime/VQNotificationCenter.h"

#include <gtest/gtest.h>

#include <QObject>

#include <atomic>
#include <thread>

TEST(NotificationCenter, DeliversByNameWithObject)
{
    auto &center = VQNotificationCenter::defaultCenter();
    int hits = 0;
    int received = 0;
    auto token = center.addObserver("test-a", [&](const VQNotification &n) {
        ++hits;
        received = std::any_cast<int>(n.object);
    });
    center.postNotification("test-a", 42);
    center.postNotification("test-b", 7);
    EXPECT_EQ(hits, 1);
    EXPECT_EQ(received, 42);

    center.postNotificationOnMainQueue("test-a", 9);
    EXPECT_EQ(hits, 1);
    ASSERT_TRUE(VQTestSpinUntil([&] { return hits == 2; }));
    EXPECT_EQ(received, 9);

    token.reset();
    center.postNotification("test-a", 1);
    EXPECT_EQ(hits, 2);
}

TEST(NotificationCenter, ObserversGoAwayWithTheirOwner)
{
    auto &center = VQNotificationCenter::defaultCenter();
    int hits = 0;
    {
        VQNotificationToken scoped = center.addObserver("test-owner", [&](const VQNotification &) { ++hits; });
        center.postNotification("test-owner");
    }
    auto *owner = new QObject;
    center.addObserver(owner, "test-owner", [&](const VQNotification &) { ++hits; });
    center.postNotification("test-owner");
    delete owner;
    center.postNotification("test-owner");
    // Two hits are expected: one from the scoped token before its block ended, and one from the
    // owner's observer before delete. The post after delete reaches neither.
    EXPECT_EQ(hits, 2);
}

TEST(NotificationCenter, RemovalDuringPostingIsSafe)
{
    auto &center = VQNotificationCenter::defaultCenter();
    // An observer that removes itself (and another) while being called.
    VQNotificationToken second;
    int secondHits = 0;
    VQNotificationToken first = center.addObserver("test-self", [&](const VQNotification &) {
        first.reset();
        second.reset();
    });
    second = center.addObserver("test-self", [&](const VQNotification &) { ++secondHits; });
    center.postNotification("test-self");
    center.postNotification("test-self");
    // Both posts leave secondHits at 0, so the first observer's removal of second must take effect
    // before second is reached within the same post.
    EXPECT_EQ(secondHits, 0);

    // Posting on one thread while observers come and go on another.
    std::atomic<bool> stop{false};
    std::atomic<int> calls{0};
    std::thread poster([&] {
        while (!stop)
            center.postNotification("test-race");
    });
    for (int i = 0; i < 2000; ++i) {
        auto payload = std::make_shared<int>(i);
        // Each token is destroyed at the end of its iteration, so every observer is added and
        // removed at once while the poster thread keeps posting.
        VQNotificationToken token = center.addObserver("test-race", [payload, &calls](const VQNotification &) {
            calls += *payload >= 0;
        });
    }
    stop = true;
    poster.join();
    SUCCEED() << calls.load() << " deliveries";
}
