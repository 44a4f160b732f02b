#include "data/ReadRez.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <cerrno>
#include <cmath>
#include <limits>
#include <new>
#include <optional>
#include <unordered_map>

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

// A chart without a reading it can place: item says why, of how many.
DataError NoUsableReading(int item, const ChartData& chart)
{
    DataError error = Failure(item, chart.ChartFile);
    error.args = {std::to_string(chart.ChartCount())};
    return error;
}

std::optional<DataError> CheckCount(std::size_t count, bool endsEarly, const std::string& file)
{
    if (count < 2) {
        if (!endsEarly)
            return Failure(msg::TooFewValues, file);
        DataError error = Failure(msg::FileEndsEarly, file);
        error.args = {std::to_string(count)};
        return error;
    }
    if (count > kMaxChartReadings)
        return TooManyReadings(file, count);
    return std::nullopt;
}

// What a file without a known variant's magic is: a newer program's
// measurement file, or no measurement file at all.
DataError UnknownHeader(std::string_view head, const std::string& file)
{
    return Failure(HasRezMagic(head) ? msg::NewerVersion : msg::NotMeasurementFile, file);
}

ChartData StartChart(const RezHeader& header, const std::string& file, std::size_t count)
{
    ChartData chart;
    chart.ChartFile = file;
    chart.Variant = header.variant;
    chart.ChartSerial = header.Serial;
    chart.ChartID = header.DeviceID;
    chart.ChartTempOffset = header.TempOffset;
    chart.ChartHumiOffset = header.HumiOffset;
    chart.ReadingTime.reserve(count);
    chart.ChartTemp.reserve(count);
    chart.ChartHumi.reserve(count);
    return chart;
}

void AddReading(ChartData& chart, const RezReading& r)
{
    chart.ReadingTime.push_back(r.Time);
    chart.ChartTemp.push_back(r.Temperature);
    chart.ChartHumi.push_back(r.Humidity);
}

void ReadReadings(ChartData& chart, const RezFileView& file, const ProgressSink& progress)
{
    const std::size_t n = file.count();
    for (std::size_t i = 0; i < n; ++i) {
        AddReading(chart, file.Reading(i));
        Report(progress, i + 1, n);
    }
}

// Up to size bytes from offset on; fewer only at the end of the file.
std::optional<std::size_t> ReadAt(int fd, char* buffer, std::size_t size, off_t offset)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, buffer + done, size - done, offset + static_cast<off_t>(done));
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        done += static_cast<std::size_t>(n);
    }
    return done;
}

// Reads the records a piece at a time, so that memory follows the readings
// kept, never the file's size; a file that shrank while it was read ends
// at its last whole record.
bool ReadRecords(ChartData& chart, int fd, RezLayout layout, std::size_t count, const ProgressSink& progress)
{
    constexpr std::size_t kRecordsPerPiece = 4096;
    std::vector<char> piece(kRecordsPerPiece * layout.recordSize);
    off_t offset = static_cast<off_t>(layout.FirstReadingOffset());
    while (chart.ChartCount() < count) {
        const std::size_t wanted = std::min(kRecordsPerPiece, count - chart.ChartCount());
        const std::optional<std::size_t> got = ReadAt(fd, piece.data(), wanted * layout.recordSize, offset);
        if (!got)
            return false;
        const std::size_t records = *got / layout.recordSize;
        for (std::size_t r = 0; r < records; ++r) {
            AddReading(chart, DecodeRezReading(layout.recordSize, piece.data() + r * layout.recordSize));
            Report(progress, chart.ChartCount(), count);
        }
        if (records < wanted)
            break;
        offset += static_cast<off_t>(*got);
    }
    return true;
}

// The step between readings that occurs most often, whichever way the
// readings run (a file may hold them newest first); among equally common
// steps the one met first. A steady file has one step, its first; a gap,
// a stray reading or two readings out of order do not change it. 0 when no
// two readings with a time are apart.
std::int64_t MostCommonStep(const std::vector<std::int64_t>& seconds)
{
    struct Seen {
        std::size_t count = 0;
        std::size_t first = 0;
    };
    std::unordered_map<std::int64_t, Seen> steps;
    std::int64_t previous = kNoTime, runStep = 0;
    std::size_t runLength = 0, order = 0;
    const auto endRun = [&] {
        if (runLength == 0)
            return;
        auto [entry, added] = steps.try_emplace(runStep, Seen{0, order++});
        entry->second.count += runLength;
        runLength = 0;
    };
    for (const std::int64_t s : seconds) {
        if (s == kNoTime)
            continue;
        // Times lie within a few thousand years: their difference cannot overflow.
        const std::int64_t step = previous == kNoTime ? 0 : (s > previous ? s - previous : previous - s);
        previous = s;
        if (step == 0)
            continue;
        if (step != runStep)
            endRun();
        runStep = step;
        ++runLength;
    }
    endRun();
    std::int64_t best = 0;
    Seen bestSeen{0, 0};
    for (const auto& [step, seen] : steps) {
        if (seen.count > bestSeen.count || (seen.count == bestSeen.count && seen.first < bestSeen.first)) {
            best = step;
            bestSeen = seen;
        }
    }
    return best;
}

