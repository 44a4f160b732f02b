// The REZ 128 conversation against the simulated logger: the frames of
// every command byte for byte as the logger logged them, what each
// operation makes of the replies, and a logger pulled out in each of them.

#include <gtest/gtest.h>

#include <cstdio>

#include "rez128_sim_support.h"
#include "support/TestSupport.h"

using namespace logger::rez128;
using sim::rez128::Fault;
using sim::rez128::Reading;
using sim::rez128::Rez128Model;
using testsupport::FromHex;

namespace {

using rez128test::At;

// Adds a readable form of what the simulated logger received, and a quick way to load a stopped
// recording.
class Rez128Conversation : public rez128test::SimulatedRez128 {
protected:

    // The frames the logger received, as hex, and forgets them.
    std::vector<std::string> Frames()
    {
        // Turns each frame the model logged into uppercase hex pairs separated by spaces, then
        // clears the log so the next call sees only newer frames.
        std::vector<std::string> frames;
        for (const auto& frame : model->CommandLog()) {
            std::string hex;
            for (const char c : frame.raw) {
                char digits[4];
                // The cast prints bytes from 80 upward as two digits instead of a sign-extended
                // negative char; four bytes hold two digits, the space and the terminator.
                std::snprintf(digits, sizeof digits, "%02X ", static_cast<unsigned char>(c));
                hex += digits;
            }
            // Drops the space after the last byte.
            hex.pop_back();
            frames.push_back(hex);
        }
        model->ClearCommandLog();
        return frames;
    }

