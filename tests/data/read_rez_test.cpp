// Reading a measurement file into chart data: header facts, the interval,
// the slots, the humidity average, the day list, and bad files.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "data/ImportFields.h"
#include "data/ReadRez.h"
#include "data/SaveData.h"
#include "rez_files_support.h"
#include "support/TestSupport.h"

using data::ChartData;
using data::RezVariant;
using reztest::MakeRezFile;
using reztest::Reading;

namespace {

// One second as a fraction of a day, because vb::OleDate counts days; multiplying a count of
// seconds by it gives the offset to add to a day count.
constexpr double kSecond = 1.0 / 86400.0;

// Adds the day serial and the time fraction. For example, 6:00 adds 0.25. Plain addition matches
// the day count only where that count is not negative; the year-100 case further down uses
// data::JoinDateTime for that reason.
vb::OleDate At(int year, int month, int day, int hour, int minute, int second = 0)
{
    return vb::DateSerial(year, month, day) + vb::TimeSerial(hour, minute, second);
}

// Reading i lies i * stepSeconds after start and gets temperature 20 + i and humidity 40 + i, so
// every reading can be told apart. A negative step gives a newest-first series: with step -60 and
// count 3, the readings are at start, one minute before and two minutes before.
std::vector<Reading> Evenly(vb::OleDate start, int stepSeconds, int count)
{
    std::vector<Reading> readings;
    for (int i = 0; i < count; ++i)
        readings.push_back({start + i * stepSeconds * kSecond, 20.0f + i, 40.0f + i});
    return readings;
}

// Reads the bytes as if they came from /data/test.rez, with German texts by default. A refused
// file fails the test with its message item and detail, and an empty ChartData is returned so that
// the remaining checks still run.
ChartData Load(const std::string& bytes, const vb::RegionalFormat& region = vb::RegionalFormat::German())
{
    auto chart = data::ReadRezBytes(bytes, "/data/test.rez", region);
    EXPECT_TRUE(chart) << chart.error().item << " " << chart.error().detail;
    return chart ? std::move(chart.value()) : ChartData{};
}

// Gives the refusal's message item, or 0 when the file is accepted, so that a comparison with a
// message item fails visibly if the reader takes a bad file.
int ErrorItem(const std::string& bytes)
{
    const auto chart = data::ReadRezBytes(bytes, "/data/test.rez", vb::RegionalFormat::German());
    return chart ? 0 : chart.error().item;
}

// Flattens the slot list to (slot, reading index) pairs so that a whole expected slot list can be
// compared in one EXPECT_EQ.
std::vector<std::pair<std::int64_t, std::uint32_t>> SlotPairs(const ChartData& chart)
{
    std::vector<std::pair<std::int64_t, std::uint32_t>> pairs;
    for (const data::SlotEntry& e : chart.Slots)
        pairs.emplace_back(e.slot, e.reading);
    return pairs;
}

// Slot numbers count whole interval units, minutes here, from 00:00 of FirstDay, whatever
// IntervalSec says. The 12:00 reading on the first day takes slot 720 and the midnight reading the
// next day takes 1440.
TEST(ReadRez, HandWrittenDownloadFile)
{
    const ChartData chart = Load(reztest::Bytes(reztest::DownloadFileHex()));
    EXPECT_EQ(chart.ChartFile, "/data/test.rez");
    EXPECT_EQ(chart.ChartSerial, "T5-0001234");
    EXPECT_EQ(chart.ChartID, "Cellar");
    EXPECT_EQ(chart.ChartTempOffset, -15);
    EXPECT_EQ(chart.ChartHumiOffset, 20);
    ASSERT_EQ(chart.ChartCount(), 2u);
    // ChartDate and ChartTime split the reading's day count 44958.5 into the whole day 44958 and
    // the fraction 0.5.
    EXPECT_EQ(chart.ChartDate(0), 44958.0);
    EXPECT_EQ(chart.ChartTime(0), 0.5);
    EXPECT_EQ(chart.ChartTemp[1], -0.5f);
    EXPECT_EQ(chart.ChartHumi[0], 45.0f);
    EXPECT_EQ(chart.FirstDay, 44958.0);
    EXPECT_EQ(chart.FirstReading, 44958.5);
    EXPECT_EQ(chart.LastReading, 44959.0);
    EXPECT_EQ(chart.FirstDateText, "01.02.2023");
    EXPECT_EQ(chart.FirstTimeText, "12:00:00");
    EXPECT_EQ(chart.LastDateText, "02.02.2023");
    EXPECT_EQ(chart.LastTimeText, "00:00:00");
    // "n" and "s" are the vb::DateDiff interval letters for minutes and seconds.
    EXPECT_EQ(chart.IntervalUnit, "n");  // twelve hours apart
    EXPECT_EQ(chart.IntervalSec, 300);
    const std::vector<std::pair<std::int64_t, std::uint32_t>> slots{{720, 0}, {1440, 1}};
    EXPECT_EQ(SlotPairs(chart), slots);
    EXPECT_EQ(chart.SlotLast, 1440);
    ASSERT_EQ(chart.DayList.size(), 2u);
    EXPECT_EQ(chart.DayList[0].Text, "MI, 01.02.2023");
    EXPECT_EQ(chart.DayList[1].Text, "DO, 02.02.2023");
    EXPECT_EQ(chart.DayList[1].Day, 44959.0);
}

// The old layout has no offset fields, so the reader reports both offsets as 0.
TEST(ReadRez, OldVariantHasHeaderTextsAndNoOffsets)
{
    const ChartData chart = Load(reztest::Bytes(reztest::OldFileHex()));
    EXPECT_EQ(chart.Variant, RezVariant::REZ128);
    EXPECT_EQ(chart.ChartSerial, "A12345");
    EXPECT_EQ(chart.ChartID, "Lab");
    EXPECT_EQ(chart.ChartTempOffset, 0);
    EXPECT_EQ(chart.ChartHumiOffset, 0);
    EXPECT_EQ(chart.ChartCount(), 3u);
}

// The table pins the bands. A most common step of up to 15 s gives 10-second slots, 50–70 s gives
// one-minute slots, and every other step tried (16, 30, 49, 256, 300) gives five minutes. Zero
// steps are not counted: {0, 0} falls back to five minutes, and {0, 10, 0, 10} is read as 10 s
// even though 0 is met first. Steps count by their size, so -60 counts as 60.
TEST(ReadRez, IntervalComesFromTheMostCommonStepBetweenReadings)
{
    const struct {
        std::vector<int> gaps;  // seconds between the readings
        const char* unit;
        int seconds;
    } cases[] = {
        {{10, 10}, "s", 10}, {{5}, "s", 10},   {{15}, "s", 10},   {{16}, "n", 300},
        {{60, 60}, "n", 60}, {{50}, "n", 60},  {{70}, "n", 60},   {{49}, "n", 300},
        {{300}, "n", 300},   {{30}, "n", 300}, {{256}, "n", 300}, {{0, 0}, "n", 300},
        // A gap or a reading out of order does not outweigh the steady step.
        {{20, 10, 10}, "s", 10}, {{3600, 60, 60}, "n", 60}, {{60, -3000, 3060, 60}, "n", 60},
        {{0, 10, 0, 10}, "s", 10},
        // Newest first: the same steps backwards.
        {{-60, -60, -60}, "n", 60}, {{-10, 20}, "s", 10},
        // As common as each other: the first one met.
        {{60, 10}, "n", 60}, {{10, 60}, "s", 10},
    };
    // Each case starts at 06:00 on 1 Mar 2023, and each gap is added to the previous reading's
    // time. The failure message prints the gaps so the failing case can be found.
    for (const auto& c : cases) {
        // Only the time is given, so every reading keeps the default temperature 20 and humidity
        // 50.
        std::vector<Reading> readings{{At(2023, 3, 1, 6, 0)}};
        for (int gap : c.gaps)
            readings.push_back({readings.back().time + gap * kSecond});
        const ChartData chart = Load(MakeRezFile(RezVariant::REZ128A, readings));
        EXPECT_EQ(chart.IntervalUnit, c.unit) << ::testing::PrintToString(c.gaps);
        EXPECT_EQ(chart.IntervalSec, c.seconds) << ::testing::PrintToString(c.gaps);
    }
}

// After the reverse, the earliest reading is the file's last record. FirstReading still picks it,
// and all 1000 minutes get their own slot.
TEST(ReadRez, NewestFirstFileHasItsIntervalAndItsRange)
{
    std::vector<Reading> readings = Evenly(At(2023, 3, 1, 0, 0), 60, 1000);
    std::reverse(readings.begin(), readings.end());
    const ChartData chart = Load(MakeRezFile(RezVariant::REZ128B, readings));
    EXPECT_EQ(chart.IntervalUnit, "n");
    EXPECT_EQ(chart.IntervalSec, 60);
    EXPECT_EQ(chart.FirstReading, At(2023, 3, 1, 0, 0));
    EXPECT_EQ(chart.Slots.size(), 1000u);
    EXPECT_EQ(chart.SkippedReadings, 0u);
}

// The readings fall at 0, 30, 60 and 90 s, which is minute slots 0, 0, 1 and 1. Readings 1 and 3
// take the slots, and reading 3's temperature is 20 + 3 = 23. FindSlot gives null for slot 2
// because no reading falls in it.
TEST(ReadRez, LaterReadingInTheSameSlotWins)
{
    // 30-second readings in minute slots: two per slot.
    std::vector<Reading> readings = Evenly(At(2023, 3, 1, 0, 0), 30, 4);
    const ChartData chart = Load(MakeRezFile(RezVariant::REZ128A, readings));
    const std::vector<std::pair<std::int64_t, std::uint32_t>> slots{{0, 1}, {1, 3}};
    EXPECT_EQ(SlotPairs(chart), slots);
    EXPECT_EQ(chart.SlotTemp(*chart.FindSlot(1)), 23.0f);
    EXPECT_EQ(chart.FindSlot(2), nullptr);
    EXPECT_EQ(chart.SlotLast, 1);
}

// Each refusal names what is true of the file: too few readings, a file
// cut short (and how many readings it still held), a newer program's
// variant, no measurement file at all, or a file that cannot be read.
// Every reading the chart leaves out is counted under its reason, and a
// reading without a temperature never takes the slot of one that has one.
TEST(ReadRez, EveryReadingLeftOutIsCountedByReason)
{
    // The counts work out as follows. The 1000 readings share one time stamp, so 999 are skipped
    // as SkippedSameSlot. At 0:01 the NaN temperature comes after the good 30 and is counted as
    // not a number instead of replacing it. The infinite temperature at 0:02 is the second reading
    // counted as not a number, and the NaN time is the one reading without a time. That gives 999
    // + 2 + 1 = 1002 skipped, and adding the 2 slots accounts for all 1004 readings.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<Reading> readings;
    for (int i = 0; i < 1000; ++i)
        readings.push_back({At(2023, 3, 1, 0, 0), 20.0f + static_cast<float>(i % 7), 50});  // one time stamp
    readings.push_back({At(2023, 3, 1, 0, 1), 30, 50});
    readings.push_back({At(2023, 3, 1, 0, 1), nan, 50});  // after the good one in its minute
    readings.push_back({At(2023, 3, 1, 0, 2), std::numeric_limits<float>::infinity(), 50});
    readings.push_back({std::numeric_limits<double>::quiet_NaN(), 21, 50});
    const ChartData chart = Load(MakeRezFile(RezVariant::REZ128B, readings));
    EXPECT_EQ(chart.SkippedSameSlot, 999u);
    EXPECT_EQ(chart.SkippedNotANumber, 2u);
    EXPECT_EQ(chart.SkippedWithoutTime, 1u);
    EXPECT_EQ(chart.SkippedFarInTime, 0u);
    EXPECT_EQ(chart.SkippedReadings, 1002u);
    ASSERT_EQ(chart.Slots.size(), 2u);
    EXPECT_EQ(chart.SkippedReadings + chart.Slots.size(), chart.ChartCount());
    // The second slot still shows the 30, so the NaN reading read later in the same minute did not
    // displace it.
    EXPECT_EQ(chart.SlotTemp(chart.Slots[1]), 30.0f);
    EXPECT_FALSE(chart.EndsEarly);
}

TEST(ReadRez, AFileCutInsideAReadingIsReadAndSaysSo)
{
    // The REZ128B file is cut 3 bytes short, inside its fifth record. The loop checks that the
    // in-memory reader and the file reader both keep the 4 whole readings and both set EndsEarly.
    std::string bytes = MakeRezFile(RezVariant::REZ128B, Evenly(At(2023, 3, 1, 0, 0), 60, 5));
    bytes.resize(bytes.size() - 3);
    testsupport::TempDir dir;
    testsupport::WriteFileBytes(dir.file("cut.rez"), bytes);
    for (const auto& chart : {data::ReadRezBytes(bytes, "cut.rez", vb::RegionalFormat::German()),
                              data::ReadREZ(dir.file("cut.rez"), vb::RegionalFormat::German())}) {
        ASSERT_TRUE(chart);
        EXPECT_EQ(chart->ChartCount(), 4u);
        EXPECT_TRUE(chart->EndsEarly);
    }
}

TEST(ReadRez, FilesWithoutTwoReadingsAreRefused)
{
    const std::vector<Reading> one{{At(2023, 3, 1, 0, 0)}};
    // One reading or none is refused as TooFewValues.
    EXPECT_EQ(ErrorItem(MakeRezFile(RezVariant::REZ128A, one)), data::msg::TooFewValues);
    EXPECT_EQ(ErrorItem(MakeRezFile(RezVariant::REZ128B, {})), data::msg::TooFewValues);
    // This cut keeps the 104-byte header, one whole 13-byte reading and 12 bytes of the second. A
    // cut file with fewer than two whole readings is refused as FileEndsEarly, not as
    // TooFewValues.
    EXPECT_EQ(ErrorItem(reztest::Bytes(reztest::DownloadFileHex()).substr(0, 104 + 13 + 12)),
              data::msg::FileEndsEarly);
    EXPECT_EQ(ErrorItem("REZ128A:"), data::msg::FileEndsEarly);
    // A magic with an unknown letter, or a blank that shifts the magic along, is reported as a
    // newer program's variant. An empty file or bytes without the magic are reported as no
    // measurement file.
    EXPECT_EQ(ErrorItem("REZ128C: and more bytes"), data::msg::NewerVersion);
    EXPECT_EQ(ErrorItem(" REZ128A:" + std::string(200, '\0')), data::msg::NewerVersion);
    EXPECT_EQ(ErrorItem(""), data::msg::NotMeasurementFile);
    EXPECT_EQ(ErrorItem(std::string("\x8f\x03random bytes\x00\xff", 16) + std::string(300, 'x')),
              data::msg::NotMeasurementFile);

    // The refusal's arguments carry the number of whole readings the cut file still held: 104 + 13
    // + 5 bytes holds 1.
    const auto cut = data::ReadRezBytes(reztest::Bytes(reztest::DownloadFileHex()).substr(0, 104 + 13 + 5), "cut.rez",
                                        vb::RegionalFormat::German());
    ASSERT_FALSE(cut);
    EXPECT_EQ(cut.error().args, std::vector<std::string>{"1"});

    testsupport::TempDir dir;
    // A file that cannot be opened gives the general Error item, with its path and a non-empty
    // detail.
    const auto missing = data::ReadREZ(dir.file("gone.rez"), vb::RegionalFormat::German());
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().item, data::msg::Error);
    EXPECT_EQ(missing.error().file, dir.file("gone.rez"));
    EXPECT_FALSE(missing.error().detail.empty());
}

