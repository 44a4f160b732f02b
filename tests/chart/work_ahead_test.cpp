// Work done ahead of a walk: every item exactly once, all items before end
// done when Ready(end) returns (with helpers, without any, and when the walk
// stops early), whatever the chunk size.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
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

// Holds every chunk a helper takes, except the first one, until the test
// opens it; the walk's own chunks pass.
class HelperGate {
public:
    explicit HelperGate(std::size_t chunk) : chunk_(chunk) {}

    void Pass(std::size_t from)
    {
        if (std::this_thread::get_id() == walk_ || from < chunk_)
            return;
        std::unique_lock lock(mutex_);
        ++held_;
        changed_.notify_all();
        changed_.wait(lock, [this] { return open_; });
    }
    // True once `helpers` wait at the gate (a minute only ends a hang).
    bool WaitHeld(std::size_t helpers)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::minutes(1), [&] { return held_ == helpers; });
    }
    void Open()
    {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }

private:
    const std::thread::id walk_ = std::this_thread::get_id();
    const std::size_t chunk_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t held_ = 0;
    bool open_ = false;
};

// A walk that stops early: each helper ends after the chunk it was on, and
// nothing runs on once the work is gone.
TEST(WorkAhead, AWalkThatStopsEarlyEndsItsHelpers)
{
    constexpr std::size_t kItems = 1'000'000, kChunk = 100, kHelpers = 3;
    std::atomic<std::size_t> done{0};
    HelperGate gate(kChunk);
    std::size_t beforeTheStop = 0;
    {
        chart::WorkAhead work(kItems, kChunk, kHelpers, [&](std::size_t from, std::size_t to) {
            gate.Pass(from);
            done += to - from;
        });
        // Leaving the walk stops it first, then lets the held chunks go.
        struct StopThenOpen {
            chart::WorkAhead& work;
            HelperGate& gate;
            ~StopThenOpen()
            {
                work.Stop();
                gate.Open();
            }
        } leave{work, gate};
        work.Ready(50);
        ASSERT_TRUE(gate.WaitHeld(kHelpers));
        beforeTheStop = done.load();
        EXPECT_GE(beforeTheStop, kChunk);
    }
    const std::size_t afterEnd = done.load();
    EXPECT_EQ(afterEnd, beforeTheStop + kHelpers * kChunk) << "each helper did the chunk it was on, no other";
    EXPECT_LT(afterEnd, kItems);
}

} // namespace
