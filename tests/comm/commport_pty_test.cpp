// The serial port on a real pseudo-terminal through termios: raw bytes both
// ways, exclusive opening, line settings, and a line that hangs up.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <stdlib.h>
#include <unistd.h>

#include "comm/LoopTime.h"
#include "comm/SerialTermios.h"
#include "comm/clsCommPort.h"

using comm::clsCommPort;

namespace {

// The other end of a pseudo-terminal, as a logger would hold it. It keeps a
// descriptor of the terminal side until it goes: after Close the terminal
// keeps its number, so the old path cannot lead to a pseudo-terminal that
// another test running meanwhile has just been given.
class PtyPeer {
public:
    PtyPeer()
    {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        EXPECT_GE(master_, 0);
        ::grantpt(master_);
        ::unlockpt(master_);
        char name[128] = {};
        ::ptsname_r(master_, name, sizeof name);
        path_ = name;
        terminal_ = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        EXPECT_GE(terminal_, 0) << name;
    }
    ~PtyPeer()
    {
        Close();
        if (terminal_ >= 0)
            ::close(terminal_);
    }
    PtyPeer(const PtyPeer&) = delete;
    PtyPeer& operator=(const PtyPeer&) = delete;
    const std::string& Path() const { return path_; }
    void Write(const std::string& bytes) { ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), ssize_t(bytes.size())); }
    std::string Read(std::size_t want, int timeoutMs = 2000)
    {
        std::string got;
        char buffer[512];
        while (got.size() < want) {
            pollfd p{master_, POLLIN, 0};
            if (::poll(&p, 1, timeoutMs) <= 0)
                break;
            const ssize_t n = ::read(master_, buffer, sizeof buffer);
            if (n <= 0)
                break;
            got.append(buffer, static_cast<std::size_t>(n));
        }
        return got;
    }
    void Close()
    {
        if (master_ >= 0)
            ::close(master_);
        master_ = -1;
    }

private:
    int master_ = -1;
    int terminal_ = -1;
    std::string path_;
};

struct PtyRig {
    PtyRig() : opener(comm::PortDirectory::Parse("4=" + peer.Path())), port(time.Services(), &opener)
    {
        port.cPort(4);
        port.cSettings("115200,N,8,1");
        port.PollInterval(5);
    }
    PtyPeer peer;
    comm::LoopTime time;
    comm::TermiosOpener opener;
    clsCommPort port;
};

std::string AllByteValues()
{
    std::string bytes;
    for (int i = 0; i < 256; ++i)
        bytes += static_cast<char>(i);
    return bytes;
}

TEST(CommPortPty, EveryByteValuePassesUnchangedBothWays)
{
    PtyRig rig;
    ASSERT_TRUE(rig.port.cOpen(true));
    const std::string bytes = AllByteValues();
    rig.peer.Write(bytes);
    EXPECT_EQ(rig.port.cWaitForBytes(256, 2), bytes);
    rig.port.cOutput(bytes);
    rig.port.cWaitForData(0.05);  // a tick writes it
    EXPECT_EQ(rig.peer.Read(256), bytes);
    EXPECT_EQ(rig.peer.Read(1, 50), "");  // nothing echoed or added
}

TEST(CommPortPty, TheDeviceOpensForOnePortObjectAtATime)
{
    PtyRig rig;
    ASSERT_TRUE(rig.port.cOpen(true));
    clsCommPort second(rig.time.Services(), &rig.opener);
    second.cPort(4);
    second.cSettings("115200,N,8,1");
    EXPECT_FALSE(second.cOpen());
    EXPECT_FALSE(second.cChkPort(4));
    rig.port.cClose();
    EXPECT_TRUE(second.cChkPort(4));
    EXPECT_TRUE(second.cOpen());
}

// A closed port leaves the terminal open to others: the exclusive mode goes
// with it, even while someone else still holds the terminal (as a logger's
// simulator holds its side); left on, a user without root could not open
// the port again.
TEST(CommPortPty, AClosedPortLeavesNoExclusiveModeBehind)
{
    PtyRig rig;
    const int holder = ::open(rig.peer.Path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_TRUE(rig.port.cOpen(true));
    int exclusive = -1;
    ASSERT_EQ(::ioctl(holder, TIOCGEXCL, &exclusive), 0);
    EXPECT_EQ(exclusive, 1) << "open, the port is this program's alone";
    rig.port.cClose();
    ASSERT_EQ(::ioctl(holder, TIOCGEXCL, &exclusive), 0);
    EXPECT_EQ(exclusive, 0);
    ::close(holder);
}

TEST(CommPortPty, LineSettingsReachTheTerminalOrAreRefused)
{
    // A pseudo-terminal always carries 8 bits without parity: the settings
    // read back after opening are what the line really does.
    struct Case {
        const char* settings;
        const char* readBack;  // nullptr: refused
    };
    const Case cases[]{
        {"115200,N,8,1", "115200,N,8,1"}, {"9600,E,7,2", "9600,N,8,2"}, {"300,O,5,1", "300,N,8,1"},
        {"128000,N,8,1", nullptr},  // no termios rate
        {"9600,N,4,1", nullptr},    // no 4-bit characters
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        PtyRig rig;
        rig.port.cSettings(c.settings);
        EXPECT_EQ(rig.port.cOpen(), c.readBack != nullptr);
        if (c.readBack) {
            EXPECT_EQ(rig.port.cSettings(), c.readBack);
        }
    }
}

// What the driver holds for the reader of a line: counted through a
// descriptor of its own, opened before the port takes the line for itself.
class DriverQueue {
public:
    explicit DriverQueue(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC))
    {
        EXPECT_GE(fd_, 0) << path;
    }
    ~DriverQueue()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    DriverQueue(const DriverQueue&) = delete;
    DriverQueue& operator=(const DriverQueue&) = delete;

    int Count() const
    {
        int count = -1;
        ::ioctl(fd_, FIONREAD, &count);
        return count;
    }
    // The bytes written to the other end reach the driver on their own
    // time: waits until it holds count (ten seconds only end a hang).
    bool Holds(int count) const
    {
        for (int waited = 0; Count() != count && waited < 10'000; ++waited)
            ::usleep(1000);
        return Count() == count;
    }

private:
    int fd_;
};

TEST(CommPortPty, PurgeDropsWhatTheDriverHolds)
{
    PtyRig rig;
    DriverQueue queue(rig.peer.Path());
    ASSERT_TRUE(rig.port.cOpen(false));
    rig.peer.Write("stale");
    ASSERT_TRUE(queue.Holds(5));
    rig.port.cPurgeInput();
    EXPECT_EQ(queue.Count(), 0);
    rig.peer.Write("fresh");
    ASSERT_TRUE(queue.Holds(5));
    rig.port.TimerPoll();
    EXPECT_EQ(rig.port.cInput(), "fresh");
}

TEST(CommPortPty, AHungUpLineIsNotOpenAndIsGivenBackByClose)
{
    PtyRig rig;
    ASSERT_TRUE(rig.port.cOpen(true));
    EXPECT_TRUE(rig.port.IsOpen());
    rig.peer.Close();
    EXPECT_FALSE(rig.port.IsOpen());
    rig.port.cOutput("v");
    EXPECT_EQ(rig.port.cWaitForData(0.1), "");  // the ticks do nothing
    EXPECT_FALSE(rig.port.cOpen());              // still held
    EXPECT_TRUE(rig.port.cClose());
    EXPECT_FALSE(rig.port.cOpen());              // the terminal is gone
}

} // namespace
