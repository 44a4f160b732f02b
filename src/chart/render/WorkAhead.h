#pragma once
// Work on the items 0 .. count - 1 of a walk done ahead of it, while it goes
// on: helper threads take chunks of items in order, and the walk waits only
// for a chunk it has reached and no helper has finished. When no helper is
// left to take the next chunk, the waiting walk does chunks itself, so the
// work gets done with no helper at all.
//
// The job must be safe to run on different chunks at once; its results for
// the items before end are there once Ready(end) returns.

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace chart {

class WorkAhead {
public:
    using Job = std::function<void(std::size_t from, std::size_t to)>;

    WorkAhead(std::size_t count, std::size_t chunk, std::size_t helpers, Job job);
    // Helpers finish the chunk they are on and end.
    ~WorkAhead();
    WorkAhead(const WorkAhead&) = delete;
    WorkAhead& operator=(const WorkAhead&) = delete;

    // Returns once the items before end are done.
    void Ready(std::size_t end);
    // The walk goes no further: helpers take no chunk after the one they are
    // on (the destructor does this, then waits for them to end).
    void Stop() { stop_.store(true, std::memory_order_relaxed); }
    // The first item of the chunk after the one item lies in.
    std::size_t NextChunkStart(std::size_t item) const { return (item / chunk_ + 1) * chunk_; }

private:
    // Does the next chunk nobody has taken; false when none is left.
    bool TakeChunk();

    const std::size_t count_;
    const std::size_t chunk_;
    const std::size_t chunks_;
    const Job job_;
    std::atomic<std::size_t> next_{0};
    std::atomic<bool> stop_{false};
    std::unique_ptr<std::atomic<bool>[]> done_;
    std::size_t readyChunks_ = 0;  // chunks the walk has seen done
    std::vector<std::jthread> helpers_;  // last: ended before the rest goes
};

} // namespace chart
