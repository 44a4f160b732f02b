#pragma once
// The texts a chart prints around its curves, composed from the file, the
// view and the chart texts: title, range line, axis caption, serial line,
// legend offsets, summary line, the day labels of the time axis and the
// print footer.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "chart/render/ChartTypes.h"

namespace data {
struct ChartData;
}

namespace chart {

// The pieces joined into one text.
std::string Concat(std::initializer_list<std::string_view> pieces);

// A single-precision value formatted with a number pattern ("0.0",
// "#0.0"), as the value reads in single precision (20.05 stays 20.05, not
// 20.049999...), with the chart's decimal sign.
std::string FormatSingle(float value, std::string_view pattern, const ChartTexts& texts);

// The file holds humidity (its first reading's humidity is not 0).
bool FileHasHumidity(const data::ChartData& data);

// "Temperature/Humidity measurement:  Cellar" (the device ID when there is
// one; "Temperature measurement" for a file without humidity).
std::string ChartTitle(const data::ChartData& data, const ChartTexts& texts);
// "Temperature in  °C   /   Humidity in  %rH" (no humidity part for a file
// without humidity).
std::string AxisCaption(bool hasHumidity, TempUnit unit, const ChartTexts& texts);
// Calendar days of the view, both ends counted.
std::int64_t ViewDays(const ChartView& view);
// "Measurement range:  <start>  -  <end>   (<n> days)": a day that is the
// file's first (last) day shows the first (last) reading's time too; the
// bracket names the week when the view is one whole week from the week's
// first day.
std::string RangeLine(const data::ChartData& data, const ChartView& view, const ChartTexts& texts);
// "REZ  Datalogger  Serial Number:   <serial>", empty without a serial.
std::string SerialLine(const data::ChartData& data, const ChartTexts& texts);
// The legend's offset part: "   (+0.5 °C)", "   (-0.3 °C)", empty for 0.
// offset is in the displayed unit; tenths only decides the sign.
std::string OffsetPart(std::int16_t tenths, double offset, std::string_view unit, const ChartTexts& texts);
// The legend lines of humidity, temperature and dew point.
std::string HumidityLegend(const data::ChartData& data, const ChartTexts& texts);
std::string TemperatureLegend(const data::ChartData& data, TempUnit unit, const ChartTexts& texts);
std::string DewPointLegend(TempUnit unit, const ChartTexts& texts);
// "Measured values: 1,234  •  Interval: 10 seconds".
std::string SummaryLine(std::size_t drawnCount, int intervalSec, const ChartTexts& texts);

// The noon label of a day: the full weekday, or the abbreviated one and ".".
std::string DayLabel(vb::OleDate day, bool fullName, const vb::RegionalFormat& region);
// The short date without its year and the separator next to it
// ("06.12.2026" -> "06.12.", "12/06/2026" -> "12/06", "2026-12-06" -> "12-06").
std::string ShortDayDate(vb::OleDate day, const vb::RegionalFormat& region);

// The print footer: "[<pc>]   <file>" and "[<user>]   <date>  <time>".
std::string FooterLeftText(std::string_view pcName, std::string_view chartFile);
std::string FooterRightText(std::string_view userName, vb::OleDate now, const vb::RegionalFormat& region);

} // namespace chart
