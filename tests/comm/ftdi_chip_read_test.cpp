// Reading the FTDI chip: a USB time-out ("-7") is "nothing yet", only the
// errors of a lost device mean unplugged, and the USB time-out never drops
// below what the chip needs to send its next packet. Against a scripted
// chip, and against the simulated chip that loses a call's bytes on -7 as
// the real one does.

#include <gtest/gtest.h>

#include <deque>
#include <variant>

#include "comm/FtdiChipRead.h"
#include "comm/m_FTD128IO.h"
#include "platform/FakeTime.h"
#include "sim/rez128/SimFtdiBackend.h"
#include "support/TestSupport.h"

namespace {

using namespace std::chrono_literals;
using testsupport::FromHex;

// Answers each ReadData with the next scripted result: a negative code, or
// bytes; then nothing. Every call takes one latency period.
class ScriptedChip final : public comm::FtdiChip {
public:
    ScriptedChip(platform::FakeTime& time, std::deque<std::variant<int, std::string>> script)
        : time_(time), script_(std::move(script)) {}

    int ReadData(unsigned char* buffer, int size, int usbTimeoutMs) override
    {
        if (leftover_.empty()) {
            usbTimeouts.push_back(usbTimeoutMs);
            time_.Advance(platform::Millis(LatencyMs()));
            if (script_.empty())
                return 0;
            const auto next = script_.front();
            script_.pop_front();
            if (const int* code = std::get_if<int>(&next))
                return *code;
            leftover_ = std::get<std::string>(next);
        }
        // What the caller did not ask for waits in libftdi's buffer.
        const int n = std::min(size, static_cast<int>(leftover_.size()));
        std::copy_n(leftover_.begin(), n, buffer);
        leftover_.erase(0, static_cast<std::size_t>(n));
        return n;
    }
    int LatencyMs() const override { return 16; }

    std::vector<int> usbTimeouts;

private:
    platform::FakeTime& time_;
    std::deque<std::variant<int, std::string>> script_;
    std::string leftover_;
};

TEST(FtdiChipRead, UsbTimeOutsAreNothingYetAndOnlyALostDeviceIsUnplugged)
{
    struct Case {
        const char* what;
        std::deque<std::variant<int, std::string>> script;
        comm::FtStatusValue status;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {"time-outs, then the reply", {-7, -7, std::string("\x15", 1)}, comm::kFtOk, "\x15"},
        {"part, time-out, rest", {std::string("\x02V"), -7, std::string("\x7b\x00\x03", 3)}, comm::kFtOk,
         std::string("\x02V\x7b\x00\x03", 5)},
        {"no device", {std::string("\x02"), -4}, comm::kFtIoError, ""},
        {"input/output error", {-1}, comm::kFtIoError, ""},
        {"libftdi without a device", {-666}, comm::kFtIoError, ""},
        {"pipe error: there but failing", {-9}, comm::kFtOtherError, ""},
        {"only time-outs", {-7, -7, -7, -7, -7, -7, -7, -7}, comm::kFtOk, ""},
    };
    for (const Case& c : cases) {
        platform::FakeTime time;
        ScriptedChip chip(time, c.script);
        std::string pending, out;
        const comm::FtStatusValue status =
            comm::ReadFromChip(chip, time, time, pending, 100, out, 256, m_FTD128IO::CompleteFrameLength);
        EXPECT_EQ(status, c.status) << c.what;
        if (status == comm::kFtOk) {
            EXPECT_EQ(out, c.bytes) << c.what;
        }
        EXPECT_LE(time.Elapsed(), 100ms + 2 * 16ms) << c.what << ": the read time-out bounds the read";
        for (const int usbTimeout : chip.usbTimeouts)
            EXPECT_GE(usbTimeout, 32) << c.what << ": never below two latency periods";
    }
}

class SimulatedChip : public ::testing::Test {
protected:
    platform::FakeTime time;
    std::shared_ptr<sim::rez128::Rez128Model> model = std::make_shared<sim::rez128::Rez128Model>(time);
    sim::rez128::SimFtdiBackend backend{model, time, time};
    m_FTD128IO::Ftd128Io io{&backend};

    void SetUp() override
    {
        backend.SetChipLatency(16ms);  // the chip as it comes, not as the driver sets it
        model->Start(time.Now(), 2, 1);  // recording: "V" gets a bare NAK
        ASSERT_TRUE(io.FTOpen(m_FTD128IO::kRez128Description));
        io.FTSetParams(m_FTD128IO::kBaud, m_FTD128IO::kDataBits, m_FTD128IO::kParity, m_FTD128IO::kStopBits,
                       m_FTD128IO::kFlow);
    }
};

TEST_F(SimulatedChip, AShortUsbTimeOutLosesTheBareNakAsTheRealChipDoes)
{
    ASSERT_EQ(io.FTWriteStr(FromHex("02 56 03")), 3);
    unsigned char buffer[64];
    // Between the chip's latency ticks a 1 ms USB time-out ends with
    // nothing lost.
    time.Advance(1ms);
    EXPECT_EQ(backend.ReadData(buffer, sizeof buffer, 1), comm::kUsbErrorTimeout);
    // At the tick the NAK comes in one transfer; the call asks for more, the
    // next packet is a latency period away, the time-out ends first, and
    // the call's bytes are gone with it.
    time.Advance(16ms - time.Elapsed());
    EXPECT_EQ(backend.ReadData(buffer, sizeof buffer, 1), comm::kUsbErrorTimeout);
    EXPECT_EQ(backend.ReadData(buffer, sizeof buffer, 100), 0) << "the NAK was lost with its call";
}

TEST_F(SimulatedChip, TheDriverReadKeepsTheBareNakAndTheLoggerThere)
{
    // A bare NAK never completes a frame, so the read runs to its time-out;
    // a NAK that comes late reaches the host at the chip's last tick before
    // the deadline (ticks every 16 ms from the open), when little of the
    // read time-out is left for the USB reads.
    struct Case {
        std::int32_t readMs;
        platform::Millis replyLatency;
    };
    for (const auto [readMs, replyLatency] : {Case{100, 2ms}, Case{96, 80ms}, Case{97, 80ms}, Case{111, 80ms}}) {
        io.FTClose();
        ASSERT_TRUE(io.FTOpen(m_FTD128IO::kRez128Description));
        io.FTSetParams(m_FTD128IO::kBaud, m_FTD128IO::kDataBits, m_FTD128IO::kParity, m_FTD128IO::kStopBits,
                       m_FTD128IO::kFlow);
        io.FTSetTimeouts(readMs, 100);
        backend.SetReplyLatency(replyLatency);
        const m_FTD128IO::Rez128Reply reply = io.REZExchange('V', "");
        EXPECT_EQ(reply.kind, m_FTD128IO::ReplyKind::NotAFrame) << readMs;
        EXPECT_EQ(reply.raw, "\x15") << readMs;
        EXPECT_EQ(io.FtStatus, comm::kFtOk) << readMs;
    }
}

TEST_F(SimulatedChip, APulledChipIsLostDuringTheRead)
{
    io.FTSetTimeouts(100, 100);
    model->InjectFault(sim::rez128::Fault::Unplug, 'V');
    EXPECT_EQ(io.REZExchange('V', "").kind, m_FTD128IO::ReplyKind::ReadFailed);
    EXPECT_EQ(io.FtStatus, comm::kFtIoError);
    unsigned char buffer[8];
    EXPECT_EQ(backend.ReadData(buffer, sizeof buffer, 100), comm::kUsbErrorNoDevice);
}

} // namespace
