// The REZ 500's texts and numbers: date texts, the dates derived from the
// logger information, and the bytes of a memory block.

#include <gtest/gtest.h>

#include "comm/m_REZ500.h"
#include "rez500_support.h"

using namespace rez500test;

namespace {

// The date is the day count from DateSerial plus the fraction of a day from TimeSerial.
vb::OleDate At(int y, int m, int d, int h, int n, int s)
{
    return vb::DateSerial(y, m, d) + vb::TimeSerial(h, n, s);
}

// The text is dd.mm.yy hh nn ss; with tenSec the seconds are cut down to tens, so 59 becomes 50.
TEST(Rez500Dates, ParsesTheLoggersDateText)
{
    struct Case {
        const char* text;
        bool tenSec;
        vb::OleDate expected;
    };
    // Out-of-range fields roll over as date arithmetic does: month 13 of 2025 is January 2026, day
    // 0 is the last day of the month before, and a field without digits counts as 0.
    const Case cases[]{
        {"05.03.26 07 08 59", false, At(2026, 3, 5, 7, 8, 59)},
        {"05.03.26 07 08 59", true, At(2026, 3, 5, 7, 8, 50)},
        {"24.12.26 18 05 30", false, At(2026, 12, 24, 18, 5, 30)},
        {"01.01.15 00 00 00", true, At(2015, 1, 1, 0, 0, 0)},
        {"31.13.25 23 59 59", false, At(2026, 1, 31, 23, 59, 59)},  // month 13 rolls over
        {"00.03.24 25 00 00", false, At(2024, 3, 1, 1, 0, 0)},      // day 0, hour 25
        {"xx.03.24 07 08 59", false, At(2024, 2, 29, 7, 8, 59)},    // no digits: 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_NEAR(comm::ParseREZ500Date(c.text, c.tenSec), c.expected, 1e-9);
    }
}

TEST(Rez500Dates, FormatsTheClockText)
{
    EXPECT_EQ(comm::FormatREZ500Date(At(2026, 12, 24, 18, 5, 30)), "24.12.26 18 05 30");
    EXPECT_EQ(comm::FormatREZ500Date(At(2030, 1, 2, 3, 4, 5)), "02.01.30 03 04 05");
}

// clsREZ500 with the given "o" and "d" replies read into its cache.
struct CachedLogger {
    // Members are built in declaration order, so time, opener and peer exist before t5 uses them;
    // the constructor body then scripts the replies, opens the port and calls Version(), which
    // loads the cache.
    CachedLogger(const std::string& o, const std::string& d) : t5(time.Services(), &opener)
    {
        peer->answers = {{"v", "vX\r\n"}, {"o", o}, {"d", d}};
        opener.Attach(kPort, peer);
        EXPECT_TRUE(t5.OpenPort(kPort));
        t5.Version();
    }
    platform::FakeTime time;
    comm::StreamOpener opener;
    std::shared_ptr<ScriptedPeer> peer = std::make_shared<ScriptedPeer>();
    comm::clsREZ500 t5;
};

TEST(Rez500Dates, StopAndNextBlockDatesFollowTheCountModeAndInterval)
{
    struct Case {
        const char* o;
        const char* d;
        int intervalSec;
        double stopSeconds;  // after the start
        double nextBlockSeconds;
    };
    // The second field of "o" selects the interval: 0 is 10 s, 1 is 60 s, 2 is 300 s, and 9 gives
    // 0; the stop lies count × interval after the start.
    const Case cases[]{
        {"o 0, 0, 01.04.26 12 00 00", "d000000 05.03.26 07 08 50", 10, 0, 1270},
        {"o 0, 0, 01.04.26 12 00 00", "d000064 05.03.26 07 08 50", 10, 640, 2550},     // 1.5 blocks -> 2
        {"o 0, 0, 01.04.26 12 00 00", "d000192 05.03.26 07 08 50", 10, 1920, 2550},    // 2.5 -> 2
        {"o 1, 1, 01.04.26 12 00 00", "d000100 05.03.26 07 08 50", 60, 6000, 10140},   // 85 a block
        {"o 1, 2, 01.04.26 12 00 00", "d000001 05.03.26 07 08 50", 300, 300, 25200},
        {"o 0, 9, 01.04.26 12 00 00", "d000100 05.03.26 07 08 50", 0, 0, 0},           // unknown interval
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.o) + " " + c.d);
        CachedLogger logger(std::string(c.o) + "\r\n", std::string(c.d) + "\r\n");
        const vb::OleDate start = At(2026, 3, 5, 7, 8, 50);
        EXPECT_EQ(logger.t5.IntervalSec(), c.intervalSec);
        EXPECT_NEAR(logger.t5.StopDate(), start + c.stopSeconds / 86400.0, 1e-7);
        EXPECT_NEAR(logger.t5.NextBlockDate(), start + c.nextBlockSeconds / 86400.0, 1e-7);
    }
}

