/*
 * Keeps the per-column read-out tables and turns one reading into the read-out box's text. Reset
 * sizes every table to the column count and marks all columns empty; Fill stamps one reading over
 * a range of columns; At hands a column's values back only if that column was filled.
 * ComposeReadOut formats such values with the chart's regional texts.
 */
#include "chart/render/ReadOut.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "chart/render/FrameTexts.h"
#include "data/mHeatIndex.h"

namespace chart {

void ReadOutTables::Reset(std::size_t columns, TempUnit unit, int pixelTwipsX)
{
    // All seven vectors get one length, and Columns() takes it from Filled; the bounds checks in
    // IsFilled and At rely on that.
    for (auto* values : {&ReadTemp, &ReadHumi, &ReadDew, &ReadAbs})
        values->assign(columns, 0.0f);
    ReadTime.assign(columns, 0.0);
    ReadDate.assign(columns, 0.0);
    Filled.assign(columns, 0);
    Unit = unit;
    PixelTwipsX = pixelTwipsX;
}

void ReadOutTables::Fill(int from, int to, const ReadOutValues& v)
{
    // Out-of-range ends are clamped: with 100 columns, Fill(-5, 120, v) sets columns 0 to 99; from
    // > to, or an empty table (last = -1), sets nothing.
    const int last = static_cast<int>(Columns()) - 1;
    from = std::max(from, 0);
    to = std::min(to, last);
    for (int c = from; c <= to; ++c) {
        const auto i = static_cast<std::size_t>(c);
        ReadTemp[i] = v.Temp;
        ReadHumi[i] = v.Humi;
        ReadDew[i] = v.Dew;
        ReadAbs[i] = v.Abs;
        ReadTime[i] = v.Time;
        ReadDate[i] = v.Date;
        Filled[i] = 1;
    }
}

bool ReadOutTables::IsFilled(int column) const
{
    return column >= 0 && static_cast<std::size_t>(column) < Columns() && Filled[static_cast<std::size_t>(column)];
}

std::optional<ReadOutValues> ReadOutTables::At(int column) const
{
    if (!IsFilled(column))
        return std::nullopt;
    const auto i = static_cast<std::size_t>(column);
    return ReadOutValues{ReadTemp[i], ReadHumi[i], ReadDew[i], ReadAbs[i], ReadTime[i], ReadDate[i]};
}

std::string ComposeReadOut(const ReadOutValues& v, TempUnit unit, const ChartTexts& texts)
{
    static constexpr std::string_view kBreak = "\r\n";
    const vb::RegionalFormat& region = texts.Region;
    const std::string unitText = UnitText(unit);
    auto number = [&](float value) { return FormatSingle(value, "#0.0", texts); };

    // Time and AM/PM marker are joined by a space. When the marker is empty the text already ends
    // in that space; otherwise one is added, so exactly one trailing space follows either way.
    std::string time =
        Concat({vb::FormatDate(v.Time, "Short Time", region), " ", vb::FormatDate(v.Time, "AMPM", region)});
    if (time.back() != ' ')
        time += ' ';
    std::string text =
        Concat({" ", vb::FormatDate(v.Date, "dddd", region), ", ", vb::FormatDate(v.Date, "Short Date", region), "  ",
                time, kBreak, "  • ", texts.TemperatureColon, "  ", number(v.Temp), " ", unitText, " "});
    // In this case the text ends in the space after the unit, with no line break after the
    // temperature line.
    if (v.Humi == 0)
        return text;
    // The temperature is in the chart's unit, so HeatIndex is told whether that unit is
    // Fahrenheit.
    const float heatIndex = mHeatIndex::HeatIndex(v.Temp, v.Humi, unit == TempUnit::Fahrenheit);
    text += Concat({"  ", "  • ", texts.DewPoint, "  ", number(v.Dew), " ", unitText, " ", kBreak});
    text += Concat({"  • ", texts.HumidityColon, "  ", number(v.Humi), " ", texts.PercentRH, " "});
    text += Concat({"  • ", texts.AbsHumidity, "  ", number(v.Abs), " ", texts.GramsPerCubicMetre, " ", kBreak});
    text += Concat({"  • ", texts.HeatIndex, "  ", number(heatIndex), " ", unitText, "  ", texts.FeltTemperature, " "});
    return text;
}

} // namespace chart
