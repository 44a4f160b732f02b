#pragma once
// Writing an imported series (CSV file or workbook) as a "REZ128B:"
// measurement file, which the chart window then reads like any other. The
// file carries no serial number; its device ID comes from its own name, so
// that a CSV file the program exported comes back under the device ID it
// was saved with.

#include <cstdint>
#include <string>
#include <string_view>

#include "data/DataError.h"
#include "data/ImportedSeries.h"

namespace data {

// The device ID in a measurement file's name: the file-name part without
// its last ".rez" (any case) and without everything from its last "(" on,
// blanks removed at both ends. "/data/Cellar (230201.1430-230202.0900) .rez"
// gives "Cellar", "Run 7.rez" gives "Run 7"; a name without ".rez" gives "".
// Folder names never count.
std::string DeviceIdFromRezPath(std::string_view FileName);

// Writes the series as the whole new content of FileName (an existing file
// is replaced), with the offsets the caller passes (tenths) in its header.
// progress gets (i, count) at every tenth reading. Returns FileName, or the
// error naming the file and why it could not be written.
Result<std::string> SaveREZ(const std::string& FileName, const ImportedSeries& series,
                            std::int16_t TempOffset, std::int16_t HumiOffset,
                            const ProgressSink& progress = {});

} // namespace data
