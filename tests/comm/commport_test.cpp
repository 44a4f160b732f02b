// The polled serial port: its settings text and property rules, opening and
// closing, the tick with its buffers and events, the waits (on fake time),
// and the failure convention.

#include <gtest/gtest.h>

#include <clocale>

#include "comm/clsCommPort.h"
#include "rez500_support.h"

using comm::clsCommPort;
using comm::CommPortError;
using rez500test::ScriptedPeer;

namespace {

// A port whose device can be told to fail.
class FaultyDevice final : public comm::SerialDevice {
public:
    // The test flips these public switches through the opener's last pointer after opening. alive
    // is what IsAlive reports, writeFails makes WriteAll fail, and settingsRefused makes
    // ApplySettings fail.
    bool alive = true, writeFails = false, settingsRefused = false;
    // WriteAll appends every byte it is handed before it reports the result, so a failing write is
    // recorded too.
    std::string written;
    bool ApplySettings(const comm::LineSettings&) override { return !settingsRefused; }
    void ReadSettings(comm::LineSettings&) override {}
    bool IsAlive() override { return alive; }
    // The input queue is always zero and a read always returns nothing, so a tick on this device
    // collects no input; only its writes and its settings can fail.
    std::optional<std::size_t> InputQueue() override { return std::size_t{0}; }
    std::optional<std::string> ReadAvailable(std::size_t) override { return std::string(); }
    bool WriteAll(std::string_view bytes) override
    {
        written += bytes;
        return !writeFails;
    }
    bool DiscardInput() override { return true; }
    bool SetDtr(bool) override { return false; }
    bool SetRts(bool) override { return false; }
    bool SetBreak(bool) override { return false; }
    std::optional<bool> Dsr() override { return std::nullopt; }
};

class FaultyOpener final : public comm::SerialOpener {
public:
    FaultyDevice* last = nullptr;
    bool refuseSettings = false;
    // Open ignores the port number, so any port opens. Each call builds a new device and copies
    // refuseSettings into it at that moment, so changing the flag only affects later opens. last
    // is a raw pointer into the device handed to the caller, and it moves to the new device on
    // every open.
    std::unique_ptr<comm::SerialDevice> Open(int, comm::OpenFailure* = nullptr) override
    {
        auto device = std::make_unique<FaultyDevice>();
        device->settingsRefused = refuseSettings;
        last = device.get();
        return device;
    }
};

struct PortRig {
    // The port is declared last, so time and opener already exist when its initialiser takes
    // time.Services() and &opener. The constructor then attaches the peer as port 1 and sets
    // 115200 8N1 with a 25 ms poll interval.
    PortRig() : port(time.Services(), &opener)
    {
        opener.Attach(1, peer);
        port.cPort(1);
        port.cSettings("115200,N,8,1");
        port.PollInterval(25);
    }
    // Converts fake elapsed time to seconds, for the minimum and maximum bounds in the wait table.
    double Seconds() const { return std::chrono::duration<double>(time.Elapsed()).count(); }
    // Bytes that arrive once fake time reaches `atMs`.
    void ArriveAt(int atMs, std::string bytes)
    {
        // Each call adds an entry and reinstalls one sleep hook covering the whole schedule. On
        // every fake sleep the hook injects each entry whose time has come, then clears that
        // entry's bytes so it is never injected again. An empty string therefore means done.
        schedule.emplace_back(atMs, std::move(bytes));
        time.SetSleepHook([this] {
            for (auto& [at, data] : schedule) {
                if (!data.empty() && time.Elapsed().count() >= at) {
                    peer->Inject(data);
                    data.clear();
                }
            }
        });
    }
    platform::FakeTime time;
    comm::StreamOpener opener;
    std::shared_ptr<ScriptedPeer> peer = std::make_shared<ScriptedPeer>();
    std::vector<std::pair<int, std::string>> schedule;
    clsCommPort port;
};

TEST(CommPortSettings, ReadsAndWritesTheSettingsText)
{
    struct Case {
        const char* in;
        const char* out;
    };
    // All cases run on one port in order, so a rejected text keeps whatever the previous case
    // left. Letters are upper-cased and 14400 becomes 9600. In the 128000 line, X becomes N, 9
    // bits become 8 and 1.5 stays. A text with three or five parts leaves "921600,S,6,1"
    // untouched.
    const Case cases[]{
        {"115200,N,8,1", "115200,N,8,1"},
        {"9600,e,7,2", "9600,E,7,2"},        // letters in any case
        {"14400,N,8,1", "9600,N,8,1"},       // no such rate
        {"128000,X,9,1.5", "128000,N,8,1.5"},
        {"300,o,5,3", "300,O,5,1"},
        {"1200,M,4,2", "1200,M,4,2"},
        {"921600,s,6,1", "921600,S,6,1"},
        {"9600,N,8", "921600,S,6,1"},        // three parts: nothing changes
        {"2400,N,8,1,1", "921600,S,6,1"},
    };
    platform::FakeTime time;
    comm::StreamOpener opener;
    clsCommPort port(time.Services(), &opener);
    EXPECT_EQ(port.cSettings(), "0,N,0,1");  // a fresh port
    for (const Case& c : cases) {
        port.cSettings(c.in);
        EXPECT_EQ(port.cSettings(), c.out) << c.in;
    }
}

TEST(CommPortSettings, OneAndAHalfStopBitsKeepTheirPointInACommaLocale)
{
    // The locale is saved first and restored at the end. A comma locale is chosen so that 1.5 stop
    // bits must still parse and print with a point.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "de_DE"))
        GTEST_SKIP() << "no German locale installed";
    platform::FakeTime time;
    // A null opener is enough here because settings and properties never touch a device.
    clsCommPort port(time.Services(), nullptr);
    port.cSettings("4800,N,5,1.5");
    EXPECT_EQ(port.cSettings(), "4800,N,5,1.5");
    EXPECT_EQ(port.cStopBits(), 1.5);
    std::setlocale(LC_NUMERIC, previous.c_str());
}

TEST(CommPortSettings, PropertiesKeepOnlyValuesTheLineKnows)
{
    platform::FakeTime time;
    clsCommPort port(time.Services(), nullptr);
    // Pairs of input and stored value. 3 and 0 fall back to 1, while 1.54 snaps to 1.5.
    const std::pair<double, double> stopBits[]{{2, 2}, {3, 1}, {1.5, 1.5}, {1.54, 1.5}, {1, 1}, {0, 1}};
    for (auto [in, out] : stopBits) {
        port.cStopBits(in);
        EXPECT_EQ(port.cStopBits(), out) << in;
    }
    // Each setter keeps the shown in-range value and turns the rejected one into 0. DTR takes 2
    // and rejects 3, RTS takes 3 and rejects 4, and parity takes 4 and rejects 5.
    port.pDtrFlowType(3);
    EXPECT_EQ(port.pDtrFlowType(), 0);
    port.pDtrFlowType(2);
    EXPECT_EQ(port.pDtrFlowType(), 2);
    port.pRtsFlowControl(3);
    EXPECT_EQ(port.pRtsFlowControl(), 3);
    port.pRtsFlowControl(4);
    EXPECT_EQ(port.pRtsFlowControl(), 0);
    port.cParity(4);
    EXPECT_EQ(port.cParity(), 4);
    port.cParity(5);
    EXPECT_EQ(port.cParity(), 0);
}

TEST(CommPortOpen, OpensPortOneForZeroAndOnlyOnce)
{
    PortRig rig;
    // Port 0 opens port 1 and cPort then reads 1. cChkPort is false both for a port this object
    // holds and for 0. A second cOpen or cClose in a row returns false.
    rig.port.cPort(0);
    ASSERT_TRUE(rig.port.cOpen(true));
    EXPECT_EQ(rig.port.cPort(), 1);
    EXPECT_FALSE(rig.port.cOpen(true));
    EXPECT_TRUE(rig.port.IsOpen());
    rig.port.cSettings("9600,N,8,1");  // no effect while open
    EXPECT_EQ(rig.port.cSettings(), "115200,N,8,1");
    EXPECT_FALSE(rig.port.cChkPort(1));  // held by this port
    EXPECT_TRUE(rig.port.cClose());
    EXPECT_FALSE(rig.port.cClose());
    EXPECT_TRUE(rig.port.cChkPort(1));
    EXPECT_FALSE(rig.port.cChkPort(0));
}

TEST(CommPortOpen, AMissingPortAnswersFalseWithoutRaisingAndIsTriedAgain)
{
    PortRig rig;
    rig.port.cPort(2);
    // Even with errors not silenced, a missing port only answers false. The failure is not
    // remembered: once port 2 is attached, the next cOpen succeeds.
    rig.port.xNoError(false);
    EXPECT_FALSE(rig.port.cOpen());
    EXPECT_FALSE(rig.port.IsOpen());
    rig.opener.Attach(2, rig.peer);
    EXPECT_TRUE(rig.port.cOpen());
}

TEST(CommPortOpen, RefusedSettingsAreAFailedOpenThatGivesThePortBack)
{
    // In both error modes, refused settings make cOpen return false without throwing. The device
    // is released as well, so cClose finds nothing to give back.
    for (bool noError : {false, true}) {
        platform::FakeTime time;
        FaultyOpener opener;
        opener.refuseSettings = true;
        clsCommPort port(time.Services(), &opener);
        port.xNoError(noError);
        port.cPort(5);
        EXPECT_FALSE(port.cOpen(true));
        EXPECT_FALSE(port.IsOpen());
        EXPECT_FALSE(port.cClose());  // nothing held
    }
}

TEST(CommPortPoll, TheTickWritesTheLastOutputAndCollectsInputInOrder)
{
    PortRig rig;
    ASSERT_TRUE(rig.port.cOpen(false));
    // Only the last output queued before a tick is sent, so "0001F" is replaced by "v". Input from
    // successive ticks is appended: "abc" then "de" gives 5 bytes, all drained by one cInput.
    rig.port.cOutput("0001F");
    rig.port.cOutput("v");
    EXPECT_EQ(rig.port.cOutBufferCount(), 1);
    rig.port.TimerPoll();
    EXPECT_EQ(rig.peer->requests, std::vector<std::string>{"v"});
    EXPECT_EQ(rig.port.cOutBufferCount(), 0);

    EXPECT_EQ(rig.port.cInBufferCount(), 0);
    EXPECT_EQ(rig.port.cInput(), "");
    rig.peer->Inject("abc");
    rig.port.TimerPoll();
    rig.peer->Inject("de");
    rig.port.TimerPoll();
    EXPECT_EQ(rig.port.cInBufferCount(), 5);
    EXPECT_EQ(rig.port.ReceiveCnt(), 5);
    EXPECT_EQ(rig.port.cInput(), "abcde");
}

TEST(CommPortPoll, RaisesOnCommForTrafficAndOnFlushOncePerEmptying)
{
    PortRig rig;
    ASSERT_TRUE(rig.port.cOpen(false));
    std::string events;
    rig.port.OnComm = [&] { events += "C" + std::to_string(rig.port.cOutBufferCount()); };
    rig.port.OnFlush = [&] { events += "F"; };
    rig.port.cOutput("abc");
    rig.port.TimerPoll();  // output: OnComm while it is still pending
    rig.peer->Inject("x");
    rig.port.TimerPoll();  // input; the output queue is empty now
    rig.port.TimerPoll();  // the input queue is empty now
    rig.port.TimerPoll();  // nothing changed
    // Tick 1 raises C3 while the three bytes are still pending. Tick 2 raises C0 for the input,
    // plus F because the output emptied. Tick 3 raises F for the emptied input. Tick 4 raises
    // nothing, so F fires once per emptying, not once per tick.
    EXPECT_EQ(events, "C3C0FF");
}

TEST(CommPortPoll, TheTimerTicksAtThePollIntervalAndFollowsItsChanges)
{
    PortRig rig;
    int ticks = 0;
    rig.port.OnComm = [&] { ++ticks; };
    ASSERT_TRUE(rig.port.cOpen(true));
    // 40 steps of 5 ms make 200 ms of fake time. At 25 ms that is 8 ticks, and at 100 ms it is 2.
    // The output queued at each step gives every tick traffic, so each tick raises OnComm. After
    // cClose, 500 ms pass with no tick.
    for (int i = 0; i < 40; ++i) {
        rig.port.cOutput("x");
        rig.time.Advance(platform::Millis(5));
    }
    EXPECT_EQ(ticks, 8);  // 200 ms at 25 ms
    rig.port.PollInterval(100);
    ticks = 0;
    for (int i = 0; i < 40; ++i) {
        rig.port.cOutput("x");
        rig.time.Advance(platform::Millis(5));
    }
    EXPECT_EQ(ticks, 2);
    rig.port.cClose();
    ticks = 0;
    rig.time.Advance(platform::Millis(500));
    EXPECT_EQ(ticks, 0);
}

TEST(CommPortWait, WaitsRunTheirTimeOutsOnFakeTime)
{
    struct Case {
        const char* name;
        std::function<std::string(clsCommPort&)> wait;
        std::vector<std::pair<int, std::string>> arrivals;
        std::string expected;
        double minSeconds, maxSeconds;
    };
    const std::string block257(257, 'F');
    // Arrival times are in fake milliseconds, and the bounds bracket how long the wait took. For
    // 257 bytes the wait ends near 70 ms, when the second chunk lands, not at 5 s. For the paused
    // reply: 40 ms plus a 25 ms interval of silence gives the 0.065 lower bound.
    const Case cases[]{
        {"data, default time-out", [](clsCommPort& p) { return p.cWaitForData(0); }, {}, "", 0.1, 0.13},
        {"bytes, default time-out", [](clsCommPort& p) { return p.cWaitForBytes(10, 0); }, {}, "", 0.25, 0.28},
        {"data: the first chunk only", [](clsCommPort& p) { return p.cWaitForData(2.5); },
         {{40, "ab"}, {70, "cd"}}, "ab", 0.04, 0.08},
        // A pass ends as soon as bytes come: the answer is taken at its
        // arrival, not at the next poll interval.
        {"bytes: 257 in two chunks", [](clsCommPort& p) { return p.cWaitForBytes(257, 5); },
         {{40, block257.substr(0, 100)}, {70, block257.substr(100)}}, block257, 0.07, 0.11},
        {"bytes: only 100 come", [](clsCommPort& p) { return p.cWaitForBytes(257, 5); },
         {{40, std::string(100, 'x')}}, std::string(100, 'x'), 5.0, 5.03},
        {"bytes: more than asked", [](clsCommPort& p) { return p.cWaitForBytes(2, 5); },
         {{40, "abcdef"}}, "abcdef", 0.04, 0.08},
        {"line over two ticks, the rest dropped", [](clsCommPort& p) { return p.cReadLine(2); },
         {{40, "abc"}, {70, "de\r\nxyz"}}, "abcde", 0.07, 0.11},
        {"line ended by CR alone", [](clsCommPort& p) { return p.cReadLine(2); }, {{40, "abc\rdef"}}, "abc", 0.04, 0.08},
        {"line: none in time", [](clsCommPort& p) { return p.cReadLine(1); }, {{40, "abc"}}, "", 1.0, 1.03},
        {"reply: pieces within a poll interval", [](clsCommPort& p) { return p.cWaitForReply(2.5); },
         {{40, "ab"}, {60, "cd"}, {80, "ef"}}, "abcdef", 0.1, 0.17},
        {"reply: a pause longer than a poll interval ends it", [](clsCommPort& p) { return p.cWaitForReply(2.5); },
         {{40, "ab"}, {140, "cd"}}, "ab", 0.065, 0.11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PortRig rig;
        ASSERT_TRUE(rig.port.cOpen(true));
        for (const auto& [at, bytes] : c.arrivals)
            rig.ArriveAt(at, bytes);
        EXPECT_EQ(c.wait(rig.port), c.expected);
        EXPECT_GE(rig.Seconds(), c.minSeconds);
        EXPECT_LE(rig.Seconds(), c.maxSeconds);
        // Every wait drains the buffer, including bytes past a line end such as "xyz".
        EXPECT_EQ(rig.port.cInBufferCount(), 0);  // nothing left behind
    }
}

TEST(CommPortWait, AReplyWaitEndsAtOnceWhenTheDeviceIsGone)
{
    PortRig rig;
    ASSERT_TRUE(rig.port.cOpen(true));
    // With the device gone, the reply wait returns empty within 50 ms instead of running its 2.5
    // s.
    rig.peer->connected = false;
    EXPECT_EQ(rig.port.cWaitForReply(2.5), "");
    EXPECT_LT(rig.Seconds(), 0.05);
}

TEST(CommPortVanished, APulledDeviceStopsTheTicksAndStaysHeldUntilClosed)
{
    PortRig rig;
    int events = 0;
    rig.port.OnComm = [&] { ++events; };
    rig.port.OnFlush = [&] { ++events; };
    ASSERT_TRUE(rig.port.cOpen(true));
    rig.peer->connected = false;
    rig.port.cOutput("v");
    EXPECT_FALSE(rig.port.IsOpen());
    EXPECT_EQ(rig.port.cWaitForData(0.5), "");
    EXPECT_EQ(events, 0);
    EXPECT_TRUE(rig.peer->requests.empty());
    rig.peer->connected = true;
    // The pulled device stopped all ticks and events, yet its handle stays held, so reopening
    // fails until cClose gives it back.
    EXPECT_FALSE(rig.port.cOpen(true));  // the old handle is still held
    EXPECT_TRUE(rig.port.cClose());
    EXPECT_TRUE(rig.port.cOpen(true));
}

TEST(CommPortErrors, AFailedWriteClosesThePortAndRaisesUnlessTold)
{
    platform::FakeTime time;
    FaultyOpener opener;
    clsCommPort port(time.Services(), &opener);
    port.cPort(5);
    port.cSettings("115200,N,8,1");
    ASSERT_TRUE(port.cOpen(false));
    opener.last->writeFails = true;
    port.cOutput("v");
    // With errors raised, the failing tick throws CommPortError. The error names the sending
    // routine and COM5, and the port closes itself, so cClose returns false.
    try {
        port.TimerPoll();
        FAIL() << "no error raised";
    } catch (const CommPortError& e) {
        EXPECT_EQ(e.Source(), "clsCommPort.SendBuffer");
        EXPECT_EQ(e.Description(), "Fehler beim Zugriff auf COM5 ...");
        EXPECT_EQ(static_cast<std::uint32_t>(e.Number()), 0x800403E9u);
    }
    EXPECT_FALSE(port.IsOpen());
    EXPECT_FALSE(port.cClose());  // already given back

    ASSERT_TRUE(port.cOpen(true));
    port.xNoError(true);
    // Reopening built a new device through the opener, so last points at it and the failure switch
    // must be set again.
    opener.last->writeFails = true;
    port.cOutput("v");
    EXPECT_EQ(port.cWaitForData(0.2), "");  // the tick closes quietly
    EXPECT_FALSE(port.IsOpen());

    port.xNoError(false);
    // With no port open, pSetComSettings throws while errors are not silenced.
    EXPECT_THROW(port.pSetComSettings(), CommPortError);  // no port to set
}

TEST(CommPortErrors, AnErrorInATimerTickDoesNotEscapeTheWait)
{
    platform::FakeTime time;
    FaultyOpener opener;
    clsCommPort port(time.Services(), &opener);
    port.cSettings("115200,N,8,1");
    ASSERT_TRUE(port.cOpen(true));
    opener.last->writeFails = true;
    port.cOutput("v");
    // Without any xNoError call, the error from a tick inside cWaitForData stays inside the wait.
    // The wait returns empty and leaves the port closed.
    EXPECT_NO_THROW(EXPECT_EQ(port.cWaitForData(0.2), ""));
    EXPECT_FALSE(port.IsOpen());
}

} // namespace
