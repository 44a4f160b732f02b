/*
 * Turns the shell's state into the chart drawing's plain inputs. The main window's menu ticks and
 * axis limits become ChartOptions, and the string tables become ChartTexts and ChartCaptions. The
 * session locale's decimal and digit-group signs are each narrowed to one ASCII character, and the
 * group sign is kept distinct from the decimal sign.
 */
#include "chart/ChartWindowInputs.h"

#include <QLocale>

#include "shell/ControlTexts.h"
#include "shell/MainOptions.h"
#include "shell/StringTables.h"

namespace chart {

namespace {

namespace menu = shell::menu;

// A sign that is not exactly one character at or below 0x7F yields the fallback. For example, a
// non-breaking space as group sign gives ','.
char AsciiSign(const QString& sign, char fallback)
{
    if (sign.size() != 1 || sign[0].unicode() > 0x7F)
        return fallback;
    return static_cast<char>(sign[0].unicode());
}

} // namespace

ChartOptions ChartOptionsFrom(const shell::MainOptions& options)
{
    const shell::MenuModel& menus = options.menus;
    ChartOptions o;
    o.InterpolateHumidity = menus.Checked(menu::mnChart, 1);
    // The unit is Fahrenheit when item 12 is ticked and Celsius otherwise, whatever item 11 shows.
    o.Unit = menus.Checked(menu::mnChart, 12) ? TempUnit::Fahrenheit : TempUnit::Celsius;
    o.ShowHumidity = menus.Checked(menu::mnChart, 22);
    o.ShowDewPoint = menus.Checked(menu::mnChart, 23);
    o.ShowAverages = menus.Checked(menu::mnChart, 25);
    o.ShowMinMax = menus.Checked(menu::mnChart, 26);
    o.UseLines = menus.Checked(menu::mnChart, 27);
    o.PrintFooter = menus.Checked(menu::mnFile, 23);
    o.PrintLineThickness = 2;
    // With no line item ticked the thickness stays 2. With items 0 and 2 both ticked it ends at 3.
    for (int index = 0; index <= 2; ++index)  // the last ticked item wins
        if (menus.Checked(menu::mnLine, index))
            o.PrintLineThickness = index + 1;
    o.Limits = {options.PublicVar.YMin, options.PublicVar.YMax};
    return o;
}

ChartTexts ChartTextsFrom(const shell::StringLists& texts, const vb::RegionalFormat& region, char decimalPoint,
                          char groupSeparator)
{
    using namespace shell::strLabels;
    ChartTexts t;
    t.LblDays = texts[Days];
    t.LblMinute = texts[Minute];
    t.LblMinutes = texts[Minutes];
    t.TempMeasurement = texts[TempMeasurement];
    t.TempHumiMeasurement = texts[TempHumiMeasurement];
    t.MeasurementRange = texts[MeasurementRange];
    t.TemperatureColon = texts[TemperatureColon];
    t.HumidityColon = texts[HumidityColon];
    t.TemperatureIn = texts[TemperatureIn];
    t.HumidityIn = texts[HumidityIn];
    t.PercentRH = texts[PercentRH];
    t.MeasuredValues = texts[MeasuredValues];
    t.Interval = texts[Interval];
    t.LblWeek = texts[Week];
    t.LblSerial = texts[SerialNumberTitle];
    t.DewPoint = texts[DewPoint];
    t.DewPointIn = texts[DewPointIn];
    t.AbsHumidity = texts[AbsHumidity];
    t.GramsPerCubicMetre = texts[GramsPerCubicMetre];
    t.HeatIndex = texts[HeatIndex];
    t.FeltTemperature = texts[FeltTemperature];
    t.LblSeconds = texts[Seconds];
    // The region and the signs come from the caller and are not read from the session here.
    t.Region = region;
    t.DecimalPoint = decimalPoint;
    t.GroupSeparator = groupSeparator;
    return t;
}

ChartCaptions ChartCaptionsFrom(const shell::StringLists& texts)
{
    using namespace shell::strMsg;
    // The order follows ChartCaptions' fields: note, error, open title, then save title.
    return {texts[Note], texts[Error], texts[OpenChartTitle], texts[ExportChartTitle]};
}

char SessionDecimalPoint()
{
    return AsciiSign(QLocale().decimalPoint(), '.');
}

char SessionGroupSeparator()
{
    // A locale whose group sign is a non-ASCII blank falls back to ','. If its decimal sign is
    // also ',', the group sign becomes '.'.
    const char group = AsciiSign(QLocale().groupSeparator(), ',');
    // A locale whose group sign is the decimal sign of another (or a blank
    // of another script) falls back to the one that cannot be misread.
    return group == SessionDecimalPoint() ? (group == ',' ? '.' : ',') : group;
}

} // namespace chart