TEST(Rez500Dates, AShortReplyLeavesTheCacheInvalidWithoutATimeOut)
{
    // The "o" reply lacks its date field, so the cache stays invalid; this is no time-out, and the
    // port stays open.
    CachedLogger logger("o 0, 0\r\n", "d000100 05.03.26 07 08 50\r\n");
    EXPECT_FALSE(logger.t5.IsTimeOut());
    EXPECT_TRUE(logger.t5.IsOpen());
    // Mode() finds the cache invalid and sends the requests again, so "v" is asked for twice.
    logger.t5.Mode();  // asks again
    EXPECT_EQ(std::count(logger.peer->requests.begin(), logger.peer->requests.end(), "v"), 2);
}

// The two bytes form a signed 16-bit count of tenths of a degree: FE D4 is −300, or −30.0, and FF
// EC is −20, or −2.0.
TEST(Rez500Block, DecodesTemperaturesAsSignedTenthsAndDropsImpossibleHumidity)
{
    struct Case {
        std::uint8_t high, low;
        float celsius;
    };
    const Case cases[]{
        {0, 215, 21.5f}, {255, 236, -2.0f}, {1, 44, 30.0f}, {255, 246, -1.0f},
        {0xFE, 0xD4, -30.0f},  // below -25.6: the high byte is not 255
        {0xFF, 0x00, -25.6f}, {0x80, 0x00, -3276.8f}, {0x7F, 0xFF, 3276.7f}, {0, 0, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(m_REZ500::DecodeTemperature(c.high, c.low), c.celsius) << int(c.high) << "," << int(c.low);
    // Humidity is the byte as a percentage; anything above 100 is read as 0.
    EXPECT_EQ(m_REZ500::DecodeHumidity(0), 0.0f);
    EXPECT_EQ(m_REZ500::DecodeHumidity(100), 100.0f);
    EXPECT_EQ(m_REZ500::DecodeHumidity(101), 0.0f);
    EXPECT_EQ(m_REZ500::DecodeHumidity(255), 0.0f);
}

TEST(Rez500Block, DownloadsHandWrittenBlocksInBothModes)
{
    // Mode 1: 21.5 C 55 %RH, -30.0 C 101 %RH (invalid), 30.0 C 100 %RH;
    // mode 0: 21.5, -2.0, -30.0.
    struct Case {
        int mode;
        std::string data;
        std::vector<std::pair<float, float>> readings;
    };
    const Case cases[]{
        {1, std::string("\x00\xD7\x37\xFE\xD4\x65\x01\x2C\x64", 9), {{21.5f, 55}, {-30.0f, 0}, {30.0f, 100}}},
        {0, std::string("\x00\xD7\xFF\xEC\xFE\xD4", 6), {{21.5f, 0}, {-2.0f, 0}, {-30.0f, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // A block reply is 'F' followed by 256 data bytes; the padding fills with FF bytes up to
        // 257.
        std::string block = "F" + c.data;
        block.resize(257, '\xFF');
        const std::string o = "o " + std::to_string(c.mode) + ", 1, 01.04.26 12 00 00\r\n";
        // "d000003" gives three records, and interval field 1 gives 60 s, so the readings are one
        // minute apart.
        CachedLogger logger(o, "d000003 05.03.26 07 08 50\r\n");
        logger.peer->answers["a"] = "a0\r\n";
        logger.peer->answers["0000F"] = block;
        logger.peer->answers["0001F"] = block;
        ASSERT_TRUE(logger.t5.ReadData());
        const auto& buffer = logger.t5.Buffer();
        ASSERT_EQ(buffer.T5RecNo, 3);
        for (std::size_t k = 0; k < 3; ++k) {
            EXPECT_EQ(buffer.T5Data[k].Temp, c.readings[k].first);
            EXPECT_EQ(buffer.T5Data[k].Humi, c.readings[k].second);
            // Each reading's time is the start plus k intervals of one minute.
            EXPECT_NEAR(buffer.T5Data[k].Time, At(2026, 3, 5, 7, 8 + static_cast<int>(k), 50), 1e-7);
        }
    }
}

TEST(Rez500Text, HexStrShowsEachByte)
{
    // Each byte becomes a blank and two upper-case hex digits, so an empty string gives an empty
    // result.
    EXPECT_EQ(comm::clsREZ500::HexStr("ab"), " 61 62");
    EXPECT_EQ(comm::clsREZ500::HexStr(std::string("F\x00\xFF", 3)), " 46 00 FF");
    EXPECT_EQ(comm::clsREZ500::HexStr(""), "");
}

} // namespace
