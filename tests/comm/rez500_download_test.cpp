// Downloading a REZ 500's memory from the simulated logger on a port inside
// the process, on fake time: the block plan, the decoded readings, and what
// the caller gets when blocks go missing, arrive damaged or the logger is
// pulled out.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <deque>
#include <map>

#include "rez500_support.h"

using namespace rez500test;
using rez500sim::FaultKind;
using rez500sim::FaultRule;

namespace {

constexpr double kHalfSecond = 0.5 / 86400.0;

// The readings in the buffer are those the logger holds, one for one.
void ExpectSameReadings(StreamRig& rig, int mode)
{
    const auto held = rig.Model().Readings();
    const auto& buffer = rig.t5.Buffer();
    ASSERT_EQ(buffer.T5RecNo, static_cast<int>(held.size()));
    ASSERT_GE(buffer.T5Data.size(), held.size());
    for (std::size_t k = 0; k < held.size(); ++k) {
        const auto& got = buffer.T5Data[k];
        ASSERT_EQ(got.Temp, static_cast<float>(held[k].tenths / 10.0)) << "record " << k;
        const float humidity = mode == 0 || held[k].humidity > 100 ? 0.0f : held[k].humidity;
        ASSERT_EQ(got.Humi, humidity) << "record " << k;
        ASSERT_NEAR(got.Time, held[k].time, kHalfSecond) << "record " << k;
    }
}

struct DownloadResult {
    bool ok = false;
    double seconds = 0;
    int progressCalls = 0;
    bool lampsDark = false;
};

DownloadResult Download(StreamRig& rig)
{
    EXPECT_TRUE(rig.t5.OpenPort(kPort));
    EXPECT_GT(rig.t5.Records(), -1);  // the information is read before the clock starts
    DownloadResult result;
    rig.t5.t5Status = [&] { ++result.progressCalls; };
    rig.t5.OnComm = [&](std::int32_t in, std::int32_t out) { result.lampsDark = in == 0 && out == 0; };
    const double start = rig.ElapsedSeconds();
    result.ok = rig.t5.ReadData();
    result.seconds = rig.ElapsedSeconds() - start;
    return result;
}

TEST(Rez500Download, AFullMemoryInEachModeArrivesReadingByReading)
{
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        const int capacity = rez500sim::Rez500Model::Capacity(mode);
        StreamRig rig(ExampleConfig(mode, capacity));
        const DownloadResult result = Download(rig);
        ASSERT_TRUE(result.ok);
        EXPECT_TRUE(result.lampsDark);
        EXPECT_EQ(result.progressCalls, capacity);
        EXPECT_EQ(rig.t5.Buffer().T5RecCount, capacity);
        // 2048 blocks and the one the rounding adds, past the memory.
        EXPECT_EQ(rig.CountRequests('F'), 2049);
        EXPECT_EQ(rig.Model().Requests().back(), "2048F");
        ExpectSameReadings(rig, mode);
    }
}

TEST(Rez500Download, TheFullMemoryIsKeptWhenTheLoggerIgnoresTheBlockPastIt)
{
    auto config = ExampleConfig(0, rez500sim::Rez500Model::Capacity(0));
    config.answerBeyondMemory = false;
    StreamRig rig(config);
    const DownloadResult result = Download(rig);
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(rig.CountRequests('F'), 2049);  // one try of "2048F", no retries
    ExpectSameReadings(rig, 0);
}

struct PlanCase {
    int mode;
    int records;
    std::vector<std::string> blocks;
};

TEST(Rez500Download, RequestsTheBlocksTheRecordsNeedAndDecodesNoRecordPastTheCount)
{
    const std::vector<PlanCase> cases{
        {1, 1, {"0000F"}},
        {0, 64, {"0000F"}},                    // 0.5 blocks round to 0: block 0 only
        {0, 100, {"0000F", "0001F"}},          // 0.8 round to 1: one block more than needed
        {0, 128, {"0000F", "0001F"}},          // the surplus block decodes nothing
        {0, 192, {"0000F", "0001F", "0002F"}}, // 1.5 round to 2
        {1, 170, {"0000F", "0001F", "0002F"}},
    };
    for (const PlanCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + "/" + std::to_string(c.records));
        StreamRig rig(ExampleConfig(c.mode, c.records));
        ASSERT_TRUE(Download(rig).ok);
        std::vector<std::string> blocks;
        for (const std::string& request : rig.Model().Requests()) {
            if (request.back() == 'F')
                blocks.push_back(request);
        }
        EXPECT_EQ(blocks, c.blocks);
        EXPECT_EQ(rig.t5.Buffer().T5RecNo, c.records);
        ExpectSameReadings(rig, c.mode);
    }
}

TEST(Rez500Download, NoRecordsMeansNoDownload)
{
    StreamRig rig(ExampleConfig(0, 0));
    EXPECT_FALSE(Download(rig).ok);
    EXPECT_EQ(rig.Model().Requests(), (std::vector<std::string>{"v", "o", "d", "a"}));
}

