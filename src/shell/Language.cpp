/*
 * Derives the language keys of controls and string-table items, gathers the built-in English texts
 * under them, and turns a loaded table into caption and tooltip updates. LangDefMain and
 * LangDefPlot cache the LangLine lists once. BuiltInFileLines turns those lists into file lines
 * for the English file and the built-in table. ResolveTexts looks every cached key up in a table,
 * and LangSetLists feeds the string-item results into StringLists.
 */
#include "shell/Language.h"

#include <map>

#include "platform/Text.h"

namespace shell::Language {

namespace {

bool StartsWithAnyNoCase(std::string_view name, std::initializer_list<std::string_view> prefixes)
{
    const std::string lower = text::ToLower(name);
    for (std::string_view prefix : prefixes)
        if (lower.starts_with(prefix))
            return true;
    return false;
}

bool ContainsNoCase(std::string_view name, std::string_view part)
{
    return text::ToLower(name).find(part) != std::string::npos;
}

bool HasCaption(const ControlText& control)
{
    return !text::TrimBlanks(control.caption).empty();
}

// Menus that code fills at run time (image sizes, the language list, the
// hours, the axis-limit values) have no lines.
bool IsRunTimeMenu(std::string_view name)
{
    for (std::string_view part : {"mnres", "mnlang", "mnhour", "mnudatetime", "mnumin", "mnumax"})
        if (ContainsNoCase(name, part))
            return true;
    return false;
}

// "07", "42", "103": at least two digits, never fewer than the number has
// (a list of more than 99 items keys its 100th as ".100", not ".00").
std::string TwoDigits(int number)
{
    const std::string digits = std::to_string(number);
    return digits.size() < 2 ? "0" + digits : digits;
}

std::string ControlKey(TextWindow window, std::string_view name, std::string_view suffix = {})
{
    std::string key = window == TextWindow::Main ? "[Main." : "[Plot.";
    key += name;
    key += suffix;
    key += "]";
    return key;
}

// The key of a control in the main window, "" when it has none. Menu-array
// items are numbered through counters.
std::string MainKey(const ControlText& control, std::map<std::string, int>& menuCounters)
{
    switch (control.kind) {
    case ControlKind::TextBox:
        return ControlKey(TextWindow::Main, control.name);
    case ControlKind::Menu:
        // Menus without a caption and run-time menus get no key, and because the counter is bumped
        // only further down, they use up no number.
        if (!HasCaption(control) || IsRunTimeMenu(control.name))
            return {};
        // A name containing "mnu" keys the menu itself; any other menu is an array item numbered
        // per lower-cased name: captioned "mnFile", "mnFile", "MNFILE" give "[Main.mnFile.01]",
        // "[Main.mnFile.02]", "[Main.MNFILE.03]".
        if (ContainsNoCase(control.name, "mnu"))
            return ControlKey(TextWindow::Main, control.name);
        return ControlKey(TextWindow::Main, control.name, "." + TwoDigits(++menuCounters[text::ToLower(control.name)]));
    case ControlKind::ComboBox:
        return {};
    default:
        // Other kinds get a key only with a caption and one of these name prefixes, compared
        // without regard to case.
        if (HasCaption(control) && StartsWithAnyNoCase(control.name, {"op", "lb", "fr", "ck", "cb"}))
            return ControlKey(TextWindow::Main, control.name);
        return {};
    }
}

std::string PlotKey(const ControlText& control)
{
    switch (control.kind) {
    case ControlKind::ComboBox:
        return ControlKey(TextWindow::Plot, control.name);
    case ControlKind::CheckBox:
        // The index stays unpadded: index 3 gives "[Plot.<name>.3]", not ".03".
        return ControlKey(TextWindow::Plot, control.name, "." + std::to_string(control.index));
    case ControlKind::Label:
    case ControlKind::Button:
    case ControlKind::Option:
        if (HasCaption(control) && StartsWithAnyNoCase(control.name, {"op", "mn", "lb", "fr", "cb"}))
            return ControlKey(TextWindow::Plot, control.name);
        return {};
    default:
        return {};
    }
}

// Text boxes and combo boxes have no caption field.
bool HasCaptionField(ControlKind kind)
{
    return kind != ControlKind::TextBox && kind != ControlKind::ComboBox;
}

} // namespace

std::vector<LangLine> CollectControlLines(TextWindow window, std::span<const ControlText> controls)
{
    std::vector<LangLine> lines;
    std::map<std::string, int> menuCounters;
    for (const ControlText& control : controls) {
        // menuCounters lives for one call, so numbering restarts at 01 for each window collected.
        std::string key = window == TextWindow::Main ? MainKey(control, menuCounters) : PlotKey(control);
        if (key.empty())
            continue;
        LangLine line;
        line.key = std::move(key);
        if (HasCaptionField(control.kind))
            line.caption = control.caption;
        if (control.kind != ControlKind::Menu)
            line.tooltip = control.tooltip;
        // The pointer refers into controls, so the returned lines are usable only while that
        // storage lives.
        line.control = &control;
        lines.push_back(std::move(line));
    }
    return lines;
}

std::vector<LangLine> CollectStringLines()
{
    std::vector<LangLine> lines;
    for (ListId list : kAllLists) {
        const auto items = BuiltInItems(list);
        for (std::size_t i = 0; i < items.size(); ++i) {
            LangLine line;
            // Item i is keyed with i + 1, so a list's first item is ".01", while line.item keeps
            // the 0-based index that is later passed to SetItem.
            line.key = "[All." + std::string(ListName(list)) + "." + TwoDigits(static_cast<int>(i) + 1) + "]";
            line.caption = items[i];
            line.list = list;
            line.item = static_cast<int>(i);
            lines.push_back(std::move(line));
        }
    }
    return lines;
}

const std::vector<LangLine>& LangDefMain()
{
    // Filled on the first call only, so later language loads reuse the keys computed from the
    // built-in captions; control lines come before string lines.
    static const std::vector<LangLine> lines = [] {
        std::vector<LangLine> all = CollectControlLines(TextWindow::Main, MainWindowControls());
        std::vector<LangLine> strings = CollectStringLines();
        all.insert(all.end(), std::make_move_iterator(strings.begin()), std::make_move_iterator(strings.end()));
        return all;
    }();
    return lines;
}

const std::vector<LangLine>& LangDefPlot()
{
    static const std::vector<LangLine> lines = CollectControlLines(TextWindow::Plot, ChartWindowControls());
    return lines;
}

namespace {
std::vector<std::string> BuiltInFileLines()
{
    std::vector<std::string> fileLines;
    // Main-window lines, string items included, come before chart-window lines; EnglishFileBytes
    // sorts them, while BuiltInTable keeps this order.
    for (const auto* lines : {&LangDefMain(), &LangDefPlot()})
        for (const LangLine& line : *lines)
            fileLines.push_back(line.FileLine());
    return fileLines;
}
} // namespace

std::string EnglishFileBytes()
{
    return LanguageFileBytes(EnglishHeaderLine(), BuiltInFileLines());
}

LangTable BuiltInTable()
{
    return LangTable(BuiltInFileLines());
}

std::vector<TextUpdate> ResolveTexts(const std::vector<LangLine>& lines, const LangTable& table)
{
    std::vector<TextUpdate> updates;
    // An empty table, which is how CurrentTable starts, yields no updates rather than blank texts.
    if (table.empty())
        return updates;
    for (const LangLine& line : lines) {
        const std::string found = table.LangItem(line.key);
        const std::size_t pipe = found.find('|');
        // found lacks a bar when the key is missing or its line has fewer than three bars ("key
        // |cap|" gives "cap"); such lines change nothing.
        if (found.empty() || pipe == std::string::npos)
            continue;
        TextUpdate update;
        update.line = &line;
        if (line.IsStringItem()) {
            if (pipe == 0)
                continue;  // an empty caption field keeps the item
            // For "&Clear|Clear all" the caption is "&Clear"; string items ignore the tooltip
            // part.
            update.caption = found.substr(0, pipe);
        } else {
            if (HasCaptionField(line.control->kind))
                update.caption = found.substr(0, pipe);
            if (line.control->kind != ControlKind::Menu)
                update.tooltip = found.substr(pipe + 1);
        }
        updates.push_back(std::move(update));
    }
    return updates;
}

LangTable& CurrentTable()
{
    // Default-constructed, so empty until something is assigned through the returned reference;
    // LangItem reads it.
    static LangTable table;
    return table;
}

std::string LangItem(std::string_view line)
{
    return CurrentTable().LangItem(line);
}

std::string LabelText(std::string_view caption)
{
    std::string shown;
    // "Fish && &Chips" becomes "Fish & Chips"; a single "&" at the end is dropped.
    for (std::size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] != '&')
            shown += caption[i];
        else if (i + 1 < caption.size() && caption[i + 1] == '&')
            shown += caption[++i];
    }
    return shown;
}

void LangSetLists(StringLists& lists, const LangTable& table)
{
    // Only string-item updates are applied; control updates from the same lines are discarded
    // here.
    for (const TextUpdate& update : ResolveTexts(LangDefMain(), table))
        if (update.line->IsStringItem() && update.caption)
            lists.SetItem(update.line->list, update.line->item, *update.caption);
}

} // namespace shell::Language
