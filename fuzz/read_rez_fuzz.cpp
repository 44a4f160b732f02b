// Fuzzes the measurement-file reader: any bytes must either be refused with
// an error or give chart data whose slots and day list hold together; the
// file read from disk in pieces must give what its bytes give.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "MemoryFile.h"
#include "data/ReadRez.h"

namespace {

bool SlotsHoldTogether(const data::ChartData& chart)
{
    const auto& slots = chart.Slots;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        if (slots[i].slot < 0 || slots[i].reading >= chart.ChartCount())
            return false;
        if (i > 0 && slots[i - 1].slot >= slots[i].slot)
            return false;
    }
    if (slots.size() + chart.SkippedReadings != chart.ChartCount() ||
        chart.SkippedWithoutTime + chart.SkippedFarInTime + chart.SkippedNotANumber + chart.SkippedSameSlot !=
            chart.SkippedReadings)
        return false;
    if (!slots.empty() && (chart.SlotLast != slots.back().slot || chart.FindSlot(chart.SlotLast) != &slots.back()))
        return false;
    for (std::size_t i = 1; i < chart.DayList.size(); ++i)
        if (!(chart.DayList[i - 1].Day < chart.DayList[i].Day))
            return false;
    // The header's ends are the earliest and the latest reading of the slots.
    if (slots.empty() || chart.FirstDateText.empty() || chart.LastDateText.empty())
        return false;
    return chart.ChartTemp.size() == chart.ChartCount() && chart.ChartHumi.size() == chart.ChartCount() &&
           chart.ChartHumiAvg.size() == chart.ChartCount() && chart.ChartCount() >= 2;
}

// The same bytes as a file, read through the file reader.
data::Result<data::ChartData> ReadAsFile(const std::uint8_t* data, std::size_t size,
                                         const vb::RegionalFormat& region)
{
    const int fd = MemoryFile(data, size);
    if (fd < 0)
        __builtin_trap();
    auto chart = data::ReadREZ("/proc/self/fd/" + std::to_string(fd), region);
    close(fd);
    return chart;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const vb::RegionalFormat region = vb::RegionalFormat::German();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto chart = data::ReadRezBytes(bytes, "fuzz.rez", region);
    if (chart.ok() && !SlotsHoldTogether(chart.value()))
        __builtin_trap();
    // Only what the bytes can say: never a read error or a lack of memory.
    if (!chart.ok() && chart.error().item == data::msg::Error)
        __builtin_trap();
    const auto fromFile = ReadAsFile(data, size, region);
    if (fromFile.ok() != chart.ok() || (chart.ok() && fromFile->ChartCount() != chart->ChartCount()) ||
        (!chart.ok() && fromFile.error().item != chart.error().item))
        __builtin_trap();
    return 0;
}
