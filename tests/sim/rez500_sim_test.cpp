// The simulated REZ 500 on its own: its replies byte for byte, its memory,
// its strictness, recording and counting, fault rules, and when the bytes of
// a reply arrive.

#include <gtest/gtest.h>

#include "platform/FakeTime.h"
#include "sim/rez500/Rez500Model.h"
#include "sim/rez500/Rez500StreamPeer.h"
#include "sim/rez500/Rez500Wire.h"

using namespace rez500sim;

namespace {

// Adds the day serial and the time of day as a fraction of a day, so At(2026, 4, 1, 12, 0, 0) is
// the instant that the first "o" reply prints as 01.04.26 12 00 00.
vb::OleDate At(int y, int m, int d, int h, int n, int s)
{
    return vb::DateSerial(y, m, d) + vb::TimeSerial(h, n, s);
}

struct ModelRig {
    // The model is built after time because members are built in the order they are declared, and
    // model is given the clock as it is built.
    explicit ModelRig(Rez500Config config = Base()) : time(At(2026, 4, 1, 12, 0, 0)), model(std::move(config), time) {}
    // 2000 records from 5 March 2026 07:08:50, which the "d" reply prints as d002000 05.03.26 07
    // 08 50.
    static Rez500Config Base()
    {
        Rez500Config config;
        config.records = 2000;
        config.startDate = At(2026, 3, 5, 7, 8, 50);
        return config;
    }
    // The reply bytes to one request; nullopt when there is none.
    std::optional<std::string> Ask(const std::string& request)
    {
        // 200 ms is more than the 150 ms after which ARequestComesInOneGo shows a pending fragment
        // dropped, so no request joins the one before.
        time.Advance(platform::Millis(200));  // requests are apart
        const auto replies = model.Receive(request);
        if (replies.empty())
            return std::nullopt;
        // A Split reply is still one Reply split into pieces, so every answered request yields one
        // entry here.
        EXPECT_EQ(replies.size(), 1u);
        return replies.front().bytes;
    }
    platform::FakeTime time;
    Rez500Model model;
};

// Reads a big-endian signed 16-bit value; for example bytes 0xFE 0xFF give 0xFEFF, which is -257
// tenths, or -25.7 degrees.
std::int16_t TenthsAt(const std::string& data, std::size_t offset)
{
    return static_cast<std::int16_t>(static_cast<std::uint8_t>(data[offset]) << 8 | static_cast<std::uint8_t>(data[offset + 1]));
}

TEST(Rez500Sim, AnswersTheTextCommandsByteForByte)
{
    ModelRig rig;
    EXPECT_EQ(rig.Ask("v"), "vREZ500 V1.07\r\n");
    EXPECT_EQ(rig.Ask("o"), "o 1, 0, 01.04.26 12 00 00\r\n");
    EXPECT_EQ(rig.Ask("d"), "d002000 05.03.26 07 08 50\r\n");
    EXPECT_EQ(rig.Ask("a"), "a0\r\n");
    EXPECT_EQ(rig.Ask("0C"), "C\r\n");
    EXPECT_EQ(rig.Ask("2I"), "I\r\n");
    // Each Ask advances the clock 200 ms, and this is the seventh, so the clock shows 12:00:01.4
    // and prints as 12 00 01; the two fields changed from "1, 0" to the digits sent with "0C" and
    // "2I".
    EXPECT_EQ(rig.Ask("o"), "o 0, 2, 01.04.26 12 00 01\r\n");
    EXPECT_EQ(rig.Ask("24.12.26 18 05 30T"), "T\r\n");
    EXPECT_NEAR(rig.model.LoggerClock(), At(2026, 12, 24, 18, 5, 30), 1e-6);
    // After "R" the "d" reply shows zero records and 01.01.15 00 00 00 as its start.
    EXPECT_EQ(rig.Ask("R"), "R\r\n");
    EXPECT_EQ(rig.Ask("d"), "d000000 01.01.15 00 00 00\r\n");
}

TEST(Rez500Sim, BlocksHoldTheReadingsInTheLayoutOfTheMode)
{
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        Rez500Config config = ModelRig::Base();
        config.mode = mode;
        ModelRig rig(config);
        // Mode 0 fills the 256 data bytes with 128 two-byte readings; mode 1 uses 85 three-byte
        // readings, which is 255 bytes, and leaves one byte over.
        const int perBlock = mode == 0 ? 128 : 85;
        const std::size_t size = mode == 0 ? 2 : 3;
        // 2000 / 128 = 15 in mode 0 (records 1920 to 2047, of which up to 1999 are stored) and
        // 2000 / 85 = 23 in mode 1 (records 1955 to 2039).
        const int last = 2000 / perBlock;  // the block holding the last record
        for (int block : {0, last}) {
            char request[8];
            // The block number is sent as four digits before the F, for example "0015F".
            std::snprintf(request, sizeof request, "%04dF", block);
            const auto reply = rig.Ask(request);
            ASSERT_TRUE(reply);
            ASSERT_EQ(reply->size(), 257u);
            ASSERT_EQ((*reply)[0], 'F');
            const std::string data = reply->substr(1);
            for (int i = 0; i < perBlock; ++i) {
                const int k = block * perBlock + i;
                const std::size_t at = static_cast<std::size_t>(i) * size;
                if (k >= 2000) {
                    // Each slot past the last stored record reads 0xFF.
                    EXPECT_EQ(data.substr(at, size), std::string(size, '\xFF')) << k;
                    continue;
                }
                EXPECT_EQ(TenthsAt(data, at), GeneratedTenths(k, 10)) << k;
                if (mode == 1) {
                    EXPECT_EQ(static_cast<std::uint8_t>(data[at + 2]), GeneratedHumidity(k)) << k;
                }
            }
            if (mode == 1) {
                EXPECT_EQ(data[255], '\xFF');  // the unused last byte
            }
        }
    }
}

