#pragma once
// Reading a CSV file of readings into an imported series. Four layouts are
// read: three fixed header lines of older exports (fields split at ";") and
// the program's own CSV export, written with the user's text qualifier and
// separator. The first line decides the layout.

#include <functional>
#include <string>
#include <string_view>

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

// Every failed CSV import shows this fixed text (the same in every language;
// it has no entry in the string tables) with a stop icon under the title
// " " + strMsg item 1 ("ERROR"), the item that the DataError names.
inline constexpr std::string_view CsvFormatErrorText = "    CSV-Format Fehler!    ";

// Reads the file (Windows-1252, UTF-8, or UTF-16 with its byte-order mark;
// CR LF, LF or CR line ends); a file with zero bytes in it otherwise is
// refused.
// Success may hold no reading at all (a file without a data line). Any
// unreadable file, date or time ends the import with the format error;
// detail says where. progress gets (step, 1000) every 25 readings, the step
// running from 1 to 1000 and starting again.
Result<ImportedSeries> ReadCSV(const std::string& FileName, const CsvSettings& settings,
                               const vb::RegionalFormat& region, const ProgressSink& progress = {});

// The same on the bytes of a file; fileName only names it in an error.
Result<ImportedSeries> ReadCsvBytes(std::string_view bytes, const CsvSettings& settings,
                                    const vb::RegionalFormat& region,
                                    const ProgressSink& progress = {},
                                    const std::string& fileName = {});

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
