#pragma once
// The cursor read-out: for every pixel column of the screen picture the
// reading drawn there (written by the screen drawing, never by an export or
// a print), the one mapping from a mouse position to its column, and the
// text of the read-out box.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "chart/render/ChartScale.h"
#include "chart/render/ChartTypes.h"

namespace chart {

// The values of one reading as the chart shows them: temperature and dew
// point in the chart's unit, humidity in %RH (the humidity curve's, offsets
// included), absolute humidity in g/m³, and the reading's time.
struct ReadOutValues {
    float Temp = 0;
    float Humi = 0;
    float Dew = 0;
    float Abs = 0;
    vb::OleDate Time = 0;  // time of day
    vb::OleDate Date = 0;  // the day
};

// The pixel column of a horizontal position (twips): the column the curve
// drawing puts a reading at x into, and the column under a mouse at x.
// -1 for a position that is not a number or far off any picture.
inline int ReadOutColumn(double xTwips, int pixelTwipsX)
{
    const double column = xTwips / (pixelTwipsX > 0 ? pixelTwipsX : 1);
    if (!(column > -1e9 && column < 1e9))
        return -1;
    return static_cast<int>(RoundHalfEven(column));
}

// Per pixel column: the reading shown there. A column without a reading is
// marked empty (whatever its values would read).
struct ReadOutTables {
    std::vector<float> ReadTemp, ReadHumi, ReadDew, ReadAbs;
    std::vector<vb::OleDate> ReadTime, ReadDate;
    std::vector<std::uint8_t> Filled;
    TempUnit Unit = TempUnit::Celsius;  // of ReadTemp and ReadDew
    int PixelTwipsX = kTwipsPerPixel;

    // columns empty columns.
    void Reset(std::size_t columns, TempUnit unit, int pixelTwipsX);
    std::size_t Columns() const { return Filled.size(); }
    // Sets the columns from .. to (both included; cut to the table) to v.
    void Fill(int from, int to, const ReadOutValues& v);
    bool IsFilled(int column) const;
    // The reading of a column; nullopt for an empty column or one outside
    // the table.
    std::optional<ReadOutValues> At(int column) const;
};

// The read-out box's text for a reading: four lines (date and time;
// temperature and dew point; humidity and absolute humidity; heat index),
// only the first two when the humidity is 0. Lines end in CR LF.
std::string ComposeReadOut(const ReadOutValues& v, TempUnit unit, const ChartTexts& texts);

} // namespace chart