TEST(Rez500Sim, TheGeneratedMemoryHasFrostAndOversaturatedHumidity)
{
    std::int16_t coldest = 0;
    std::uint8_t wettest = 0;
    for (int k = 0; k < 1000; ++k) {
        coldest = std::min(coldest, GeneratedTenths(k, 10));
        wettest = std::max(wettest, GeneratedHumidity(k));
    }
    // The first 1000 generated records must include a temperature below -256 tenths and a humidity
    // above 100.
    EXPECT_LT(coldest, -256);  // below -25.6 degrees
    EXPECT_GT(wettest, 100);
}

TEST(Rez500Sim, BlocksPastTheMemoryAreAnsweredEmptyOrIgnoredAsTold)
{
    ModelRig rig;
    // With its default setting the model answers a block past memory with F and 256 bytes of 0xFF.
    EXPECT_EQ(rig.Ask("2048F"), "F" + std::string(256, '\xFF'));
    rig.model.SetAnswerBeyondMemory(false);
    EXPECT_EQ(rig.Ask("2048F"), std::nullopt);
    EXPECT_EQ(rig.Ask("9999F"), std::nullopt);
    // Block 2047 is inside memory and is still answered after answers beyond memory are switched
    // off; 2048 blocks of 85 records match the mode 1 capacity of 174080.
    EXPECT_TRUE(rig.Ask("2047F"));
}

TEST(Rez500Sim, RequestsOfAnyOtherFormGetNoAnswer)
{
    // Among these are wrong digit counts, a digit prefix that "C", "I", "v" or "a" does not
    // accept, a line end inside the request, an impossible date, a one-digit hour, dashes in the
    // date, and letters sent with no prefix.
    const char* requests[]{"x", "2C", "3I", "12C", "0v", "0a", "123F", "12345F", "0000\r\nF",
                           "99.99.99 99 99 99T", "05.03.26 7 08 59T", "05-03-26 07 08 59T", "T", "C", "I", "F"};
    for (const char* request : requests) {
        ModelRig rig;
        EXPECT_EQ(rig.Ask(request), std::nullopt) << request;
    }
}

TEST(Rez500Sim, ARequestComesInOneGo)
{
    ModelRig rig;
    // A fragment alone gets no reply and waits for more bytes.
    EXPECT_TRUE(rig.model.Receive("00").empty());
    rig.time.Advance(platform::Millis(20));
    // Sent 20 ms later, "01F" joins the pending "00" into "0001F", which is answered.
    EXPECT_EQ(rig.model.Receive("01F").size(), 1u);  // soon enough: one request
    EXPECT_TRUE(rig.model.Receive("00").empty());
    rig.time.Advance(platform::Millis(150));
    // After 150 ms the pending "00" no longer joins, and "01F" alone has too few digits.
    EXPECT_TRUE(rig.model.Receive("01F").empty());  // "01F" alone is no request
    // Requests() holds what the model took as whole requests: the joined one and the lone "01F".
    EXPECT_EQ(rig.model.Requests(), (std::vector<std::string>{"0001F", "01F"}));
}

