/*
 * Items go out in chunks of chunk_ (the last may be shorter) through one counter, next_, shared by
 * helpers and the waiting walk, so each chunk runs once; done_ flags each finished chunk, and
 * Ready checks those flags in chunk order.
 */
#include "chart/render/WorkAhead.h"

#include <algorithm>
#include <system_error>

namespace chart {

// Example: count 250 and chunk 100 give chunks_ = (250 + 99) / 100 = 3.
WorkAhead::WorkAhead(std::size_t count, std::size_t chunk, std::size_t helpers, Job job)
    : count_(count), chunk_(std::max<std::size_t>(1, chunk)), chunks_((count + chunk_ - 1) / chunk_),
      job_(std::move(job)), done_(std::make_unique<std::atomic<bool>[]>(chunks_))
{
    for (std::size_t i = 0; i < std::min(helpers, chunks_); ++i) {
        try {
            helpers_.emplace_back([this] {
                while (!stop_.load(std::memory_order_relaxed) && TakeChunk()) {
                }
            });
        } catch (const std::system_error&) {
            break;  // no thread to be had: the walk does the chunks
        }
    }
}

WorkAhead::~WorkAhead()
{
    Stop();
}

bool WorkAhead::TakeChunk()
{
    const std::size_t c = next_.fetch_add(1, std::memory_order_relaxed);
    if (c >= chunks_)
        return false;
    job_(c * chunk_, std::min(count_, (c + 1) * chunk_));
    done_[c].store(true, std::memory_order_release);
    done_[c].notify_all();
    return true;
}

void WorkAhead::Ready(std::size_t end)
{
    for (; readyChunks_ < chunks_ && readyChunks_ * chunk_ < end; ++readyChunks_) {
        std::atomic<bool>& done = done_[readyChunks_];
        // Rather than wait, the walk runs the next untaken chunk, which may lie later than this
        // one; it sleeps on the flag only once every chunk is taken.
        while (!done.load(std::memory_order_acquire)) {
            if (!TakeChunk())
                done.wait(false, std::memory_order_acquire);
        }
    }
}

} // namespace chart
