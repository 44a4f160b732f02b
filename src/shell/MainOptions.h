#pragma once
// The main window's options as plain data: the ticks, enabled states and
// captions of its menu items, the side bar's option buttons and check box,
// the data folder, the window's place, the CSV options and the axis limits.
// The settings (RegistrySettings.h), the INI overrides (IniOverrides.h) and
// the language menu (Languages.h) act on this model; the main window binds
// it to its widgets and actions.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "shell/ControlTexts.h"

namespace shell {

struct MenuItemState {
    std::string caption;
    bool checked = false;
    bool enabled = true;
    bool visible = true;
};

// Every menu of the main window with the state it has at design time
// (MainWindowControls()). Items are addressed as in code: a menu array's
// name and item index (mnChart, 23), a single menu by its name alone
// (mnuTimer). Addressing an item that does not exist throws
// std::out_of_range, as a wrong item index is an error in the caller.
class MenuModel {
public:
    MenuModel();

    MenuItemState& Item(std::string_view name, int index = kNoIndex);
    const MenuItemState& Item(std::string_view name, int index = kNoIndex) const;
    bool Has(std::string_view name, int index = kNoIndex) const;

    bool Checked(std::string_view name, int index = kNoIndex) const { return Item(name, index).checked; }
    void SetChecked(std::string_view name, int index, bool checked) { Item(name, index).checked = checked; }
    // The item indexes of a menu array, in ascending order.
    std::vector<int> Indexes(std::string_view name) const;
    // Unticks every item of a menu array.
    void UncheckAll(std::string_view name);
    // The lowest ticked index of a menu array, kNoIndex when none is ticked.
    int FirstChecked(std::string_view name) const;

private:
    struct Entry {
        std::string_view name;
        int index;
        MenuItemState state;
    };
    const Entry* Find(std::string_view name, int index) const;

    std::vector<Entry> entries_;               // in menu order
    std::map<std::string, std::size_t> byObjectName_;
};

enum class ModeChoice { None, T, TH };  // temperature only, temperature and humidity

// Process-wide values of the program (`PublicVar`).
struct PublicVars {
    // Axis limits of the temperature scale in the current unit; -100 (below
    // -99) means that no limits are chosen and a chart applies its unit's
    // defaults.
    std::int16_t YMin = -100;
    std::int16_t YMax = -100;
    // CSV export: text qualifier, field separator, decimal comma.
    std::string CsvPreSuffix;
    std::string CsvSeparator;
    bool CsvDecimalComma = false;
};

// The values read from the INI file's section "Program" (`frmMain.Ini*`).
struct IniValues {
    std::string LockedDataPath;  // with a trailing "/"; empty when the data folder is free
    std::string StartLanguage;
    std::string AutoBMP, AutoPNG, AutoCSV, AutoRun, AutoRunHide;  // read and kept, no effect
    std::string IssuanceList;
    std::string LogPath;
};

// The window's rectangle in its normal state, in pixels.
struct WindowRect {
    int left = 16;
    int top = 16;
    int width = 992;
    int height = 552;
};

struct MainOptions {
    MenuModel menus;
    WindowRect window;

    // The side bar's choices live here; its option buttons only show them
    // and write a click back, and the logger commands read them here.
    // REZ 128 panel: interval 1 or 5 minutes (opInterval1 / opInterval5),
    // mode (opModeT / opModeTH); 0 and None when no button is selected.
    int interval128 = 5;
    ModeChoice mode128 = ModeChoice::TH;
    // REZ 500 panel: interval 10, 60 or 300 seconds (opInterval10 / 60 /
    // 300), mode (opMode5T / opMode5TH).
    int interval500 = 60;
    ModeChoice mode500 = ModeChoice::TH;

    // Data folder (`tDir`, as typed) and "Create a folder named by device
    // ID" (`ckDir`); the check box can be used unless the INI file locks
    // the data folder.
    std::string tDir;
    bool ckDir = false;
    bool ckDirEnabled = true;

    std::int32_t LastLoggerType = 0;  // 0 = REZ 128 panel, 1 = REZ 500 panel
    bool frameControlVisible = true;  // FrameControl (REZ 128)
    bool frameControl5Visible = false;  // FrameControl5 (REZ 500)
    bool QBshown = true;               // the logger side bar is unfolded
    // "Timer enabled" (mnTimer 0) is on, its tick only hidden while no
    // REZ 128 is connected; the tick comes back with the next one.
    bool timerTickHidden = false;

    // The mnRes captions without blanks ("1280*720"), by item index.
    std::array<std::string, 16> ImageSizes;

    std::string Language;              // the current language's name
    std::string IniStartLanguage;      // from the system or the INI file
    bool DataPathLocked = false;       // the INI file fixes the data folder
    IniValues Ini;
    PublicVars PublicVar;
};

// The REZ 128's start settings as its start command counts them: the
// interval in minutes (1 or 5) and the mode (2 temperature, 3 with
// humidity); 0 where nothing is chosen.
int Rez128IntervalChoice(const MainOptions& options);
int Rez128ModeChoice(const MainOptions& options);

// "Timer enabled" is on: ticked, or its tick hidden while no REZ 128 is
// connected. The read-out schedule runs and is stored by this.
bool TimerOn(const MainOptions& options);

// `SetTempMnu`: ticks the mnuMin item whose caption's number is min and the
// mnuMax item whose caption's number is max (the others unticked; a value
// no caption has leaves the whole submenu unticked), then stores both limits.
void SetTempMnu(MainOptions& options, std::int16_t min, std::int16_t max);

} // namespace shell
