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

// Reads ChartFile: the header first, then the readings a piece at a time.
// Errors (the string-table item the chart shows, msg in DataError.h):
//   NewerVersion        a measurement file's magic of a variant this
//                       program does not know ("REZ...:");
//   NotMeasurementFile  anything else (an empty file, random bytes);
//   FileEndsEarly       fewer than two readings before the file stops
//                       inside a reading or its header (args: the count);
//   TooFewValues        fewer than two readings;
//   TooManyReadings     more than kMaxChartReadings readings;
//   Error               a file that cannot be read, or not enough memory
//                       for the readings (detail says which).
// A file that ends early with two readings or more is read, and its chart
// says so (ChartData::EndsEarly).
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