struct FaultCase {
    const char* name;
    FaultRule rule;
    bool ok;
    double minSeconds;
    double maxSeconds;
    int block3Requests;  // how often block 3 was asked for
};

TEST(Rez500Download, DamagedOrMissingBlocksAreRetriedElevenTimesThenTheDownloadFails)
{
    // 1000 records in mode 0: blocks 0 to 7 (7.8 rounds to 8), block 3 faulty.
    // A healthy block costs a few milliseconds; a missing one 5 s per try.
    const std::vector<FaultCase> cases{
        {"silent x11", {FaultKind::Silent, 'F', 3, 11}, false, 55.0, 56.0, 11},
        {"silent x10", {FaultKind::Silent, 'F', 3, 10}, true, 50.0, 51.5, 11},
        {"256 bytes", {FaultKind::Short, 'F', 3, 11}, false, 55.0, 56.0, 11},
        {"258 bytes", {FaultKind::Long, 'F', 3, 11}, false, 0.0, 2.0, 11},
        {"wrong first byte", {FaultKind::WrongFirstByte, 'F', 3, 11}, false, 0.0, 2.0, 11},
        {"late once", {FaultKind::Late, 'F', 3, 1}, true, 5.0, 7.5, 3},  // 3 s late: no; 6 s: yes
        {"in pieces", {FaultKind::Split, 'F', -1, -1}, true, 0.0, 2.0, 1},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto config = ExampleConfig(0, 1000);
        config.faults = {c.rule};
        config.faultTiming.late = platform::Millis(6000);
        StreamRig rig(config);
        const DownloadResult result = Download(rig);
        EXPECT_EQ(result.ok, c.ok);
        EXPECT_GE(result.seconds, c.minSeconds);
        EXPECT_LE(result.seconds, c.maxSeconds);
        int block3 = 0;
        for (const std::string& request : rig.Model().Requests())
            block3 += request == "0003F";
        EXPECT_EQ(block3, c.block3Requests);
        if (c.ok) {
            ExpectSameReadings(rig, 0);
        } else {
            // Blocks 0 to 2 arrived; nothing claims more, and the lamps were
            // not switched off as after a success.
            EXPECT_EQ(rig.t5.Buffer().T5RecNo, 3 * 128);
            EXPECT_FALSE(result.lampsDark && result.ok);
            EXPECT_EQ(result.progressCalls, 3 * 128);
        }
    }
}

TEST(Rez500Download, ALoggerPulledOutEndsTheDownloadAfterOneTry)
{
    auto config = ExampleConfig(1, 1000);
    config.faults = {{FaultKind::Unplug, 'F', 5, 1}};
    StreamRig rig(config);
    const DownloadResult result = Download(rig);
    EXPECT_FALSE(result.ok);
    EXPECT_LE(result.seconds, 5.0 + 5 * 0.1);  // one 5 s wait, not eleven
    EXPECT_EQ(rig.t5.Buffer().T5RecNo, 5 * 85);
    EXPECT_EQ(rig.CountRequests('F'), 6);
}

TEST(Rez500Download, ALostSurplusBlockCostsOneTryAndNothingElse)
{
    auto config = ExampleConfig(0, 256);  // blocks 0, 1 and the surplus 2
    config.faults = {{FaultKind::Silent, 'F', 2, -1}};
    StreamRig rig(config);
    const DownloadResult result = Download(rig);
    EXPECT_TRUE(result.ok);
    EXPECT_LE(result.seconds, 5.5);
    EXPECT_EQ(rig.CountRequests('F'), 3);
    ExpectSameReadings(rig, 0);
}

TEST(Rez500Download, FailsAtOnceWhenTheLoggerInformationCannotBeRead)
{
    auto config = ExampleConfig(0, 1000);
    config.faults = {{FaultKind::Silent, 'o', -1, 1}};
    StreamRig rig(config);
    ASSERT_TRUE(rig.t5.OpenPort(kPort));
    EXPECT_FALSE(rig.t5.ReadData());
    EXPECT_EQ(rig.CountRequests('F'), 0);
    EXPECT_FALSE(rig.t5.IsOpen());
}

// A logger on one line: it answers requests in the order they came, each
// answer at least 100 ms after the one before, and the first request of block
// 0 only after `firstBlockDelay`. The answers are written out by hand.
class InOrderLogger final : public comm::SerialStreamPeer {
public:
    InOrderLogger(const platform::Clock& clock, platform::Millis firstBlockDelay)
        : clock_(clock), firstBlockDelay_(firstBlockDelay)
    {
    }
    std::map<std::string, std::string> answers;
    std::vector<std::string> requests;

