#include "comm/SerialTermios.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <utility>

namespace comm {

namespace {

struct SpeedEntry {
    std::int32_t baud;
    speed_t code;
};

// The rates of the settings text that POSIX names; 128000 and 256000 have
// no termios code and are refused like any other rate the line cannot run.
constexpr std::array<SpeedEntry, 14> kSpeeds{{
    {110, B110}, {300, B300}, {600, B600}, {1200, B1200}, {2400, B2400},
    {4800, B4800}, {9600, B9600}, {19200, B19200}, {38400, B38400},
    {57600, B57600}, {115200, B115200}, {230400, B230400}, {460800, B460800},
    {921600, B921600},
}};

std::optional<speed_t> SpeedCode(std::int32_t baud)
{
    for (const auto& entry : kSpeeds) {
        if (entry.baud == baud)
            return entry.code;
    }
    return std::nullopt;
}

std::optional<std::int32_t> BaudOf(speed_t code)
{
    for (const auto& entry : kSpeeds) {
        if (entry.code == code)
            return entry.baud;
    }
    return std::nullopt;
}

bool SetCharacterSize(termios& t, std::uint8_t dataBits)
{
    t.c_cflag &= ~CSIZE;
    switch (dataBits) {
    case 5: t.c_cflag |= CS5; return true;
    case 6: t.c_cflag |= CS6; return true;
    case 7: t.c_cflag |= CS7; return true;
    case 8: t.c_cflag |= CS8; return true;
    default: return false;
    }
}

bool SetParity(termios& t, std::uint8_t parity)
{
    t.c_cflag &= ~(PARENB | PARODD | CMSPAR);
    switch (parity) {
    case 0: return true;
    case 1: t.c_cflag |= PARENB | PARODD; return true;
    case 2: t.c_cflag |= PARENB; return true;
    case 3: t.c_cflag |= PARENB | PARODD | CMSPAR; return true;
    case 4: t.c_cflag |= PARENB | CMSPAR; return true;
    default: return false;
    }
}

void SetFlag(tcflag_t& word, tcflag_t flag, bool on)
{
    if (on)
        word |= flag;
    else
        word &= ~flag;
}

class TermiosDevice final : public SerialDevice {
public:
    explicit TermiosDevice(int fd) : fd_(fd) {}
    // The exclusive mode stays on the terminal for as long as anyone else
    // holds it open (another program, the far side of a pseudo-terminal):
    // left on, it would refuse this user's next open of the port.
    ~TermiosDevice() override
    {
        ::ioctl(fd_, TIOCNXCL);
        ::close(fd_);
    }
    TermiosDevice(const TermiosDevice&) = delete;
    TermiosDevice& operator=(const TermiosDevice&) = delete;

    bool ApplySettings(const LineSettings& s) override
    {
        termios t{};
        if (::tcgetattr(fd_, &t) != 0)
            return false;
        ::cfmakeraw(&t);
        const auto speed = SpeedCode(s.baudRate);
        if (!speed || !SetCharacterSize(t, s.dataBits) || !SetParity(t, s.parity))
            return false;
        ::cfsetispeed(&t, *speed);
        ::cfsetospeed(&t, *speed);
        t.c_cflag |= CLOCAL | CREAD;
        SetFlag(t.c_cflag, CSTOPB, s.stopCode != 0);
        SetFlag(t.c_cflag, CRTSCTS, s.ctsFlow || s.rtsControl == 2);
        SetFlag(t.c_iflag, INPCK, s.parityCheck);
        SetFlag(t.c_iflag, IXON, s.xonXoffOut);
        SetFlag(t.c_iflag, IXOFF, s.xonXoffIn);
        t.c_cc[VSTART] = s.xonChar;
        t.c_cc[VSTOP] = s.xoffChar;
        t.c_cc[VMIN] = 0;
        t.c_cc[VTIME] = 0;
        if (::tcsetattr(fd_, TCSANOW, &t) != 0)
            return false;
        wakeCount_ = 0;
        // The modem lines follow the settings as far as the device has them;
        // a pseudo-terminal has none, which is no reason to refuse.
        SetDtr(s.dtrControl != 0);
        if (s.rtsControl != 2)
            SetRts(s.rtsControl != 0);
        return true;
    }

    void ReadSettings(LineSettings& s) override
    {
        termios t{};
        if (::tcgetattr(fd_, &t) != 0)
            return;
        if (const auto baud = BaudOf(::cfgetospeed(&t)))
            s.baudRate = *baud;
        switch (t.c_cflag & CSIZE) {
        case CS5: s.dataBits = 5; break;
        case CS6: s.dataBits = 6; break;
        case CS7: s.dataBits = 7; break;
        default: s.dataBits = 8; break;
        }
        if (!(t.c_cflag & PARENB))
            s.parity = 0;
        else if (t.c_cflag & CMSPAR)
            s.parity = (t.c_cflag & PARODD) ? 3 : 4;
        else
            s.parity = (t.c_cflag & PARODD) ? 1 : 2;
        // termios has one "more than one stop bit" flag: keep 1.5 as it was set.
        if (!(t.c_cflag & CSTOPB))
            s.stopCode = 0;
        else if (s.stopCode == 0)
            s.stopCode = 2;
        // CRTSCTS stands for both CTS output flow and RTS handshake.
        if (!(t.c_cflag & CRTSCTS))
            s.ctsFlow = false;
        else if (s.rtsControl != 2)
            s.ctsFlow = true;
        s.parityCheck = (t.c_iflag & INPCK) != 0;
        s.xonXoffOut = (t.c_iflag & IXON) != 0;
        s.xonXoffIn = (t.c_iflag & IXOFF) != 0;
        s.xonChar = t.c_cc[VSTART];
        s.xoffChar = t.c_cc[VSTOP];
    }

