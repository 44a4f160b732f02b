/*
 * Derives the REZ 500's memory use, the longest recording and the battery life from a mode and an
 * interval. EstimateRecording combines these into the side bar's texts, with the calculated end
 * formatted in the regional date and time formats.
 */
#include "logger/core/Rez500Estimates.h"

#include "comm/m_REZ500.h"
#include "shell/StringTables.h"

namespace logger {

double MemoryPercent(std::int32_t records, int mode)
{
    constexpr double kMemoryBytes = 524288.0;
    // The record count plus one, divided by the records per block, gives the blocks begun; each
    // block is 256 bytes of the 524288.
    const double usedBytes = (static_cast<double>(records) + 1) / m_REZ500::RecordsPerBlock(mode) * 256.0;
    return usedBytes * 100.0 / kMemoryBytes;
}

int MaxRecordDays5(int mode, int intervalSeconds)
{
    // Whole days, rounded down from the memory's size.
    switch (intervalSeconds) {
    // Mode 0 has one table of days and every other mode has a shorter one. Unknown intervals give
    // 0.
    case 10: return mode == 0 ? 30 : 20;
    case 60: return mode == 0 ? 182 : 120;
    case 300: return mode == 0 ? 910 : 604;
    default: return 0;
    }
}

int Rez500ReadingsToFull(int mode)
{
    // Mode 0 holds 128 readings a block and any other mode 85, less one reading.
    return m_REZ500::kMemoryBlocks * (mode == 0 ? 128 : 85) - 1;
}

Rez500Estimate EstimateRecording(const Rez500Choice& choice, vb::OleDate now, const shell::StringLists& texts,
                                 const vb::RegionalFormat& region)
{
    using namespace shell;
    Rez500Estimate estimate;
    // With no mode selected, the numbers use mode 0 but modeText stays empty.
    const int mode = choice.mode.value_or(0);
    if (choice.mode)
        estimate.modeText = mode == 0 ? texts[strLabels::Temperature]
                                      : texts[strLabels::Temperature] + " + " + texts[strLabels::Humidity];
    estimate.days = MaxRecordDays5(mode, choice.intervalSeconds);
    // An interval with no table entry leaves days at 0 and seconds at 0, so the calculated end is
    // now itself.
    const int seconds = estimate.days > 0 ? choice.intervalSeconds : 0;
    estimate.maxDaysText = std::to_string(estimate.days) + " " + texts[strLabels::Days];

    const vb::OleDate end = vb::DateAdd("s", static_cast<double>(Rez500ReadingsToFull(mode)) * seconds, now);
    const std::string endText = vb::FormatDate(end, texts[strFormat::DateFormat], region) + " ~ " +
                                vb::FormatDate(end, texts[strFormat::TimeFormat], region);
    estimate.maxDaysTooltip = " " + texts[strLabels::CalculatedEnd] + "  " + endText + " ";

    // The number parts of the battery texts are fixed, decimal comma included.
    switch (choice.intervalSeconds) {
    case 10:
        estimate.intervalText = "10 " + texts[strLabels::Seconds];
        estimate.batteryText = "~ 190 " + texts[strLabels::Days];
        break;
    case 60:
        estimate.intervalText = "1 " + texts[strLabels::Minute];
        estimate.batteryText = "~ 1,5 " + texts[strLabels::Years];
        break;
    case 300:
        estimate.intervalText = "5 " + texts[strLabels::Minutes];
        estimate.batteryText = "> 3 " + texts[strLabels::Years];
        break;
    // Here intervalText stays unset and batteryText stays empty.
    default:
        break;
    }
    return estimate;
}

} // namespace logger
