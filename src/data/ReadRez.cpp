#include "data/ReadRez.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <optional>

#include "data/ImportFields.h"
#include "platform/FileIO.h"
#include "platform/Text.h"

namespace data {

namespace {

constexpr std::size_t kProgressStep = 250;
constexpr std::int64_t kSecondsPerDay = 86400;
constexpr std::int64_t kNoTime = std::numeric_limits<std::int64_t>::min();

std::int64_t FloorDiv(std::int64_t a, std::int64_t b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// A reading's time as seconds on one continuous scale, rounded to the whole
// second exactly as the date helpers round it (so slots agree with
// vb::DateDiff); kNoTime for NaN, infinities and dates outside 1 Jan 100 ..
// 31 Dec 9999, which have no place on the time axis.
std::int64_t WholeSeconds(vb::OleDate time)
{
    static const double first = vb::DateSerial(100, 1, 1) - 86399.0 / 86400.0;
    static const double last = vb::DateSerial(9999, 12, 31) + 86399.0 / 86400.0;
    if (!(time >= first && time <= last))
        return kNoTime;
    const double day = std::trunc(time);
    const std::int64_t second = std::llround(std::fabs(time - day) * kSecondsPerDay);
    return static_cast<std::int64_t>(day) * kSecondsPerDay + second;
}

void Report(const ProgressSink& sink, std::size_t done, std::size_t total)
{
    if (sink && (done % kProgressStep == 0 || done == total))
        sink(done, total);
}

DataError Failure(int item, const std::string& file, std::string detail = {})
{
    return DataError{MessageList::strMsg, item, file, std::move(detail)};
}

void ReadReadings(ChartData& chart, const RezFileView& file, const ProgressSink& progress)
{
    const std::size_t n = file.count();
    chart.ReadingTime.resize(n);
    chart.ChartTemp.resize(n);
    chart.ChartHumi.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const RezReading r = file.Reading(i);
        chart.ReadingTime[i] = r.Time;
        chart.ChartTemp[i] = r.Temperature;
        chart.ChartHumi[i] = r.Humidity;
        Report(progress, i + 1, n);
    }
}

// The interval from the first two readings: about 10 s, about a minute, or
// anything else (taken as 5 minutes).
void InferInterval(ChartData& chart)
{
    chart.FirstDay = chart.ChartDate(0);
    chart.FirstReading = JoinDateTime(chart.FirstDay, chart.ChartTime(0));
    const std::int64_t d = vb::DateDiff("s", chart.FirstReading, chart.ReadingTime[1]);
    char unit = 'n';
    if (d >= 5 && d <= 15) {
        chart.IntervalSec = 10;
        unit = 's';
    } else if (d >= 50 && d <= 70) {
        chart.IntervalSec = 60;
    } else {
        chart.IntervalSec = 300;
    }
    chart.IntervalUnit.assign(1, unit);
}

// Each window is summed anew in double precision: no rounding drifts along
// a long series, and a NaN humidity spoils only its own neighbourhood.
void AverageHumidity(ChartData& chart)
{
    const std::size_t n = chart.ChartCount();
    chart.ChartHumiAvg.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t from = i >= 5 ? i - 5 : 0;
        const std::size_t to = std::min(n - 1, i + 5);
        double sum = 0;
        for (std::size_t j = from; j <= to; ++j)
            sum += chart.ChartHumi[j];
        chart.ChartHumiAvg[i] = static_cast<float>(sum / static_cast<double>(to - from + 1));
    }
}

// Keeps the last entry of every run of equal slots: a later reading in the
// same slot replaces an earlier one.
void KeepLastPerSlot(std::vector<SlotEntry>& slots)
{
    std::size_t kept = 0;
    for (const SlotEntry& e : slots) {
        if (kept > 0 && slots[kept - 1].slot == e.slot)
            slots[kept - 1] = e;
        else
            slots[kept++] = e;
    }
    if (kept < slots.size()) {
        slots.resize(kept);
        slots.shrink_to_fit();
    }
}

void FillSlots(ChartData& chart, const std::vector<std::int64_t>& seconds, const ProgressSink& progress)
{
    const std::int64_t unit = chart.IntervalUnit == "s" ? 1 : 60;
    const std::int64_t firstDay = static_cast<std::int64_t>(chart.FirstDay) * kSecondsPerDay;
    const std::size_t n = chart.ChartCount();
    chart.Slots.reserve(n);
    bool ordered = true;
    for (std::size_t i = 0; i < n; ++i) {
        Report(progress, i + 1, n);
        const std::int64_t slot = seconds[i] == kNoTime ? -1 : FloorDiv(seconds[i] - firstDay, unit);
        if (slot < 0 || slot > std::numeric_limits<std::int32_t>::max()) {
            ++chart.SkippedReadings;
            continue;
        }
        if (!chart.Slots.empty() && slot < chart.Slots.back().slot)
            ordered = false;
        chart.Slots.push_back({static_cast<std::int32_t>(slot), static_cast<std::uint32_t>(i)});
    }
    if (!ordered)
        std::stable_sort(chart.Slots.begin(), chart.Slots.end(),
                         [](const SlotEntry& a, const SlotEntry& b) { return a.slot < b.slot; });
    KeepLastPerSlot(chart.Slots);
    chart.SlotLast = chart.Slots.empty() ? 0 : chart.Slots.back().slot;
}

void FillDayList(ChartData& chart, const std::vector<std::int64_t>& seconds, const vb::RegionalFormat& region)
{
    std::optional<std::int64_t> lastDay;
    for (const SlotEntry& e : chart.Slots) {
        const std::int64_t day = FloorDiv(seconds[e.reading], kSecondsPerDay);
        if (day == lastDay)
            continue;
        lastDay = day;
        const auto value = static_cast<vb::OleDate>(day);
        chart.DayList.push_back({value, DayListText(value, region)});
    }
}

void DescribeEnds(ChartData& chart, const vb::RegionalFormat& region)
{
    const std::size_t last = chart.Slots.empty() ? chart.ChartCount() - 1 : chart.Slots.back().reading;
    chart.LastReading = JoinDateTime(chart.ChartDate(last), chart.ChartTime(last));
    chart.FirstDateText = vb::FormatDate(chart.ChartDate(0), "Short Date", region);
    chart.FirstTimeText = vb::FormatDate(chart.ChartTime(0), "Long Time", region);
    chart.LastDateText = vb::FormatDate(chart.ChartDate(last), "Short Date", region);
    chart.LastTimeText = vb::FormatDate(chart.ChartTime(last), "Long Time", region);
}

// The first count characters of a UTF-8 text.
std::string_view FirstCharacters(std::string_view utf8, std::size_t count)
{
    std::size_t end = 0;
    for (std::size_t seen = 0; end < utf8.size(); ++end) {
        const bool startsCharacter = (static_cast<unsigned char>(utf8[end]) & 0xC0) != 0x80;
        if (startsCharacter && seen++ == count)
            break;
    }
    return utf8.substr(0, end);
}

} // namespace

