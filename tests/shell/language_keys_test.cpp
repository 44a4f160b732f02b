// Which controls have language keys, how menu items are numbered, and what a
// language table gives each of them.

#include <algorithm>
#include <gtest/gtest.h>
#include <set>

#include "shell/Language.h"
#include "shell/MainOptions.h"

using namespace shell;
using Language::LangLine;
using Language::ResolveTexts;
using Language::TextUpdate;

namespace {

const LangLine& LineOf(const std::vector<LangLine>& lines, const std::string& key)
{
    for (const LangLine& line : lines)
        if (line.key == key)
            return line;
    throw std::out_of_range("no line " + key);
}

const TextUpdate* UpdateFor(const std::vector<TextUpdate>& updates, const std::string& key)
{
    for (const TextUpdate& update : updates)
        if (update.line->key == key)
            return &update;
    return nullptr;
}

} // namespace

TEST(LanguageKeys, FollowTheControlRules)
{
    const auto menuItem = [](const char* name, int index, const char* caption, MenuRole role) {
        ControlText c;
        c.name = name;
        c.index = index;
        c.kind = ControlKind::Menu;
        c.caption = caption;
        c.role = role;
        return c;
    };
    const auto control = [](ControlKind kind, const char* name, const char* caption, const char* tooltip) {
        ControlText c;
        c.name = name;
        c.kind = kind;
        c.caption = caption;
        c.tooltip = tooltip;
        return c;
    };
    const ControlText menuBar = menuItem("mnuFile", kNoIndex, "&File", MenuRole::Bar);
    const ControlText arrayItem = menuItem("mnFile", 0, "&Open", MenuRole::Command);
    const ControlText separator = menuItem("mnFile", 10, "-", MenuRole::Separator);
    const ControlText emptyItem = menuItem("mnFile", 11, "  ", MenuRole::Command);
    const ControlText secondItem = menuItem("MNFILE", 12, "E&xit", MenuRole::Command);
    const ControlText runTime = menuItem("mnRes", 0, "800 * 480", MenuRole::Radio);
    const ControlText label = control(ControlKind::Label, "lbDeviceID", "Device ID:", " tip ");
    const ControlText blankLabel = control(ControlKind::Label, "lbEmpty", " ", "");
    const ControlText otherPrefix = control(ControlKind::Label, "lState", "Ready", "");
    const ControlText text = control(ControlKind::TextBox, "tDir", "", " folder ");
    const ControlText controls[] = {menuBar, arrayItem, separator, emptyItem, secondItem, runTime,
                                    label,   blankLabel, otherPrefix, text};

    const auto lines = Language::CollectControlLines(TextWindow::Main, controls);
    std::vector<std::string> fileLines;
    for (const LangLine& line : lines)
        fileLines.push_back(line.FileLine());
    EXPECT_EQ(fileLines, (std::vector<std::string>{
                             "[Main.mnuFile]          |&File||",
                             "[Main.mnFile.01]        |&Open||",
                             "[Main.mnFile.02]        |-||",  // separators are counted and have lines
                             "[Main.MNFILE.03]        |E&xit||",  // one array whatever the case
                             "[Main.lbDeviceID]       |Device ID:| tip |",
                             "[Main.tDir]             || folder |",
                         }));
}

TEST(LanguageKeys, ChartWindowKeysCarryTheCheckBoxIndex)
{
    std::set<std::string> keys;
    for (const LangLine& line : Language::LangDefPlot())
        keys.insert(line.key);
    EXPECT_EQ(keys, (std::set<std::string>{"[Plot.cbAll]", "[Plot.ckDWM.0]", "[Plot.ckDWM.1]", "[Plot.ckDWM.2]",
                                           "[Plot.coEnd]", "[Plot.coStart]", "[Plot.lbInterval]", "[Plot.lbStart]",
                                           "[Plot.lbWait]"}));
}

// String items are keyed by their number from 1, with at least two digits:
// the 100th item of a list has a key of its own, not the first item's.
TEST(LanguageKeys, EveryStringItemHasAKeyOfItsOwn)
{
    std::set<std::string> keys;
    for (const LangLine& line : Language::LangDefMain()) {
        if (line.IsStringItem()) {
            EXPECT_TRUE(keys.insert(line.key).second) << line.key << " twice";
        }
    }
    EXPECT_EQ(LineOf(Language::LangDefMain(), "[All.strMsg.01]").item, 0);
    EXPECT_EQ(LineOf(Language::LangDefMain(), "[All.strMsg.100]").item, 99);
}

