/*
 * Serves the model to the in-process port. Every host call takes the mutex and reads the clock, so
 * only one caller touches the model and the queue at a time. A write queues its replies from its
 * own arrival time, and reads return only the bytes due by the current time.
 */
#include "sim/rez500/Rez500StreamPeer.h"

namespace rez500sim {

Rez500StreamPeer::Rez500StreamPeer(Rez500Config config, const platform::Clock& clock, bool paced)
    : clock_(clock), model_(std::move(config), clock), queue_(paced)
{
}

void Rez500StreamPeer::HostWrite(std::string_view bytes)
{
    std::lock_guard lock(mutex_);
    // After an unplug, writes are dropped and the model sees nothing more.
    if (unplugged_)
        return;
    const platform::MonoTime arrival = clock_.Monotonic();
    // The request's size goes with each reply so that a paced queue can add the request's own line
    // time.
    for (const Reply& reply : model_.Receive(bytes))
        queue_.Add(reply, arrival, bytes.size());
}

std::size_t Rez500StreamPeer::HostAvailable()
{
    std::lock_guard lock(mutex_);
    return queue_.CountDue(clock_.Monotonic());
}

std::string Rez500StreamPeer::HostRead(std::size_t max)
{
    std::lock_guard lock(mutex_);
    return queue_.TakeDue(clock_.Monotonic(), max);
}

void Rez500StreamPeer::HostDiscard()
{
    std::lock_guard lock(mutex_);
    queue_.DropDue(clock_.Monotonic());
}

bool Rez500StreamPeer::Connected()
{
    std::lock_guard lock(mutex_);
    // The unplug latches: once the queued unplug is due, later calls stay disconnected.
    if (!unplugged_ && queue_.UnplugDue(clock_.Monotonic()))
        unplugged_ = true;
    return !unplugged_;
}

void Rez500StreamPeer::Unplug()
{
    std::lock_guard lock(mutex_);
    unplugged_ = true;
}

} // namespace rez500sim
