/*
 * Keeps the main window's menu states and a few helpers over MainOptions. The constructor copies
 * each menu row of the control table into entries_ and maps its object name to its position. Item,
 * Has and Checked look items up through that map, while Indexes, UncheckAll and FirstChecked walk
 * entries_ by array name.
 */
#include "shell/MainOptions.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "platform/Numbers.h"

namespace shell {

MenuModel::MenuModel()
{
    for (const ControlText& control : MainWindowControls()) {
        if (control.kind != ControlKind::Menu)
            continue;
        MenuItemState state;
        state.caption = control.caption;
        state.checked = control.checked;
        state.enabled = control.enabled;
        state.visible = control.visible;
        // The position is taken before push_back, so it is the index the new entry gets; entries_
        // grows only here, so pointers returned by Find stay valid.
        byObjectName_[ObjectName(control)] = entries_.size();
        entries_.push_back(Entry{control.name, control.index, std::move(state)});
    }
}

const MenuModel::Entry* MenuModel::Find(std::string_view name, int index) const
{
    const auto found = byObjectName_.find(ObjectName(name, index));
    return found == byObjectName_.end() ? nullptr : &entries_[found->second];
}

bool MenuModel::Has(std::string_view name, int index) const
{
    return Find(name, index) != nullptr;
}

const MenuItemState& MenuModel::Item(std::string_view name, int index) const
{
    const Entry* entry = Find(name, index);
    if (!entry)
        throw std::out_of_range("the main window has no menu item " + ObjectName(name, index));
    return entry->state;
}

MenuItemState& MenuModel::Item(std::string_view name, int index)
{
    return const_cast<MenuItemState&>(std::as_const(*this).Item(name, index));
}

// Items addressed by name alone (kNoIndex) are left out; e.g. mnuMax gives 10, 20, ... 150 with
// the separator's 45 among them.
std::vector<int> MenuModel::Indexes(std::string_view name) const
{
    std::vector<int> indexes;
    for (const Entry& entry : entries_)
        if (entry.name == name && entry.index != kNoIndex)
            indexes.push_back(entry.index);
    std::sort(indexes.begin(), indexes.end());
    return indexes;
}

void MenuModel::UncheckAll(std::string_view name)
{
    for (Entry& entry : entries_)
        if (entry.name == name)
            entry.state.checked = false;
}

int MenuModel::FirstChecked(std::string_view name) const
{
    for (int index : Indexes(name))
        if (Checked(name, index))
            return index;
    return kNoIndex;
}

namespace {
// Ticks the items of a limit submenu whose caption's number is value.
void TickLimit(MenuModel& menus, std::string_view name, std::int16_t value)
{
    for (int index : menus.Indexes(name)) {
        MenuItemState& item = menus.Item(name, index);
        // The "-" separator is never ticked; any other item is ticked only when vb::Val of its
        // caption equals value and unticked otherwise, so a value no caption matches leaves the
        // whole submenu unticked.
        item.checked = item.caption != "-" && vb::Val(item.caption) == value;
    }
}
} // namespace

void SetTempMnu(MainOptions& options, std::int16_t min, std::int16_t max)
{
    TickLimit(options.menus, menu::mnuMin, min);
    TickLimit(options.menus, menu::mnuMax, max);
    options.PublicVar.YMin = min;
    options.PublicVar.YMax = max;
}

bool TimerOn(const MainOptions& options)
{
    return options.menus.Checked(menu::mnTimer, 0) || options.timerTickHidden;
}

int Rez128IntervalChoice(const MainOptions& options)
{
    return options.interval128 == 1 || options.interval128 == 5 ? options.interval128 : 0;
}

int Rez128ModeChoice(const MainOptions& options)
{
    return options.mode128 == ModeChoice::T ? 2 : options.mode128 == ModeChoice::TH ? 3 : 0;
}

} // namespace shell
