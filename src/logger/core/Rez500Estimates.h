#pragma once
// What the REZ 500 settings chosen in the side bar mean: the mode and
// interval texts, the longest recording in days with the end of a recording
// started now, and the expected battery life. Computed from the option
// buttons alone, never from the logger.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/Dates.h"

namespace shell {
class StringLists;
}

namespace logger {

// The option buttons: mode 0 (temperature) or 1 (with humidity), nothing
// when neither is selected; the interval in seconds (10, 60, 300), 0 when
// none is selected.
struct Rez500Choice {
    std::optional<int> mode;
    int intervalSeconds = 0;
};

// The texts, UTF-8. A field without value leaves its label as it is.
struct Rez500Estimate {
    std::optional<std::string> modeText;      // lMode
    std::optional<std::string> intervalText;  // lInterval
    int days = 0;
    std::string maxDaysText;     // lMaxRecordDays5: "30 days"
    std::string maxDaysTooltip;  // lMaxRecordDays5 and lbMaxRecordDays5
    std::string batteryText;     // llBatt; empty without an interval
};

// The memory's use for a record count: the bytes of the blocks begun, in
// percent of the 2048 blocks.
double MemoryPercent(std::int32_t records, int mode);
// Whole days a full memory lasts (0 without an interval).
int MaxRecordDays5(int mode, int intervalSeconds);
// Readings a full memory holds, less the one the logger keeps back.
int Rez500ReadingsToFull(int mode);

Rez500Estimate EstimateRecording(const Rez500Choice& choice, vb::OleDate now, const shell::StringLists& texts,
                                 const vb::RegionalFormat& region);

} // namespace logger
