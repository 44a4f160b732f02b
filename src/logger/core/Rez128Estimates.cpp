/*
 * Looks up how long a full memory lasts for an interval and mode pair, builds the recording-time
 * label from that, and counts the days a recording spans.
 */
#include "logger/core/Rez128Estimates.h"

namespace logger::rez128 {

namespace {

struct DaysEntry {
    int interval;
    int mode;
    int days;
};
constexpr DaysEntry kMaxDays[] = {{1, 2, 45}, {5, 2, 227}, {1, 3, 30}, {5, 3, 151}};

} // namespace

std::optional<int> MaxRecordDays(int interval, int mode)
{
    for (const DaysEntry& entry : kMaxDays)
        if (entry.interval == interval && entry.mode == mode)
            return entry.days;
    return std::nullopt;
}

std::string DauerRefresh(int interval, int mode, std::string_view daysWord)
{
    const std::optional<int> days = MaxRecordDays(interval, mode);
    return (days ? std::to_string(*days) : std::string()) + " " + std::string(daysWord);
}

std::int64_t RecordingDays(vb::OleDate start, vb::OleDate end)
{
    // The count is inclusive: a start and end on the same day give 0 + 1 = 1.
    return vb::DateDiff("d", start, end) + 1;
}

} // namespace logger::rez128