    void HostWrite(std::string_view bytes) override
    {
        for (char c : bytes) {
            request_ += c;
            if (!std::isalpha(static_cast<unsigned char>(c)))
                continue;
            requests.push_back(request_);
            if (auto it = answers.find(request_); it != answers.end()) {
                const bool late = request_ == "0000F" && std::count(requests.begin(), requests.end(), "0000F") == 1;
                platform::MonoTime due = clock_.Monotonic() + (late ? firstBlockDelay_ : kGap);
                if (!queue_.empty())
                    due = std::max(due, queue_.back().first + kGap);
                queue_.emplace_back(due, it->second);
            }
            request_.clear();
        }
    }
    std::size_t HostAvailable() override { return Due().size(); }
    std::string HostRead(std::size_t max) override
    {
        std::string bytes = Due().substr(0, max);
        for (std::size_t taken = 0; taken < bytes.size();) {
            std::string& front = queue_.front().second;
            const std::size_t n = std::min(front.size(), bytes.size() - taken);
            front.erase(0, n);
            taken += n;
            if (front.empty())
                queue_.pop_front();
        }
        return bytes;
    }
    void HostDiscard() override { HostRead(std::string::npos); }
    bool Connected() override { return true; }

private:
    static constexpr platform::Millis kGap{100};
    std::string Due() const
    {
        std::string bytes;
        for (const auto& [due, answer] : queue_) {
            if (due > clock_.Monotonic())
                break;
            bytes += answer;
        }
        return bytes;
    }

    const platform::Clock& clock_;
    platform::Millis firstBlockDelay_;
    std::string request_;
    std::deque<std::pair<platform::MonoTime, std::string>> queue_;
};

TEST(Rez500Download, TheSecondAnswerToARetriedBlockIsNotTakenForTheNextBlock)
{
    // Block 0 is answered 6 s late, so it is asked for again, and both
    // answers come: the first ends the retry, the second trails it.
    platform::FakeTime time;
    comm::StreamOpener opener;
    auto logger = std::make_shared<InOrderLogger>(time, platform::Millis(6000));
    std::string data0, data1;
    for (int k = 0; k < 128; ++k) {
        data0 += std::string("\x00\xD7", 2);  // 21.5
        data1 += std::string("\xFF\xEC", 2);  // -2.0
    }
    logger->answers = {{"v", "vX\r\n"},
                       {"o", "o 0, 0, 01.04.26 12 00 00\r\n"},
                       {"d", "d000256 05.03.26 07 08 50\r\n"},
                       {"a", "a0\r\n"},
                       {"0000F", "F" + data0},
                       {"0001F", "F" + data1},
                       {"0002F", "F" + std::string(256, '\xFF')}};
    opener.Attach(kPort, logger);
    comm::clsREZ500 t5(time.Services(), &opener);
    ASSERT_TRUE(t5.OpenPort(kPort));
    ASSERT_TRUE(t5.ReadData());
    EXPECT_EQ(std::count(logger->requests.begin(), logger->requests.end(), "0000F"), 2);
    const auto& buffer = t5.Buffer();
    ASSERT_EQ(buffer.T5RecNo, 256);
    EXPECT_EQ(buffer.T5Data[0].Temp, 21.5f);
    EXPECT_EQ(buffer.T5Data[127].Temp, 21.5f);
    EXPECT_EQ(buffer.T5Data[128].Temp, -2.0f);
    EXPECT_EQ(buffer.T5Data[255].Temp, -2.0f);
}

// Information no download can be built on: a download must not start.
TEST(Rez500Download, RefusesGarbledLoggerInformation)
{
    const std::vector<std::pair<std::string, std::string>> cases{
        {"o 7, 0, 01.04.26 12 00 00\r\n", "d001000 05.03.26 07 08 50\r\n"},  // mode 7
        {"o 0, 5, 01.04.26 12 00 00\r\n", "d001000 05.03.26 07 08 50\r\n"},  // interval 5
        {"o 0, 0, 01.04.26 12 00 00\r\n", "d999999 05.03.26 07 08 50\r\n"},  // beyond the memory
        {"o 1, 0, 01.04.26 12 00 00\r\n", "d174081 05.03.26 07 08 50\r\n"},
        {"o 1, 0\r\n", "d001000 05.03.26 07 08 50\r\n"},                     // short
    };
    for (const auto& [o, d] : cases) {
        SCOPED_TRACE(o + d);
        platform::FakeTime time;
        comm::StreamOpener opener;
        auto peer = std::make_shared<ScriptedPeer>();
        peer->answers = {{"v", "vX\r\n"}, {"o", o}, {"d", d}, {"a", "a0\r\n"}};
        opener.Attach(kPort, peer);
        comm::clsREZ500 t5(time.Services(), &opener);
        ASSERT_TRUE(t5.OpenPort(kPort));
        EXPECT_FALSE(t5.ReadData());
        for (const std::string& request : peer->requests)
            EXPECT_NE(request.back(), 'F');
    }
}

} // namespace
