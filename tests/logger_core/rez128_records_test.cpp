// What the REZ 128's answers mean: serial numbers, status dates, recording
// time, the end of a recording without stop time, and the readings with
// their times.

#include <gtest/gtest.h>

#include "logger/core/Rez128Records.h"
#include "support/TestSupport.h"

using namespace logger::rez128;
using testsupport::FromHex;

namespace {

// An OLE date counts days, so adding the time fraction to the date gives one point in time.
vb::OleDate At(int y, int mo, int d, int h, int mi, int s)
{
    return vb::DateSerial(y, mo, d) + vb::TimeSerial(h, mi, s);
}

void ExpectSameSecond(vb::OleDate actual, vb::OleDate expected, const std::string& what)
{
    // The tolerance is a tenth of a second, expressed in days.
    EXPECT_NEAR(actual, expected, 0.1 / 86400.0) << what;
}

TEST(Rez128Records, SerialNumbers)
{
    // An empty serial counts as a repeated end, while two equal last characters, as in "x11", are
    // still valid; the length-3 constructor keeps the embedded NUL, which a plain C string would
    // cut off.
    const struct {
        std::string serial;
        SerialCheck check;
    } cases[] = {
        {"FT5X3K9A", SerialCheck::Valid},
        {"AB1000", SerialCheck::RepeatedEnd},
        {"", SerialCheck::RepeatedEnd},
        {"AB\t12", SerialCheck::ControlCharacter},
        {std::string("A\0B", 3), SerialCheck::ControlCharacter},
        {"7", SerialCheck::Valid},
        {"x11", SerialCheck::Valid},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckSerial(c.serial), c.check) << c.serial;
}

TEST(Rez128Records, RecordingTimeByIntervalAndMode)
{
    // The number of days depends on interval and mode and is joined to the unit text given;
    // interval 0 gives no number, and mode 4 has no maximum at all.
    EXPECT_EQ(DauerRefresh(1, 2, "days"), "45 days");
    EXPECT_EQ(DauerRefresh(5, 2, "days"), "227 days");
    EXPECT_EQ(DauerRefresh(1, 3, "days"), "30 days");
    EXPECT_EQ(DauerRefresh(5, 3, "Tage"), "151 Tage");
    EXPECT_EQ(DauerRefresh(0, 3, "days"), " days") << "no interval chosen";
    EXPECT_EQ(MaxRecordDays(5, 4), std::nullopt);
}

TEST(Rez128Records, StatusDatesRollOverAsTheLoggersSoftwareReadsThem)
{
    // The sixteen status bytes are checked only through what DecodeStatus makes of them.
    const auto status = m_FTD128IO::REZ128Status::Unpack(FromHex("DC 07 00 1F 17 3B 3B 03 05 DC 07 01 1F 00 00 00"));
    ASSERT_TRUE(status);
    const LoggerStatus decoded = DecodeStatus(*status);
    ExpectSameSecond(decoded.start, At(2012, 1, 31, 23, 59, 59), "start");
    ASSERT_TRUE(decoded.stop);
    ExpectSameSecond(*decoded.stop, At(2012, 3, 2, 0, 0, 0), "31 February of a leap year");
    EXPECT_EQ(decoded.mode, 3);
    EXPECT_EQ(decoded.interval, 5);
    // StatusDate counts the month byte from zero, so month byte 1 with day 31 is 31 February and
    // rolls into March: 3 March in 2013, 2 March in the leap year 2012.
    ExpectSameSecond(StatusDate(2013, 1, 31, 0, 0, 0), At(2013, 3, 3, 0, 0, 0), "31 February otherwise");
    // Month byte 12 stands for a thirteenth month and rolls into January of the next year.
    ExpectSameSecond(StatusDate(2026, 12, 1, 0, 0, 0), At(2027, 1, 1, 0, 0, 0), "month byte 12");

    const auto running = m_FTD128IO::REZ128Status::Unpack(FromHex("EA 07 0B 06 0F 14 07 02 01 00 00 00 00 00 00 00"));
    ASSERT_TRUE(running);
    EXPECT_FALSE(DecodeStatus(*running).stop) << "stop year 0: no stop time stored";
}

TEST(Rez128Records, EndOfARecordingWithoutStopTime)
{
    const vb::OleDate start = At(2026, 3, 1, 8, 0, 0);
    // EstimatedEnd adds count times the seconds per reading to the start: here 1000 × 300 s.
    ExpectSameSecond(EstimatedEnd(start, 300.0F, 1000), start + 1000 * 300 / 86400.0, "nominal 5 minutes");
    // 10 × 60.4 s is 604 s, giving 08:10:04 kept to the whole second.
    ExpectSameSecond(EstimatedEnd(start, 60.4F, 10), At(2026, 3, 1, 8, 10, 4), "measured seconds, whole second");

    const vb::OleDate sent = At(2026, 3, 1, 9, 0, 0);
    // A missing stop found 3 s after the start was sent means the start did not take; 11 s after
    // it, the logger stopped by itself, as it also did when no start was sent.
    EXPECT_EQ(ClassifyMissingStop(sent, sent + 3 / 86400.0), MissingStop::StartDidNotTake);
    EXPECT_EQ(ClassifyMissingStop(sent, sent + 11 / 86400.0), MissingStop::StoppedByItself);
    EXPECT_EQ(ClassifyMissingStop(0, sent), MissingStop::StoppedByItself) << "no start sent in this run";

    // Days are counted by calendar date: 15 hours on one date give 1, but 90 minutes across
    // midnight give 2.
    EXPECT_EQ(RecordingDays(At(2026, 3, 1, 8, 0, 0), At(2026, 3, 1, 23, 0, 0)), 1);
    EXPECT_EQ(RecordingDays(At(2026, 3, 1, 23, 0, 0), At(2026, 3, 2, 0, 30, 0)), 2);
}

TEST(Rez128Records, ReadingsAreSpreadEvenlyFromStartToEnd)
{
    // 60 readings in an hour give 60 s each, the first at 10:01; 7 readings in 10 minutes give
    // 85.71 s each, and the first expected at 10:01:26 shows ReadingTime rounds to whole seconds,
    // since 10:01:25.7 lies outside the tolerance.
    const struct {
        vb::OleDate end;
        std::uint32_t count;
        vb::OleDate first;
    } cases[] = {
        {At(2026, 5, 4, 11, 0, 0), 60, At(2026, 5, 4, 10, 1, 0)},
        {At(2026, 5, 4, 10, 10, 0), 7, At(2026, 5, 4, 10, 1, 26)},
    };
    const vb::OleDate start = At(2026, 5, 4, 10, 0, 0);
    for (const auto& c : cases) {
        // ReadingTime puts reading n at n steps after the start, so reading count lands on the
        // end.
        const float step = SecondsPerReading(start, c.end, c.count);
        ExpectSameSecond(ReadingTime(start, step, 1), c.first, "first reading");
        ExpectSameSecond(ReadingTime(start, step, c.count), c.end, "the last reading falls on the end");
    }
    EXPECT_FLOAT_EQ(SecondsPerReading(start, At(2026, 5, 4, 10, 10, 0), 7), 600.0F / 7.0F);
}

TEST(Rez128Records, RecordsOfBothModes)
{
    const vb::OleDate start = At(2026, 5, 4, 10, 0, 0);
    // With humidity a record takes three bytes, so seven bytes give two readings although five
    // were asked for, and the leftover byte is dropped.
    const data::DownloadSeries withHumidity = DecodeRecords(FromHex("2C 01 37 F6 FF 00 00"), 3, 5, start, 60.0F);
    ASSERT_EQ(withHumidity.DatCount(), 2u) << "a partial record at the end is none";
    EXPECT_FLOAT_EQ(withHumidity.DatTemp[0], 30.0F);
    EXPECT_EQ(withHumidity.DatHumi[0], 55);
    EXPECT_FLOAT_EQ(withHumidity.DatTemp[1], -1.0F);
    // The second reading lies two 60-second steps after the start.
    ExpectSameSecond(withHumidity.DatDate[1], At(2026, 5, 4, 10, 2, 0), "second reading");

    // Without humidity a record takes two bytes, and the count of 2 ends decoding before the third
    // record.
    const data::DownloadSeries temperature = DecodeRecords(FromHex("F6 FF 2C 01 00 80"), 2, 2, start, 60.0F);
    ASSERT_EQ(temperature.DatCount(), 2u) << "only the count is read";
    EXPECT_FLOAT_EQ(temperature.DatTemp[0], -1.0F);
    EXPECT_EQ(temperature.DatHumi[0], 0);
    EXPECT_FLOAT_EQ(temperature.DatTemp[1], 30.0F);
    // Mode 0 yields no readings at all.
    EXPECT_EQ(DecodeRecords(FromHex("F6 FF"), 0, 1, start, 60.0F).DatCount(), 0u) << "no mode, no readings";
}

} // namespace
