/*
 * Turns attached in-process peers into openable serial devices. StreamOpener keeps, per port, a
 * peer and a shared in-use flag. Open claims the flag and hands out a StreamDevice that forwards
 * reads, writes and discards to the peer, and the device's destructor releases the flag. The
 * device's queue, read and write calls fail once the peer reports itself disconnected.
 */
#include "comm/SerialStream.h"

namespace comm {

namespace {

class StreamDevice final : public SerialDevice {
public:
    StreamDevice(std::shared_ptr<SerialStreamPeer> peer, std::shared_ptr<std::atomic<bool>> inUse)
        : peer_(std::move(peer)), inUse_(std::move(inUse))
    {
    }
    // Clearing the shared flag lets the next Open of this port succeed. The device holds its own
    // reference to the flag.
    ~StreamDevice() override { *inUse_ = false; }
    StreamDevice(const StreamDevice&) = delete;
    StreamDevice& operator=(const StreamDevice&) = delete;

    bool ApplySettings(const LineSettings& settings) override
    {
        // Refuse what no serial line can carry, as a driver would.
        if (settings.baudRate <= 0 || settings.dataBits < 5 || settings.dataBits > 8 || settings.parity > 4)
            return false;
        // Settings are only stored, so ReadSettings returns exactly the last accepted set, and a
        // refused set leaves the old one in place.
        settings_ = settings;
        return true;
    }
    void ReadSettings(LineSettings& settings) override { settings = settings_; }
    bool IsAlive() override { return peer_->Connected(); }
    std::optional<std::size_t> InputQueue() override
    {
        if (!peer_->Connected())
            return std::nullopt;
        return peer_->HostAvailable();
    }
    std::optional<std::string> ReadAvailable(std::size_t max) override
    {
        if (!peer_->Connected())
            return std::nullopt;
        return peer_->HostRead(max);
    }
    bool WriteAll(std::string_view bytes) override
    {
        if (!peer_->Connected())
            return false;
        peer_->HostWrite(bytes);
        return true;
    }
    bool DiscardInput() override
    {
        // The discard happens even when disconnected, and false is returned in that case.
        peer_->HostDiscard();
        return peer_->Connected();
    }
    // The peer has no modem lines, so these change nothing and succeed whenever the peer is
    // connected.
    bool SetDtr(bool) override { return peer_->Connected(); }
    bool SetRts(bool) override { return peer_->Connected(); }
    bool SetBreak(bool) override { return peer_->Connected(); }
    std::optional<bool> Dsr() override { return std::nullopt; }

private:
    std::shared_ptr<SerialStreamPeer> peer_;
    std::shared_ptr<std::atomic<bool>> inUse_;
    LineSettings settings_;
};

} // namespace

void StreamOpener::Attach(int port, std::shared_ptr<SerialStreamPeer> peer)
{
    std::lock_guard lock(mutex_);
    // Attaching again replaces the peer but keeps the in-use flag, so a device still open on the
    // old peer keeps the port Busy.
    ports_[port].peer = std::move(peer);
}

std::unique_ptr<SerialDevice> StreamOpener::Open(int port, OpenFailure* failure)
{
    std::lock_guard lock(mutex_);
    auto it = ports_.find(port);
    const auto fail = [failure](OpenFailure why) {
        if (failure)
            *failure = why;
        return nullptr;
    };
    if (it == ports_.end() || !it->second.peer || !it->second.peer->Connected())
        return fail(OpenFailure::Missing);
    bool expectedFree = false;
    // The flag is atomic because a device's destructor clears it without taking this mutex. The
    // exchange sets it only if it was false.
    if (!it->second.inUse->compare_exchange_strong(expectedFree, true))
        return fail(OpenFailure::Busy);
    return std::make_unique<StreamDevice>(it->second.peer, it->second.inUse);
}

} // namespace comm
