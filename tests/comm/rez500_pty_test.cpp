// The REZ 500 protocol over real termios, against the simulated logger on a
// pseudo-terminal served by its own thread. Time runs faster than real time
// (the simulator shares the clock), so retry sequences of nearly a minute
// take a second or two; nothing here is paced unless the test is about it.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "comm/LoopTime.h"
#include "comm/SerialTermios.h"
#include "comm/clsREZ500.h"
#include "rez500_support.h"
#include "sim/rez500/Rez500PtyHost.h"

using namespace rez500test;
using rez500sim::FaultKind;
using rez500sim::FaultRule;

namespace {

constexpr double kSecond = 1.0 / 86400.0;

struct PtyRig {
    explicit PtyRig(const rez500sim::Rez500Config& config, double speed = 20, bool paced = false)
        : time(speed), host(config, time, paced)
    {
        std::string error;
        EXPECT_TRUE(host.Start(&error)) << error;
        opener = std::make_unique<comm::TermiosOpener>(comm::PortDirectory::Parse("1=" + host.DevicePath()));
        t5 = std::make_unique<comm::clsREZ500>(time.Services(), opener.get());
    }
    ~PtyRig()
    {
        t5.reset();
        host.Stop();
    }
    double Seconds() const { return std::chrono::duration<double>(time.Monotonic() - platform::MonoTime{}).count(); }
    int CountRequests(const std::string& request)
    {
        int count = 0;
        for (const std::string& r : host.Model().Requests())
            count += r == request;
        return count;
    }

    comm::LoopTime time;
    rez500sim::Rez500PtyHost host;
    std::unique_ptr<comm::TermiosOpener> opener;
    std::unique_ptr<comm::clsREZ500> t5;
};

void ExpectSameReadings(PtyRig& rig, int mode)
{
    const auto held = rig.host.Model().Readings();
    const auto& buffer = rig.t5->Buffer();
    ASSERT_EQ(buffer.T5RecNo, static_cast<int>(held.size()));
    for (std::size_t k = 0; k < held.size(); ++k) {
        const auto& got = buffer.T5Data[k];
        ASSERT_EQ(got.Temp, static_cast<float>(held[k].tenths / 10.0)) << k;
        ASSERT_EQ(got.Humi, mode == 0 || held[k].humidity > 100 ? 0.0f : held[k].humidity) << k;
        ASSERT_NEAR(got.Time, held[k].time, 0.5 * kSecond) << k;
    }
}

TEST(Rez500Pty, ConnectsAndRunsEveryCommand)
{
    auto config = ExampleConfig(1, 2000);
    config.clockOffsetSeconds = -120;
    PtyRig rig(config);
    comm::clsREZ500& t5 = *rig.t5;
    ASSERT_TRUE(t5.OpenPort(1));
    EXPECT_EQ(t5.Version(), "REZ500 V1.07");
    EXPECT_EQ(t5.Mode(), 1);
    EXPECT_EQ(t5.Interval(), 0);
    EXPECT_EQ(t5.Records(), 2000);
    EXPECT_NEAR(t5.StartDate(), ExampleStart(), 0.1 * kSecond);
    EXPECT_FALSE(t5.IsActive());
    EXPECT_FALSE(t5.IsTimeOut());
    EXPECT_NEAR(t5.CurrentDate(), rig.time.Now() - 120 * kSecond, 2 * kSecond);
    EXPECT_NEAR(t5.CurDateCalc(), rig.time.Now() - 120 * kSecond, 2 * kSecond);

    comm::clsREZ500 other(rig.time.Services(), rig.opener.get());
    EXPECT_FALSE(other.OpenPort(1));  // the port is taken

    t5.Mode(0);
    t5.Interval(1);
    t5.CurrentDate(rig.time.Now());
    t5.ClearData();
    EXPECT_FALSE(t5.IsTimeOut());
    EXPECT_EQ(t5.Records(true), 0);
    EXPECT_EQ(t5.Mode(), 0);
    EXPECT_EQ(t5.Interval(), 1);
    EXPECT_NEAR(rig.host.Model().LoggerClock(), rig.time.Now(), 2 * kSecond);
    EXPECT_FALSE(t5.ReadData());  // nothing to download

    t5.ClosePort();
    EXPECT_TRUE(other.OpenPort(1));
}

TEST(Rez500Pty, DownloadsAFullMemoryInEachMode)
{
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        PtyRig rig(ExampleConfig(mode, rez500sim::Rez500Model::Capacity(mode)), 50);
        ASSERT_TRUE(rig.t5->OpenPort(1));
        ASSERT_TRUE(rig.t5->ReadData());
        EXPECT_EQ(rig.CountRequests("2048F"), 1);
        ExpectSameReadings(rig, mode);
    }
}

TEST(Rez500Pty, APacedDownloadArrivesWhole)
{
    PtyRig rig(ExampleConfig(1, 300), 1.0, true);
    ASSERT_TRUE(rig.t5->OpenPort(1));
    ASSERT_TRUE(rig.t5->ReadData());
    ExpectSameReadings(rig, 1);
}

struct FaultCase {
    const char* name;
    FaultRule rule;
    bool ok;
    double minSeconds, maxSeconds;
};

