// The per-logger action log: file names, the fixed columns byte for byte,
// and where the entries go.

#include <gtest/gtest.h>

#include "logger/core/ActionLog.h"
#include "platform/SmallServices.h"
#include "platform/Text.h"
#include "support/TestSupport.h"

using namespace logger;

namespace {

// One fixed moment for every entry below, so each expected line can spell out the date and time in
// full.
const vb::OleDate kWhen = vb::DateSerial(2026, 12, 6) + vb::TimeSerial(15, 20, 7);

// An entry is the keyword, the date and time as year.month.day hour:minute:second, the user padded
// or cut to 16 characters, and the device ID, ending in CR LF. The expected strings pin every
// column byte for byte.
TEST(ActionLogTest, AnEntryIsFixedColumnsInWindows1252)
{
    struct Case {
        const char* what;
        std::string_view keyword;
        std::string user, deviceId;
        std::string expected;
    };
    // A 20-character user keeps only its first 16 characters. The third ID goes in as UTF-8 and is
    // expected back in Windows-1252, with its leading and trailing blanks kept. An empty ID still
    // ends with the ID label and the line end.
    const Case cases[] = {
        {"short user padded", ActionLog::kConnect, "anna", "Cellar",
         "CONNECT:     2026.12.06 15:20:07   USER: anna               ID: Cellar\r\n"},
        {"long user cut at 16", ActionLog::kStop, "administrator_of_lab", "Cellar",
         "STOP:        2026.12.06 15:20:07   USER: administrator_of   ID: Cellar\r\n"},
        {"device ID kept with its blanks", ActionLog::kClearData, "anna", " K\xc3\xbchlraum 2  ",
         "CLEAR DARA:  2026.12.06 15:20:07   USER: anna               ID:  K\xfchlraum 2  \r\n"},
        {"empty ID", ActionLog::kDisconnect, "anna", "",
         "DISCONNECT:  2026.12.06 15:20:07   USER: anna               ID: \r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ActionLog::Entry(c.keyword, kWhen, c.user, c.deviceId, vb::RegionalFormat::English()), c.expected)
            << c.what;
    // Every keyword is 13 characters wide, so the date starts in the same column whatever the
    // action.
    for (std::string_view keyword : {ActionLog::kConnect, ActionLog::kDisconnect, ActionLog::kStart, ActionLog::kStop,
                                     ActionLog::kDownload, ActionLog::kError, ActionLog::kClearData})
        EXPECT_EQ(keyword.size(), 13U) << keyword;
}

TEST(ActionLogTest, TheFileIsNamedByTypeAndACleanedSerial)
{
    // The name is folder, type, an underscore, the cleaned serial and .TXT. An inner blank becomes
    // an underscore, so A 12 gives A_12.
    EXPECT_EQ(ActionLog::FileName("/logs/", "REZ500", "A 12"), "/logs/REZ500_A_12.TXT");
    // Outer blanks are trimmed first, so they leave no underscores behind.
    EXPECT_EQ(ActionLog::FileName("/logs/", "REZ128", "  0815X "), "/logs/REZ128_0815X.TXT");
    // Slashes are dropped and dots stay, so the name holds no folder part: ../../etc/x becomes
    // ....etcx.
    EXPECT_EQ(ActionLog::FileName("/logs/", "REZ500", "../../etc/x"), "/logs/REZ500_....etcx.TXT");
    // A serial of just two dots is left empty, which gives REZ500_.TXT.
    EXPECT_EQ(ActionLog::FileName("/logs/", "REZ500", ".."), "/logs/REZ500_.TXT");
}

TEST(ActionLogTest, EntriesAreAppendedToTheLoggersFileInAFolderMadeForThem)
{
    testsupport::TempDir dir;
    // Write has to create both missing levels and supply the separator itself.
    const std::string folder = (dir.path() / "a" / "b").string();  // missing, without "/" at its end
    const auto write = [&](std::string_view keyword, bool blank) {
        // The folder is passed with blanks around it, which must not matter. Only the first call
        // passes true as the record's last field, and only before that entry does the expected
        // file hold an extra CR LF.
        return ActionLog::Write("  " + folder + "  ", {keyword, "REZ128", "0815X", "Lab", blank}, kWhen,
                                vb::RegionalFormat::English());
    };
    ASSERT_TRUE(write(ActionLog::kConnect, true));
    ASSERT_TRUE(write(ActionLog::kStart, false));
    ASSERT_TRUE(write(ActionLog::kDisconnect, false));
    // Write takes the user from the login name, so the expected text is built from that name,
    // padded to 16.
    const std::string user = text::PadRight(mUserName::UserName(), 16);
    const std::string tail = "2026.12.06 15:20:07   USER: " + user + "   ID: Lab\r\n";
    // Three writes go into one file named from type and serial, each appended after the last.
    EXPECT_EQ(testsupport::ReadFileBytes(dir.path() / "a" / "b" / "REZ128_0815X.TXT"),
              "\r\nCONNECT:     " + tail + "START:       " + tail + "DISCONNECT:  " + tail);
}

TEST(ActionLogTest, WithoutALogFolderNothingIsWritten)
{
    testsupport::TempDir dir;
    // An empty or blank folder means no log, and that still counts as success.
    for (const char* folder : {"", "   "})
        EXPECT_TRUE(ActionLog::Write(folder, {ActionLog::kConnect, "REZ500", "A1", "X", true}, kWhen,
                                     vb::RegionalFormat::English()));
    // PrepareFolder gives an empty path for a blank folder.
    EXPECT_EQ(ActionLog::PrepareFolder("   "), "");
}

TEST(ActionLogTest, AFolderThatCannotBeWrittenIsReportedNotThrown)
{
    testsupport::TempDir dir;
    // A plain file where the folder's parent should be makes creating the folder fail.
    testsupport::WriteFileBytes(dir.path() / "plain", "x");
    const platform::IoResult result =
        ActionLog::Write((dir.path() / "plain" / "log").string(), {ActionLog::kConnect, "REZ500", "A1", "X", true},
                         kWhen, vb::RegionalFormat::English());
    // The failure comes back as a false result that carries a message, not as an exception.
    EXPECT_FALSE(result);
    EXPECT_FALSE(result.error.empty());
}

} // namespace
