#pragma once
// Serial ports that live inside the process: the other end is an object
// (a device model in tests and demos) instead of a wire. Opening follows the
// rules of a real port: a port with nothing attached does not exist, and a
// port opens once at a time.

#include <atomic>
#include <map>
#include <memory>
#include <mutex>

#include "comm/SerialBackend.h"

namespace comm {

// The far end of an in-process port, seen from the program's side.
class SerialStreamPeer {
public:
    virtual ~SerialStreamPeer() = default;
    // Bytes the program writes to the device.
    virtual void HostWrite(std::string_view bytes) = 0;
    // Bytes from the device that have arrived by now.
    virtual std::size_t HostAvailable() = 0;
    virtual std::string HostRead(std::size_t max) = 0;
    // Drops the bytes that have arrived by now (bytes still on their way
    // arrive later, as on a wire).
    virtual void HostDiscard() = 0;
    // False once the device is gone (pulled out).
    virtual bool Connected() = 0;
};

class StreamOpener final : public SerialOpener {
public:
    void Attach(int port, std::shared_ptr<SerialStreamPeer> peer);
    std::unique_ptr<SerialDevice> Open(int port, OpenFailure* failure = nullptr) override;

private:
    struct Entry {
        std::shared_ptr<SerialStreamPeer> peer;
        std::shared_ptr<std::atomic<bool>> inUse = std::make_shared<std::atomic<bool>>(false);
    };
    std::mutex mutex_;
    std::map<int, Entry> ports_;
};

} // namespace comm