std::string DayListText(vb::OleDate day, const vb::RegionalFormat& region)
{
    const std::string dayName = text::ToUpper(vb::FormatDate(day, "DDD", region));
    return std::string(FirstCharacters(dayName, 2)) + ", " + vb::FormatDate(day, "Short Date", region);
}

Result<ChartData> ReadRezBytes(std::string_view bytes, const std::string& ChartFile,
                               const vb::RegionalFormat& region, const ReadRezProgress& progress)
{
    const std::optional<RezFileView> file = RezFileView::Parse(bytes);
    if (!file)
        return Failure(28, ChartFile, "Unknown file header");
    if (file->count() < 2)
        return Failure(14, ChartFile);
    if (file->count() > std::numeric_limits<std::uint32_t>::max())
        return Failure(1, ChartFile, "Too many readings for one chart");

    ChartData chart;
    chart.ChartFile = ChartFile;
    chart.Variant = file->variant();
    chart.ChartSerial = file->header().Serial;
    chart.ChartID = file->header().DeviceID;
    chart.ChartTempOffset = file->header().TempOffset;
    chart.ChartHumiOffset = file->header().HumiOffset;
    try {
        ReadReadings(chart, *file, progress.reading);
        std::vector<std::int64_t> seconds(chart.ChartCount());
        std::transform(chart.ReadingTime.begin(), chart.ReadingTime.end(), seconds.begin(), WholeSeconds);
        InferInterval(chart);
        FillSlots(chart, seconds, progress.calculating);
        AverageHumidity(chart);
        FillDayList(chart, seconds, region);
        DescribeEnds(chart, region);
    } catch (const std::bad_alloc&) {
        return Failure(1, ChartFile, "Not enough memory for the readings");
    }
    return chart;
}

Result<ChartData> ReadREZ(const std::string& ChartFile, const vb::RegionalFormat& region,
                          const ReadRezProgress& progress)
{
    std::string error;
    std::optional<std::string> bytes;
    try {
        bytes = platform::ReadWholeFile(ChartFile, &error);
    } catch (const std::bad_alloc&) {
        return Failure(1, ChartFile, "Not enough memory for the file");
    }
    if (!bytes)
        return Failure(28, ChartFile, error);
    return ReadRezBytes(*bytes, ChartFile, region, progress);
}

} // namespace data
