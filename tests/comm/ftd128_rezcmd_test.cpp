// The REZ 128 access layer against the simulated logger: opening, line
// settings, EEPROM texts, every command and every fault, on fake time.

#include <gtest/gtest.h>

#include "comm/MKxCVx.h"
#include "comm/m_FTD128IO.h"
#include "platform/FakeTime.h"
#include "platform/Text.h"
#include "sim/rez128/SimFtdiBackend.h"
#include "support/TestSupport.h"

using testsupport::FromHex;
using namespace m_FTD128IO;
using sim::rez128::Fault;
using sim::rez128::Reading;
using sim::rez128::Rez128Model;

namespace {

using namespace std::chrono_literals;

vb::OleDate At(int y, int mo, int d, int h, int mi, int s)
{
    return vb::DateSerial(y, mo, d) + vb::TimeSerial(h, mi, s);
}

// Fixture members are built in declaration order, so the fake clock exists before the model and
// backend that are handed it, and io is built last on top of the backend; the fake time starts at
// 6 Dec 2026 15:20:07, which later tests read back as the start time.
class Rez128Exchange : public ::testing::Test {
protected:
    platform::FakeTime time{At(2026, 12, 6, 15, 20, 7)};
    std::shared_ptr<Rez128Model> model = std::make_shared<Rez128Model>(time);
    sim::rez128::SimFtdiBackend backend{model, time, time};
    Ftd128Io io{&backend};

    // ASSERT_* inside a void helper returns only from the helper, so a failed open leaves the test
    // running; the line parameters are the kBaud to kFlow constants, and the time-outs are in
    // milliseconds.
    void OpenLogger(int readMs = 100, int writeMs = 100)
    {
        ASSERT_TRUE(io.FTOpen(kRez128Description));
        io.FTSetParams(kBaud, kDataBits, kParity, kStopBits, kFlow);
        io.FTSetTimeouts(readMs, writeMs);
        ASSERT_EQ(io.FtStatus, comm::kFtOk);
    }

    // A stopped logger: 10:00:00 to 11:00:00 on 5 Dec 2026, these readings.
    void LoadReadings(int mode, std::vector<Reading> readings)
    {
        // The model is given start, mode, interval 1, the readings, then the stop time, so count
        // ('A') and status ('Z') have fixed values to check.
        model->LoadStopped(At(2026, 12, 5, 10, 0, 0), mode, 1, std::move(readings), At(2026, 12, 5, 11, 0, 0));
    }

