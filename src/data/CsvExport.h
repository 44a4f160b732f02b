#pragma once
// The CSV export of a download: a Windows-1252 text, lines ended by CR LF,
// no byte-order mark. Every field is written between the text qualifier Q
// (may be empty) and fields are joined by the separator S:
//
//   Q No. Q S Q Date Q S Q Time Q S Q Temperature Q S Q Humidity Q
//   Q 1 Q S Q 01.02.2023 Q S Q 14:30:00 Q S Q 21.5 Q S Q 45 Q
//
// The column titles are the words of the current language. The CSV import
// reads this format back.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "data/CsvImport.h"

namespace data {

// The user's CSV options: qualifier and separator (shared with the import)
// and whether numbers are written with a decimal comma.
struct CsvExportOptions : CsvSettings {
    bool CsvDecimalComma = false;
};

// Column titles in the current language (the string table's words).
struct CsvTitles {
    std::string No = "No.";
    std::string Date = "Date";
    std::string Time = "Time";
    std::string Temperature = "Temperature";
    std::string Humidity = "Humidity";
};

// A single-precision temperature as the export writes it: up to 7
// significant digits, "." as the point, no zero before the point between
// -1 and 1 ("-.5"), ".0" appended to a whole number ("21.0"); with the
// decimal comma, "," in place of ".".
std::string CsvTemperatureText(float value, bool decimalComma);

// Builds the lines of the export into a Windows-1252 byte buffer.
class CsvExport {
public:
    // withHumidity: the logger recorded humidity; otherwise every humidity
    // field is "0".
    CsvExport(const CsvExportOptions& options, bool withHumidity);

    void AppendTitleLine(std::string& out, const CsvTitles& titles) const;
    // One reading; date and time are the regional texts (UTF-8), written
    // without blanks at either end.
    void AppendReadingLine(std::string& out, std::size_t number, std::string_view date,
                           std::string_view time, float temperature, std::uint8_t humidity) const;

private:
    void AppendField(std::string& out, std::string_view utf8, bool first) const;

    std::string qualifier_;  // Windows-1252
    std::string separator_;  // Windows-1252
    bool decimalComma_;
    bool withHumidity_;
};

} // namespace data