TEST(ReadRez, PartialLastRecordIsNoReading)
{
    // The 7 extra bytes are less than one 13-byte record, so they make no fourth reading and are
    // not counted as skipped. SlotLast is minute 2.
    std::string bytes = MakeRezFile(RezVariant::REZ128A, Evenly(At(2023, 3, 1, 0, 0), 60, 3));
    bytes += std::string(7, '\x7F');
    const ChartData chart = Load(bytes);
    EXPECT_EQ(chart.ChartCount(), 3u);
    EXPECT_EQ(chart.SlotLast, 2);
    EXPECT_EQ(chart.SkippedReadings, 0u);
}

// Reading i has humidity i + 1. The average takes up to five readings on each side and fewer near
// the ends. Index 0 averages humidities 1..6 to 3.5, index 9 averages 5..15 to 10, and index 19
// averages 15..20 to 17.5.
TEST(ReadRez, HumidityAverageCoversFiveReadingsEachSide)
{
    std::vector<Reading> readings = Evenly(At(2023, 3, 1, 0, 0), 60, 20);
    for (int i = 0; i < 20; ++i)
        readings[static_cast<std::size_t>(i)].humidity = static_cast<float>(i + 1);
    const ChartData chart = Load(MakeRezFile(RezVariant::REZ128A, readings));
    EXPECT_FLOAT_EQ(chart.ChartHumiAvg[0], 3.5f);    // readings 1..6
    EXPECT_FLOAT_EQ(chart.ChartHumiAvg[9], 10.0f);   // readings 5..15
    EXPECT_FLOAT_EQ(chart.ChartHumiAvg[19], 17.5f);  // readings 15..20
    // Minute slot 9 holds reading 9, so the slot accessor gives the same average as the array.
    EXPECT_FLOAT_EQ(chart.SlotHumiAvg(*chart.FindSlot(9)), 10.0f);
}

