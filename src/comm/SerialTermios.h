#pragma once
// Serial ports on Linux: termios on a device file.
//
// The port is opened without becoming the controlling terminal, in raw mode
// (no echo, no line editing, no translation of CR, XON or ^C: block data
// holds every byte value), non-blocking, and for this process alone
// (TIOCEXCL keeps out other users; an flock also keeps out a second opener
// that has the rights to ignore TIOCEXCL). Reads and queue counts never
// wait; a wait for input blocks in poll() on the descriptor.

#include "comm/PortDirectory.h"
#include "comm/SerialBackend.h"

namespace comm {

class TermiosOpener final : public SerialOpener {
public:
    explicit TermiosOpener(PortDirectory directory) : directory_(std::move(directory)) {}
    std::unique_ptr<SerialDevice> Open(int port, OpenFailure* failure = nullptr) override;

    // Opens a device file directly (the port number only names it).
    static std::unique_ptr<SerialDevice> OpenPath(const std::string& path, OpenFailure* failure = nullptr);

private:
    PortDirectory directory_;
};

} // namespace comm
