// The German language table the program carries and writes beside itself.

#include <gtest/gtest.h>
#include <set>

#include "platform/Text.h"
#include "shell/Language.h"
#include "shell/Languages.h"
#include "german_table_support.h"

using namespace shell;

namespace {

// The key is the first kLangKeyWidth characters of a line, with blanks trimmed; substr also
// accepts a shorter line and then takes all of it.
std::string KeyOf(const std::string& line)
{
    return text::TrimBlanks(line.substr(0, kLangKeyWidth));
}

} // namespace

TEST(GermanTable, IsWindows1252WithCrLfInTheWritersOrder)
{
    const std::string bytes = shelltest::GermanTableBytes();
    ASSERT_FALSE(bytes.empty());
    // Valid UTF-8 would mean the umlauts were stored as multi-byte sequences rather than as single
    // bytes.
    EXPECT_FALSE(text::IsValidUtf8(bytes));  // umlauts are single bytes
    // None of these byte values may occur anywhere in the table.
    for (unsigned char unassigned : {0x81, 0x8D, 0x8F, 0x90, 0x9D})
        EXPECT_EQ(bytes.find(static_cast<char>(unassigned)), std::string::npos);

    std::vector<std::string> lines;
    std::size_t start = 0;
    // Splits at each CR LF and converts each line, without its terminator, to UTF-8. Afterwards
    // start is one past the last CR LF.
    for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text::Cp1252ToUtf8(bytes.substr(start, end - start)));
    // Any bytes after the last CR LF leave start short of the size.
    EXPECT_EQ(start, bytes.size()) << "the last line ends with CR LF";
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), GermanHeaderLine());

    // Entries are every line but the first, the header.
    const std::vector<std::string> entries(lines.begin() + 1, lines.end());
    for (const std::string& line : entries) {
        EXPECT_EQ(line.find('\r'), std::string::npos) << line;
        EXPECT_EQ(line.find('\n'), std::string::npos) << line;
        EXPECT_EQ(line.find("Ã"), std::string::npos) << "doubly encoded: " << line;
        // Each entry has a key field exactly kLangKeyWidth characters wide, then a '|', and it
        // also ends in '|'.
        ASSERT_GT(line.size(), kLangKeyWidth) << line;
        EXPECT_EQ(line[kLangKeyWidth], '|') << line;
        EXPECT_EQ(line.back(), '|') << line;
    }
    // Re-encoding gives the same bytes: every text is Windows-1252.
    EXPECT_EQ(LanguageFileBytes(GermanHeaderLine(), entries), bytes);
}

// The expected keys are those of both built-in tables, main and plot, without the separator lines.
TEST(GermanTable, HasEveryBuiltInKeyButTheSeparators)
{
    std::set<std::string> expected;
    for (const auto* lines : {&Language::LangDefMain(), &Language::LangDefPlot()})
        for (const Language::LangLine& line : *lines)
            if (!line.IsSeparator())
                expected.insert(line.key);

    const auto lines = LanguageFileLines(shelltest::GermanTableBytes());
    // A multiset keeps duplicates. Comparing the distinct keys checks that the sets match, and
    // comparing the sizes catches a key given twice: the sets would still match, but the multiset
    // would be one larger.
    std::multiset<std::string> keys;
    // Starts at 1 to skip the header line.
    for (std::size_t i = 1; i < lines.size(); ++i)
        keys.insert(KeyOf(lines[i]));
    EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()), expected);
    EXPECT_EQ(keys.size(), expected.size()) << "no key twice";
}

TEST(GermanTable, TranslatesEveryTextAsPromised)
{
    const LangTable german(LanguageFileLines(shelltest::GermanTableBytes()));
    struct Case {
        const char* key;
        const char* fields;
    } quoted[] = {
        {"[Main.cbClear5]", "Lö&schen| Alle Daten im Datenlogger löschen und aktuelle Datum/Zeit setzen. "},
        {"[Main.mnOptions.01]", "&Sprache (Language) ...|"},
        {"[Plot.lbWait]", " Bitte warten ... |"},
        {"[Main.opInterval300]", "&5 Minuten|"},
        {"[All.strFormat.01]", "ddd, dd.mm.yyyy|"},
        {"[All.strFormat.02]", "Long Time|"},
        {"[All.strMsg.01]", "HINWEIS|"},
        {"[All.strMsg.02]", "FEHLER|"},
        {"[All.strMsg.03]", "ACHTUNG|"},
        {"[All.InfoLanguage.02]", "Deutsch|"},
        {"[All.InfoLanguage.03]", "1.27  •  01.07.2015|"},
        {"[All.strStates.07]", "Error in serial number!|"},  // stays English
    };
    // LangItem returns the fields after the key: the caption, '|', then the tooltip.
    // "[All.strMsg.01]" gives "HINWEIS|", a caption with an empty tooltip.
    for (const Case& c : quoted)
        EXPECT_EQ(german.LangItem(c.key), c.fields) << c.key;

    // Everything else is translated: no caption or tooltip is the English one,
    // except words the two languages share.
    const std::set<std::string> shared = {"Version", "Offset", "°C", "g/m³", "Status:", "Start:", "&Start",
                                          "...", "&Ok", "Long Time", "&Logger", "T&imer", "ZA-Duravuri",
                                          "Error in serial number!", ""};
    for (const auto* lines : {&Language::LangDefMain(), &Language::LangDefPlot()}) {
        for (const Language::LangLine& line : *lines) {
            if (line.IsSeparator())
                continue;
            const std::string fields = german.LangItem(line.key);
            // Only the first '|' divides caption from tooltip, so the tooltip is everything after
            // it.
            const std::size_t pipe = fields.find('|');
            ASSERT_NE(pipe, std::string::npos) << line.key;
            const std::string caption = fields.substr(0, pipe), tooltip = fields.substr(pipe + 1);
            // The shared set includes "", so an empty English caption or tooltip need not differ
            // in German.
            if (!shared.contains(line.caption)) {
                EXPECT_NE(caption, line.caption) << line.key;
            }
            if (!shared.contains(line.tooltip)) {
                EXPECT_NE(tooltip, line.tooltip) << line.key;
            }
            // A German tooltip must be empty exactly where the English one is.
            EXPECT_EQ(tooltip.empty(), line.tooltip.empty()) << line.key;
        }
    }
}