    bool IsAlive() override
    {
        // Not the modem lines: a pseudo-terminal has none, and on a USB
        // adapter each query is a USB transfer. A pulled adapter or a closed
        // pseudo-terminal master hangs the line up, which poll reports.
        termios t{};
        if (::tcgetattr(fd_, &t) != 0)
            return false;
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, 0) < 0)
            return false;
        return (p.revents & (POLLHUP | POLLERR | POLLNVAL)) == 0;
    }

    bool AwaitInput(platform::Sleeper& sleeper, platform::Millis timeout, std::size_t wakeAt) override
    {
        SetWakeCount(wakeAt);
        return sleeper.SleepUntilReadable(fd_, timeout);
    }

    std::optional<std::size_t> InputQueue() override
    {
        int count = 0;
        if (::ioctl(fd_, FIONREAD, &count) != 0 || count < 0)
            return std::nullopt;
        return static_cast<std::size_t>(count);
    }

    std::optional<std::string> ReadAvailable(std::size_t max) override
    {
        std::string bytes(max, '\0');
        const ssize_t n = ::read(fd_, bytes.data(), max);
        if (n < 0) {
            if (errno == EAGAIN || errno == EINTR)
                return std::string();
            return std::nullopt;
        }
        bytes.resize(static_cast<std::size_t>(n));
        return bytes;
    }

    bool WriteAll(std::string_view bytes) override
    {
        while (!bytes.empty()) {
            const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
            if (n > 0) {
                bytes.remove_prefix(static_cast<std::size_t>(n));
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && errno != EAGAIN)
                return false;
            // The driver's queue is full: give it a moment to drain.
            pollfd p{fd_, POLLOUT, 0};
            if (::poll(&p, 1, kWriteStallMs) <= 0 || (p.revents & (POLLHUP | POLLERR | POLLNVAL)))
                return false;
        }
        return true;
    }

    bool DiscardInput() override { return ::tcflush(fd_, TCIFLUSH) == 0; }

    bool SetDtr(bool on) override { return SetModemLine(TIOCM_DTR, on); }
    bool SetRts(bool on) override { return SetModemLine(TIOCM_RTS, on); }
    bool SetBreak(bool on) override { return ::ioctl(fd_, on ? TIOCSBRK : TIOCCBRK) == 0; }

    std::optional<bool> Dsr() override
    {
        int lines = 0;
        if (::ioctl(fd_, TIOCMGET, &lines) != 0)
            return std::nullopt;
        return (lines & TIOCM_DSR) != 0;
    }

private:
    static constexpr int kWriteStallMs = 500;
    static constexpr std::size_t kMaxWakeCount = 255;  // VMIN is one byte

    // With VTIME 0, poll() reports input only once VMIN bytes are waiting;
    // reads do not wait (the descriptor is non-blocking) and take what is
    // there.
    void SetWakeCount(std::size_t bytes)
    {
        const auto count = static_cast<cc_t>(std::clamp<std::size_t>(bytes, 1, kMaxWakeCount));
        if (count == wakeCount_)
            return;
        termios t{};
        if (::tcgetattr(fd_, &t) != 0)
            return;
        t.c_cc[VMIN] = count;
        t.c_cc[VTIME] = 0;
        if (::tcsetattr(fd_, TCSANOW, &t) == 0)
            wakeCount_ = count;
    }

    bool SetModemLine(int line, bool on)
    {
        return ::ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &line) == 0;
    }

    int fd_;
    cc_t wakeCount_ = 0;  // VMIN as the port was opened
};

class EnvironmentTermiosOpener final : public SerialOpener {
public:
    std::unique_ptr<SerialDevice> Open(int port, OpenFailure* failure = nullptr) override
    {
        return TermiosOpener(PortDirectory::FromEnvironment()).Open(port, failure);
    }
};

OpenFailure FailureOf(int error)
{
    switch (error) {
    case EACCES:
    case EPERM: return OpenFailure::NoAccess;
    case ENOENT:
    case ENODEV:
    case ENXIO: return OpenFailure::Missing;
    default: return OpenFailure::Busy;
    }
}

} // namespace

std::unique_ptr<SerialDevice> TermiosOpener::Open(int port, OpenFailure* failure)
{
    const std::string path = directory_.PathFor(port);
    if (path.empty()) {
        if (failure)
            *failure = OpenFailure::Missing;
        return nullptr;
    }
    return OpenPath(path, failure);
}

std::unique_ptr<SerialDevice> TermiosOpener::OpenPath(const std::string& path, OpenFailure* failure)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (failure)
            *failure = FailureOf(errno);
        return nullptr;
    }
    termios t{};
    if (::tcgetattr(fd, &t) != 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0
        || ::ioctl(fd, TIOCEXCL) != 0) {
        const int error = errno;
        ::close(fd);
        if (failure)
            *failure = error == EWOULDBLOCK || error == EBUSY ? OpenFailure::Busy : FailureOf(error);
        return nullptr;
    }
    // Raw at once, so nothing that arrives before the settings is echoed
    // back to the logger or translated.
    ::cfmakeraw(&t);
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    ::tcsetattr(fd, TCSANOW, &t);
    return std::make_unique<TermiosDevice>(fd);
}

SerialOpener& TermiosOpenerFromEnvironment()
{
    static EnvironmentTermiosOpener opener;
    return opener;
}

} // namespace comm