TEST(ReadRez, ReadingsOutOfTimeOrderKeepTheSlotsSortedAndComplete)
{
    const std::vector<Reading> readings{
        {At(2023, 3, 1, 10, 0), 1}, {At(2023, 3, 1, 10, 1), 2},
        {At(2023, 2, 28, 23, 0), 3},  // the earliest: its day starts the slots
        {At(2023, 3, 1, 9, 0), 4},
        {At(2023, 3, 2, 8, 0), 5},
        {At(2023, 3, 1, 10, 3), 6},   // the file's last reading is not its latest
    };
    // The earliest reading, 28 Feb 23:00, sets FirstDay, so slots count minutes from 28 Feb 00:00.
    // 23:00 is slot 1380, 1 Mar 09:00 is 1440 + 540, and 2 Mar 08:00 is 2880 + 480. The slots come
    // out sorted by slot number and carry the file's reading indices.
    const ChartData chart = Load(MakeRezFile(RezVariant::REZ128A, readings));
    constexpr std::int64_t kDay = 1440;
    const std::vector<std::pair<std::int64_t, std::uint32_t>> slots{
        {1380, 2}, {kDay + 540, 3}, {kDay + 600, 0}, {kDay + 601, 1}, {kDay + 603, 5}, {2 * kDay + 480, 4}};
    EXPECT_EQ(SlotPairs(chart), slots);
    EXPECT_EQ(chart.SkippedReadings, 0u);
    EXPECT_EQ(chart.FirstDay, vb::DateSerial(2023, 2, 28));
    EXPECT_EQ(chart.FirstReading, At(2023, 2, 28, 23, 0));
    EXPECT_EQ(chart.FirstDateText, "28.02.2023");
    EXPECT_EQ(chart.SlotLast, 2 * kDay + 480);
    EXPECT_EQ(chart.LastReading, At(2023, 3, 2, 8, 0));
    EXPECT_EQ(chart.LastDateText, "02.03.2023");
    ASSERT_EQ(chart.DayList.size(), 3u);

    // Both ends of SlotsBetween are inclusive. The range 541..603 takes slots 600, 601 and 603 and
    // leaves out 540. An empty range or a reversed one gives nothing.
    const auto view = chart.SlotsBetween(kDay + 541, kDay + 603);
    ASSERT_EQ(view.size(), 3u);
    EXPECT_EQ(view.front().slot, kDay + 600);
    EXPECT_EQ(view.back().slot, kDay + 603);
    EXPECT_TRUE(chart.SlotsBetween(kDay + 604, kDay + 1000).empty());
    EXPECT_TRUE(chart.SlotsBetween(10, 5).empty());
}

