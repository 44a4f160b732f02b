// The simulated REZ 128 on its own: raw bytes in, raw bytes out, written
// out by hand (never through the program's encoder), and its time-driven
// recording.

#include <gtest/gtest.h>

#include "comm/DRV.h"
#include "comm/FtdiDevice.h"
#include "comm/m_FTD128IO.h"
#include "platform/FakeTime.h"
#include "sim/rez128/Rez128Model.h"
#include "sim/rez128/Rez128Simulation.h"
#include "support/TestSupport.h"

using testsupport::FromHex;
using namespace sim::rez128;

namespace {

using namespace std::chrono_literals;

// Builds an OLE date, a day count with the time of day as a fraction, matching the type of the
// model's start, stop and logger times.
vb::OleDate At(int y, int mo, int d, int h, int mi, int s)
{
    return vb::DateSerial(y, mo, d) + vb::TimeSerial(h, mi, s);
}

// The model shares the fake clock, so time.Advance drives both the logger's own clock and its
// recording without any real waiting.
class Rez128ModelTest : public ::testing::Test {
protected:
    platform::FakeTime time{At(2026, 12, 6, 15, 20, 7)};
    Rez128Model model{time};

    // All reply bytes to these request bytes (hex).
    std::string Ask(const std::string& hex)
    {
        std::string bytes;
        // Receive can return several replies, one per frame found in the input; Ask joins their
        // bytes and drops each reply's delay, so timing is checked only by calling Receive
        // directly.
        for (const Reply& reply : model.Receive(FromHex(hex)))
            bytes += reply.bytes;
        return bytes;
    }
};

TEST_F(Rez128ModelTest, AnswersEachCommandWithItsBytes)
{
    model.SetFirmwareVersion(0x0105);  // low byte 05 goes escaped
    // Loads a finished recording with its start, two settings, three readings and a stop time; the
    // readings include a negative value and values made of marker bytes, so the data replies
    // exercise escaping.
    model.LoadStopped(At(2026, 12, 5, 10, 0, 0), 3, 5, {{300, 55}, {-10, 2}, {0x0203, 3}}, At(2026, 12, 5, 10, 15, 0));
    EXPECT_EQ(Ask("02 56 03"), FromHex("02 56 05 85 01 03"));
    EXPECT_EQ(Ask("02 41 03"), FromHex("02 41 05 83 00 03"));
    EXPECT_EQ(Ask("02 5A 03"), FromHex("02 5A EA 07 0B 05 85 0A 00 00 05 83 05 85 EA 07 0B 05 85 0A 0F 00 03"));
    model.SetPartSize(4);
    EXPECT_EQ(Ask("02 52 03"), FromHex("02 52 2C 01 37 F6 03"));
    // Each N returns the next part of memory, here the readings above split by the part size, then
    // an empty frame once memory is used up; a later R starts over from the first part.
    EXPECT_EQ(Ask("02 4E 03"), FromHex("02 4E FF 05 82 05 83 05 82 03"));
    EXPECT_EQ(Ask("02 4E 03"), FromHex("02 4E 05 83 03"));
    EXPECT_EQ(Ask("02 4E 03"), FromHex("02 4E 03"));
    EXPECT_EQ(Ask("02 52 03"), FromHex("02 52 2C 01 37 F6 03")) << "R starts over";
}

TEST_F(Rez128ModelTest, StartClearsTheMemoryAndRecordsByItsOwnClock)
{
    // Fifty blank readings are preloaded so that the S command's clearing of memory shows as a
    // size of 0.
    model.LoadStopped(At(2026, 1, 1, 0, 0, 0), 3, 1, std::vector<Reading>(50), At(2026, 1, 2, 0, 0, 0));
    // S: 1 Jan 2027 00:00:00 (an hour ahead of the PC clock is fine), mode 2, interval 1
    EXPECT_EQ(Ask("02 53 EB 07 00 01 00 00 00 05 82 01 03"), FromHex("02 53 06 03"));
    EXPECT_TRUE(model.IsRecording());
    EXPECT_EQ(model.StartTime(), At(2027, 1, 1, 0, 0, 0));
    EXPECT_EQ(model.Memory().size(), 0u);
    EXPECT_EQ(Ask("02 56 03"), FromHex("15")) << "a recording logger answers V with a bare NAK";
    EXPECT_EQ(Ask("02 5A 03"), FromHex("02 5A EB 07 00 01 00 00 00 05 82 01 00 00 00 00 00 00 00 03"));

    // 5 min 59 s gives five readings, one at each full minute after the start; the sixth waits for
    // 6:00, which the stop below reaches.
    time.Advance(std::chrono::seconds(5 * 60 + 59));
    const std::vector<Reading> memory = model.Memory();
    ASSERT_EQ(memory.size(), 5u);
    for (std::size_t i = 0; i < memory.size(); ++i)
        EXPECT_EQ(memory[i], Rez128Model::GeneratedReading(i));
    // LoggerNow runs on from the time given in S, not from the fake PC clock, so it reads 5:59
    // past the start.
    EXPECT_NEAR(model.LoggerNow(), At(2027, 1, 1, 0, 5, 59), 1e-6);

    // E: 1 Jan 2027 00:06:00
    time.Advance(1s);
    EXPECT_EQ(Ask("02 45 EB 07 00 01 00 06 00 03"), FromHex("02 45 06 03"));
    EXPECT_FALSE(model.IsRecording());
    EXPECT_EQ(model.StopTime(), At(2027, 1, 1, 0, 6, 0));
    time.Advance(std::chrono::minutes(10));
    // Stopping at exactly 6:00 still stores the reading due at that instant, giving 6, and nothing
    // is added during the ten stopped minutes.
    EXPECT_EQ(model.Memory().size(), 6u);
    EXPECT_EQ(Ask("02 45 EB 07 00 01 00 20 00 03"), FromHex("02 45 06 03")) << "E while stopped changes nothing";
    EXPECT_EQ(model.StopTime(), At(2027, 1, 1, 0, 6, 0));
}

TEST_F(Rez128ModelTest, AFullMemoryStopsTheRecordingWithoutAStopTime)
{
    // Start clears memory on each pass; 70000 one-minute steps exceed both capacities, 65536
    // readings in mode 2 and 43690 in mode 3.
    for (const int mode : {2, 3}) {
        SCOPED_TRACE(mode);
        model.Start(time.Now(), mode, 1);
        time.Advance(std::chrono::minutes(70000));
        EXPECT_FALSE(model.IsRecording());
        EXPECT_EQ(model.Memory().size(), mode == 2 ? 65536u : 43690u);
        EXPECT_FALSE(model.StopTime());
        // The count has 16 bits: 65536 reads as 0.
        EXPECT_EQ(Ask("02 41 03"), mode == 2 ? FromHex("02 41 00 00 03") : FromHex("02 41 AA AA 03"));
    }
}

TEST_F(Rez128ModelTest, GeneratedReadingsSwingBelowZero)
{
    int lowest = 1000, highest = -1000;
    // Over the first 1440 indices the generated temperature, in tenths, must reach exactly -150
    // and 350, and the humidity must never exceed 100.
    for (std::size_t i = 0; i < 1440; ++i) {
        const Reading r = Rez128Model::GeneratedReading(i);
        lowest = std::min<int>(lowest, r.tenths);
        highest = std::max<int>(highest, r.tenths);
        EXPECT_LE(r.humidity, 100);
    }
    EXPECT_EQ(lowest, -150);
    EXPECT_EQ(highest, 350);
}

TEST_F(Rez128ModelTest, UndefinedRequestsGetNoAnswerButAreLogged)
{
    // Each request must be ignored with no reply bytes, yet every one still goes into CommandLog,
    // in order, with its letter, its raw bytes and its parameter.
    const char* requests[] = {
        "02 51 03",                                  // unknown letter
        "02 76 03",                                  // lower-case letter
        "02 56 00 03",                               // V with a parameter
        "02 41 05 41 03",                            // broken escape
        "02 53 EA 07 0B 06 0F 14 07 00 01 03",       // mode 0
        "02 53 EA 07 0B 06 0F 14 07 05 83 05 82 03", // interval 2
        "02 53 EA 07 0C 06 0F 14 07 05 83 01 03",    // month byte 12
        "02 45 EA 07 0B 06 0F 14 03",                // clock too short
        "02 03",                                     // no letter
    };
    for (const char* request : requests) {
        SCOPED_TRACE(request);
        EXPECT_EQ(Ask(request), "");
    }
    const auto log = model.CommandLog();
    ASSERT_EQ(log.size(), std::size(requests));
    // Even a frame with a broken escape is logged under its letter, with the raw bytes kept as
    // received.
    EXPECT_EQ(log[3].letter, 'A');
    EXPECT_EQ(log[3].raw, FromHex("02 41 05 41 03"));
    EXPECT_EQ(log[4].parameter, FromHex("EA 07 0B 06 0F 14 07 00 01"));
    // A rejected S, such as the one with mode 0, must not start recording.
    EXPECT_FALSE(model.IsRecording());
}

TEST_F(Rez128ModelTest, FramesAreFoundInAnyChunkingAndNoise)
{
    // Bytes before an STX are discarded and an unfinished frame is kept between Receive calls, so
    // the next call completes the V request.
    EXPECT_EQ(Ask("41 02 56"), "");
    EXPECT_EQ(Ask("03"), FromHex("02 56 7B 00 03")) << "a frame split over two writes";
    EXPECT_EQ(Ask("02 5A 02 56 03"), FromHex("02 56 7B 00 03")) << "a new STX starts over";
    EXPECT_EQ(Ask("02 56 03 02 56 03"), FromHex("02 56 7B 00 03 02 56 7B 00 03"));
    model.ClearCommandLog();
    EXPECT_TRUE(model.CommandLog().empty());
}

TEST_F(Rez128ModelTest, FaultsShapeTheNextReply)
{
    // A fault with a letter waits for that command, and one without a letter takes the next
    // command of any letter; a fault is used up by the reply it shapes, so the second A is
    // answered normally.
    model.InjectFault(Fault::CutFrame, 'V');
    model.InjectFault(Fault::WrongLetter);
    model.InjectFault(Fault::BareAck, 'A');
    EXPECT_EQ(Ask("02 5A 03").substr(0, 2), FromHex("02 59")) << "an any-letter fault takes the next command";
    EXPECT_EQ(Ask("02 56 03"), FromHex("02 56 7B 00"));
    EXPECT_EQ(Ask("02 41 03"), FromHex("06"));
    EXPECT_EQ(Ask("02 41 03"), FromHex("02 41 00 00 03"));

    model.SetLateDelay(3s);
    model.InjectFault(Fault::Late);
    // A Late fault marks its reply with the delay set above, which Ask would hide, so Receive is
    // called directly.
    const auto late = model.Receive(FromHex("02 56 03"));
    ASSERT_EQ(late.size(), 1u);
    EXPECT_EQ(late[0].delay, 3s);

    // Refused or unheard, a start does nothing.
    model.InjectFault(Fault::BareNak, 'S');
    model.InjectFault(Fault::Silence, 'S');
    EXPECT_EQ(Ask("02 53 EA 07 0B 06 0F 14 07 05 83 01 03"), FromHex("15"));
    EXPECT_EQ(Ask("02 53 EA 07 0B 06 0F 14 07 05 83 01 03"), "");
    EXPECT_FALSE(model.IsRecording());
    model.InjectFault(Fault::Silence, 0, 5);
    // ClearFaults drops the silence faults still queued, so V is answered again.
    model.ClearFaults();
    EXPECT_NE(Ask("02 56 03"), "");
}

TEST_F(Rez128ModelTest, UnplugFaultPullsTheLoggerOut)
{
    const std::uint64_t generation = model.PlugGeneration();
    model.InjectFault(Fault::Unplug, 'N');
    // The pull happens when the command carrying the fault is reached: the R before it is
    // answered, and everything after it in the same write is dropped.
    EXPECT_EQ(Ask("02 52 03 02 4E 03 02 56 03"), FromHex("02 52 03")) << "nothing after the pull";
    EXPECT_FALSE(model.IsPlugged());
    // Each unplug changes PlugGeneration, which lets a change of connection be seen even after the
    // logger is plugged back in.
    EXPECT_NE(model.PlugGeneration(), generation);
    EXPECT_EQ(Ask("02 56 03"), "");
    model.Plug();
    EXPECT_EQ(Ask("02 56 03"), FromHex("02 56 7B 00 03"));
}

TEST(Rez128Simulation, SelectedByTheSimulateVariable)
{
    // The value is a comma-separated list matched by whole items, so "rez1280" does not select the
    // simulation, and a null value counts as empty.
    EXPECT_TRUE(WantsSimulatedRez128("rez128"));
    EXPECT_TRUE(WantsSimulatedRez128("rez500,rez128"));
    EXPECT_FALSE(WantsSimulatedRez128("rez500"));
    EXPECT_FALSE(WantsSimulatedRez128("rez1280"));
    EXPECT_FALSE(WantsSimulatedRez128(""));
    EXPECT_FALSE(WantsSimulatedRez128(nullptr));
}

TEST(Rez128Simulation, DemoLoggerServesTheWholeProgram)
{
    platform::FakeTime time{At(2026, 12, 6, 15, 20, 7)};
    // SelectSimulatedRez128 installs the simulation as the process-wide FTDI library and driver
    // source; this guard resets both on every way out of the test, a failed ASSERT included, so
    // later tests get the real ones.
    struct BackToTheRealLibrary {
        ~BackToTheRealLibrary()
        {
            comm::SetProcessFtdiLibrary(nullptr);
            DRV::SetDriverSource(nullptr);
        }
    } restore;
    const auto backend = SelectSimulatedRez128(time, time);
    Rez128Model& model = backend->Model();
    EXPECT_FALSE(model.IsRecording());
    EXPECT_EQ(model.Memory().size(), 1440u);
    // An OLE date counts days, so half a second is 0.5 / 86400; the demo memory holds one day of
    // readings, 1440, ending at the full minute one hour before the fake clock's time.
    constexpr double kHalfSecond = 0.5 / 86400;
    EXPECT_NEAR(model.StopTime().value_or(0), At(2026, 12, 6, 14, 20, 0), kHalfSecond);
    EXPECT_NEAR(model.StartTime(), At(2026, 12, 5, 14, 20, 0), kHalfSecond);

    EXPECT_TRUE(DRV::DrvInstalled());
    EXPECT_EQ(DRV::DrvDesc(), "ZA REZ 128");
    m_FTD128IO::Ftd128Io io;  // the process-wide library
    EXPECT_TRUE(io.ChkFTD2XX());
    ASSERT_TRUE(io.FTOpen(m_FTD128IO::kRez128Description));
    io.FTReadEE();
    EXPECT_EQ(io.FtSerialNumber, "SIM12801        ");
    io.FTClose();
    model.Unplug();
    // After unplugging, the driver is still reported as installed but with an empty description,
    // as when no logger is attached.
    EXPECT_TRUE(DRV::DrvInstalled());
    EXPECT_EQ(DRV::DrvDesc(), "");
}

} // namespace
