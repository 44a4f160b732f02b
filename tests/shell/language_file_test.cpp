#include "shell/LanguageFile.h"

#include <gtest/gtest.h>

#include "platform/Text.h"
#include "shell/Language.h"
#include "support/TestSupport.h"

using shell::LangFileLine;
using shell::LangTable;
using shell::LanguageFileLines;

// The English file is written from the built-in texts: every key of the
// built-in key set, the lines in ordinal order, Windows-1252, CR LF. The
// fixture was made from the captions and string items independently of the
// program and checked line by line.
TEST(EnglishFile, IsTheBuiltInKeySetByteForByte)
{
    const std::string golden = testsupport::ReadFileBytes(testsupport::FixturePath("shell/English.lng"));
    const std::string written = shell::Language::EnglishFileBytes();
    ASSERT_EQ(golden.size(), written.size());
    EXPECT_EQ(golden, written);
}

TEST(LanguageFileLine, PadsOrCutsTheKeyToTwentyFourColumns)
{
    EXPECT_EQ(LangFileLine("[Main.cbClear5]", "&Clear", " tip "), "[Main.cbClear5]         |&Clear| tip |");
    EXPECT_EQ(LangFileLine("[Main.aVeryLongControlName]", "x", ""), "[Main.aVeryLongControlNa|x||");
    // A key with a non-ASCII character is padded by characters, so the
    // fields stay in column 25 once the file is in Windows-1252.
    EXPECT_EQ(text::Utf8ToCp1252(LangFileLine("[Main.lbÄ]", "", "")).find('|'), 24u);
    EXPECT_EQ(shell::EnglishHeaderLine(), "[ObjectName]            |Caption|ToolTip|");
    EXPECT_EQ(shell::GermanHeaderLine(), "[ObjektName]            |Bezeichnung|ToolTip|");
}

TEST(LanguageFileBytes, SortsOrdinallyAndEndsEveryLineWithCrLf)
{
    const std::string bytes = shell::LanguageFileBytes(
        "[H]", {"[Main.mnuChart]", "[Main.cbDownload]", "[Main.mnWin.01]", "[Main.cbDownload5]", "[Plot.b]°"});
    EXPECT_EQ(bytes, "[H]\r\n[Main.cbDownload5]\r\n[Main.cbDownload]\r\n[Main.mnWin.01]\r\n[Main.mnuChart]\r\n"
                     "[Plot.b]\xB0\r\n");
}

// The same German line arrives in every form a file may have on disk.
TEST(LanguageFileReading, AcceptsEveryEncodingAndLineEnd)
{
    const std::string utf8Line = "[Main.cbClear5]         |&Löschen| Alle Daten löschen |";
    const std::string cp1252Line = text::Utf8ToCp1252(utf8Line);
    const std::string header = "[ObjektName]            |Bezeichnung|ToolTip|";
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"Windows-1252, CR LF", header + "\r\n" + cp1252Line + "\r\n"},
        {"Windows-1252, LF", header + "\n" + cp1252Line + "\n"},
        {"Windows-1252, CR", header + "\r" + cp1252Line + "\r"},
        {"Windows-1252, no last line end", header + "\r\n" + cp1252Line},
        {"UTF-8, LF", header + "\n" + utf8Line + "\n"},
        {"UTF-8 with BOM, CR LF", "\xEF\xBB\xBF" + header + "\r\n" + utf8Line + "\r\n"},
    };
    for (const Case& c : cases) {
        const LangTable table(LanguageFileLines(c.bytes));
        EXPECT_EQ(table.size(), 2u) << c.name;
        EXPECT_EQ(table.LangItem("[Main.cbClear5]"), "&Löschen| Alle Daten löschen ") << c.name;
    }
}

TEST(LangItem, FindsTheCaptionAndTooltipByTheRules)
{
    const LangTable table({
        "[ObjectName]            |Caption|ToolTip|",
        "[Main.cbStart]          |First|tip one|",
        "[Main.cbStart]          |Second|tip two|",
        "[Main.lbNoPipe]         no fields here",
        "[Main.lbNoPipe]         |Later|found|",
        "[Main.lbEmpty]          |",
        "[Main.lbOther]          |mentions [Main.lbHidden] in its text|x|",
        "[Main.lbHidden]         |Own line|y|",
        "[Main.cbPipe]           |Cap|a|b|",
        "[MAIN.LBCASE]           |Upper|u|",
    });
    struct Case {
        const char* line;
        const char* expected;
    } cases[] = {
        {"[Main.cbStart]", "First|tip one"},           // the first line in the file wins
        {"[Main.cbStart]       |ignored|", "First|tip one"},  // only the key of the line counts
        {"[Main.lbNoPipe]", "Later|found"},            // a match without "|" is passed over
        {"[Main.lbEmpty]", ""},                        // "|" is the line's last character
        {"[Main.lbHidden]", "mentions [Main.lbHidden] in its text|x"},  // keys match anywhere in a line
        {"[Main.cbPipe]", "Cap|a|b"},                  // a tooltip may hold "|"
        {"[main.lbcase]", "Upper|u"},                  // case does not matter
        {"[Main.lbMissing]", ""},
        {"no key at all", ""},
        {"[Main.cbStart", ""},                         // no closing "]"
    };
    for (const Case& c : cases)
        EXPECT_EQ(table.LangItem(c.line), c.expected) << c.line;
}

TEST(LangItem, DropsAWholeLastCharacterOfAMalformedLine)
{
    // A line whose last character is not "|" loses that character, never a
    // part of it.
    const LangTable table({"[Main.lbX]               |Temperatur in °"});
    EXPECT_EQ(table.LangItem("[Main.lbX]"), "Temperatur in ");
}