TEST(ReadRez, AbsurdTimesAndValuesInAnImportAreSkippedNotFollowed)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<Reading> readings{
        {At(2023, 3, 1, 0, 0), 20, 50}, {At(2023, 3, 1, 0, 1), 21, std::numeric_limits<float>::quiet_NaN()},
        {nan}, {inf}, {-inf}, {1e300}, {-1e300}, {std::numeric_limits<double>::max()},
        {vb::DateSerial(6000, 1, 1)},  // far, but still within reach of a minute slot
        {At(2023, 3, 1, 0, 5), std::numeric_limits<float>::infinity(), 50},
    };
    // Six readings have a time that is NaN, infinite or out of range, and the infinite temperature
    // is the seventh skipped reading. Reading 1 keeps its slot despite its NaN humidity, but that
    // NaN makes reading 0's humidity average NaN. Two days are listed, so the day list holds only
    // days that have readings, not every day up to the year 6000.
    const ChartData chart = Load(MakeRezFile(RezVariant::REZ128B, readings));
    EXPECT_EQ(chart.ChartCount(), readings.size());
    EXPECT_EQ(chart.IntervalUnit, "n");
    EXPECT_EQ(chart.SkippedReadings, 7u);
    EXPECT_EQ(chart.SkippedNotANumber, 1u);
    EXPECT_EQ(chart.Slots.size(), 3u);
    EXPECT_EQ(chart.LastReading, vb::DateSerial(6000, 1, 1));
    EXPECT_TRUE(std::isnan(chart.ChartHumiAvg[0]));
    EXPECT_EQ(chart.DayList.size(), 2u);

    // In a 10-second file the year 6000 lies beyond every slot number.
    std::vector<Reading> seconds = readings;
    // The 10-second step switches the file to second slots. The year-6000 reading then counts as
    // far in time, which gives 8 skipped readings. The 0:05 reading is skipped for its
    // temperature, so LastReading stays at 0:00:10.
    seconds[1].time = At(2023, 3, 1, 0, 0, 10);
    const ChartData fine = Load(MakeRezFile(RezVariant::REZ128B, seconds));
    EXPECT_EQ(fine.IntervalUnit, "s");
    EXPECT_EQ(fine.SkippedReadings, 8u);
    EXPECT_EQ(fine.SkippedFarInTime, 1u);
    EXPECT_EQ(fine.LastReading, At(2023, 3, 1, 0, 0, 10)) << "the infinite temperature at 0:05 has no slot";

    // A first reading without a time neither starts the chart nor sets
    // its interval: the first readings that have a time do.
    std::vector<Reading> noStart = seconds;
    // The inserted first reading adds one more reading without a time: 6 + 1 = 7 of them and 9
    // skipped in all.
    noStart.insert(noStart.begin(), Reading{nan});
    const ChartData odd = Load(MakeRezFile(RezVariant::REZ128B, noStart));
    EXPECT_EQ(odd.FirstDay, vb::DateSerial(2023, 3, 1));
    EXPECT_EQ(odd.FirstReading, At(2023, 3, 1, 0, 0));
    EXPECT_EQ(odd.IntervalUnit, "s");
    EXPECT_EQ(odd.SkippedReadings, 9u);
    EXPECT_EQ(odd.SkippedWithoutTime, 7u);
}