    // What the logger code does for a download: "R", then "N" until the
    // bytes cover the count. Bounded here so a fault cannot hang the test.
    std::string Download(std::size_t bytesWanted)
    {
        // 'R' answers with the first part; each 'N' appends the next, and 2000 tries caps the loop
        // if a part comes back empty or faulty.
        std::string bytes = io.REZCmd('R', "");
        for (int tries = 0; bytes.size() < bytesWanted && tries < 2000; ++tries)
            bytes += io.REZCmd('N', "");
        return bytes;
    }
};

// Opening matches the EEPROM description: a wrong one fails with kFtDeviceNotFound, a second
// Ftd128Io on the same backend fails while the first holds the device, and an empty description
// takes the first device.
TEST_F(Rez128Exchange, OpensOnlyThePluggedLoggerByItsDescription)
{
    EXPECT_TRUE(io.ChkFTD2XX());
    EXPECT_FALSE(io.FTOpen("ZA REZ 500"));
    EXPECT_EQ(io.FtStatus, comm::kFtDeviceNotFound);

    ASSERT_TRUE(io.FTOpen(kRez128Description));
    const comm::FtHandleValue handle = io.FtHandle;
    EXPECT_NE(handle, 0u);
    // A temporary Ftd128Io on the same backend shows that the open state lives in the backend, not
    // in io.
    EXPECT_FALSE(Ftd128Io(&backend).FTOpen(kRez128Description)) << "the device is open already";
    io.FTClose();
    EXPECT_EQ(io.FtStatus, comm::kFtOk);
    EXPECT_EQ(io.FtHandle, handle) << "the close keeps the handle value";
    EXPECT_FALSE(backend.IsOpen());

    EXPECT_TRUE(io.FTOpen("")) << "no description: the first device";
    io.FTClose();
    // Once unplugged, no description opens the device until Plug() is called.
    model->Unplug();
    EXPECT_FALSE(io.FTOpen(kRez128Description));
}

// The widths are 32 for the manufacturer, 64 for the description and 16 for the serial; shorter
// texts are padded with blanks on the right.
TEST_F(Rez128Exchange, EepromTextsAreBlankPaddedAndCutAtTheirWidth)
{
    model->SetEeprom({"ZA-Duravuri", "ZA REZ 128", "SIM12801"});
    OpenLogger();
    io.FTReadEE();
    EXPECT_EQ(io.FtStatus, comm::kFtOk);
    EXPECT_EQ(io.FtManufacturer, text::PadRight("ZA-Duravuri", 32));
    EXPECT_EQ(io.FtDescription, text::PadRight("ZA REZ 128", 64));
    EXPECT_EQ(io.FtSerialNumber, "SIM12801        ");

    // The texts are longer than their fields (40 and 70 characters), and the serial has a zero
    // byte after "AB", so the test checks both cutting and the early end.
    model->SetEeprom({std::string(40, 'M'), std::string(70, 'D'), std::string("AB\0CD", 5) + std::string(20, 'S')});
    io.FTReadEE();
    EXPECT_EQ(io.FtManufacturer, std::string(32, 'M'));
    EXPECT_EQ(io.FtDescription, std::string(64, 'D'));
    EXPECT_EQ(io.FtSerialNumber, "AB              ") << "a text ends at its first zero byte";

    // After clearing, each text is a field of blanks of its width, not an empty string.
    io.ClearEEStrings();
    EXPECT_EQ(io.FtSerialNumber, std::string(16, ' '));
}

TEST_F(Rez128Exchange, EepromTextsSurviveAFailedRead)
{
    OpenLogger();
    // The first read fills the texts so the failed read has something to keep.
    io.FTReadEE();
    const std::string serial = io.FtSerialNumber;
    model->Unplug();
    io.FTReadEE();
    EXPECT_NE(io.FtStatus, comm::kFtOk);
    EXPECT_EQ(io.FtSerialNumber, serial);
}

// A stopped logger answers 'V' with a frame holding the version; a recording one answers with a
// bare NAK.
TEST_F(Rez128Exchange, VersionOfAStoppedAndOfARecordingLogger)
{
    model->SetFirmwareVersion(123);
    OpenLogger();
    EXPECT_EQ(MKxCVx::CVI(io.REZCmd('V', "")), 123);

    model->Start(time.Now(), 3, 1);
    const Rez128Reply reply = io.REZExchange('V', "");
    // A lone NAK is no frame, so REZExchange reports NotAFrame with the byte in raw.
    EXPECT_EQ(reply.kind, ReplyKind::NotAFrame);
    EXPECT_EQ(reply.raw, NAK());
    // REZCmd hands back the raw NAK byte here, and CVI of that single byte 0x15 gives 21, not the
    // version.
    EXPECT_EQ(MKxCVx::CVI(io.REZCmd('V', "")), 21);
}

TEST_F(Rez128Exchange, CountAndStatusOfAStoppedLogger)
{
    LoadReadings(3, std::vector<Reading>(300, Reading{215, 40}));
    OpenLogger();
    // The count is the first two bytes of the 'A' reply, read by CVL.
    EXPECT_EQ(MKxCVx::CVL(io.REZCmd('A', "").substr(0, 2)), 300);
    // start 5 Dec 2026 10:00:00, mode 3, interval 1, stop 11:00:00
    EXPECT_EQ(io.REZCmd('Z', ""), FromHex("EA 07 0B 05 0A 00 00 03 01 EA 07 0B 05 0B 00 00"));
}

TEST_F(Rez128Exchange, StartSendsClockModeAndIntervalAndTheLoggerRecords)
{
    OpenLogger(250, 50);
    // The 'S' parameter is the packed clock followed by one mode byte and one interval byte.
    const std::string parameter = REZ128Clock::FromDate(time.Now()).Pack() + '\x03' + '\x05';
    EXPECT_EQ(io.REZCmd('S', parameter), ACK());

    const auto log = model->CommandLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].letter, 'S');
    // The command log records the parameter as the model received it, after unescaping.
    EXPECT_EQ(log[0].parameter, FromHex("EA 07 0B 06 0F 14 07 03 05"));
    EXPECT_TRUE(model->IsRecording());
    EXPECT_EQ(model->Mode(), 3);
    EXPECT_EQ(model->Interval(), 5);
    EXPECT_EQ(model->StartTime(), At(2026, 12, 6, 15, 20, 7));

    time.Advance(std::chrono::minutes(16));
    // Sixteen minutes at interval 5 give 3 readings: 16 / 5 = 3.2, and only completed intervals
    // are counted.
    EXPECT_EQ(MKxCVx::CVL(io.REZCmd('A', "").substr(0, 2)), 3);
}

