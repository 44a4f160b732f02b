/*
 * Moves the stored settings into the menu model and the main options at start-up, and turns them
 * back into a list of name/value pairs to save. LoadSet runs eight loaders in a fixed order. Each
 * loader reads values by name through settings.Get with a default, and most reads are wrapped in
 * Statement, so a value that does not convert leaves only that step's targets as they were.
 * SettingsToSave reads the same menus and options back in its own fixed order, and SaveSet hands
 * that list to SaveAll. Several values are written only when a condition holds, such as a ticked
 * choice or a valid number.
 */
#include "shell/RegistrySettings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>

#include "platform/Numbers.h"
#include "platform/Text.h"

namespace shell {

namespace {

using namespace menu;

// Thrown by the conversions below. Since it is a std::exception, Statement catches it and skips
// the step like any other failure.
struct ConversionError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Runs one loading statement; a failing one is skipped.
template <class Step>
void Statement(Step&& step)
{
    // Any std::exception ends only this step, for example a refused conversion or an at() out of
    // range. Whatever the step assigned before the throw stays assigned.
    try {
        step();
    } catch (const std::exception&) {
    }
}

// Basic's CInt and CLng: round half to even; out of range is an error.
std::int16_t ToInt16(double value)
{
    // The bounds allow for rounding. 32767.4 rounds to 32767 and passes, but 32767.5 would round
    // to even 32768 and is refused. -32768.5 rounds to even -32768 and passes. NaN and infinities
    // are refused.
    if (!std::isfinite(value) || value < -32768.5 || value >= 32767.5)
        throw ConversionError("not a 16-bit integer");
    return vb::CInt(value);
}

std::int32_t ToInt32(double value)
{
    // The same rule for 32 bits: 2147483647.5 is refused because rounding half to even would give
    // 2147483648.
    if (!std::isfinite(value) || value < -2147483648.5 || value >= 2147483647.5)
        throw ConversionError("not a 32-bit integer");
    return vb::CLng(value);
}

// Basic's CBool of a text: "True"/"False" in any case, or a number (not 0
// is true); anything else is an error.
bool TruthText(std::string_view value)
{
    const std::string trimmed = text::TrimBlanks(value);
    if (text::EqualsNoCase(trimmed, "true"))
        return true;
    if (text::EqualsNoCase(trimmed, "false"))
        return false;
    double number = 0;
    const char* begin = trimmed.data();
    const char* end = begin + trimmed.size();
    // from_chars takes no leading '+', so it is skipped here: "+1" reads as true. A lone "+"
    // leaves nothing to parse and is an error.
    if (begin != end && *begin == '+')
        ++begin;
    const auto result = std::from_chars(begin, end, number);
    // ptr != end refuses trailing text, so "1x" is an error and not true. The value "0.0" gives
    // false.
    if (trimmed.empty() || result.ec != std::errc() || result.ptr != end)
        throw ConversionError("not a truth value");
    return number != 0;
}

// "0 clears the tick, 1 sets it, any other number leaves it".
void TickFromNumber(MenuItemState& item, std::string_view value)
{
    // Only the exact numbers 0 and 1 act. A stored 2 or 0.5 leaves the tick as it was.
    const double number = vb::Val(value);
    if (number == 0)
        item.checked = false;
    else if (number == 1)
        item.checked = true;
}

// The same for the values compared as texts ("0" / "1" exactly).
void TickFromText(MenuItemState& item, std::string_view value)
{
    // The comparison is exact, so " 1" or "01" leaves the tick.
    if (value == "0")
        item.checked = false;
    else if (value == "1")
        item.checked = true;
}

std::string Flag(bool on)
{
    return on ? "1" : "0";
}

std::string WithoutBlanks(std::string_view caption)
{
    // Only spaces are dropped, so the caption "1280 * 720" compares as "1280*720", the form
    // ImageSize is stored in.
    std::string compact;
    for (char c : caption)
        if (c != ' ')
            compact += c;
    return compact;
}

void LoadWindow(const ShellSettings& settings, MainOptions& options)
{
    // One statement, as the window is moved and sized in one step: a value
    // that is no usable size leaves the whole rectangle as it was.
    Statement([&] {
        WindowRect rect;
        rect.left = ToInt32(vb::Val(settings.Get("WinLeft", "16")));
        rect.top = ToInt32(vb::Val(settings.Get("WinTop", "16")));
        rect.width = ToInt32(vb::Val(settings.Get("WinWidth", "992")));
        rect.height = ToInt32(vb::Val(settings.Get("WinHeight", "552")));
        // Only a negative size is refused. A zero size and a negative left or top are accepted.
        if (rect.width < 0 || rect.height < 0)
            throw ConversionError("negative window size");
        options.window = rect;
    });
}

void LoadImageSize(const ShellSettings& settings, MainOptions& options)
{
    const std::string imageSize = settings.Get("ImageSize", "1280*720");
    for (int index : options.menus.Indexes(mnRes)) {
        Statement([&] {
            MenuItemState& item = options.menus.Item(mnRes, index);
            const std::string compact = WithoutBlanks(item.caption);
            // Every item's compact caption is recorded, so SettingsToSave can write back the
            // ticked one. An index beyond ImageSizes makes at() throw, which skips just this item.
            options.ImageSizes.at(static_cast<std::size_t>(index)) = compact;
            // Each item compares itself, so a stored size that no caption matches leaves no size
            // ticked. SettingsToSave then writes no ImageSize.
            item.checked = compact == imageSize;
        });
    }
}

void LoadChartOptions(const ShellSettings& settings, MainOptions& options)
{
    MenuModel& menus = options.menus;
    Statement([&] { TickFromNumber(menus.Item(mnFile, 22), settings.Get("PrintMargin", "1")); });
    Statement([&] { TickFromNumber(menus.Item(mnFile, 23), settings.Get("PrintFooter", "1")); });
    Statement([&] {
        menus.UncheckAll(mnLine);
        // The stored thickness counts from 1 and the menu index from 0, so "2" ticks item 1.
        // UncheckAll runs first, so a failed conversion leaves no line ticked.
        const std::int16_t index = ToInt16(vb::Val(settings.Get("PrintLineThickness", "2")) - 1);
        menus.Item(mnLine, index).checked = true;
    });
    Statement([&] { TickFromNumber(menus.Item(mnChart, 1), settings.Get("HumiInterpolate", "1")); });
    Statement([&] {
        // A unit that is neither °C nor °F loads as °C, so that a unit is
        // always chosen.
        const bool fahrenheit = text::ToUpper(settings.Get("TempType", "C")) == "F";
        menus.Item(mnChart, 11).checked = !fahrenheit;
        menus.Item(mnChart, 12).checked = fahrenheit;
    });
}

// The stored axis limits, when "YSave" asks for them and they make a range
// (a minimum at or above the maximum would give the chart no scale).
void LoadAxisLimits(const ShellSettings& settings, MainOptions& options)
{
    bool saveLimits = false;
    Statement([&] {
        // YSave is read twice. The tick follows the 0/1 rule, but the limits are loaded only when
        // it is exactly 1.
        MenuItemState& item = options.menus.Item(mnChart, 35);
        TickFromNumber(item, settings.Get("YSave", "0"));
        saveLimits = vb::Val(settings.Get("YSave", "0")) == 1;
    });
    if (saveLimits) {
        std::int16_t min = -100, max = -100;
        bool read = true;
        Statement([&] {
            // read is cleared before the conversions and set again after both succeed, so a throw
            // in either one leaves it false.
            read = false;
            min = ToInt16(vb::Val(settings.Get("YValueMin", "-20")));
            max = ToInt16(vb::Val(settings.Get("YValueMax", "100")));
            read = true;
        });
        // For example, min 50 and max 20 make both limits -100. Without YSave the limits keep
        // their earlier values, and SetTempMnu still receives them.
        options.PublicVar.YMin = read && min < max ? min : std::int16_t{-100};
        options.PublicVar.YMax = read && min < max ? max : std::int16_t{-100};
    }
    SetTempMnu(options, options.PublicVar.YMin, options.PublicVar.YMax);
}

void LoadLoggerPanels(const ShellSettings& settings, MainOptions& options)
{
    Statement([&] {
        options.LastLoggerType = ToInt32(vb::Val(settings.Get("LastLoggerType", "0")));
        // Any other logger type is kept in LastLoggerType but leaves both panels' visibility as it
        // was.
        if (options.LastLoggerType == 0 || options.LastLoggerType == 1) {
            options.frameControlVisible = options.LastLoggerType == 0;
            options.frameControl5Visible = options.LastLoggerType == 1;
        }
    });
    // Only the exact text "5" sets the 128 interval. For the modes, only "2" gives T and any other
    // text gives TH.
    if (settings.Get("LoggerInterval", "5") == "5")
        options.interval128 = 5;
    options.mode128 = settings.Get("LoggerModus", "3") == "2" ? ModeChoice::T : ModeChoice::TH;
    const double interval500 = vb::Val(settings.Get("LoggerInterval500", "60"));
    // Only 10, 60 and 300 are taken; any other stored interval leaves interval500 as it was.
    if (interval500 == 10 || interval500 == 60 || interval500 == 300)
        options.interval500 = static_cast<int>(interval500);
    options.mode500 = settings.Get("LoggerModus500", "3") == "2" ? ModeChoice::T : ModeChoice::TH;
}

void LoadLoggerMenu(const ShellSettings& settings, MainOptions& options)
{
    MenuModel& menus = options.menus;
    if (settings.Get("LoggerAutoRead", "0") == "1")
        menus.Item(mnLogger, 11).checked = true;
    if (settings.Get("LoggerAutoStart", "0") == "1")
        menus.Item(mnLogger, 12).checked = true;
    if (settings.Get("ChartDisplay", "1") == "1")
        menus.Item(mnLogger, 13).checked = true;
    if (settings.Get("SubDir", "1") == "1")
        options.ckDir = true;

    // A text that is no truth value counts as "no automatic hiding".
    bool autoHide = false;
    Statement([&] { autoHide = TruthText(settings.Get("LoggerAutoHide", "0")); });
    MenuItemState& hideItem = menus.Item(mnLogger, 31);
    MenuItemState& autoHideItem = menus.Item(mnLogger, 32);
    // With automatic hiding on, the manual Hide item is disabled and the function returns early.
    // The Hide tick and QBshown then stay as they were.
    if (autoHide) {
        autoHideItem.checked = true;
        hideItem.enabled = false;
        return;
    }
    hideItem.enabled = true;
    autoHideItem.checked = false;
    // A LoggerHide other than 0 or 1 leaves both the Hide tick and QBshown unchanged.
    const double hide = vb::Val(settings.Get("LoggerHide", "0"));
    if (hide == 0) {
        hideItem.checked = false;
        options.QBshown = true;
    } else if (hide == 1) {
        hideItem.checked = true;
        options.QBshown = false;
    }
}

void LoadTimer(const ShellSettings& settings, MainOptions& options)
{
    MenuModel& menus = options.menus;
    Statement([&] { TickFromNumber(menus.Item(mnTimer, 0), settings.Get("TimerEnabled", "0")); });
    // A period other than D, W or M loads as weekly: with none ticked the
    // scheduler would read the logger out again within seconds, forever.
    const std::string period = text::ToUpper(settings.Get("TimerInterval", "W"));
    // "D" ticks 11 and "M" ticks 13. Any other text, "W" included, ticks 12, so exactly one period
    // is always ticked.
    const int periodIndex = period == "D" ? 11 : period == "M" ? 13 : 12;
    for (int index : {11, 12, 13})
        menus.Item(mnTimer, index).checked = index == periodIndex;
    Statement([&] {
        // The hour is clamped before conversion, so "30" ticks 23 and "-5" ticks 0. A fractional
        // 11.5 rounds half to even and ticks 12.
        const double hour = std::clamp(vb::Val(settings.Get("TimerHour", "12")), 0.0, 23.0);
        menus.UncheckAll(mnHour);
        menus.Item(mnHour, ToInt16(hour)).checked = true;
    });
}

void LoadDisplayAndCsv(const ShellSettings& settings, MainOptions& options, const std::string& defaultDataPath)
{
    MenuModel& menus = options.menus;
    options.tDir = settings.Get("DataPath", defaultDataPath);
    Statement([&] { TickFromNumber(menus.Item(mnChart, 23), settings.Get("ShowDewPoint", "0")); });
    Statement([&] { TickFromNumber(menus.Item(mnChart, 25), settings.Get("ShowAvLines", "1")); });
    Statement([&] { TickFromNumber(menus.Item(mnChart, 26), settings.Get("ShowMinMax", "1")); });
    Statement([&] { TickFromNumber(menus.Item(mnChart, 27), settings.Get("UseLines", "1")); });
    // These three are compared as exact texts and not as numbers.
    TickFromText(menus.Item(mnOptions, 5), settings.Get("WinGUIstyles", "1"));
    TickFromText(menus.Item(mnOptions, 10), settings.Get("Update.Check", "1"));
    TickFromText(menus.Item(mnLogger, 21), settings.Get("CSV.Export", "1"));

    PublicVars& pub = options.PublicVar;
    const double decimalComma = vb::Val(settings.Get("CSV.DecimalComma", "0"));
    // A stored decimal-comma value other than 0 or 1 leaves the flag unchanged.
    if (decimalComma == 0)
        pub.CsvDecimalComma = false;
    else if (decimalComma == 1)
        pub.CsvDecimalComma = true;
    pub.CsvPreSuffix = settings.Get("CSV.PreSuffix", "");
    pub.CsvSeparator = settings.Get("CSV.Separator", "");
    // Both defaults are set only when both values are empty. A stored separator with an empty
    // prefix/suffix keeps that empty prefix/suffix.
    if (pub.CsvPreSuffix.empty() && pub.CsvSeparator.empty()) {
        pub.CsvPreSuffix = "\"";
        pub.CsvSeparator = ",";
    }
}

} // namespace

// No loader depends on another one succeeding. A value skipped in any of them keeps whatever
// options held before the call.
void LoadSet(const ShellSettings& settings, MainOptions& options, const std::string& defaultDataPath)
{
    LoadWindow(settings, options);
    LoadImageSize(settings, options);
    LoadChartOptions(settings, options);
    LoadAxisLimits(settings, options);
    LoadLoggerPanels(settings, options);
    LoadLoggerMenu(settings, options);
    LoadTimer(settings, options);
    LoadDisplayAndCsv(settings, options, defaultDataPath);
}

ShellSettings::Values SettingsToSave(const MainOptions& options)
{
    const MenuModel& menus = options.menus;
    ShellSettings::Values values;
    const auto put = [&values](std::string name, std::string value) { values.emplace_back(std::move(name), std::move(value)); };
    // Writes "1" or "0" for the tick of that menu item.
    const auto tick = [&menus](std::string_view name, int index) { return Flag(menus.Checked(name, index)); };

    put("WinTop", std::to_string(options.window.top));
    put("WinLeft", std::to_string(options.window.left));
    put("WinWidth", std::to_string(options.window.width));
    put("WinHeight", std::to_string(options.window.height));
    // Written only when a size is ticked, using the compact caption LoadImageSize recorded for
    // that index.
    if (const int res = menus.FirstChecked(mnRes); res != kNoIndex)
        put("ImageSize", options.ImageSizes.at(static_cast<std::size_t>(res)));
    put("PrintMargin", tick(mnFile, 22));
    put("PrintFooter", tick(mnFile, 23));
    // The last ticked line wins and is written counting from 1, so index 2 is written as "3". When
    // none is ticked, the name is left out.
    int lastLine = kNoIndex;
    for (int index : menus.Indexes(mnLine))
        if (menus.Checked(mnLine, index))
            lastLine = index;
    if (lastLine != kNoIndex)
        put("PrintLineThickness", std::to_string(lastLine + 1));
    put("HumiInterpolate", tick(mnChart, 1));
    // °F wins when both are ticked. When neither is ticked, no TempType is written.
    if (menus.Checked(mnChart, 12))
        put("TempType", "F");
    else if (menus.Checked(mnChart, 11))
        put("TempType", "C");
    // The limits are written only while YSave is ticked. Otherwise earlier stored limits are left
    // to whatever SaveAll does with names it is not given.
    if (menus.Checked(mnChart, 35)) {
        put("YSave", "1");
        put("YValueMin", std::to_string(options.PublicVar.YMin));
        put("YValueMax", std::to_string(options.PublicVar.YMax));
    } else {
        put("YSave", "0");
    }
    put("ChartDisplay", tick(mnLogger, 13));
    // LoggerHide is written only when automatic hiding is off, as the inverse of QBshown.
    if (menus.Checked(mnLogger, 32)) {
        put("LoggerAutoHide", "1");
    } else {
        put("LoggerAutoHide", "0");
        put("LoggerHide", Flag(!options.QBshown));
    }
    put("LastLoggerType", std::to_string(options.LastLoggerType));
    // The 500 interval is written only when it is one of the three values the loader accepts, and
    // the mode only when one is chosen.
    if (options.interval500 == 10 || options.interval500 == 60 || options.interval500 == 300)
        put("LoggerInterval500", std::to_string(options.interval500));
    if (options.mode500 != ModeChoice::None)
        put("LoggerModus500", options.mode500 == ModeChoice::T ? "2" : "3");
    // With the data path locked, neither DataPath nor SubDir is written.
    if (!options.DataPathLocked) {
        put("DataPath", options.tDir);
        put("SubDir", Flag(options.ckDir));
    }
    put("Language", options.Language);
    put("TimerEnabled", Flag(TimerOn(options)));
    std::string period;  // the last ticked one stands
    // The last ticked period wins. With none ticked, no TimerInterval is written, and it loads as
    // weekly next time.
    for (const auto& [index, letter] : {std::pair{11, "D"}, std::pair{12, "W"}, std::pair{13, "M"}})
        if (menus.Checked(mnTimer, index))
            period = letter;
    if (!period.empty())
        put("TimerInterval", period);
    // The first ticked hour is written. An index below 0 is written as 0.
    put("TimerHour", std::to_string(std::max(menus.FirstChecked(mnHour), 0)));
    put("ShowDewPoint", tick(mnChart, 23));
    put("ShowAvLines", tick(mnChart, 25));
    put("ShowMinMax", tick(mnChart, 26));
    put("UseLines", tick(mnChart, 27));
    put("CSV.DecimalComma", Flag(options.PublicVar.CsvDecimalComma));
    put("CSV.Export", tick(mnLogger, 21));
    put("Update.Check", tick(mnOptions, 10));
    put("CSV.PreSuffix", options.PublicVar.CsvPreSuffix);
    put("CSV.Separator", options.PublicVar.CsvSeparator);
    return values;
}

platform::IoResult SaveSet(ShellSettings& settings, const MainOptions& options)
{
    // The whole list goes to SaveAll in one call, and its IoResult is returned to the caller
    // unchanged.
    return settings.SaveAll(SettingsToSave(options));
}

} // namespace shell