TEST(Rez500Sim, ARecordingAddsARecordEachIntervalAndCountsPerRecordOrPerBlock)
{
    for (CountMode counting : {CountMode::PerRecord, CountMode::PerBlock}) {
        Rez500Config config;
        config.mode = 0;
        config.records = 0;
        config.recording = true;
        config.countMode = counting;
        ModelRig rig(config);
        EXPECT_EQ(rig.Ask("a"), "a1\r\n");
        // The first record is stored when recording starts, so 127 more intervals of 10 s with
        // this configuration give 128.
        rig.time.Advance(platform::Millis(127 * 10'000));
        EXPECT_EQ(rig.model.StoredCount(), 128);
        // 128 is one whole mode 0 block, so both counting modes report the same figure.
        EXPECT_EQ(rig.Ask("d")->substr(1, 6), "000128");  // a whole block either way
        rig.time.Advance(platform::Millis(10'000));
        // PerBlock keeps reporting 128 while the second block is only partly filled.
        EXPECT_EQ(rig.Ask("d")->substr(1, 6), counting == CountMode::PerRecord ? "000129" : "000128");
    }
}

TEST(Rez500Sim, AFullMemoryEndsTheRecording)
{
    Rez500Config config;
    config.mode = 1;
    // One record short of the mode 1 capacity of 174080.
    config.records = Rez500Model::Capacity(1) - 1;
    config.recording = true;
    ModelRig rig(config);
    // 20 s holds enough intervals to fill the last slot; the count stops at capacity and "a" then
    // reports that recording has ended.
    rig.time.Advance(platform::Millis(20'000));
    EXPECT_EQ(rig.model.StoredCount(), 174080);
    EXPECT_EQ(rig.Ask("a"), "a0\r\n");
    EXPECT_EQ(rig.Ask("d")->substr(1, 6), "174080");
}

TEST(Rez500Sim, ParsesFaultRules)
{
    struct Case {
        const char* text;
        std::optional<FaultRule> rule;
    };
    // The text form is kind, then optional "@" with the command letter, ":" with a block, and "x"
    // with a count; a part that is left out gives command 0 and -1 for block and count. A block is
    // accepted after F but not after "a", and an empty block, an "x" with no number or an unknown
    // kind or command is refused.
    const Case cases[]{
        {"silent", FaultRule{FaultKind::Silent, 0, -1, -1}},
        {"silent@F:3x11", FaultRule{FaultKind::Silent, 'F', 3, 11}},
        {"late@a", FaultRule{FaultKind::Late, 'a', -1, -1}},
        {"unplug@F:100", FaultRule{FaultKind::Unplug, 'F', 100, -1}},
        {"wrongfirst@Fx2", FaultRule{FaultKind::WrongFirstByte, 'F', -1, 2}},
        {"split@d", FaultRule{FaultKind::Split, 'd', -1, -1}},
        {"long@F:7", FaultRule{FaultKind::Long, 'F', 7, -1}},
        {"short@F:0x1", FaultRule{FaultKind::Short, 'F', 0, 1}},
        {"loud", std::nullopt}, {"silent@q", std::nullopt}, {"silent@a:3", std::nullopt},
        {"silent@F:", std::nullopt}, {"silentx", std::nullopt}, {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto rule = ParseFaultRule(c.text);
        ASSERT_EQ(rule.has_value(), c.rule.has_value());
        if (rule) {
            EXPECT_EQ(rule->kind, c.rule->kind);
            EXPECT_EQ(rule->command, c.rule->command);
            EXPECT_EQ(rule->block, c.rule->block);
            EXPECT_EQ(rule->times, c.rule->times);
        }
    }
}

TEST(Rez500Sim, FaultsChangeTheRepliesTheyMatchAsOftenAsTold)
{
    Rez500Config config = ModelRig::Base();
    // Each rule is {kind, command, block, times}, so {Silent, 'F', 1, 2} silences the first two
    // requests for block 1.
    config.faults = {{FaultKind::Silent, 'F', 1, 2}, {FaultKind::Short, 'F', 2, -1}, {FaultKind::Long, 'F', 3, -1},
                     {FaultKind::WrongFirstByte, 'F', 4, -1}, {FaultKind::Late, 'a', -1, 1},
                     {FaultKind::Split, 'v', -1, -1}, {FaultKind::Unplug, 'd', -1, -1}};
    ModelRig rig(config);
    EXPECT_EQ(rig.Ask("0001F"), std::nullopt);
    EXPECT_EQ(rig.Ask("0001F"), std::nullopt);
    // The third request for block 1 is past its two silent answers and gets the full 257 bytes.
    EXPECT_EQ(rig.Ask("0001F")->size(), 257u);
    // Short drops one byte (256) and Long adds one (258).
    EXPECT_EQ(rig.Ask("0002F")->size(), 256u);
    EXPECT_EQ(rig.Ask("0003F")->size(), 258u);
    // Here WrongFirstByte sends 'f' in place of 'F'.
    EXPECT_EQ(rig.Ask("0004F")->front(), 'f');
    // Block 0 matches no rule and is answered normally.
    EXPECT_EQ(rig.Ask("0000F")->front(), 'F');
    // Receive is called directly so that the Reply fields Ask leaves out can be read.
    rig.time.Advance(platform::Millis(200));
    auto late = rig.model.Receive("a");
    ASSERT_EQ(late.size(), 1u);
    // The Late rule has a count of 1, so only the first "a" is held back, by 3000 ms, and the next
    // one has no delay.
    EXPECT_EQ(late[0].delay, platform::Millis(3000));
    EXPECT_EQ(rig.model.Receive("a").at(0).delay, platform::Millis(0));
    EXPECT_EQ(rig.model.Receive("v").at(0).pieces, 3);
    const auto unplug = rig.model.Receive("d");
    ASSERT_EQ(unplug.size(), 1u);
    EXPECT_TRUE(unplug[0].unplug);
    // An Unplug reply carries no bytes and only the unplug flag.
    EXPECT_TRUE(unplug[0].bytes.empty());
}

TEST(Rez500Wire, PacedBytesFollowTheLineRateOneReplyAfterTheOther)
{
    const platform::MonoTime t0{};
    // With pacing, each byte takes 86.806 µs, and a reply starts only after the request bytes and
    // any earlier reply have crossed the line.
    DeliveryQueue queue(true);
    queue.Add(Reply{"F" + std::string(256, 'x')}, t0, 5);   // after the 5-byte request
    queue.Add(Reply{"a0\r\n"}, t0, 1);                     // waits for the line
    using std::chrono::microseconds;
    // Five byte times are taken up by the 5-byte request, so no reply byte is due yet.
    EXPECT_EQ(queue.CountDue(t0 + microseconds(5 * 86'806 / 1000)), 0u);
    // At 522 µs, just past six byte times, the first reply byte is due.
    EXPECT_EQ(queue.CountDue(t0 + microseconds(6 * 87)), 1u);
    EXPECT_EQ(queue.CountDue(t0 + microseconds(262 * 86'806 / 1000 - 5)), 256u);
    // 5 request bytes plus 257 reply bytes make 262 byte times, 22.743 ms; 5 µs earlier, 256 reply
    // bytes are due.
    EXPECT_EQ(queue.CountDue(t0 + microseconds(262 * 86'806 / 1000 + 5)), 257u);  // 22.7 ms in all
    // The 4 bytes of "a0\r\n" follow the first reply and end after 266 byte times, 23.09 ms, so by
    // 30 ms all 261 bytes are taken.
    EXPECT_EQ(queue.TakeDue(t0 + microseconds(30'000), 1000).size(), 257u + 4u);
    EXPECT_TRUE(queue.Empty());
}

TEST(Rez500Wire, PiecesAndLateRepliesArriveWhenTheirTimeComes)
{
    const platform::MonoTime t0{};
    // Without pacing, a reply is timed only by its delay and the gap between its pieces.
    DeliveryQueue queue(false);
    Reply reply{"abcdef"};
    reply.delay = platform::Millis(100);
    // "abcdef" in 3 pieces is "ab", "cd" and "ef", due at 100, 110 and 120 ms.
    reply.pieces = 3;
    reply.pieceGap = platform::Millis(10);
    queue.Add(reply, t0, 1);
    EXPECT_EQ(queue.CountDue(t0 + platform::Millis(99)), 0u);
    EXPECT_EQ(queue.TakeDue(t0 + platform::Millis(100), 100), "ab");
    // This drops the piece due at 110 ms, "cd", so only "ef" is left.
    queue.DropDue(t0 + platform::Millis(110));
    EXPECT_EQ(queue.TakeDue(t0 + platform::Millis(200), 100), "ef");
}

TEST(Rez500Wire, TheStreamPortGoesAwayWhenTheLoggerIsPulledOut)
{
    platform::FakeTime time;
    Rez500Config config = ModelRig::Base();
    // The second F request unplugs the logger, and the first is answered normally.
    config.faults = {{FaultKind::Unplug, 'F', 2, -1}};
    Rez500StreamPeer peer(config, time);
    peer.HostWrite("0001F");
    EXPECT_EQ(peer.HostRead(1000).size(), 257u);
    EXPECT_TRUE(peer.Connected());
    peer.HostWrite("0002F");
    EXPECT_FALSE(peer.Connected());
    peer.HostWrite("v");
    // Once unplugged, the port answers nothing more.
    EXPECT_EQ(peer.HostAvailable(), 0u);
}

} // namespace

#include "sim/rez500/Rez500SimTool.h"

namespace {

rez500sim::ParseOutcome Parse(std::vector<std::string> args, rez500sim::Rez500SimOptions& options)
{
    // The program name goes in front as argv[0]; argv points into args, which lives through the
    // call, and the error text is not read.
    args.insert(args.begin(), "rez500");
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    std::string error;
    return rez500sim::ParseRez500SimArgs(static_cast<int>(argv.size()), argv.data(), options, error);
}

TEST(Rez500SimTool, ReadsItsOptions)
{
    rez500sim::Rez500SimOptions options;
    ASSERT_EQ(Parse({"--mode", "0", "--interval", "2", "--records", "full", "--recording", "--count-per-block",
                     "--start", "2026-03-01 00:00:10", "--clock-offset", "-30", "--no-beyond", "--paced",
                     "--fault", "silent@F:3x11", "--fault", "late@a", "--late-ms", "4000", "--tty", "ttyUSB4",
                     "--serial", "S1", "--product", "P REZ500", "--manufacturer", "M"},
                    options),
              rez500sim::ParseOutcome::Run);
    EXPECT_EQ(options.device.mode, 0);
    EXPECT_EQ(options.device.intervalCode, 2);
    // "full" sets the records to at least the mode 0 capacity.
    EXPECT_GE(options.device.records, rez500sim::Rez500Model::Capacity(0));
    EXPECT_TRUE(options.device.recording);
    EXPECT_EQ(options.device.countMode, rez500sim::CountMode::PerBlock);
    // The seconds of the start time are added as a fraction of a day.
    EXPECT_NEAR(*options.device.startDate, vb::DateSerial(2026, 3, 1) + 10 / 86400.0, 1e-9);
    EXPECT_EQ(options.device.clockOffsetSeconds, -30);
    EXPECT_FALSE(options.device.answerBeyondMemory);
    EXPECT_TRUE(options.paced);
    ASSERT_EQ(options.device.faults.size(), 2u);
    EXPECT_EQ(options.device.faults[0].block, 3);
    EXPECT_EQ(options.device.faultTiming.late, platform::Millis(4000));
    EXPECT_EQ(options.usb.ttyName, "ttyUSB4");
    EXPECT_EQ(options.usb.serial, "S1");
    EXPECT_EQ(options.usb.product, "P REZ500");
    EXPECT_EQ(options.usb.manufacturer, "M");
}

TEST(Rez500SimTool, RefusesWhatItDoesNotKnow)
{
    // Refused here: an unknown mode, a missing value, a number that is not a number, too few or
    // too many records, an impossible month, a date that is not one, an unknown fault and an
    // unknown option.
    const std::vector<std::vector<std::string>> bad{
        {"--mode", "2"}, {"--mode"}, {"--interval", "x"}, {"--records", "-1"}, {"--records", "300000"},
        {"--start", "2026-13-01 00:00:00"}, {"--start", "yesterday"}, {"--fault", "loud"}, {"--colour"},
    };
    for (const auto& args : bad) {
        rez500sim::Rez500SimOptions options;
        EXPECT_EQ(Parse(args, options), rez500sim::ParseOutcome::Error) << args.front();
    }
    rez500sim::Rez500SimOptions options;
    EXPECT_EQ(Parse({"--help"}, options), rez500sim::ParseOutcome::Help);
}

} // namespace
