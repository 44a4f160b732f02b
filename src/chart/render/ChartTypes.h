#pragma once
// What one drawing of a chart reads, as plain data: the colours, the chart
// options (the ticks of the main window's chart menus), the texts it prints,
// the view and the geometry of the target. The chart window and the shell
// fill these; the renderer (ChartRenderer.h) only reads them, so the screen,
// the image export and the printer draw the same chart from the same inputs.
//
// Units: positions and lengths on a target are in twips. A chart pixel is
// PixelTwipsX/Y twips: 15 on the screen and in images (a fixed 96 dpi, never
// taken from the screen) and 15 on paper too (1/96 inch, printers count 1440
// twips per inch).

#include <cstdint>
#include <string>

#include "platform/Dates.h"

namespace data {
struct ChartData;
}

namespace chart {

// A colour as the program keeps it: red in the lowest byte, then green,
// then blue.
using Rgb = std::uint32_t;
constexpr Rgb RGB(int r, int g, int b)
{
    return static_cast<Rgb>(r & 0xFF) | static_cast<Rgb>(g & 0xFF) << 8 | static_cast<Rgb>(b & 0xFF) << 16;
}
constexpr int RedOf(Rgb c)
{
    return static_cast<int>(c & 0xFF);
}
constexpr int GreenOf(Rgb c)
{
    return static_cast<int>(c >> 8 & 0xFF);
}
constexpr int BlueOf(Rgb c)
{
    return static_cast<int>(c >> 16 & 0xFF);
}
inline constexpr Rgb kBlack = RGB(0, 0, 0);
inline constexpr Rgb kWhite = RGB(255, 255, 255);

// The chart's colour table.
struct ChartPalette {
    Rgb ColTemp = RGB(255, 7, 31);       // temperature curve, legend sample
    Rgb ColTempLine = RGB(111, 23, 23);  // temperature average and min/max tick; Sunday label
    Rgb ColTempText = RGB(159, 0, 0);    // temperature labels and legend text
    Rgb ColHumi = RGB(31, 7, 255);
    Rgb ColHumiLine = RGB(23, 23, 111);  // ... and the label of a month's first day
    Rgb ColHumiText = RGB(0, 0, 159);
    Rgb ColDew = RGB(191, 31, 191);
    Rgb ColDewLine = RGB(95, 23, 95);
    Rgb ColDewText = RGB(111, 0, 111);
    Rgb ColGridMinor = RGB(223, 255, 223);
    Rgb ColGridMajor = RGB(159, 223, 159);  // major grid, frame, day boundaries
    Rgb ColScale = RGB(55, 159, 55);        // scale numbers, zero line, week boundaries
    Rgb ColMonthLine = RGB(31, 111, 31);
};

enum class TempUnit { Celsius, Fahrenheit };

// Limits of the temperature axis in the displayed unit (PublicVar.YMin,
// PublicVar.YMax). A value below -99 means "no limit chosen".
struct AxisLimits {
    std::int16_t YMin = -100;
    std::int16_t YMax = -100;
    friend bool operator==(const AxisLimits&, const AxisLimits&) = default;
};

// The chart options: the ticks of the main window's menus as one drawing
// reads them (a drawing takes a copy at its start, so a menu click during a
// drawing changes the next one, not this one).
struct ChartOptions {
    bool InterpolateHumidity = true;    // mnChart 1 "Interpolate humidity values "
    TempUnit Unit = TempUnit::Celsius;  // mnChart 11 / 12
    bool ShowHumidity = true;           // mnChart 22 "Show &humidity line"
    bool ShowDewPoint = false;          // mnChart 23 "Show &dew point line"
    bool ShowAverages = true;           // mnChart 25 "Show average &lines"
    bool ShowMinMax = true;             // mnChart 26 "Show min/max l&abels"
    bool UseLines = false;              // mnChart 27 "Use lines instead of points"
    bool PrintFooter = true;            // mnFile 23 "Print &footer [filename/date]"
    int PrintLineThickness = 2;         // mnLine: the ticked item's index + 1 (2 when none)
    AxisLimits Limits;                  // PublicVar.YMin / PublicVar.YMax
};

// The texts a chart prints, with their built-in English defaults: string
// table items (strLabels, index in the comment) and the regional formats.
struct ChartTexts {
    std::string LblDays = "days";                                          // 3
    std::string LblMinute = "minute";                                      // 7
    std::string LblMinutes = "minutes";                                    // 8
    std::string TempMeasurement = "Temperature measurement";               // 15
    std::string TempHumiMeasurement = "Temperature/Humidity measurement";  // 16
    std::string MeasurementRange = "Measurement range:";                   // 17
    std::string TemperatureColon = "Temperature:";                         // 18
    std::string HumidityColon = "Humidity:     ";                          // 19
    std::string TemperatureIn = "Temperature in";                          // 20
    std::string HumidityIn = "Humidity in";                                // 22
    std::string PercentRH = "%rH";                                         // 23
    std::string MeasuredValues = "Measured values:";                       // 24
    std::string Interval = "Interval:";                                    // 25
    std::string LblWeek = "Week";                                          // 26
    std::string LblSerial = "REZ  Datalogger  Serial Number:";             // 27
    std::string DewPoint = "Dew point:";                                   // 53
    std::string DewPointIn = "Dew point in";                               // 54
    std::string AbsHumidity = "Abs. humidity:";                            // 55
    std::string GramsPerCubicMetre = "g/m³";                               // 57
    std::string HeatIndex = "Heat index:";                                 // 58
    std::string FeltTemperature = "(felt temperature)";                    // 60
    std::string LblSeconds = "seconds";                                    // 63