TEST(Rez500Pty, EachFaultGivesTheCallerWhatItShould)
{
    const std::vector<FaultCase> cases{
        // Eleven tries of 5 s; the bounds allow for the scheduling of a loaded
        // machine, which real time magnified shows as whole seconds.
        {"no reply", {FaultKind::Silent, 'F', 3, -1}, false, 55.0, 63.0},
        {"256 bytes", {FaultKind::Short, 'F', 3, -1}, false, 55.0, 63.0},
        {"258 bytes", {FaultKind::Long, 'F', 3, -1}, false, 0.0, 6.0},
        {"wrong first byte", {FaultKind::WrongFirstByte, 'F', 3, -1}, false, 0.0, 6.0},
        {"late once", {FaultKind::Late, 'F', 3, 1}, true, 5.0, 11.0},
        {"in pieces", {FaultKind::Split, 0, -1, -1}, true, 0.0, 6.0},
        {"pulled out", {FaultKind::Unplug, 'F', 3, -1}, false, 0.0, 7.0},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto config = ExampleConfig(0, 1000);
        config.faultTiming.late = platform::Millis(6000);
        // A slower clock keeps the bounds meaningful on a loaded machine.
        PtyRig rig(config, 10);
        ASSERT_TRUE(rig.t5->OpenPort(1));
        ASSERT_EQ(rig.t5->Records(), 1000);
        rig.host.Model().AddFault(c.rule);
        const double start = rig.Seconds();
        const bool ok = rig.t5->ReadData();
        const double seconds = rig.Seconds() - start;
        EXPECT_EQ(ok, c.ok);
        EXPECT_GE(seconds, c.minSeconds);
        EXPECT_LE(seconds, c.maxSeconds);
        if (ok) {
            ExpectSameReadings(rig, 0);
        } else {
            EXPECT_EQ(rig.t5->Buffer().T5RecNo, 3 * 128);  // blocks 0 to 2, nothing claimed beyond
        }
    }
}

TEST(Rez500Pty, ALoggerPulledOutMidDownloadEndsItAtOnce)
{
    PtyRig rig(ExampleConfig(0, 5000), 50);
    ASSERT_TRUE(rig.t5->OpenPort(1));
    ASSERT_EQ(rig.t5->Records(), 5000);
    double pulledAt = -1;
    rig.t5->t5Status = [&] {
        if (rig.t5->Buffer().T5RecNo == 2000) {
            rig.host.Unplug();
            pulledAt = rig.Seconds();
        }
    };
    EXPECT_FALSE(rig.t5->ReadData());
    ASSERT_GE(pulledAt, 0);
    EXPECT_LE(rig.Seconds() - pulledAt, 2.0);  // not a block time-out, not 55 s of retries
    EXPECT_GE(rig.t5->Buffer().T5RecNo, 2000);
    EXPECT_LT(rig.t5->Buffer().T5RecNo, 5000);
    EXPECT_TRUE(rig.host.Unplugged());
    EXPECT_FALSE(rig.t5->IsActive());
    rig.t5->ClosePort();
    EXPECT_FALSE(rig.t5->OpenPort(1));  // the terminal is gone
}

// Pseudo-terminals that others are given meanwhile (a test running
// alongside); each closes with it.
class OtherTerminals {
public:
    ~OtherTerminals()
    {
        for (const int fd : masters_)
            ::close(fd);
    }
    // A new one's number (-1 when none can be had).
    int Add()
    {
        const int fd = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            return -1;
        masters_.push_back(fd);
        char name[128] = {};
        if (::ptsname_r(fd, name, sizeof name) != 0)
            return -1;
        return std::atoi(name + std::strlen("/dev/pts/"));
    }

private:
    std::vector<int> masters_;
};

// A pulled logger's terminal keeps its number while the simulator runs: its
// old path leads nowhere, and not to a pseudo-terminal that someone else
// has just been given and may hold.
TEST(Rez500Pty, APulledLoggersPathIsNotHandedToAnotherTerminal)
{
    PtyRig rig(ExampleConfig(0, 10));
    ASSERT_TRUE(rig.t5->OpenPort(1));
    rig.host.Unplug();
    for (int waited = 0; !rig.host.Unplugged() && waited < 2000; ++waited)
        ::usleep(1000);
    ASSERT_TRUE(rig.host.Unplugged());
    rig.t5->ClosePort();

    // New terminals get the lowest free number: until one beyond the old
    // number is given, the old one would have been given were it free.
    const int pulled = std::atoi(rig.host.DevicePath().c_str() + std::strlen("/dev/pts/"));
    OtherTerminals others;
    for (int given = others.Add(); given <= pulled; given = others.Add()) {
        ASSERT_GE(given, 0) << "no pseudo-terminal to be had";
        ASSERT_NE(given, pulled);
    }
    EXPECT_FALSE(rig.t5->OpenPort(1));
    EXPECT_EQ(rig.t5->LastOpenFailure(), comm::OpenFailure::Missing);
}

TEST(Rez500Pty, AfterATimeOutTheOldPortIsGivenBackBeforeTheReopen)
{
    PtyRig rig(ExampleConfig(1, 100));
    ASSERT_TRUE(rig.t5->OpenPort(1));
    rig.host.Model().AddFault({FaultKind::Silent, 'v', -1, 1});
    EXPECT_EQ(rig.t5->Version(), "");
    EXPECT_FALSE(rig.t5->IsOpen());
    ASSERT_TRUE(rig.t5->OpenPort(1));  // the device is opened exclusively
    EXPECT_EQ(rig.t5->Version(), "REZ500 V1.07");
}

} // namespace