TEST(ReadRez, TheEndsAreTheEarliestAndLatestReadingWhateverTheOrder)
{
    // Before 1900 a day count's fraction runs backwards: join day and time.
    const auto Year100 = [](int minute) { return data::JoinDateTime(vb::DateSerial(100, 1, 1), minute / 1440.0); };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* name;
        std::vector<Reading> readings;
        vb::OleDate first, last;
        std::size_t skipped, withoutTime;
    } cases[] = {
        {"newest first", Evenly(At(2023, 3, 1, 12, 0), -60, 5), At(2023, 3, 1, 11, 56), At(2023, 3, 1, 12, 0), 0, 0},
        {"a stray year 9999 among year-100 readings",
         {{Year100(0)}, {Year100(1)}, {At(9999, 12, 31, 0, 0)}, {Year100(2)}}, Year100(0), Year100(2), 1, 0},
        {"a stray year 100 before the rest",
         {{At(2023, 3, 1, 0, 0)}, {At(2023, 3, 1, 0, 0, 10)}, {At(100, 1, 1, 0, 0)}, {At(2023, 3, 1, 0, 0, 20)}},
         At(2023, 3, 1, 0, 0), At(2023, 3, 1, 0, 0, 20), 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ChartData chart = Load(MakeRezFile(RezVariant::REZ128B, c.readings));
        // The times are compared as text to the second, using the same format for expected and
        // actual values.
        const auto stamp = [](vb::OleDate d) { return vb::FormatDate(d, "yyyy-mm-dd hh:nn:ss", vb::RegionalFormat::German()); };
        EXPECT_EQ(stamp(chart.FirstReading), stamp(c.first));
        EXPECT_EQ(stamp(chart.LastReading), stamp(c.last));
        EXPECT_EQ(chart.SkippedReadings, c.skipped);
        EXPECT_EQ(chart.SkippedWithoutTime, c.withoutTime);
    }

    // No reading with a time: refused with the reason, not an empty chart of 1899.
    const auto none = data::ReadRezBytes(MakeRezFile(RezVariant::REZ128B, {{nan}, {nan}, {nan}}), "x.rez",
                                         vb::RegionalFormat::German());
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().item, data::msg::NoReadingWithTime);
    EXPECT_EQ(none.error().args, std::vector<std::string>{"3"});
}

