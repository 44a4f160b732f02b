/*
 * Checks the INI lookup mFastINI::FastINI against files whose exact bytes are written into a fresh
 * temporary folder. Each table case writes one file, looks up one section and key, and compares
 * the returned text, so line ends, letter case, blanks, comment markers, section switching and
 * text encoding all run through the same path. Separate tests cover a key far down a long file, a
 * missing file, a folder standing where the file should be, and an empty file, which must still
 * exist after the lookup.
 */
#include "platform/mFastINI.h"

#include <filesystem>
#include <gtest/gtest.h>

#include "support/TestSupport.h"

namespace {

// One lookup case: what names the case in failure output, file holds the bytes written to disk,
// and expected is the text FastINI must return, which is "" when the key is not found.
struct IniCase {
    const char* what;
    std::string file;
    const char* section;
    const char* key;
    std::string expected;
};

// Every call gets its own TempDir, so no case can see another case's file; the folder is removed
// when the function returns, after FastINI has read it.
std::string ReadFromFile(const std::string& content, const char* section, const char* key)
{
    testsupport::TempDir dir;
    const std::string path = dir.file("varomet.ini");
    testsupport::WriteFileBytes(path, content);
    return mFastINI::FastINI(path, section, key);
}

} // namespace

TEST(FastINI, LinesSectionsKeysAndValues)
{
    // The expected values fix these rules: section and key compare without regard to case, one
    // blank after = is dropped but a second stays, a key also matches as the tail of a longer key
    // (Path finds /d because the LockedDataPath line comes first), a key line without = returns
    // the whole line minus a leading blank, and a line containing = never switches sections even
    // if it holds brackets.
    const IniCase cases[] = {
        {"CR LF line ends", "[Program]\r\nLogPath=/log\r\n", "Program", "LogPath", "/log"},
        {"LF line ends", "[Program]\nLogPath=/log\n", "Program", "LogPath", "/log"},
        {"CR line ends", "[Program]\rLogPath=/log\r", "Program", "LogPath", "/log"},
        {"last line without line end", "[Program]\r\nLogPath=/log", "Program", "LogPath", "/log"},
        {"empty lines with LF ends", "\n\n[Program]\n\nLogPath=/log\n", "Program", "LogPath", "/log"},
        {"header in lower case", "[program]\r\nLogPath=x\r\n", "Program", "LogPath", "x"},
        {"key in upper case with blanks round =", "[PROGRAM]\r\nLOGPATH = x\r\n", "Program", "LogPath", "x"},
        {"only one blank after = is skipped", "[Program]\r\nLogPath =  x\r\n", "Program", "LogPath", " x"},
        {"trailing blanks and quotes stay", "[Program]\r\nCSVSep=\";\" \r\n", "Program", "CSVSep", "\";\" "},
        {"comment lines never match", "[Program]\r\n;LogPath=a\r\n   'LogPath=b\r\nLogPath=c\r\n", "Program", "LogPath", "c"},
        {"a commented header changes nothing", "[Program]\r\n;[Other]\r\nLogPath=x\r\n", "Program", "LogPath", "x"},
        {"blank then apostrophe cuts", "[Program]\r\nIssuanceList=/issue 'remark\r\n", "Program", "IssuanceList", "/issue"},
        {"apostrophe then blank cuts", "[Program]\r\nLogPath=/log' remark\r\n", "Program", "LogPath", "/log"},
        {"both markers keep the whole value", "[Program]\r\nLanguage='Deutsch' 'remark\r\n", "Program", "Language", "'Deutsch' 'remark"},
        {"key is the tail of another key", "[Program]\r\nLockedDataPath=/d\r\nPath=/p\r\n", "Program", "Path", "/d"},
        {"key line without =", "[Program]\r\nLogPath some words\r\n", "Program", "LogPath", "LogPath some words"},
        {"key line without = and a leading blank", "[Program]\r\n LogPath x\r\n", "Program", "LogPath", "LogPath x"},
        {"key after another section header", "[Program]\r\n[Other]\r\nLogPath=x\r\n", "Program", "LogPath", ""},
        {"second header of the same section", "[Program]\r\n[Other]\r\nLogPath=x\r\n[Program]\r\nLogPath=y\r\n", "Program", "LogPath", "y"},
        {"a line with = never switches sections", "[Program]\r\nNote=[Other]\r\nLogPath=x\r\n", "Program", "LogPath", "x"},
        {"key outside any section", "LogPath=x\r\n[Program]\r\n", "Program", "LogPath", ""},
        {"Windows-1252 value", "[Program]\r\nLogPath=/M\xFC" "ller\r\n", "Program", "LogPath", "/M\xC3\xBC" "ller"},
        {"UTF-8 with BOM", "\xEF\xBB\xBF[Program]\nLogPath=/M\xC3\xBC" "ller\n", "Program", "LogPath", "/M\xC3\xBC" "ller"},
        {"empty file", "", "Program", "LogPath", ""},
    };
    // The what text is streamed into the failure message, so a failing row is named rather than
    // shown only by its index.
    for (const auto& c : cases)
        EXPECT_EQ(ReadFromFile(c.file, c.section, c.key), c.expected) << c.what;
}

TEST(FastINI, ReadsPastFiveHundredTwelveLines)
{
    std::string content = "[Program]\r\n";
    for (int i = 0; i < 600; ++i)
        content += "Filler" + std::to_string(i) + "=v\r\n";
    content += "LogPath=/far\r\n";
    EXPECT_EQ(ReadFromFile(content, "Program", "LogPath"), "/far");
}

TEST(FastINI, MissingFileGivesEmptyAndIsNotCreated)
{
    testsupport::TempDir dir;
    const std::string path = dir.file("varomet.ini");
    // A missing file gives "", and the check below shows the lookup does not create it.
    EXPECT_EQ(mFastINI::FastINI(path, "Program", "LogPath"), "");
    EXPECT_FALSE(std::filesystem::exists(path));
    // A folder in its place is unreadable as a file, not an error.
    EXPECT_EQ(mFastINI::FastINI(dir.path().string(), "Program", "LogPath"), "");
}

TEST(FastINI, EmptyFileIsLeftInPlace)
{
    testsupport::TempDir dir;
    const std::string path = dir.file("varomet.ini");
    testsupport::WriteFileBytes(path, "");
    EXPECT_EQ(mFastINI::FastINI(path, "Program", "LogPath"), "");
    // An empty file also gives "", and it is still on disk afterwards, so the lookup does not
    // remove it.
    EXPECT_TRUE(std::filesystem::exists(path));
}
