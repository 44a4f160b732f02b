// The main window's controls and menus with their built-in texts, in the
// window's control order and menu order.

#include "shell/ControlTexts.h"

namespace shell {

namespace {

// Builds a control of any kind from its name and built-in caption; every field not set here keeps
// the default of ControlText, and being constexpr it lets the table below be formed at compile
// time.
constexpr ControlText Control(ControlKind kind, std::string_view name, std::string_view caption)
{
    ControlText c;
    c.name = name;
    c.kind = kind;
    c.caption = caption;
    return c;
}
// One short builder per control kind, so each table row reads as kind, name and caption.
constexpr ControlText Lbl(std::string_view name, std::string_view caption) { return Control(ControlKind::Label, name, caption); }
constexpr ControlText Btn(std::string_view name, std::string_view caption) { return Control(ControlKind::Button, name, caption); }
constexpr ControlText Chk(std::string_view name, std::string_view caption) { return Control(ControlKind::CheckBox, name, caption); }
constexpr ControlText Opt(std::string_view name, std::string_view caption) { return Control(ControlKind::Option, name, caption); }
// Text boxes carry no caption, only a name and, in the table, an optional tip.
constexpr ControlText Txt(std::string_view name) { return Control(ControlKind::TextBox, name, {}); }

// Every menu row goes through here: index picks the item within a menu array, parent names the
// menu or submenu that holds it, and role tells what kind of item it is.
constexpr ControlText MenuItem(MenuRole role, std::string_view name, int index, std::string_view parent,
                               std::string_view caption)
{
    // Kind Menu is what MenuModel's constructor filters on, so only rows built through here become
    // menu items; the other kinds are the frames' controls.
    ControlText c = Control(ControlKind::Menu, name, caption);
    c.index = index;
    c.parent = parent;
    c.role = role;
    return c;
}
// A menu on the menu bar (parent "") or a named submenu.
constexpr ControlText Bar(std::string_view name, std::string_view parent, std::string_view caption)
{
    // A bar menu has no index (kNoIndex), so it is addressed by its name alone, as mnuTimer is;
    // with a parent such as "mnuTimer" it sits inside that menu, as mnuHour does.
    return MenuItem(MenuRole::Bar, name, kNoIndex, parent, caption);
}
constexpr ControlText Sub(std::string_view name, int index, std::string_view parent, std::string_view caption)
{
    // A submenu is itself an indexed item of its menu array; its children name it as parent by
    // joining array name and index with "_", e.g. "mnFile_11" for the item mnFile 11.
    return MenuItem(MenuRole::Submenu, name, index, parent, caption);
}
constexpr ControlText Cmd(std::string_view name, int index, std::string_view parent, std::string_view caption)
{
    // A command item, e.g. mnFile 101 (Exit) or mnHelp 100 (About).
    return MenuItem(MenuRole::Command, name, index, parent, caption);
}
constexpr ControlText Tog(std::string_view name, int index, std::string_view parent, std::string_view caption)
{
    // A toggle item holds a tick of its own, kept by MenuModel in the item's checked flag; e.g.
    // mnTimer 0, whose tick TimerOn reads.
    return MenuItem(MenuRole::Toggle, name, index, parent, caption);
}
constexpr ControlText Sep(std::string_view name, int index, std::string_view parent)
{
    // Separators get the caption "-"; TickLimit recognises them by this caption and never ticks
    // them, so the "-" must stay.
    return MenuItem(MenuRole::Separator, name, index, parent, "-");
}
constexpr ControlText Rad(std::string_view name, int index, std::string_view parent, std::string_view caption,
                          std::string_view group)
{
    // A radio item also names its group, which need not be its array's name: mnChart 11 and 12
    // share "unit", while mnRes, mnuMax, mnuMin, mnLang and mnHour use their own names.
    ControlText c = MenuItem(MenuRole::Radio, name, index, parent, caption);
    c.group = group;
    return c;
}

// One tooltip shared by cbDownload and cbDownload5; like the other tips it has a blank at each
// end.
constexpr std::string_view kDownloadTip = " Download the recorded data and save it in the data folder ";

// Row order is the window's control order and, for menus, the order MenuModel keeps. Code
// addresses items by name and index, and MenuModel throws std::out_of_range for a pair missing
// here, so mnLang 0 to 16 and mnTimer 0 must stay. Indexes are sparse, with gaps around
// separators, e.g. mnFile 10, 20 and 100. SetTempMnu compares vb::Val of the mnuMax and mnuMin
// captions with a limit, so changing such a caption changes which value ticks it. In captions "&"
// marks the mnemonic and "&&" a literal ampersand, as in Qt.
constexpr ControlText kMainControls[] = {
    // Device information (FrameInfo)
    Lbl("lbSerialNumber", "Serial number:"),
    Txt("tSerial").Tip(" Serial number of the logger "),
    Lbl("lbDeviceID", "Device ID:"),
    Txt("tDeviceID").Tip(" Device ID: a name of your choice for this logger "),
    Lbl("lbManufacturer", "Manufacturer:"),
    Lbl("lbDescription", "Description:"),

    // Recording data (FrameData)
    Lbl("lbStatus", "Status:"),
    Lbl("lbRecords", "Records:"),
    Lbl("lbStartDate", "Start:"),
    Lbl("lbEndDate", "End:"),
    Lbl("lbSavePoint", "Saved up to:"),
    Lbl("lbCurDate", "Logger clock:"),
    Lbl("lbSysDate", "PC clock:"),
    Lbl("lbInterval", "Interval:"),
    Lbl("lbRecMode", "Mode:"),

    // REZ 128 panel (FrameControl)
    Btn("cbStart", "&Start").Tip(" Start a new recording: the data in the logger will be overwritten "),
    Btn("cbStop", "S&top").Tip(" Stop the recording "),
    Btn("cbDownload", "&Download").Tip(kDownloadTip),
    Lbl("lbFInterval", " Interval: "),
    Opt("opInterval1", "&1 minute"),
    Opt("opInterval5", "&5 minutes"),
    Lbl("lbFMode", " Mode: "),
    Opt("opModeT", "&Temperature"),
    Opt("opModeTH", "Temperature && h&umidity"),
    Lbl("lbMaxRecordDays", "Maximum recording time:"),

    // REZ 500 panel (FrameControl5)
    Btn("cbDownload5", "&Download").Tip(kDownloadTip),
    Btn("cbClear5", "Clea&r").Tip(" Clear all recorded data in the logger and set current date/time ... "),
    Lbl("lbFInterval5", " Interval: "),
    Opt("opInterval10", "1&0 sec."),
    Opt("opInterval60", "&1 minute"),
    Opt("opInterval300", "&5 minutes"),
    Lbl("lbFMode5", " Mode: "),
    Opt("opMode5T", "&Temperature"),
    Opt("opMode5TH", "Temperature && h&umidity"),
    Lbl("lbMaxRecordDays5", "Maximum recording time:"),
    Lbl("lbBatt", "Battery life:").Tip(" Maximum battery life according to the manual "),

    // Data folder (FrameDir)
    Lbl("lbSaveAs", "Save data in:"),
    Txt("tDir").Tip(" Data folder for downloaded data (double-click opens it) "),
    Btn("cbDir", "...").Tip(" Choose the data folder ... "),
    Chk("ckDir", "Create a folder named by device ID").Tip(" Save the data of each logger in a sub-folder named by its device ID "),

    // File menu
    Bar("mnuFile", "", "&File"),
    Cmd("mnFile", 0, "mnuFile", "&Open ...").Key("Ctrl+O"),
    Cmd("mnFile", 1, "mnuFile", "&Close").Key("Ctrl+X").Disabled(),
    Sep("mnFile", 10, "mnuFile"),
    Sub("mnFile", 11, "mnuFile", "&Export image size ..."),
    Rad("mnRes", 0, "mnFile_11", "800 * 480", "mnRes"),
    Rad("mnRes", 1, "mnFile_11", "800 * 600", "mnRes"),
    Rad("mnRes", 2, "mnFile_11", "1024 * 600", "mnRes"),
    Rad("mnRes", 3, "mnFile_11", "1024 * 768", "mnRes"),
    Rad("mnRes", 4, "mnFile_11", "1280 * 720", "mnRes").Ticked(),
    Rad("mnRes", 5, "mnFile_11", "1280 * 768", "mnRes"),
    Rad("mnRes", 6, "mnFile_11", "1280 * 1024", "mnRes"),
    Rad("mnRes", 7, "mnFile_11", "1920 * 1080", "mnRes"),
    Cmd("mnFile", 12, "mnuFile", "&Save Image").Key("Ctrl+S").Disabled(),
    Cmd("mnFile", 13, "mnuFile", "C&opy Image").Key("Ctrl+C").Disabled(),
    Sep("mnFile", 20, "mnuFile"),
    Cmd("mnFile", 21, "mnuFile", "&Print ...").Key("Ctrl+P").Disabled(),
    Tog("mnFile", 22, "mnuFile", "Print top &margin").Ticked(),
    Tog("mnFile", 23, "mnuFile", "Print &footer [filename/date]").Ticked(),
    Sub("mnFile", 25, "mnuFile", "Printer line &thickness ..."),
    Rad("mnLine", 0, "mnFile_25", "Line thickness: &1", "mnLine"),
    Rad("mnLine", 1, "mnFile_25", "Line thickness: &2", "mnLine").Ticked(),
    Rad("mnLine", 2, "mnFile_25", "Line thickness: &3", "mnLine"),
    Sep("mnFile", 100, "mnuFile"),
    Cmd("mnFile", 101, "mnuFile", "E&xit"),

    // Chart menu
    Bar("mnuChart", "", "&Chart"),
    Tog("mnChart", 1, "mnuChart", "Interpolate humidity values ").Key("F2").Ticked(),
    Sep("mnChart", 10, "mnuChart"),
    Rad("mnChart", 11, "mnuChart", "Temperature in °C", "unit").Key("F3").Ticked(),
    Rad("mnChart", 12, "mnuChart", "Temperature in °F", "unit").Key("F4"),
    Sep("mnChart", 20, "mnuChart"),
    Tog("mnChart", 22, "mnuChart", "Show &humidity line").Key("F6").Ticked(),
    Tog("mnChart", 23, "mnuChart", "Show &dew point line").Key("Shift+F6"),
    Tog("mnChart", 25, "mnuChart", "Show average &lines").Key("F7").Ticked(),
    Tog("mnChart", 26, "mnuChart", "Show min/max l&abels").Key("F8").Ticked(),
    Tog("mnChart", 27, "mnuChart", "Use lines instead of points").Key("F9"),
    Sep("mnChart", 30, "mnuChart"),
    Sub("mnChart", 31, "mnuChart", "Set &max value ..."),
    Rad("mnuMax", 10, "mnChart_31", "180", "mnuMax"),
    Rad("mnuMax", 20, "mnChart_31", "160", "mnuMax"),
    Rad("mnuMax", 30, "mnChart_31", "140", "mnuMax"),
    Rad("mnuMax", 40, "mnChart_31", "120", "mnuMax"),
    Sep("mnuMax", 45, "mnChart_31"),
    Rad("mnuMax", 50, "mnChart_31", "100", "mnuMax"),
    Rad("mnuMax", 60, "mnChart_31", "90", "mnuMax"),
    Rad("mnuMax", 70, "mnChart_31", "80", "mnuMax"),
    Rad("mnuMax", 80, "mnChart_31", "70", "mnuMax"),
    Rad("mnuMax", 90, "mnChart_31", "60", "mnuMax"),
    Rad("mnuMax", 100, "mnChart_31", "50", "mnuMax"),
    Rad("mnuMax", 110, "mnChart_31", "40", "mnuMax"),
    Rad("mnuMax", 120, "mnChart_31", "30", "mnuMax"),
    Rad("mnuMax", 130, "mnChart_31", "20", "mnuMax"),
    Rad("mnuMax", 140, "mnChart_31", "10", "mnuMax"),
    Rad("mnuMax", 150, "mnChart_31", "0", "mnuMax"),
    Sub("mnChart", 32, "mnuChart", "Set mi&n value ..."),
    Rad("mnuMin", 10, "mnChart_32", "100", "mnuMin"),
    Rad("mnuMin", 20, "mnChart_32", "90", "mnuMin"),
    Rad("mnuMin", 30, "mnChart_32", "80", "mnuMin"),
    Rad("mnuMin", 40, "mnChart_32", "70", "mnuMin"),
    Rad("mnuMin", 50, "mnChart_32", "60", "mnuMin"),
    Rad("mnuMin", 60, "mnChart_32", "50", "mnuMin"),
    Rad("mnuMin", 70, "mnChart_32", "40", "mnuMin"),
    Rad("mnuMin", 80, "mnChart_32", "30", "mnuMin"),
    Rad("mnuMin", 90, "mnChart_32", "20", "mnuMin"),
    Rad("mnuMin", 100, "mnChart_32", "10", "mnuMin"),
    Rad("mnuMin", 110, "mnChart_32", "0", "mnuMin"),
    Sep("mnuMin", 115, "mnChart_32"),
    Rad("mnuMin", 120, "mnChart_32", "-10", "mnuMin"),
    Rad("mnuMin", 130, "mnChart_32", "-20", "mnuMin"),
    Tog("mnChart", 35, "mnuChart", "&Save min/max values"),
    Sep("mnChart", 80, "mnuChart"),
    Cmd("mnChart", 81, "mnuChart", "Chart &offset ...").Key("F11"),
    Sep("mnChart", 100, "mnuChart"),
    Cmd("mnChart", 101, "mnuChart", "&Redraw chart").Key("F5").Disabled(),

    // Logger menu
    Bar("mnuLogger", "", "&Logger"),
    Tog("mnLogger", 11, "mnuLogger", "&Automatically download and save data"),
    Tog("mnLogger", 12, "mnuLogger", "Start a&utomatically after download"),
    Tog("mnLogger", 13, "mnuLogger", "Display &chart after download "),
    Sep("mnLogger", 20, "mnuLogger"),
    Tog("mnLogger", 21, "mnuLogger", "&Automatically export as CSV file").Ticked(),
    Cmd("mnLogger", 22, "mnuLogger", "&CSV format settings ..."),
    Sep("mnLogger", 30, "mnuLogger"),
    Tog("mnLogger", 31, "mnuLogger", "&Hide Logger sidebar").Key("Ctrl+L"),
    Tog("mnLogger", 32, "mnuLogger", "Automatically hide Logger Side&bar"),
    Sep("mnLogger", 40, "mnuLogger"),
    Cmd("mnLogger", 41, "mnuLogger", "&Send current date/time to the logger ...").Disabled(),

    // Timer menu: the read-out scheduler. The hour items get their captions
    // (the hour in the user's time format) when the menu is built.
    Bar("mnuTimer", "", "T&imer"),
    Tog("mnTimer", 0, "mnuTimer", "Timer &enabled"),
    Sep("mnTimer", 10, "mnuTimer"),
    Rad("mnTimer", 11, "mnuTimer", "&Daily", "period"),
    Rad("mnTimer", 12, "mnuTimer", "&Weekly   (Mondays)", "period"),
    Rad("mnTimer", 13, "mnuTimer", "&Monthly  (1st of month)", "period"),
    Sep("mnTimer", 99, "mnuTimer"),
    Bar("mnuHour", "mnuTimer", "Select &hour ..."),
    Rad("mnHour", 0, "mnuHour", "", "mnHour"),
    Rad("mnHour", 1, "mnuHour", "", "mnHour"),
    Rad("mnHour", 2, "mnuHour", "", "mnHour"),
    Rad("mnHour", 3, "mnuHour", "", "mnHour"),
    Rad("mnHour", 4, "mnuHour", "", "mnHour"),
    Rad("mnHour", 5, "mnuHour", "", "mnHour"),
    Rad("mnHour", 6, "mnuHour", "", "mnHour"),
    Rad("mnHour", 7, "mnuHour", "", "mnHour"),
    Rad("mnHour", 8, "mnuHour", "", "mnHour"),
    Rad("mnHour", 9, "mnuHour", "", "mnHour"),
    Rad("mnHour", 10, "mnuHour", "", "mnHour"),
    Rad("mnHour", 11, "mnuHour", "", "mnHour"),
    Rad("mnHour", 12, "mnuHour", "", "mnHour"),
    Rad("mnHour", 13, "mnuHour", "", "mnHour"),
    Rad("mnHour", 14, "mnuHour", "", "mnHour"),
    Rad("mnHour", 15, "mnuHour", "", "mnHour"),
    Rad("mnHour", 16, "mnuHour", "", "mnHour"),
    Rad("mnHour", 17, "mnuHour", "", "mnHour"),
    Rad("mnHour", 18, "mnuHour", "", "mnHour"),
    Rad("mnHour", 19, "mnuHour", "", "mnHour"),
    Rad("mnHour", 20, "mnuHour", "", "mnHour"),
    Rad("mnHour", 21, "mnuHour", "", "mnHour"),
    Rad("mnHour", 22, "mnuHour", "", "mnHour"),
    Rad("mnHour", 23, "mnuHour", "", "mnHour"),

    // Options menu. The language list: the built-in English, a separator and
    // fifteen slots that the language files found at start-up fill.
    Bar("mnuOptions", "", "&Options"),
    Sub("mnOptions", 0, "mnuOptions", "&Language ..."),
    Rad("mnLang", 0, "mnOptions_0", "&English", "mnLang").Ticked(),
    Sep("mnLang", 1, "mnOptions_0").Hidden(),
    Rad("mnLang", 2, "mnOptions_0", "", "mnLang").Hidden(),
    Rad("mnLang", 3, "mnOptions_0", "", "mnLang").Hidden(),
    Rad("mnLang", 4, "mnOptions_0", "", "mnLang").Hidden(),
    Rad("mnLang", 5, "mnOptions_0", "", "mnLang").Hidden(),
    Rad("mnLang", 6, "mnOptions_0", "", "mnLang").Hidden(),
    Rad("mnLang", 7, "mnOptions_0", "", "mnLang").Hidden(),
    Rad("mnLang", 8, "mnOptions_0", "", "mnLang").Hidden(),
    Rad("mnLang", 9, "mnOptions_0", "", "mnLang").Hidden(),
    Rad("mnLang", 10, "mnOptions_0", "", "mnLang").Hidden(),
    Rad("mnLang", 11, "mnOptions_0", "", "mnLang").Hidden(),
    Rad("mnLang", 12, "mnOptions_0", "", "mnLang").Hidden(),
    Rad("mnLang", 13, "mnOptions_0", "", "mnLang").Hidden(),
    Rad("mnLang", 14, "mnOptions_0", "", "mnLang").Hidden(),
    Rad("mnLang", 15, "mnOptions_0", "", "mnLang").Hidden(),
    Rad("mnLang", 16, "mnOptions_0", "", "mnLang").Hidden(),
    Tog("mnOptions", 5, "mnuOptions", "Modern &Window styles").Ticked(),
    Tog("mnOptions", 10, "mnuOptions", "Check for &Update").Ticked(),

    // Window menu: enabled by the chart windows; lists them below its item.
    Bar("mnuWindow", "", "&Window").Disabled(),
    Cmd("mnWin", 0, "mnuWindow", "Arrange &cascade"),

    // Help menu
    Bar("mnuHelp", "", "&Help"),
    Cmd("mnHelp", 100, "mnuHelp", "&About ...").Key("F1"),
};

} // namespace

// Returns a view of the static table, valid for the whole run; MenuModel keeps string_views of
// these rows' names, which relies on that lifetime.
std::span<const ControlText> MainWindowControls()
{
    return kMainControls;
}

} // namespace shell
