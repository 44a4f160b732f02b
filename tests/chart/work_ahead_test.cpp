// Work done ahead of a walk: every item exactly once, all items before end
// done when Ready(end) returns (with helpers, without any, and when the walk
// stops early), whatever the chunk size.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "chart/render/WorkAhead.h"

namespace {

TEST(WorkAhead, EveryItemOnceAndReadyInOrder)
{
    struct Case {
        std::size_t count, chunk, helpers;
    };
    const Case cases[] = {{0, 4, 3}, {1, 4, 0}, {10, 3, 2}, {10, 3, 0}, {7, 100, 3}, {100000, 1000, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " items in chunks of " + std::to_string(c.chunk) + ", " +
                     std::to_string(c.helpers) + " helpers");
        std::vector<std::atomic<int>> times(c.count);
        chart::WorkAhead work(c.count, c.chunk, c.helpers, [&](std::size_t from, std::size_t to) {
            for (std::size_t i = from; i < to; ++i)
                times[i].fetch_add(1);
        });
        // The walk asks for a few items at a time, as far as each chunk's end.
        for (std::size_t end = 1; end <= c.count; end += 1 + end / 3) {
            work.Ready(end);
            for (std::size_t i = 0; i < end; ++i)
                ASSERT_EQ(times[i].load(), 1) << "item " << i << " before " << end;
        }
        work.Ready(c.count);
        for (std::size_t i = 0; i < c.count; ++i)
            ASSERT_EQ(times[i].load(), 1) << "item " << i;
    }
}

TEST(WorkAhead, AWalkThatStopsEarlyEndsItsHelpers)
{
    constexpr std::size_t kItems = 1'000'000;
    std::atomic<std::size_t> done{0};
    {
        chart::WorkAhead work(kItems, 100, 3, [&](std::size_t from, std::size_t to) {
            std::this_thread::sleep_for(std::chrono::microseconds(100));
            done += to - from;
        });
        work.Ready(50);
    }
    // Gone without doing the rest (a third of a second of chunks): each
    // helper ended after the chunk it was on, and nothing runs on.
    const std::size_t afterEnd = done.load();
    EXPECT_GE(afterEnd, 100u);
    EXPECT_LT(afterEnd, kItems);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(done.load(), afterEnd);
}

} // namespace