TEST_F(Rez128Exchange, ClockBytesThatAreControlBytesReachTheLoggerPlain)
{
    OpenLogger(250, 50);
    // The date is chosen so that several clock bytes equal the framing byte 02 and the escape byte
    // 05.
    const vb::OleDate start = At(2026, 3, 2, 5, 3, 2);  // month byte 02, day 02, hour 05, minute 03, second 02
    EXPECT_EQ(io.REZCmd('S', REZ128Clock::FromDate(start).Pack() + '\x02' + '\x05'), ACK());
    const auto log = model->CommandLog();
    ASSERT_EQ(log.size(), 1u);
    // On the wire each such byte is sent as 05 followed by the byte with its high bit set (02
    // becomes 05 82), between STX 02, the letter and ETX 03; StartTime then shows the model
    // restored the plain values.
    EXPECT_EQ(log[0].raw, FromHex("02 53 EA 07 05 82 05 82 05 85 05 83 05 82 05 82 05 85 03"));
    EXPECT_EQ(model->StartTime(), start);
    EXPECT_EQ(model->Mode(), 2);
    EXPECT_EQ(model->Interval(), 5);
}

TEST_F(Rez128Exchange, StopStoresTheStopTime)
{
    // Ten minutes of recording at interval 1 leave the ten readings checked below.
    model->Start(time.Now(), 2, 1);
    time.Advance(std::chrono::minutes(10));
    OpenLogger(250, 50);
    const vb::OleDate now = time.Now();
    EXPECT_EQ(io.REZCmd('E', REZ128Clock::FromDate(now).Pack()), ACK());
    EXPECT_FALSE(model->IsRecording());
    ASSERT_TRUE(model->StopTime());
    // The tolerance is one second expressed in days.
    EXPECT_NEAR(*model->StopTime(), now, 1.0 / 86400);
    EXPECT_EQ(model->Memory().size(), 10u);
}

TEST_F(Rez128Exchange, DownloadReadsTheWholeMemoryInParts)
{
    // Mode 2 stores two temperature bytes per reading; mode 3 adds a humidity byte, so the
    // expected stream differs per mode.
    for (const int mode : {2, 3}) {
        SCOPED_TRACE(mode);
        // Temperatures whose bytes are control bytes (0x0203, 0x0502,
        // 0xFF05) and negative ones, so escaping is exercised.
        std::vector<Reading> readings;
        std::string expected;
        const std::int16_t kTenths[] = {0x0203, 0x0502, -251, 300};
        for (int k = 0; k < 1000; ++k) {
            // Only the fourth value varies with k, so most readings repeat the control-byte
            // patterns; humidity cycles from 0 to 100.
            const auto tenths = static_cast<std::int16_t>(kTenths[k % 4] + (k % 4 == 3 ? k : 0));
            const auto humidity = static_cast<std::uint8_t>(k % 101);
            readings.push_back({tenths, humidity});
            expected += MKxCVx::MKI(tenths);
            if (mode == 3)
                expected += static_cast<char>(humidity);
        }
        LoadReadings(mode, readings);
        OpenLogger();
        EXPECT_EQ(Download(expected.size()), expected);
        // Past the end, 'N' still gets a proper frame, but its payload is empty.
        EXPECT_EQ(io.REZExchange('N', "").kind, ReplyKind::Frame) << "past the end: an empty part";
        EXPECT_EQ(io.REZCmd('N', ""), "");
        // The close is needed because OpenLogger in the next pass would otherwise fail on an
        // already open device.
        io.FTClose();
    }
}