// A day count of a moment given in seconds from 30 Dec 1899 00:00: before
// that day the count is negative while its fraction still counts forward.
vb::OleDate FromSeconds(double seconds)
{
    // The whole day is rounded down, so it is negative before the epoch. For -120 s the day is -1
    // and the fraction is 86280/86400. The result adds the fraction away from zero, -1.99861, so
    // the fraction still counts forward from that day's midnight.
    const double day = std::floor(seconds / 86400.0);
    const double fraction = seconds / 86400.0 - day;
    return day < 0 ? day - fraction : day + fraction;
}

TEST(ReadRez, SlotsAgreeWithTheDateHelpers)
{
    // Across 30 Dec 1899 (negative day counts) and near half seconds.
    std::vector<Reading> readings;
    for (int i = 0; i < 40; ++i)
        readings.push_back({FromSeconds(-120.0 + i * 10 + (i % 3) * 0.5)});
    readings.push_back({FromSeconds(86400.0 + 59.5)});
    readings.push_back({FromSeconds(2 * 86400.0 - 0.4)});
    const ChartData chart = Load(MakeRezFile(RezVariant::REZ128B, readings));
    ASSERT_EQ(chart.IntervalUnit, "s");
    EXPECT_EQ(chart.FirstDay, -1.0);
    EXPECT_EQ(chart.SkippedReadings, 0u);
    // Each slot must equal SlotOf of its reading's time, so the reader's slotting and the public
    // helper agree even for negative day counts and half seconds.
    for (const data::SlotEntry& e : chart.Slots)
        EXPECT_EQ(e.slot, chart.SlotOf(chart.ReadingTime[e.reading])) << e.reading;
    ASSERT_EQ(chart.DayList.size(), 4u);
    EXPECT_EQ(chart.DayList[0].Day, -1.0);
    EXPECT_EQ(chart.DayList[3].Day, 2.0);  // 23:59:59.6 rounds into the next day
}