    // The stopped recording starts at 10:00 on 5 Dec 2026 with mode 3 and interval 5, and its
    // readings are value-initialized; passing no stop time loads a logger that has none stored.
    void LoadStopped(std::optional<vb::OleDate> stop, std::size_t readings = 10)
    {
        model->LoadStopped(At(2026, 12, 5, 10, 0, 0), 3, 5, std::vector<Reading>(readings), stop);
    }
};

TEST_F(Rez128Conversation, ConnectionCheckReadsTheTextsAndSendsNothing)
{
    // The check reads only the texts stored in the chip's EEPROM, so no frame reaches the logger
    // and the port is closed again.
    const ConnectionCheck check = ChkREZ128(port);
    EXPECT_EQ(check.status, LinkStatus::Ok);
    EXPECT_TRUE(check.Present());
    EXPECT_EQ(check.serial, "SIM12801");
    EXPECT_EQ(check.description, "ZA REZ 128");
    EXPECT_EQ(check.manufacturer, "ZA-Duravuri");
    EXPECT_TRUE(Frames().empty());
    EXPECT_FALSE(backend.IsOpen());

    const struct {
        const char* serial;
        SerialCheck check;
    } serials[] = {{" AB12  ", SerialCheck::Valid}, {"XY000", SerialCheck::RepeatedEnd}, {"AB\t1", SerialCheck::ControlCharacter}};
    for (const auto& s : serials) {
        model->SetEeprom({"ZA", "ZA REZ 128", s.serial});
        const ConnectionCheck other = ChkREZ128(port);
        EXPECT_EQ(other.serialCheck, s.check) << s.serial;
        EXPECT_EQ(other.Present(), s.check == SerialCheck::Valid) << s.serial;
    }
    // The serial is reported as stored, tab included, even though it failed the check.
    EXPECT_EQ(ChkREZ128(port).serial, "AB\t1");

    model->SetEeprom({"ZA", "ZA REZ 500", "SIM12801"});
    EXPECT_EQ(ChkREZ128(port).status, LinkStatus::NotFound) << "opened by its description only";
    model->Unplug();
    EXPECT_EQ(ChkREZ128(port).status, LinkStatus::NotFound);
}

TEST_F(Rez128Conversation, ARecordingLoggerIsAskedOnlyForItsVersion)
{
    // While the logger records, ReadREZ stops after the version frame, so the state is Recording
    // and no logger status is read.
    model->Start(time.Now(), 2, 1);
    const StatusReadout readout = ReadREZ(port);
    EXPECT_EQ(readout.status, LinkStatus::Ok);
    EXPECT_EQ(readout.version, 21);
    EXPECT_EQ(readout.state, RecordingState::Recording);
    EXPECT_FALSE(readout.logger);
    EXPECT_EQ(Frames(), std::vector<std::string>{"02 56 03"});
    EXPECT_FALSE(backend.IsOpen());
}

TEST_F(Rez128Conversation, AStoppedLoggerGivesCountAndStatus)
{
    // 258 readings give a count that cannot be mistaken for LoadStopped's default of 10.
    LoadStopped(At(2026, 12, 6, 9, 30, 0), 258);
    const StatusReadout readout = ReadREZ(port);
    EXPECT_EQ(readout.status, LinkStatus::Ok);
    EXPECT_EQ(readout.version, Rez128Model::kDefaultVersion);
    EXPECT_EQ(readout.state, RecordingState::Stopped);
    EXPECT_EQ(readout.count, 258);
    ASSERT_TRUE(readout.logger);
    EXPECT_NEAR(readout.logger->start, At(2026, 12, 5, 10, 0, 0), 1e-9);
    ASSERT_TRUE(readout.logger->stop);
    EXPECT_NEAR(*readout.logger->stop, At(2026, 12, 6, 9, 30, 0), 1e-9);
    EXPECT_EQ(readout.logger->mode, 3);
    EXPECT_EQ(readout.logger->interval, 5);
    // A stopped logger is sent three frames in a fixed order, the steps that the fault cases below
    // name 'V', 'A' and 'Z'.
    EXPECT_EQ(Frames(), (std::vector<std::string>{"02 56 03", "02 41 03", "02 5A 03"}));

    LoadStopped(std::nullopt);
    const StatusReadout byItself = ReadREZ(port);
    ASSERT_TRUE(byItself.logger);
    EXPECT_FALSE(byItself.logger->stop) << "stopped by itself: no stop time";
}

TEST_F(Rez128Conversation, StatusRepliesThatAreNoFramesAreTransferErrors)
{
    LoadStopped(At(2026, 12, 6, 9, 30, 0));
    // Silence gives Timeout and any malformed reply gives TransferError; a fault at 'V' leaves the
    // state Unknown, while faults at 'A' or 'Z' come after the stopped state was learnt.
    const struct {
        Fault fault;
        char letter;
        LinkStatus status;
        std::optional<RecordingState> state;
    } cases[] = {
        {Fault::Silence, 'V', LinkStatus::Timeout, RecordingState::Unknown},
        {Fault::CutFrame, 'V', LinkStatus::TransferError, RecordingState::Unknown},
        {Fault::WrongLetter, 'V', LinkStatus::TransferError, RecordingState::Unknown},
        {Fault::CutFrame, 'A', LinkStatus::TransferError, RecordingState::Stopped},
        {Fault::Silence, 'Z', LinkStatus::Timeout, RecordingState::Stopped},
        {Fault::BareAck, 'Z', LinkStatus::TransferError, RecordingState::Stopped},
    };
    // Whatever fails, no partial logger status is returned and the port is closed.
    for (const auto& c : cases) {
        model->InjectFault(c.fault, c.letter);
        const StatusReadout readout = ReadREZ(port);
        EXPECT_EQ(readout.status, c.status) << c.letter;
        EXPECT_EQ(readout.state, c.state) << c.letter;
        EXPECT_FALSE(readout.logger) << c.letter;
        EXPECT_FALSE(backend.IsOpen());
    }
    // An unknown firmware version leaves the state empty, which is not the same as
    // RecordingState::Unknown.
    model->SetFirmwareVersion(20);
    EXPECT_EQ(ReadREZ(port).state, std::nullopt) << "a version the program does not know";
}

TEST_F(Rez128Conversation, StartAndStopSendThePresentTimeEscaped)
{
    // StartREZ sends the fake clock's present time, 15:20:07 on 6 Dec 2026, so sentAt is at least
    // that.
    const CommandResult started = StartREZ(port, 3, 5);
    EXPECT_EQ(started.status, LinkStatus::Ok);
    EXPECT_TRUE(started.acknowledged);
    EXPECT_GE(started.sentAt, At(2026, 12, 6, 15, 20, 7));
    ASSERT_EQ(model->CommandLog().size(), 1u);
    // The parameter ends with the mode 3 and interval 5 passed to StartREZ.
    EXPECT_EQ(model->CommandLog()[0].parameter, FromHex("EA 07 0B 06 0F 14 07 03 05"));
    // In the frame, parameter byte 03 travels as 05 83 and 05 as 05 85, so the closing 03 is the
    // only plain 03 in the frame.
    EXPECT_EQ(Frames(), std::vector<std::string>{"02 53 EA 07 0B 06 0F 14 07 05 83 05 85 03"});
    EXPECT_TRUE(model->IsRecording());

    time.SetNow(At(2026, 12, 31, 23, 59, 59));
    EXPECT_TRUE(StopREZ(port).acknowledged);
    // The stop frame carries only the present time, with no mode or interval.
    EXPECT_EQ(Frames(), std::vector<std::string>{"02 45 EA 07 0B 1F 17 3B 3B 03"});
    EXPECT_FALSE(model->IsRecording());

    // Day 2, 3 and 5 travel escaped; the logger takes the plain values.
    time.SetNow(At(2026, 3, 5, 2, 3, 0));
    EXPECT_TRUE(StartREZ(port, 2, 1).acknowledged);
    EXPECT_EQ(Frames(), std::vector<std::string>{"02 53 EA 07 05 82 05 85 05 82 05 83 00 05 82 01 03"});
    // The model's start time equals the plain time, so the escaping was undone on the logger's
    // side.
    EXPECT_NEAR(model->StartTime(), At(2026, 3, 5, 2, 3, 0), 1e-9);
    EXPECT_FALSE(backend.IsOpen());
}

TEST_F(Rez128Conversation, ARefusedOrUnansweredCommandIsReported)
{
    // A bare refusal is not acknowledged and counts as a TransferError; an unanswered stop is a
    // Timeout.
    model->InjectFault(Fault::BareNak, 'S');
    const CommandResult refused = StartREZ(port, 3, 1);
    EXPECT_FALSE(refused.acknowledged);
    EXPECT_EQ(refused.status, LinkStatus::TransferError);
    model->InjectFault(Fault::Silence, 'E');
    EXPECT_EQ(StopREZ(port).status, LinkStatus::Timeout);
}

TEST_F(Rez128Conversation, APulledLoggerIsGoneInEveryOperation)
{
    LoadStopped(At(2026, 12, 6, 9, 30, 0));
    const struct {
        char letter;
        std::function<LinkStatus()> run;
    } cases[] = {
        {'V', [&] { return ReadREZ(port).status; }},
        {'A', [&] { return ReadREZ(port).status; }},
        {'Z', [&] { return ReadREZ(port).status; }},
        {'S', [&] { return StartREZ(port, 3, 1).status; }},
        {'E', [&] { return StopREZ(port).status; }},
        {'R', [&] { return DownloadREZ(port, {10, 3, At(2026, 12, 5, 10, 0, 0), At(2026, 12, 5, 10, 50, 0)}).status; }},
    };
    // Plug runs only at the top of each case, so the last case leaves the logger unplugged for the
    // final check.
    for (const auto& c : cases) {
        model->Plug();
        model->InjectFault(Fault::Unplug, c.letter);
        EXPECT_EQ(c.run(), LinkStatus::Gone) << c.letter;
        EXPECT_FALSE(backend.IsOpen()) << c.letter << ": the handle is closed all the same";
        model->ClearFaults();
    }
    EXPECT_EQ(ReadREZ(port).status, LinkStatus::NotFound) << "unplugged: nothing opens";
}

} // namespace
