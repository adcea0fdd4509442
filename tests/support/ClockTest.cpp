#include "support/Clock.h"

#include <gtest/gtest.h>

#include <memory>

using namespace talvora;

TEST(VirtualClock, FiresTimersInTimeOrderWithoutWaiting)
{
    VirtualClock clock;
    QObject owner;
    std::vector<std::pair<qint64, char>> fired;
    ClockTimer* a = clock.createTimer(&owner);
    ClockTimer* b = clock.createTimer(&owner);
    QObject::connect(a, &ClockTimer::timeout, [&] { fired.emplace_back(clock.nowMs(), 'a'); });
    QObject::connect(b, &ClockTimer::timeout, [&] { fired.emplace_back(clock.nowMs(), 'b'); });
    a->start(300);
    b->setSingleShot(true);
    b->start(400);
    clock.advance(1000);
    const std::vector<std::pair<qint64, char>> expected{{300, 'a'}, {400, 'b'}, {600, 'a'}, {900, 'a'}};
    EXPECT_EQ(fired, expected);
    EXPECT_EQ(clock.nowMs(), 1000);
    EXPECT_TRUE(a->isActive());
    EXPECT_FALSE(b->isActive());
}

TEST(VirtualClock, RestartAndStopFromAHandler)
{
    VirtualClock clock;
    QObject owner;
    ClockTimer* t = clock.createTimer(&owner);
    int count = 0;
    QObject::connect(t, &ClockTimer::timeout, [&] {
        if (++count == 2)
            t->stop();
    });
    t->start(100);
    clock.advance(50);
    t->start(); // restarting counts the interval from now
    clock.advance(99);
    EXPECT_EQ(count, 0);
    clock.advance(1);
    EXPECT_EQ(count, 1);
    EXPECT_FALSE(clock.advanceToNext() && count != 2);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(clock.activeTimerCount(), 0);
    EXPECT_FALSE(clock.advanceToNext());
}

TEST(VirtualClock, SingleShotHelperAndDestroyedTimers)
{
    VirtualClock clock;
    int calls = 0;
    {
        auto context = std::make_unique<QObject>();
        clock.singleShot(10, context.get(), [&] { ++calls; });
        clock.singleShot(20, context.get(), [&] { ++calls; });
        clock.advance(15);
    }
    clock.advance(100);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(clock.activeTimerCount(), 0);
    EXPECT_TRUE(clock.advanceUntil([&] { return true; }, 0));
    EXPECT_FALSE(clock.advanceUntil([&] { return false; }, 500));
    EXPECT_EQ(clock.nowMs(), 615);
}