TEST(ReadRez, DayListUsesTheRegion)
{
    // The readings fall at 23:00, 23:30 and 00:00, two days. The English region gives
    // month/day/year dates and 12-hour times.
    const std::vector<Reading> readings = Evenly(At(2021, 2, 1, 23, 0), 1800, 3);
    const ChartData chart = Load(MakeRezFile(RezVariant::REZ128A, readings), vb::RegionalFormat::English());
    ASSERT_EQ(chart.DayList.size(), 2u);
    EXPECT_EQ(chart.DayList[0].Text, "MO, 2/1/2021");
    EXPECT_EQ(chart.DayList[1].Text, "TU, 2/2/2021");
    EXPECT_EQ(chart.FirstTimeText, "11:00:00 PM");

    vb::RegionalFormat cyrillic = vb::RegionalFormat::German();
    // The replaced entry is the day name used for 1 Feb 2021. The day text keeps its first two
    // characters as whole UTF-8 characters, which is four bytes here.
    cyrillic.abbrDayNames[1] = "\xD0\xBF\xD0\xBD\xD0\xB4";  // three Cyrillic letters
    EXPECT_EQ(data::DayListText(vb::DateSerial(2021, 2, 1), cyrillic), "\xD0\xBF\xD0\xBD, 01.02.2021");
}

TEST(ReadRez, ProgressOfBothPhases)
{
    std::vector<std::pair<std::size_t, std::size_t>> reading, calculating;
    data::ReadRezProgress progress;
    progress.reading = [&reading](std::size_t d, std::size_t t) { reading.emplace_back(d, t); };
    progress.calculating = [&calculating](std::size_t d, std::size_t t) { calculating.emplace_back(d, t); };
    // The expected list pins both phases: each reports (done, total) every 250 readings and once
    // at the end.
    const std::string bytes = MakeRezFile(RezVariant::REZ128A, Evenly(At(2023, 3, 1, 0, 0), 10, 600));
    ASSERT_TRUE(data::ReadRezBytes(bytes, "x.rez", vb::RegionalFormat::German(), progress));
    const std::vector<std::pair<std::size_t, std::size_t>> expected{{250, 600}, {500, 600}, {600, 600}};
    EXPECT_EQ(reading, expected);
    EXPECT_EQ(calculating, expected);
}

TEST(ReadRez, FullMemoryDownloadRoundTrip)
{
    // The readings are 10 s apart from 1 Jan 2023. Temperature cycles through -20.0..40.0 and
    // humidity through 0..100. SaveData writes them and ReadREZ reads them back.
    constexpr std::size_t kFull = 262144;  // 2048 blocks of 128 readings
    data::DownloadSeries series;
    const vb::OleDate start = At(2023, 1, 1, 0, 0);
    for (std::size_t i = 0; i < kFull; ++i) {
        series.DatDate.push_back(start + static_cast<double>(i) * 10 * kSecond);
        series.DatTemp.push_back(static_cast<float>(static_cast<int>(i % 601) - 200) / 10.0f);
        series.DatHumi.push_back(static_cast<std::uint8_t>(i % 101));
    }
    testsupport::TempDir dir;
    data::SaveDataRequest request;
    request.DataFolder = dir.path().string();
    request.DeviceID = "Full";
    const auto saved = data::SaveData(series, request, vb::RegionalFormat::German());
    ASSERT_TRUE(saved);

    const auto loaded = data::ReadREZ(saved->RezFile, vb::RegionalFormat::German());
    ASSERT_TRUE(loaded);
    const ChartData& chart = loaded.value();
    ASSERT_EQ(chart.ChartCount(), kFull);
    EXPECT_EQ(chart.IntervalUnit, "s");
    EXPECT_EQ(chart.Slots.size(), kFull);
    EXPECT_EQ(chart.Slots.capacity(), kFull);  // memory follows the readings
    // Reading i lies 10 * i seconds after FirstDay's midnight, and slots count seconds here, so
    // the last slot is 10 * (kFull - 1). The span of about 30.3 days touches 31 dates.
    EXPECT_EQ(chart.SlotLast, static_cast<std::int64_t>(kFull - 1) * 10);
    EXPECT_EQ(chart.DayList.size(), 31u);
    EXPECT_EQ(vb::DateDiff("s", chart.LastReading, series.DatDate.back()), 0);
    for (std::size_t i = 0; i < kFull; i += 997) {
        // Times are compared to the second with DateDiff, and temperature and humidity are
        // compared exactly.
        EXPECT_EQ(vb::DateDiff("s", chart.ReadingTime[i], series.DatDate[i]), 0);
        EXPECT_EQ(chart.ChartTemp[i], series.DatTemp[i]);
        EXPECT_EQ(chart.ChartHumi[i], series.DatHumi[i]);
    }
}

} // namespace