// About 10 s, about a minute, or anything else (taken as 5 minutes).
void InferInterval(ChartData& chart, const std::vector<std::int64_t>& seconds)
{
    const std::int64_t d = MostCommonStep(seconds);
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

std::int64_t DayStart(std::int64_t second)
{
    return FloorDiv(second, kSecondsPerDay) * kSecondsPerDay;
}

// The second whose day starts slot 0: that of the earliest reading of the
// stretch that slot numbers can reach and that holds the most readings, so
// that readings stored newest first all count, and a stray date far before
// or after the rest costs only its own reading. kNoTime when no reading
// has a time.
std::int64_t ChooseFirstSecond(const std::vector<std::int64_t>& seconds, std::int64_t unit)
{
    const std::int64_t reach = std::int64_t{std::numeric_limits<std::int32_t>::max()} * unit;
    std::int64_t low = std::numeric_limits<std::int64_t>::max(), high = kNoTime;
    for (const std::int64_t s : seconds) {
        if (s == kNoTime)
            continue;
        low = std::min(low, s);
        high = std::max(high, s);
    }
    if (high == kNoTime || high - DayStart(low) <= reach)
        return high == kNoTime ? kNoTime : low;
    std::vector<std::int64_t> sorted;
    std::copy_if(seconds.begin(), seconds.end(), std::back_inserter(sorted),
                 [](std::int64_t s) { return s != kNoTime; });
    std::sort(sorted.begin(), sorted.end());
    std::size_t best = 0, bestCount = 0;
    for (std::size_t from = 0, to = 0; from < sorted.size(); ++from) {
        to = std::max(to, from);
        while (to + 1 < sorted.size() && sorted[to + 1] - DayStart(sorted[from]) <= reach)
            ++to;
        if (to - from + 1 > bestCount) {
            bestCount = to - from + 1;
            best = from;
        }
    }
    return sorted[best];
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

// A reading that gets no slot, counted under its reason.
void Skip(ChartData& chart, std::size_t ChartData::*reason, std::size_t count = 1)
{
    chart.*reason += count;
    chart.SkippedReadings += count;
}

void FillSlots(ChartData& chart, const std::vector<std::int64_t>& seconds, std::int64_t firstDay,
               const ProgressSink& progress)
{
    const std::int64_t unit = chart.IntervalUnit == "s" ? 1 : 60;
    const std::size_t n = chart.ChartCount();
    chart.Slots.reserve(n);
    bool ordered = true;
    for (std::size_t i = 0; i < n; ++i) {
        Report(progress, i + 1, n);
        if (seconds[i] == kNoTime) {
            Skip(chart, &ChartData::SkippedWithoutTime);
            continue;
        }
        const std::int64_t slot = FloorDiv(seconds[i] - firstDay, unit);
        if (slot < 0 || slot > std::numeric_limits<std::int32_t>::max()) {
            Skip(chart, &ChartData::SkippedFarInTime);
            continue;
        }
        // A reading without a temperature is not drawn; it must not take
        // the slot of a reading that has one either.
        if (!std::isfinite(chart.ChartTemp[i])) {
            Skip(chart, &ChartData::SkippedNotANumber);
            continue;
        }
        if (!chart.Slots.empty() && slot < chart.Slots.back().slot)
            ordered = false;
        chart.Slots.push_back({static_cast<std::int32_t>(slot), static_cast<std::uint32_t>(i)});
    }
    if (!ordered)
        std::stable_sort(chart.Slots.begin(), chart.Slots.end(),
                         [](const SlotEntry& a, const SlotEntry& b) { return a.slot < b.slot; });
    const std::size_t filled = chart.Slots.size();
    KeepLastPerSlot(chart.Slots);
    Skip(chart, &ChartData::SkippedSameSlot, filled - chart.Slots.size());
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

// The first and last reading of the chart: the earliest and the latest that
// have a slot, wherever they stand in the file.
void DescribeEnds(ChartData& chart, const vb::RegionalFormat& region)
{
    const std::size_t first = chart.Slots.front().reading;
    const std::size_t last = chart.Slots.back().reading;
    chart.FirstReading = JoinDateTime(chart.ChartDate(first), chart.ChartTime(first));
    chart.LastReading = JoinDateTime(chart.ChartDate(last), chart.ChartTime(last));
    chart.FirstDateText = vb::FormatDate(chart.ChartDate(first), "Short Date", region);
    chart.FirstTimeText = vb::FormatDate(chart.ChartTime(first), "Long Time", region);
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

// The computed parts of a chart whose readings are in place.
Result<ChartData> FinishChart(ChartData chart, const vb::RegionalFormat& region, const ProgressSink& progress)
{
    try {
        std::vector<std::int64_t> seconds(chart.ChartCount());
        std::transform(chart.ReadingTime.begin(), chart.ReadingTime.end(), seconds.begin(), WholeSeconds);
        InferInterval(chart, seconds);
        const std::int64_t firstSecond = ChooseFirstSecond(seconds, chart.IntervalUnit == "s" ? 1 : 60);
        if (firstSecond == kNoTime)
            return NoUsableReading(msg::NoReadingWithTime, chart);
        chart.FirstDay = static_cast<vb::OleDate>(FloorDiv(firstSecond, kSecondsPerDay));
        FillSlots(chart, seconds, DayStart(firstSecond), progress);
        if (chart.Slots.empty())
            return NoUsableReading(msg::NoReadingWithNumber, chart);
        AverageHumidity(chart);
        FillDayList(chart, seconds, region);
        DescribeEnds(chart, region);
    } catch (const std::bad_alloc&) {
        return Failure(msg::Error, chart.ChartFile, "Not enough memory for the readings");
    }
    return chart;
}

class FileCloser {
public:
    explicit FileCloser(int fd) : fd_(fd) {}
    ~FileCloser() { ::close(fd_); }
    FileCloser(const FileCloser&) = delete;
    FileCloser& operator=(const FileCloser&) = delete;

private:
    int fd_;
};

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
        return UnknownHeader(bytes, ChartFile);
    const bool endsEarly = RezFileEndsEarly(file->variant(), bytes.size());
    if (std::optional<DataError> refused = CheckCount(file->count(), endsEarly, ChartFile))
        return *refused;
    try {
        ChartData chart = StartChart(file->header(), ChartFile, file->count());
        chart.EndsEarly = endsEarly;
        ReadReadings(chart, *file, progress.reading);
        return FinishChart(std::move(chart), region, progress.calculating);
    } catch (const std::bad_alloc&) {
        return Failure(msg::Error, ChartFile, "Not enough memory for the readings");
    }
}

Result<ChartData> ReadREZ(const std::string& ChartFile, const vb::RegionalFormat& region,
                          const ReadRezProgress& progress)
{
    std::string error;
    const int fd = platform::OpenRegularFile(ChartFile, &error);
    if (fd < 0)
        return Failure(msg::Error, ChartFile, error);
    const FileCloser closer(fd);
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return Failure(msg::Error, ChartFile, platform::ErrnoText("Cannot read", ChartFile));

    // The header is checked before anything else is read.
    std::string head(LayoutOf(RezVariant::REZ128B).FirstReadingOffset(), '\0');
    const std::optional<std::size_t> headSize = ReadAt(fd, head.data(), head.size(), 0);
    if (!headSize)
        return Failure(msg::Error, ChartFile, platform::ErrnoText("Cannot read", ChartFile));
    head.resize(*headSize);
    const std::optional<RezVariant> variant = ProbeRezVariant(head);
    if (!variant)
        return UnknownHeader(head, ChartFile);
    const auto length = static_cast<std::uint64_t>(info.st_size);
    const std::size_t count = RezReadingCount(*variant, length);
    const bool endsEarly = RezFileEndsEarly(*variant, length);
    if (std::optional<DataError> refused = CheckCount(count, endsEarly, ChartFile))
        return *refused;

    try {
        ChartData chart = StartChart(DecodeRezHeader(*variant, head), ChartFile, count);
        if (!ReadRecords(chart, fd, LayoutOf(*variant), count, progress.reading))
            return Failure(msg::Error, ChartFile, platform::ErrnoText("Cannot read", ChartFile));
        // A file that shrank while it was read ends early too.
        chart.EndsEarly = endsEarly || chart.ChartCount() < count;
        if (std::optional<DataError> refused = CheckCount(chart.ChartCount(), chart.EndsEarly, ChartFile))
            return *refused;
        return FinishChart(std::move(chart), region, progress.calculating);
    } catch (const std::bad_alloc&) {
        return Failure(msg::Error, ChartFile, "Not enough memory for the readings");
    }
}

} // namespace data