    // Day names, "Short Date", "Long Time", the first day of the week.
    vb::RegionalFormat Region = vb::RegionalFormat::English();
    // The characters numbers are written with ("#0.0", "###,###,###,###").
    char DecimalPoint = '.';
    char GroupSeparator = ',';
};

// The days a chart shows: from ViewStart (00:00:00 of the first day) to
// ViewEnd (23:59:59 of the last), ViewUnits IntervalUnit steps long.
struct ChartView {
    vb::OleDate ViewStart = 0;
    vb::OleDate ViewEnd = 0;
    double ViewUnits = 0;
};

// The view of the days firstDay .. lastDay of a chart's file.
ChartView ViewOfDays(const data::ChartData& data, vb::OleDate firstDay, vb::OleDate lastDay);

// The plot rectangle on a target, in twips.
struct PlotRect {
    double Left = 0;
    double Top = 0;
    double Right = 0;
    double Bottom = 0;
};

// What the print footer shows besides the file: the machine, the user and
// the moment of printing.
struct FooterInfo {
    std::string PcName;
    std::string UserName;
    vb::OleDate Now = 0;
};

// The geometry and the few screen/paper differences of one target.
struct DrawSetup {
    PlotRect Plot;
    int PixelTwipsX = 15;
    int PixelTwipsY = 15;
    int LineWidth = 1;  // base line width in device pixels
    bool Printing = false;
    int TitleOffset = 0;      // pixels the titles and the plot move down
    bool FooterLeft = false;  // the footer parts (paper only)
    bool FooterRight = false;
    FooterInfo Footer;
};

inline constexpr int kTwipsPerPixel = 15;

// The plot rectangle inside a target of the given size (twips): 70 pixels
// from the left, 90 + titleOffset from the top, 45 from the right and 100
// from the bottom.
PlotRect PlotRectFor(double scaleWidth, double scaleHeight, int titleOffset = 0, int pixelTwipsX = kTwipsPerPixel,
                     int pixelTwipsY = kTwipsPerPixel);
// The screen picture and the export image: a picture of width x height
// pixels, line width 1.
DrawSetup PictureSetup(int widthPx, int heightPx);
// The printed page (its printable area, in twips): line width 4, both
// footer parts, and with the footer option the titles and the plot 50
// pixels lower.
DrawSetup PrinterSetup(double scaleWidth, double scaleHeight, bool printFooter, FooterInfo footer);

// --- temperature unit and axis limits ---------------------------------------

std::string UnitText(TempUnit unit);  // "°C" or "°F"
// A temperature in °C in the displayed unit.
inline double TCalc(double celsius, TempUnit unit)
{
    return unit == TempUnit::Fahrenheit ? celsius * 1.8 + 32 : celsius;
}
// An offset (tenths of a degree Celsius) as a difference in the displayed
// unit: 1.8 times larger in °F.
double TempOffsetIn(std::int16_t tenths, TempUnit unit);
// -20 .. 100 for °C, -10 .. 180 for °F.
AxisLimits UnitDefaults(TempUnit unit);
// No usable limits: either one unset (below -99) or not YMin < YMax.
bool LimitsUnset(AxisLimits limits);
// The limits a chart takes when it switches to unit: the unit's defaults
// when the switch came from the unit menu (MnuSet) or no usable limits are
// in force, else the limits in force.
AxisLimits LimitsForUnit(TempUnit unit, bool MnuSet, AxisLimits current);

} // namespace chart