// The rules of applying, one case per row: which fields a control takes.
TEST(ApplyRules, GiveEachKindItsFields)
{
    const LangTable table({
        "[Main.cbStart]          |Los||",           // caption, and the tooltip cleared
        "[Main.tDir]             || Ordner |",      // text box: tooltip only
        "[Main.mnFile.01]        |&Öffnen|ignored|",  // menu: caption only
        "[Plot.coStart]          |ignored| Erster Tag |",  // combo box: tooltip only
        "[Main.lbDeviceID]       || nur Tipp |",    // an empty caption field is applied
        "[All.strMsg.03]         || Tipp |",        // a string item keeps its text
        "[All.strMsg.01]         |HINWEIS||",
        "[Main.cbStop]           |Nur Text|",       // no second field: nothing applies
    });
    const auto updates = ResolveTexts(Language::LangDefMain(), table);
    struct Case {
        const char* key;
        std::optional<std::string> caption;
        std::optional<std::string> tooltip;
    } cases[] = {
        {"[Main.cbStart]", "Los", ""},
        {"[Main.tDir]", std::nullopt, " Ordner "},
        {"[Main.mnFile.01]", "&Öffnen", std::nullopt},
        {"[Main.lbDeviceID]", "", " nur Tipp "},
        {"[All.strMsg.01]", "HINWEIS", std::nullopt},
    };
    for (const Case& c : cases) {
        const TextUpdate* update = UpdateFor(updates, c.key);
        ASSERT_NE(update, nullptr) << c.key;
        EXPECT_EQ(update->caption, c.caption) << c.key;
        EXPECT_EQ(update->tooltip, c.tooltip) << c.key;
    }
    EXPECT_EQ(UpdateFor(updates, "[All.strMsg.03]"), nullptr);
    EXPECT_EQ(UpdateFor(updates, "[Main.cbStop]"), nullptr);
    EXPECT_EQ(UpdateFor(updates, "[Main.cbClear5]"), nullptr);  // a key the table lacks

    const auto plotUpdates = ResolveTexts(Language::LangDefPlot(), table);
    const TextUpdate* combo = UpdateFor(plotUpdates, "[Plot.coStart]");
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->caption, std::nullopt);
    EXPECT_EQ(combo->tooltip, " Erster Tag ");
}

// Keys come from the built-in texts: a language that empties the caption of
// "&Open ..." does not move the keys of the items below it, so the next
// language still reaches every item.
TEST(ApplyRules, AnEmptiedCaptionShiftsNoKeys)
{
    const auto& lines = Language::LangDefMain();
    EXPECT_EQ(LineOf(lines, "[Main.mnFile.02]").control->index, 1);
    EXPECT_EQ(LineOf(lines, "[Main.mnFile.13]").control->index, 101);

    const LangTable emptying({"[Main.mnFile.01]        |||", "[Main.mnFile.02]        |&Schließen||"});
    const auto first = ResolveTexts(lines, emptying);
    ASSERT_NE(UpdateFor(first, "[Main.mnFile.01]"), nullptr);
    EXPECT_EQ(UpdateFor(first, "[Main.mnFile.01]")->caption, "");
    EXPECT_EQ(UpdateFor(first, "[Main.mnFile.02]")->line->control->index, 1);

    const LangTable next({"[Main.mnFile.01]        |Ö&ffnen||"});
    const auto nextUpdates = ResolveTexts(lines, next);
    const TextUpdate* open = UpdateFor(nextUpdates, "[Main.mnFile.01]");
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->line->control->index, 0);
}

TEST(ApplyRules, AnEmptyTableChangesNothing)
{
    EXPECT_TRUE(ResolveTexts(Language::LangDefMain(), LangTable()).empty());
}

TEST(BuiltInTable, RestoresEveryEnglishText)
{
    const auto& lines = Language::LangDefMain();
    const auto updates = ResolveTexts(lines, Language::BuiltInTable());
    // String items with an empty built-in text are the only ones a table
    // cannot set (an empty caption field keeps an item).
    const auto emptyItems = std::count_if(lines.begin(), lines.end(),
                                          [](const LangLine& line) { return line.IsStringItem() && line.caption.empty(); });
    EXPECT_EQ(updates.size() + static_cast<std::size_t>(emptyItems), lines.size());
    for (const TextUpdate& update : updates) {
        if (update.caption) {
            EXPECT_EQ(*update.caption, update.line->caption) << update.line->key;
        }
        if (update.tooltip) {
            EXPECT_EQ(*update.tooltip, update.line->tooltip) << update.line->key;
        }
    }
}

TEST(StringTables, MsgClBreaksAtEveryUnderscore)
{
    EXPECT_EQ(MsgCL("A_B"), "A  \r\nB  ");
    EXPECT_EQ(MsgCL("one__two"), "one  \r\n  \r\ntwo  ");
    EXPECT_EQ(MsgCL(""), "  ");
}

TEST(StringTables, ReaderNamesReachTheBuiltInItems)
{
    const StringLists lists;
    EXPECT_EQ(lists[strMsg::Attention], "ATTENTION");
    EXPECT_EQ(lists[strStates::NotStarted], "ERROR:  Not started!");
    EXPECT_EQ(lists[strLabels::HumidityColon], "Humidity:     ");
    EXPECT_EQ(lists[InfoLanguage::Version], "1.27  •  07-01-2015");
    EXPECT_EQ(lists[strFormat::TimeFormat], "Long Time");
    EXPECT_THROW(lists.Item(ListId::strFormat, 2), std::out_of_range);
}