namespace {

// Bytes this process has read through read(2) and pread(2) so far.
long long BytesReadSoFar()
{
    // Scans the key/value pairs of /proc/self/io for rchar. When the key is absent it returns 0,
    // so a later difference of two calls is then 0.
    std::ifstream io("/proc/self/io");
    std::string key;
    long long value = 0;
    while (io >> key >> value)
        if (key == "rchar:")
            return value;
    return 0;
}

// A file of the given length that starts with head; the rest is a hole.
std::string SparseFile(const testsupport::TempDir& dir, const std::string& head, std::uint64_t length)
{
    // Only head is written. resize_file extends the file to length, and the rest reads as zeros,
    // so a 2 GB file can exist without being written out.
    const std::string path = dir.file("big.rez");
    testsupport::WriteFileBytes(path, head);
    std::filesystem::resize_file(path, length);
    return path;
}

} // namespace

TEST(ReadRezLimits, AHugeFileIsRefusedFromItsHeaderAndLengthAlone)
{
    // The first 104 bytes are the download file's header, so the expected count in the refusal is
    // computed for REZ128A: (length - 104) / 13 whole records.
    const std::string header = reztest::Bytes(reztest::DownloadFileHex()).substr(0, 104);
    const struct {
        const char* name;
        std::string head;
        std::uint64_t length;
        int item;
    } cases[] = {
        {"no header", std::string(200, 'x'), std::uint64_t{2} << 30, data::msg::NotMeasurementFile},
        {"more readings than a chart takes", header, 104 + 13 * (data::kMaxChartReadings + 1),
         data::msg::TooManyReadings},
        {"a header and 2 GB", header, std::uint64_t{2} << 30, data::msg::TooManyReadings},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        const std::string path = SparseFile(dir, c.head, c.length);
        // Reading less than 64 KiB shows that the refusal comes from the header and the file
        // length, not from reading the records.
        const long long before = BytesReadSoFar();
        const auto result = data::ReadREZ(path, vb::RegionalFormat::German());
        EXPECT_LT(BytesReadSoFar() - before, 64 * 1024);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().item, c.item);
        if (c.item == data::msg::TooManyReadings) {
            ASSERT_EQ(result.error().args.size(), 2u);
            EXPECT_EQ(result.error().args[0], std::to_string(data::RezReadingCount(RezVariant::REZ128A, c.length)));
            EXPECT_EQ(result.error().args[1], std::to_string(data::kMaxChartReadings));
        }
    }
}

TEST(ReadRezLimits, AFileReadInPiecesGivesWhatItsBytesGive)
{
    // More readings than one piece holds, a partial record at the end.
    std::string bytes = MakeRezFile(RezVariant::REZ128B, Evenly(At(2023, 3, 1, 0, 0), 10, 10000));
    bytes += "tail";
    testsupport::TempDir dir;
    const std::string path = dir.file("pieces.rez");
    testsupport::WriteFileBytes(path, bytes);
    const auto fromFile = data::ReadREZ(path, vb::RegionalFormat::German());
    ASSERT_TRUE(fromFile) << fromFile.error().detail;
    const ChartData fromBytes = Load(bytes);
    EXPECT_EQ(fromFile->ChartCount(), 10000u);
    EXPECT_EQ(fromFile->ReadingTime, fromBytes.ReadingTime);
    EXPECT_EQ(fromFile->ChartHumi, fromBytes.ChartHumi);
    EXPECT_EQ(fromFile->ChartID, fromBytes.ChartID);
}
