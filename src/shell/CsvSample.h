#pragma once
// The CSV options dialog's two sample lines and its three presets. The
// sample is written by the export's own line builder, so it shows exactly
// what the next export writes.

#include <string>
#include <string_view>

#include "data/CsvExport.h"

namespace shell {

struct CsvSampleLines {
    std::string header;  // the column titles, UTF-8, without the line end
    std::string data;    // reading 1 at date and time: 25.1 °C, 50 %RH
};

// date and time are the regional "Short Date" and "Long Time" texts.
CsvSampleLines CsvSample(const data::CsvExportOptions& options, const data::CsvTitles& titles,
                         std::string_view date, std::string_view time);

// The decimal sign the options write ("," or "."), when it is also their
// separator and no prefix/suffix encloses the fields: "25,1,50" is then
// three fields or two, and the file cannot be read back. Empty otherwise.
std::string AmbiguousDecimalSign(const data::CsvExportOptions& options);

// The settings spreadsheet versions read best.
enum class CsvPreset { Excel97, Excel2002, Excel2003 };
data::CsvExportOptions CsvPresetOptions(CsvPreset preset);

} // namespace shell
