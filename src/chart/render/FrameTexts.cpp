/*
 * Composes the texts a chart prints around its curves from the loaded file, the current view and
 * the chart's localized texts. Each function is independent and returns a fresh string, so they
 * can be called in any order. RangeLine builds its two ends with RangeEnd and its day count with
 * ViewDays. The three legends share OffsetPart. FormatSingle routes a float through AsDecimal
 * before vb::Format, so the decimal digits shown are those of the single value.
 */
#include "chart/render/FrameTexts.h"

#include <charconv>
#include <cmath>

#include "data/ChartData.h"
#include "platform/Numbers.h"
#include "platform/Text.h"

namespace chart {

namespace {

// The double that reads like the single: its shortest decimal form.
double AsDecimal(float value)
{
    // Infinities and NaN are returned unchanged, without the text round trip.
    if (!std::isfinite(value))
        return value;
    char buffer[32];
    // to_chars without a precision writes the shortest text that reads back as the same float,
    // e.g. 20.05f gives "20.05", which parses as the double 20.05 rather than 20.049999237....
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    // Starting from the widened value means a failed parse still leaves a usable result.
    double out = value;
    std::from_chars(buffer, written.ptr, out);
    return out;
}

bool StartsWith(std::string_view s, char c)
{
    return !s.empty() && s.front() == c;
}

bool EndsWith(std::string_view s, char c)
{
    return !s.empty() && s.back() == c;
}

// One end of the range line: the day, with the reading's time on the
// file's first or last day.
std::string RangeEnd(vb::OleDate viewDay, const std::string& fileDayText, vb::OleDate fileReading,
                     const vb::RegionalFormat& region)
{
    const std::string day = vb::FormatDate(viewDay, "Short Date", region);
    // A view day other than the file's first or last day shows the date alone.
    if (day != fileDayText)
        return day;
    // On the file's edge day the reading's clock time follows, e.g. "06.12.2026  14:30".
    return fileDayText + "  " + vb::FormatDate(fileReading, "hh:nn", region);
}

} // namespace

std::string Concat(std::initializer_list<std::string_view> pieces)
{
    // Summing the sizes first lets the result be reserved once, so appending never reallocates.
    std::size_t size = 0;
    for (const std::string_view piece : pieces)
        size += piece.size();
    std::string out;
    out.reserve(size);
    for (const std::string_view piece : pieces)
        out += piece;
    return out;
}

std::string FormatSingle(float value, std::string_view pattern, const ChartTexts& texts)
{
    return vb::Format(AsDecimal(value), pattern, texts.DecimalPoint, texts.GroupSeparator);
}

bool FileHasHumidity(const data::ChartData& data)
{
    // Only the first humidity reading decides; a file with no humidity readings counts as having
    // none.
    return !data.ChartHumi.empty() && data.ChartHumi.front() != 0;
}

std::string ChartTitle(const data::ChartData& data, const ChartTexts& texts)
{
    std::string title = FileHasHumidity(data) ? texts.TempHumiMeasurement : texts.TempMeasurement;
    if (!data.ChartID.empty())
        title += ":  " + data.ChartID;
    return title;
}

std::string AxisCaption(bool hasHumidity, TempUnit unit, const ChartTexts& texts)
{
    std::string caption = texts.TemperatureIn + "  " + UnitText(unit);
    if (hasHumidity)
        caption += "   /   " + texts.HumidityIn + "  " + texts.PercentRH;
    return caption;
}

std::int64_t ViewDays(const ChartView& view)
{
    // DateDiff counts the day boundaries crossed, and the +1 counts both ends, so a view inside
    // one day gives 1.
    return vb::DateDiff("d", view.ViewStart, view.ViewEnd) + 1;
}

std::string RangeLine(const data::ChartData& data, const ChartView& view, const ChartTexts& texts)
{
    const vb::RegionalFormat& region = texts.Region;
    const std::string start = RangeEnd(view.ViewStart, data.FirstDateText, data.FirstReading, region);
    const std::string end = RangeEnd(view.ViewEnd, data.LastDateText, data.LastReading, region);
    std::string line = texts.MeasurementRange + "  " + start;
    // When both ends format alike, as in a one-day view, only one end is printed.
    if (end != start)
        line += "  -  " + end;
    const std::int64_t days = ViewDays(view);
    if (days > 1) {
        // The week label needs exactly seven days starting on the region's first weekday (Weekday
        // returns 1 there); otherwise the bracket gives the day count.
        const bool wholeWeek = days == 7 && vb::Weekday(view.ViewStart, region.firstDayOfWeek) == 1;
        const std::string suffix = wholeWeek ? texts.LblWeek + " " + vb::FormatDate(view.ViewStart, "ww", region)
                                             : std::to_string(days) + " " + texts.LblDays;
        line += "   (" + suffix + ")";
    }
    return line;
}

std::string SerialLine(const data::ChartData& data, const ChartTexts& texts)
{
    return data.ChartSerial.empty() ? std::string() : texts.LblSerial + "   " + data.ChartSerial;
}

std::string OffsetPart(std::int16_t tenths, double offset, std::string_view unit, const ChartTexts& texts)
{
    if (tenths == 0)
        return {};
    const std::string value = vb::Format(offset, "0.0", texts.DecimalPoint, texts.GroupSeparator);
    // Only a positive offset gets an explicit "+"; a negative value is expected to carry its own
    // minus from the format.
    return std::string(tenths < 0 ? "   (" : "   (+") + value + " " + std::string(unit) + ")";
}

std::string HumidityLegend(const data::ChartData& data, const ChartTexts& texts)
{
    return texts.HumidityIn + " " + texts.PercentRH +
           OffsetPart(data.ChartHumiOffset, data.ChartHumiOffset / 10.0, texts.PercentRH, texts);
}

std::string TemperatureLegend(const data::ChartData& data, TempUnit unit, const ChartTexts& texts)
{
    const std::string unitText = UnitText(unit);
    return texts.TemperatureIn + " " + unitText +
           OffsetPart(data.ChartTempOffset, TempOffsetIn(data.ChartTempOffset, unit), unitText, texts);
}

std::string DewPointLegend(TempUnit unit, const ChartTexts& texts)
{
    return texts.DewPointIn + " " + UnitText(unit);
}

std::string SummaryLine(std::size_t drawnCount, int intervalSec, const ChartTexts& texts)
{
    std::string interval;
    // Any interval other than 10 or 60 seconds is labelled as five minutes.
    if (intervalSec == 10)
        interval = " 10 " + texts.LblSeconds;
    else if (intervalSec == 60)
        interval = " 1 " + texts.LblMinute;
    else
        interval = " 5 " + texts.LblMinutes;
    return texts.MeasuredValues + " " +
           vb::Format(static_cast<double>(drawnCount), "###,###,###,###", texts.DecimalPoint, texts.GroupSeparator) +
           "  •  " + texts.Interval + interval;
}

std::string DayLabel(vb::OleDate day, bool fullName, const vb::RegionalFormat& region)
{
    return fullName ? vb::FormatDate(day, "dddd", region) : vb::FormatDate(day, "ddd", region) + ".";
}

std::string ShortDayDate(vb::OleDate day, const vb::RegionalFormat& region)
{
    std::string d = vb::FormatDate(day, "Short Date", region);
    const std::string year = std::to_string(vb::Year(day));
    // InStr is 1-based and returns 0 when the year is absent. For "06.12.2026" the year sits at 7:
    // Left keeps "06.12." and Mid(11) adds nothing. For "2026-12-06" it sits at 1, leaving
    // "-12-06".
    if (const std::size_t p = text::InStr(d, year); p > 0)
        d = text::Left(d, p - 1) + text::Mid(d, p + 4);
    // Each leading separator is checked once in this order, so "-12-06" becomes "12-06"; a
    // trailing "." is kept on purpose.
    for (const char lead : {'.', '-', '/'})
        if (StartsWith(d, lead))
            d.erase(0, 1);
    for (const char trail : {'/', '-'})
        if (EndsWith(d, trail))
            d.pop_back();
    return d;
}

std::string FooterLeftText(std::string_view pcName, std::string_view chartFile)
{
    return Concat({"[", pcName, "]   ", chartFile});
}

std::string FooterRightText(std::string_view userName, vb::OleDate now, const vb::RegionalFormat& region)
{
    return Concat({"[", userName, "]   ", vb::FormatDate(now, "Short Date", region), "  ",
                   vb::FormatDate(now, "Long Time", region)});
}

} // namespace chart