TEST_F(Rez128Exchange, AFullMemoryTakesAboutItsTimeOnTheLine)
{
    std::vector<Reading> readings;
    // Capacity(2) readings fill exactly kMemoryBytes in mode 2, which the size check below relies
    // on.
    for (std::size_t k = 0; k < Rez128Model::Capacity(2); ++k)
        readings.push_back(Rez128Model::GeneratedReading(k));
    LoadReadings(2, readings);
    OpenLogger();
    // Elapsed is the fake clock's run time, advanced only by the simulated line and chip.
    const auto from = time.Elapsed();
    EXPECT_EQ(Download(Rez128Model::kMemoryBytes).size(), Rez128Model::kMemoryBytes);
    // 131072 bytes at 38400 baud, 11.5 bits a byte, are 39.3 s on the
    // line; each part adds its request, framing and the logger's latency.
    const auto took = time.Elapsed() - from;
    EXPECT_GT(took, 39s);
    EXPECT_LT(took, 50s);
}

TEST_F(Rez128Exchange, RepliesEndAtTheirFrameAndSilenceAtTheTimeOut)
{
    // Ten default readings give a short 'A' reply that fits one chip transfer.
    LoadReadings(2, std::vector<Reading>(10));
    OpenLogger(100, 100);
    const auto before = time.Elapsed();
    io.REZCmd('A', "");
    // A reply this fast shows the read stopped at the frame's ETX instead of waiting out the 100
    // ms time-out.
    EXPECT_LT(time.Elapsed() - before, 10ms) << "a complete frame ends the read";

    model->InjectFault(Fault::Silence);
    const auto silentFrom = time.Elapsed();
    EXPECT_EQ(io.REZExchange('A', "").kind, ReplyKind::NoReply);
    // The chip speaks only at its latency ticks, so the read ends at the
    // first tick past its time-out.
    const auto latest = 100ms + 2 * platform::Millis(comm::kChipLatencyMs);
    EXPECT_GE(time.Elapsed() - silentFrom, 100ms) << "the read time-out, on the fake clock";
    EXPECT_LE(time.Elapsed() - silentFrom, latest);

    // Recording makes 'V' return a bare NAK, which never completes a frame, so the read runs to
    // its time-out.
    model->Start(time.Now(), 2, 1);
    const auto nakFrom = time.Elapsed();
    io.REZCmd('V', "");
    EXPECT_GE(time.Elapsed() - nakFrom, 100ms) << "a bare NAK is no frame: the read waits it out";
    EXPECT_LE(time.Elapsed() - nakFrom, latest);
}

struct FaultCase {
    const char* name;
    Fault fault;
    ReplyKind kind;
    // The bytes in hex, compared with Rez128Reply::Text().
    const char* text;  // what REZCmd returns
};

