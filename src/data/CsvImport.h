#pragma once
// Reading a CSV file of readings into an imported series. Four layouts are
// read: three fixed header lines of older exports (fields split at ";") and
// the program's own CSV export, written with the user's text qualifier and
// separator. The first line decides the layout.

#include <functional>
#include <string>
#include <string_view>

#include "data/ChartData.h"
#include "data/DataError.h"
#include "data/ImportedSeries.h"
#include "platform/Dates.h"

namespace data {

// The CSV options the import needs: the text qualifier written around each
// field of the own export (may be empty) and the field separator (may be
// several characters).
struct CsvSettings {
    std::string CsvPreSuffix = "\"";
    std::string CsvSeparator = ",";
};

// Reads the file a piece at a time (Windows-1252, UTF-8, or UTF-16 with its
// byte-order mark; CR LF, LF or CR line ends), keeping only the readings:
// memory stays near what the measurement file of them takes.
// Errors (strMsg items, msg in DataError.h):
//   CsvFieldUnreadable  a date or time that cannot be read (args: line,
//                       field, its text);
//   CsvLineTooLong      a line of more than 16 MiB (args: line, limit);
//   NotMeasurementFile  zero bytes in a text without a byte-order mark;
//   NoReadingsFound     no line holds a reading;
//   TooManyReadings     more readings than a chart takes (args: the count,
//                       the limit): the file is read on to count them, but
//                       they are not kept;
//   Error               the file cannot be read (detail says why).
// progress gets (bytes read, bytes in all) every 25 lines. keepReading is
// asked at the same pace; when it says no, the read ends at once with an
// error marked cancelled.
Result<ImportedSeries> ReadCSV(const std::string& FileName, const CsvSettings& settings,
                               const vb::RegionalFormat& region, const ProgressSink& progress = {},
                               std::function<bool()> keepReading = {});

// The same on the bytes of a file; fileName only names it in an error, and
// mostReadings is the limit (a chart's unless a caller needs a smaller one).
Result<ImportedSeries> ReadCsvBytes(std::string_view bytes, const CsvSettings& settings,
                                    const vb::RegionalFormat& region,
                                    const ProgressSink& progress = {},
                                    const std::string& fileName = {},
                                    std::size_t mostReadings = kMaxChartReadings);

// Where an import (CSV or workbook) writes its measurement file.
struct ImportTarget {
    std::string path;        // empty when no place could be found
    bool temporary = false;  // in a temporary folder: delete it with the chart
};

// The measurement file's name beside the source: only the final extension
// is replaced ("Data.CSV" -> "Data.rez", "a.csv.d/Room.csv" ->
// "a.csv.d/Room.rez"); a name without extension gets ".rez" appended.
std::string ImportRezName(std::string_view FileName);

// The import's target: ImportRezName(FileName), or, when a file of that name
// already exists (it is never overwritten), the same file name inside the
// fresh folder that makeTempFolder returns (empty when it could not make
// one). The file name stays, since the device ID is taken from it.
ImportTarget ChooseImportTarget(const std::string& FileName,
                                const std::function<std::string()>& makeTempFolder);

} // namespace data
