#pragma once
// Language keys of the controls and string tables, the collection of the
// built-in texts (`LangDefMain`, `LangDefPlot`) and the application of a
// language to the string tables (to real widgets: LanguageWidgets.h).
//
// Keys:
//   "[Main." name "]"                   a control of the main window,
//   "[Main." menu "." nn "]"            an item of a main-window menu array, nn
//                                       its running number among the
//                                       captioned items of that array ("01"),
//   "[Plot." name "]", "[Plot." name "." index "]"   chart-window controls,
//   "[All." list "." nn "]"             string-table item nn - 1.
//
// The keys and the set of controls that have one are computed once, from
// the built-in texts, and used for every language: a language file that
// empties a caption must not shift the keys of the menu items after it, nor
// make a control unreachable for the next language.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "shell/ControlTexts.h"
#include "shell/LanguageFile.h"
#include "shell/StringTables.h"

namespace shell::Language {

// One built-in line: a key with the English caption and tooltip and what it
// belongs to (a control, or an item of a string table).
struct LangLine {
    std::string key;
    std::string caption;
    std::string tooltip;
    const ControlText* control = nullptr;  // nullptr for a string-table item
    ListId list = ListId::InfoLanguage;    // string-table item only
    int item = 0;

    bool IsStringItem() const { return control == nullptr; }
    bool IsSeparator() const { return control && control->role == MenuRole::Separator; }
    std::string FileLine() const { return LangFileLine(key, caption, tooltip); }
};

// The lines that controls of a window get, in control order (menu numbering
// as described above). Used on the built-in tables; open for tests.
std::vector<LangLine> CollectControlLines(TextWindow window, std::span<const ControlText> controls);
// The lines of the string tables' built-in items, list by list, item 0 first.
std::vector<LangLine> CollectStringLines();

// The built-in lines of the main window (its controls, then the string
// tables) and of the chart window; computed once.
const std::vector<LangLine>& LangDefMain();
const std::vector<LangLine>& LangDefPlot();

// The English language file: every built-in line, sorted, after the header.
std::string EnglishFileBytes();
// The built-in lines as a table, which restores the English texts when
// applied.
LangTable BuiltInTable();

// What a language gives one line's control or item. Rules:
//  - string-table item: the caption field, only when it is not empty;
//  - other controls, when the looked-up text holds a "|": the caption field
//    (also when empty), except for text boxes and combo boxes; the tooltip
//    field, except for menus;
//  - a key the table lacks changes nothing.
struct TextUpdate {
    const LangLine* line = nullptr;
    std::optional<std::string> caption;
    std::optional<std::string> tooltip;
};
std::vector<TextUpdate> ResolveTexts(const std::vector<LangLine>& lines, const LangTable& table);

// `LangItem` on the process-wide table of the loaded language.
std::string LangItem(std::string_view line);

// The table of the language loaded last (process-wide, `LangTable`).
LangTable& CurrentTable();

// Applies the table to the string tables (the widgets of the windows take
// it through LanguageWidgets.h).
void LangSetLists(StringLists& lists, const LangTable& table);

// A caption as a label shows it: "&&" becomes "&", any other "&" is dropped.
std::string LabelText(std::string_view caption);

} // namespace shell::Language
