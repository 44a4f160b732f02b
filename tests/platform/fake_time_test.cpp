/*
 * Tests a fake clock whose Sleep moves virtual time forward and fires due timers in time order,
 * each callback seeing the time of its own tick.
 */
#include "platform/FakeTime.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

TEST(FakeTime, SleepFiresDueTimersInOrderAndMovesTheClock)
{
    platform::FakeTime time;
    auto fast = time.CreateTimer();
    auto slow = time.CreateTimer();
    std::vector<std::pair<char, long>> ticks;
    fast->Start(25ms, [&] { ticks.emplace_back('f', static_cast<long>(time.Elapsed().count())); });
    slow->Start(60ms, [&] { ticks.emplace_back('s', static_cast<long>(time.Elapsed().count())); });
    // The 25 ms timer ticks at 25, 50, 75 and 100; the 60 ms one ticks only at 60.
    time.Sleep(100ms);
    const std::vector<std::pair<char, long>> expected{{'f', 25}, {'f', 50}, {'s', 60}, {'f', 75}, {'f', 100}};
    EXPECT_EQ(ticks, expected);
    // Now counts days from 45292.0, so the 100 ms sleep adds 0.1 / 86400.
    EXPECT_NEAR(time.Now() - 45292.0, 0.1 / 86400.0, 1e-12);
}

TEST(FakeTime, TimerStoppedInsideItsTickDoesNotFireAgain)
{
    platform::FakeTime time;
    auto timer = time.CreateTimer();
    int count = 0;
    timer->Start(10ms, [&] {
        if (++count == 2)
            timer->Stop();
    });
    // Of the hundred 10 ms ticks in one second, only two may run.
    time.Sleep(1s);
    EXPECT_EQ(count, 2);
    EXPECT_FALSE(timer->IsActive());
}

