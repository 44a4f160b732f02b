#pragma once
// The small byte-stream interface the serial port class talks to: a real
// device through termios, or an in-process stream for tests. The protocol
// code above it never knows which one it has.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Seams.h"

namespace comm {

// The line settings a port can be given. Codes follow the program's port
// class: parity 0 none, 1 odd, 2 even, 3 mark, 4 space; stop code 0 one,
// 1 one and a half, 2 two stop bits; DTR control 0 off, 1 on, 2 handshake;
// RTS control 0 off, 1 on, 2 handshake, 3 toggle.
struct LineSettings {
    std::int32_t baudRate = 0;
    std::uint8_t parity = 0;
    std::uint8_t dataBits = 0;
    std::uint8_t stopCode = 0;
    bool parityCheck = false;  // check the parity of received bytes
    bool ctsFlow = false;      // hold output while CTS is low
    bool xonXoffOut = false;   // obey XON/XOFF from the other side
    bool xonXoffIn = false;    // send XON/XOFF when the input fills
    std::uint8_t xonChar = 0;
    std::uint8_t xoffChar = 0;
    std::uint8_t dtrControl = 0;
    std::uint8_t rtsControl = 0;
};

// One open port. Every call returns at once, except AwaitInput.
class SerialDevice {
public:
    virtual ~SerialDevice() = default;
    // Blocks until `wakeAt` bytes are waiting (or the device hangs up) or
    // `timeout` of the sleeper's time has passed; true when it woke for the
    // device. It may come back early (with fewer bytes), and the caller
    // looks again. A port with a descriptor blocks in poll() on it, and the
    // line discipline wakes it only once the bytes are there (at most 255
    // at a time), so a block of data costs a wake-up or two instead of one
    // per byte that arrives; one without a descriptor sleeps a moment (a
    // millisecond), so input is seen that soon after it arrives.
    virtual bool AwaitInput(platform::Sleeper& sleeper, platform::Millis timeout, std::size_t wakeAt);
    // Applies the settings; false when the port refuses them (an unknown
    // speed, a character size the line cannot carry).
    virtual bool ApplySettings(const LineSettings& settings) = 0;
    // Replaces the fields the port knows with its actual state.
    virtual void ReadSettings(LineSettings& settings) = 0;
    // The device is still there and usable (false once it was pulled out or
    // the other end of a stream went away).
    virtual bool IsAlive() = 0;
    // Bytes waiting in the driver's input queue; nullopt when the query fails.
    virtual std::optional<std::size_t> InputQueue() = 0;
    // Reads up to max bytes that are already waiting; nullopt on failure.
    virtual std::optional<std::string> ReadAvailable(std::size_t max) = 0;
    // Writes all bytes (waiting briefly while the driver's queue is full).
    virtual bool WriteAll(std::string_view bytes) = 0;
    // Drops everything in the driver's input queue.
    virtual bool DiscardInput() = 0;
    virtual bool SetDtr(bool on) = 0;
    virtual bool SetRts(bool on) = 0;
    virtual bool SetBreak(bool on) = 0;
    // The DSR line; nullopt when the device has no modem lines.
    virtual std::optional<bool> Dsr() = 0;
};

// Why a port did not open.
enum class OpenFailure {
    None,
    Missing,   // no such device
    Busy,      // another program holds it
    NoAccess,  // this user may not open it (on Linux: not in the group "dialout")
};

// Opens port numbers. The device is opened for this process alone: a second
// open of the same port fails until the first is closed.
class SerialOpener {
public:
    virtual ~SerialOpener() = default;
    // nullptr when the port does not exist or cannot be opened; then
    // `failure` (when given) says why.
    virtual std::unique_ptr<SerialDevice> Open(int port, OpenFailure* failure = nullptr) = 0;
};

// Real devices: termios on the path that the port directory of the moment
// (REZ_COM_PORTS) gives for the port number.
SerialOpener& TermiosOpenerFromEnvironment();

} // namespace comm
