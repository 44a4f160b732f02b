#pragma once
// The built-in texts of the main window and of the chart window: one static
// description of every control and menu item that shows a text, in the
// window's control order (menus in menu order, separators included). The
// windows build their widgets and menus from it, the language files take
// their keys and English texts from it, and the options model takes the
// menus' design ticks from it, so a caption is typed once.
//
// Each widget's Qt objectName is ObjectName(control): the control name, and
// for an element of a control array the name, "_" and the index
// ("mnFile_0", "ckDWM_2").

#include <span>
#include <string>
#include <string_view>

namespace shell {

enum class TextWindow { Main, Plot };

enum class ControlKind { Label, Button, CheckBox, Option, Frame, TextBox, ComboBox, Menu };

enum class MenuRole {
    None,       // not a menu
    Bar,        // a menu on the menu bar, or a named submenu ("mnuHour")
    Submenu,    // an array item that opens a submenu (its items name it as parent)
    Command,
    Toggle,     // the item inverts its own tick
    Radio,      // one tick in its group
    Separator,  // caption "-"
};

inline constexpr int kNoIndex = -1;

struct ControlText {
    std::string_view name;      // control or control-array name, case as in code
    int index = kNoIndex;       // index in its control array, kNoIndex for a single control
    ControlKind kind = ControlKind::Label;
    std::string_view caption;   // built-in caption, "&" marks the access key; "" when code fills it
    std::string_view tooltip;
    // Menus only:
    std::string_view parent;    // objectName of the menu that holds the item; "" on the menu bar
    MenuRole role = MenuRole::None;
    std::string_view group;     // radio group of a Radio item
    std::string_view shortcut;  // key in QKeySequence's portable text ("Ctrl+O", "Shift+F6")
    bool checked = false;       // design state
    bool enabled = true;
    bool visible = true;

    constexpr ControlText Tip(std::string_view text) const { ControlText c = *this; c.tooltip = text; return c; }
    constexpr ControlText Key(std::string_view keys) const { ControlText c = *this; c.shortcut = keys; return c; }
    constexpr ControlText Ticked() const { ControlText c = *this; c.checked = true; return c; }
    constexpr ControlText Disabled() const { ControlText c = *this; c.enabled = false; return c; }
    constexpr ControlText Hidden() const { ControlText c = *this; c.visible = false; return c; }
};

// The Qt objectName of the control's widget or action.
std::string ObjectName(const ControlText& control);
std::string ObjectName(std::string_view name, int index);

std::span<const ControlText> MainWindowControls();
std::span<const ControlText> ChartWindowControls();
std::span<const ControlText> WindowControls(TextWindow window);

// The control of that name and index, nullptr when the window has none.
const ControlText* FindControl(TextWindow window, std::string_view name, int index = kNoIndex);

// Names of the main window's menus and menu arrays, for the code that reads
// and sets their items.
namespace menu {
inline constexpr std::string_view mnuFile = "mnuFile", mnuChart = "mnuChart", mnuLogger = "mnuLogger",
                                  mnuTimer = "mnuTimer", mnuOptions = "mnuOptions", mnuWindow = "mnuWindow",
                                  mnuHelp = "mnuHelp", mnuHour = "mnuHour";
inline constexpr std::string_view mnFile = "mnFile", mnRes = "mnRes", mnLine = "mnLine", mnChart = "mnChart",
                                  mnuMax = "mnuMax", mnuMin = "mnuMin", mnLogger = "mnLogger",
                                  mnTimer = "mnTimer", mnHour = "mnHour", mnOptions = "mnOptions",
                                  mnLang = "mnLang", mnWin = "mnWin", mnHelp = "mnHelp";
} // namespace menu

} // namespace shell
