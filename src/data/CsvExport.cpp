/*
 * Turns readings into CSV lines in Windows-1252: each field is wrapped in the qualifier, fields
 * are joined by the separator, and every line ends with CR LF. The constructor converts the
 * qualifier and separator once. AppendField converts each text, skipping the conversion for text
 * that is all ASCII. CsvTemperatureText gives the temperature its Basic-like form before it is
 * appended.
 */
#include "data/CsvExport.h"

#include <charconv>
#include <cmath>

#include "platform/Text.h"

namespace data {

namespace {

bool IsAscii(std::string_view s)
{
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// ASCII bytes are the same in Windows-1252, so only text with a byte of 0x80 or more goes through
// the conversion.
void AppendCp1252(std::string& out, std::string_view utf8)
{
    if (IsAscii(utf8))
        out.append(utf8);
    else
        out += text::Utf8ToCp1252(utf8);
}

void AppendDecimal(std::string& out, std::size_t value)
{
    char buffer[24];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    out.append(buffer, end);
}

} // namespace

std::string CsvTemperatureText(float value, bool decimalComma)
{
    if (value == 0)
        value = 0;  // a negative zero is written as 0.0
    char buffer[32];
    // General format with precision 7 writes the shortest form with up to 7 significant digits, so
    // 21.5f comes out as "21.5" and not with the float's binary tail.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 7).ptr;
    std::string out(buffer, end);
    for (char& c : out)
        if (c == 'e')
            c = 'E';
    // Basic writes no zero before the point: ".5", "-.5".
    if (out.starts_with("0."))
        out.erase(0, 1);
    else if (out.starts_with("-0."))
        out.erase(1, 1);
    // A whole number has no point after to_chars: 21.0 gives "21", then "21.0"; NaN and infinity
    // get nothing appended.
    if (std::isfinite(value) && out.find('.') == std::string::npos)
        out += ".0";
    // The comma is swapped in last, so -0.5 ends as "-,5".
    if (decimalComma)
        for (char& c : out)
            if (c == '.')
                c = ',';
    return out;
}

CsvExport::CsvExport(const CsvExportOptions& options, bool withHumidity)
    : qualifier_(text::Utf8ToCp1252(options.CsvPreSuffix)),
      separator_(text::Utf8ToCp1252(options.CsvSeparator)),
      decimalComma_(options.CsvDecimalComma),
      withHumidity_(withHumidity)
{
}

void CsvExport::AppendField(std::string& out, std::string_view utf8, bool first) const
{
    if (!first)
        out += separator_;
    out += qualifier_;
    AppendCp1252(out, utf8);
    out += qualifier_;
}

void CsvExport::AppendTitleLine(std::string& out, const CsvTitles& titles) const
{
    AppendField(out, titles.No, true);
    AppendField(out, titles.Date, false);
    AppendField(out, titles.Time, false);
    AppendField(out, titles.Temperature, false);
    AppendField(out, titles.Humidity, false);
    out += "\r\n";
}

void CsvExport::AppendReadingLine(std::string& out, std::size_t number, std::string_view date,
                                  std::string_view time, float temperature, std::uint8_t humidity) const
{
    // The number is written here and not through AppendField: it is the first field, so no
    // separator goes before it, and its plain digits need no conversion.
    out += qualifier_;
    AppendDecimal(out, number);
    out += qualifier_;
    AppendField(out, text::TrimBlanksView(date), false);
    AppendField(out, text::TrimBlanksView(time), false);
    AppendField(out, CsvTemperatureText(temperature, decimalComma_), false);
    out += separator_;
    out += qualifier_;
    // Without humidity, the field is 0 whatever byte was passed in.
    AppendDecimal(out, withHumidity_ ? humidity : 0);
    out += qualifier_;
    out += "\r\n";
}

} // namespace data
