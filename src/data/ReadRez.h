#pragma once
// Reading a measurement file of any variant into a chart's data. The chart
// window shows the progress and the errors; this part only reads and
// computes.

#include <string>
#include <string_view>

#include "data/ChartData.h"
#include "data/DataError.h"
#include "platform/Dates.h"

namespace data {

// Progress of the two phases: reading the readings, then computing the
// slots and day list. Each gets (done, ChartCount) every 250 readings and at
// its end.
struct ReadRezProgress {
    ProgressSink reading;
    ProgressSink calculating;
};

// The most readings one chart takes: 64 times a full logger's memory, and
// more than five years of 10-second readings. A file whose length stands
// for more is refused before its readings are read.
inline constexpr std::size_t kMaxChartReadings = std::size_t{1} << 24;

// Reads ChartFile: the header first, then the readings a piece at a time.
// Errors (the string-table item the chart shows):
//   strMsg 28  not a measurement file of a known variant (also a file that
//              cannot be read; detail says why);
//   strMsg 14  fewer than two readings;
//   strMsg 1   more than kMaxChartReadings readings, or not enough memory
//              for the readings (detail says which).
// region gives the day names and the "Short Date"/"Long Time" formats.
Result<ChartData> ReadREZ(const std::string& ChartFile, const vb::RegionalFormat& region,
                          const ReadRezProgress& progress = {});

// The same on a file's bytes; ChartFile only names the file.
Result<ChartData> ReadRezBytes(std::string_view bytes, const std::string& ChartFile,
                               const vb::RegionalFormat& region, const ReadRezProgress& progress = {});

// The day-list text of a day: "MO, 01.02.2021" (the first two letters of
// the upper-cased abbreviated day name, ", ", the short date).
std::string DayListText(vb::OleDate day, const vb::RegionalFormat& region);

} // namespace data
