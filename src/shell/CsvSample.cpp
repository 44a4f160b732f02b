/*
 * Builds the CSV options dialog's sample lines with the export's own line builder, flags a decimal
 * sign that clashes with the separator, and fills the three presets. Both sample lines pass
 * through ShownLine, so they are shown without their line end.
 */
#include "shell/CsvSample.h"

#include "platform/Text.h"

namespace shell {

namespace {

constexpr float kSampleTemperature = 25.1f;
constexpr std::uint8_t kSampleHumidity = 50;

// One line of the export's bytes as text to show.
std::string ShownLine(std::string_view bytes)
{
    // Only a trailing CR LF pair is removed, and a line ending in a lone LF keeps it.
    if (bytes.ends_with("\r\n"))
        bytes.remove_suffix(2);
    return text::Cp1252ToUtf8(bytes);
}

} // namespace

CsvSampleLines CsvSample(const data::CsvExportOptions& options, const data::CsvTitles& titles,
                         std::string_view date, std::string_view time)
{
    // The sample header holds the column titles, and the sample reading is reading number 1 with
    // 25.1 and 50 at the given date and time.
    const data::CsvExport exporter(options, true);
    std::string header, reading;
    exporter.AppendTitleLine(header, titles);
    exporter.AppendReadingLine(reading, 1, date, time, kSampleTemperature, kSampleHumidity);
    return {ShownLine(header), ShownLine(reading)};
}

std::string AmbiguousDecimalSign(const data::CsvExportOptions& options)
{
    const std::string sign = options.CsvDecimalComma ? "," : ".";
    // For example, decimal comma with separator "," and no prefix/suffix gives ","; the same with
    // a "\"" prefix/suffix gives "".
    return options.CsvPreSuffix.empty() && options.CsvSeparator == sign ? sign : std::string();
}

data::CsvExportOptions CsvPresetOptions(CsvPreset preset)
{
    data::CsvExportOptions options;
    // Cleared first, so only Excel97 encloses fields in quotes; every other field keeps its
    // default from CsvExportOptions.
    options.CsvPreSuffix.clear();
    switch (preset) {
    case CsvPreset::Excel97:
        options.CsvPreSuffix = "\"";
        options.CsvSeparator = ",";
        break;
    case CsvPreset::Excel2002:
        options.CsvSeparator = ";";
        break;
    case CsvPreset::Excel2003:
        options.CsvSeparator = ";";
        options.CsvDecimalComma = true;
        break;
    }
    return options;
}

} // namespace shell