TEST_F(Rez128Exchange, EveryFaultIsToldApartFromAPayload)
{
    // 0x0300 readings make the count bytes 00 03; the 03 equals ETX and is sent escaped as 05 83,
    // as the cut and wrong-letter cases show.
    LoadReadings(2, std::vector<Reading>(0x0300));  // count bytes 00 03: escaped on the wire
    const FaultCase cases[] = {
        {"silence", Fault::Silence, ReplyKind::NoReply, ""},
        {"cut frame", Fault::CutFrame, ReplyKind::NotAFrame, "02 41 00 05 83"},
        {"wrong letter", Fault::WrongLetter, ReplyKind::NotAFrame, "02 42 00 05 83 03"},
        {"bare ACK", Fault::BareAck, ReplyKind::NotAFrame, "06"},
        {"bare NAK", Fault::BareNak, ReplyKind::NotAFrame, "15"},
        {"late", Fault::Late, ReplyKind::NoReply, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OpenLogger();
        // The fault is armed for the next 'A' only.
        model->InjectFault(c.fault, 'A');
        const Rez128Reply reply = io.REZExchange('A', "");
        EXPECT_EQ(reply.kind, c.kind);
        EXPECT_EQ(reply.Text(), FromHex(c.text));
        // After two seconds any late reply has arrived; it is itself a valid 'A' frame, so the
        // check below holds in every case.
        time.Advance(2s);  // a late reply is in by now (and answers the next "A")
        EXPECT_EQ(MKxCVx::CVL(io.REZCmd('A', "").substr(0, 2)), 0x0300) << "the next command is answered";
        // Closing lets OpenLogger succeed in the next iteration.
        io.FTClose();
    }
}

TEST_F(Rez128Exchange, FaultsWaitForTheirLetter)
{
    OpenLogger();
    // The fault hits only 'Z' and lasts two commands; the 'A' before it is answered normally.
    model->InjectFault(Fault::Silence, 'Z', 2);
    EXPECT_EQ(io.REZExchange('A', "").kind, ReplyKind::Frame);
    EXPECT_EQ(io.REZExchange('Z', "").kind, ReplyKind::NoReply);
    EXPECT_EQ(io.REZExchange('Z', "").kind, ReplyKind::NoReply);
    EXPECT_EQ(io.REZExchange('Z', "").kind, ReplyKind::Frame);
}

TEST_F(Rez128Exchange, ALateReplyIsReadByTheNextCommand)
{
    OpenLogger();
    model->InjectFault(Fault::Late, 'V');
    EXPECT_EQ(io.REZExchange('V', "").kind, ReplyKind::NoReply);
    time.Advance(2s);
    const Rez128Reply reply = io.REZExchange('Z', "");
    // The late frame carries letter 0x56 ('V'), so it is rejected as an answer to 'Z', and the 'Z'
    // reply itself is not read.
    EXPECT_EQ(reply.kind, ReplyKind::NotAFrame) << "the late V frame is no answer to Z";
    EXPECT_EQ(reply.raw.substr(0, 2), FromHex("02 56"));
}

TEST_F(Rez128Exchange, UnpluggedLoggerFailsTheReadAndCannotBeOpened)
{
    OpenLogger();
    model->InjectFault(Fault::Unplug, 'N');
    // The fault is armed for 'N', so 'R' is still answered.
    EXPECT_EQ(io.REZExchange('R', "").kind, ReplyKind::Frame);
    const Rez128Reply reply = io.REZExchange('N', "");
    EXPECT_EQ(reply.kind, ReplyKind::ReadFailed);
    // The failed read sets FtStatus to kFtIoError, and the following write fails because the
    // device is gone.
    EXPECT_EQ(io.FtStatus, comm::kFtIoError);
    EXPECT_EQ(io.REZExchange('N', "").kind, ReplyKind::WriteFailed);
    EXPECT_EQ(io.REZCmd('N', ""), "");
    io.FTClose();
    EXPECT_FALSE(io.FTOpen(kRez128Description));

    // Only Plug() makes the logger openable again.
    model->Plug();
    EXPECT_TRUE(io.FTOpen(kRez128Description));
}

TEST_F(Rez128Exchange, WithoutTheLoggersLineSettingsNothingIsUnderstood)
{
    // Until FTSetParams gives the logger's parity and other settings, the logger sends no reply
    // that the read accepts; the last line confirms it with the right settings.
    ASSERT_TRUE(io.FTOpen(kRez128Description));
    io.FTSetTimeouts(100, 100);
    EXPECT_EQ(io.REZExchange('V', "").kind, ReplyKind::NoReply);
    io.FTSetParams(kBaud, kDataBits, 0 /* no parity */, kStopBits, kFlow);
    EXPECT_EQ(io.REZExchange('V', "").kind, ReplyKind::NoReply);
    io.FTSetParams(kBaud, kDataBits, kParity, kStopBits, kFlow);
    EXPECT_EQ(io.REZExchange('V', "").kind, ReplyKind::Frame);
}

TEST_F(Rez128Exchange, AReplyLongerThanOneReadIsCut)
{
    // 100 readings of 0x0202 are 400 bytes on the wire in one part: more
    // than the 256 bytes one read takes.
    LoadReadings(2, std::vector<Reading>(100, Reading{0x0202, 0}));
    // Parts of 200 bytes hold all 100 readings; each 02 byte is escaped into two, so the part
    // reaches 400 bytes and the read stops at kMaxTransfer.
    model->SetPartSize(200);
    OpenLogger();
    const Rez128Reply reply = io.REZExchange('R', "");
    EXPECT_EQ(reply.kind, ReplyKind::NotAFrame);
    EXPECT_EQ(reply.raw.size(), kMaxTransfer);
}

TEST_F(Rez128Exchange, ReadStrUnescapesTheWholeReply)
{
    LoadReadings(2, std::vector<Reading>(0x0300));
    OpenLogger();
    // FTWriteStr returns the number of bytes written, here the three bytes of a bare 'A' frame.
    EXPECT_EQ(io.FTWriteStr(FromHex("02 41 03")), 3);
    // FTReadStr unescapes every byte, so the count's 03 and the closing ETX both come back as 03.
    EXPECT_EQ(io.FTReadStr(), FromHex("02 41 00 03 03"));
}

} // namespace
