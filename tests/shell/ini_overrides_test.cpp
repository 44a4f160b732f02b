// The administrator's INI file over the user's settings.

#include <gtest/gtest.h>

#include "platform/qt/Ui.h"
#include "shell/IniOverrides.h"
#include "shell/RegistrySettings.h"
#include "support/TestSupport.h"

using namespace shell;

namespace {

// Each test installs the scripted UI, so message boxes are recorded and answered from the test's
// queue. TearDown removes it again.
class IniTest : public ::testing::Test {
protected:
    void SetUp() override { platform::SetUi(&ui); }
    void TearDown() override { platform::SetUi(nullptr); }

    // Every file starts with the [Program] section header and uses CR LF line ends; body supplies
    // the key lines.
    void WriteIni(const std::string& body) { testsupport::WriteFileBytes(ini, "[Program]\r\n" + body); }

    testsupport::TempDir dir;
    // Initialised from dir, which is declared before it, so the temporary folder exists first.
    std::string ini = dir.file("varomet.ini");
    platform::ScriptedUi ui;
    MainOptions options;
    StringLists lists;
};

} // namespace

TEST_F(IniTest, ALockedDataFolderIsTakenWithOrWithoutQuotes)
{
    // The bare path and the quoted path with a trailing slash must both give the same locked path,
    // ending in exactly one slash.
    for (const std::string& written : {dir.file("Daten"), "\"" + dir.file("Daten") + "/\""}) {
        // Gives the folder a file so that it exists.
        testsupport::WriteFileBytes(dir.path() / "Daten" / "old.rez", "x");
        // Blanks around '=' and around values are dropped, and the quotes around LogPath are
        // removed.
        WriteIni("LockedDataPath = " + written + "\r\nLogPath=\"/var/log/rez\"\r\nIssuanceList=  /srv/ausgabe  \r\n");
        MainOptions o;
        ChkINI(ini, o, lists);
        EXPECT_TRUE(o.DataPathLocked) << written;
        EXPECT_EQ(o.Ini.LockedDataPath, dir.file("Daten") + "/") << written;
        EXPECT_EQ(o.Ini.LogPath, "/var/log/rez");
        EXPECT_EQ(o.Ini.IssuanceList, "/srv/ausgabe");

        // The lock then forces ckDir on, disables the control and sets tDir to the locked path.
        ApplyDataFolderLock(o);
        EXPECT_TRUE(o.ckDir);
        EXPECT_FALSE(o.ckDirEnabled);
        EXPECT_EQ(o.tDir, dir.file("Daten") + "/");
    }
    // A reachable folder raises no message box.
    EXPECT_TRUE(ui.Questions().empty());
}

TEST_F(IniTest, AFolderNotYetMadeOnAReachablePlaceIsLocked)
{
    // The folder does not exist yet, but its place is inside the temporary tree, so it is locked
    // anyway and gets a trailing slash.
    WriteIni("LockedDataPath=" + dir.file("neu/Daten"));
    ChkINI(ini, options, lists);
    EXPECT_TRUE(options.DataPathLocked);
    EXPECT_EQ(options.Ini.LockedDataPath, dir.file("neu/Daten/"));
}

TEST_F(IniTest, AnUnreachableFolderIsReportedAndLeavesTheDataFolderFree)
{
    // A plain file named "file" makes "file/Daten" impossible; the second case is a drive-letter
    // path, which this file system cannot reach.
    testsupport::WriteFileBytes(dir.path() / "file", "not a folder");
    for (const std::string& folder : {dir.file("file/Daten"), std::string("D:\\Daten")}) {
        WriteIni("LockedDataPath=" + folder + "\r\nStartLanguage=Deutsch\r\nLogPath=/var/log/rez\r\n");
        // One Ok is queued for each case, for the error box.
        ui.AnswerMsg(platform::MsgResult::Ok);
        MainOptions o;
        ChkINI(ini, o, lists);
        EXPECT_FALSE(o.DataPathLocked) << folder;
        EXPECT_EQ(o.Ini.LockedDataPath, "") << folder;
        // Reading stops at the unreachable folder, so LogPath and StartLanguage, which come after
        // it, stay empty.
        EXPECT_EQ(o.Ini.LogPath, "") << "the rest of the file is not read";
        EXPECT_EQ(o.IniStartLanguage, "");

        ApplyDataFolderLock(o);
        EXPECT_TRUE(o.ckDirEnabled);
        ASSERT_FALSE(ui.Questions().empty());
        const auto& question = ui.Questions().back();
        // The message names the path with a slash appended, between doubled single quotes.
        EXPECT_EQ(question.text.toStdString(), "  INI:  LockedDataPath ''" + folder + "/'' not found!  ");
        EXPECT_EQ(question.title, " ERROR");
        EXPECT_EQ(question.style, platform::MsgStyle::Critical);
    }
    // Every queued answer was used, so each case showed exactly one box.
    EXPECT_EQ(ui.Unanswered(), 0);
}

TEST_F(IniTest, TheStartLanguageIsKeptUnlessTheFileNamesOne)
{
    options.IniStartLanguage = "Deutsch";
    options.Language = "Deutsch";
    // A blank value leaves the language set earlier in place.
    WriteIni("StartLanguage=   \r\n");
    ChkINI(ini, options, lists);
    EXPECT_EQ(options.IniStartLanguage, "Deutsch");

    // The quotes are kept, and the value also becomes the current Language.
    WriteIni("StartLanguage= \"Francais\" \r\n");  // not stripped of quotes
    ChkINI(ini, options, lists);
    EXPECT_EQ(options.IniStartLanguage, "\"Francais\"");
    EXPECT_EQ(options.Language, "\"Francais\"");
}

TEST_F(IniTest, CsvOptionsOverrideTheSettings)
{
    // In the first case the value """ loses its outer quotes and leaves one quote as the
    // qualifier. DecimalComma=2 leaves the comma as it was. A file without CSV keys keeps the
    // qualifier and the separator but turns the decimal comma off.
    struct Case {
        const char* body;
        const char* qualifier;
        const char* separator;
        bool decimalComma;
    } cases[] = {
        {"CSV.PreSuffix=\"\"\"\r\nCSV.Separator=\";\"\r\nCSV.DecimalComma=1\r\n", "\"", ";", true},
        {"CSV.PreSuffix=\"\"\r\nCSV.Separator=\"\"\"\r\nCSV.DecimalComma=0\r\n", "", "\"", false},
        {"CSV.PreSuffix= ~ \r\nCSV.DecimalComma=2\r\n", "~", "|", true},  // 2 leaves the decimal comma
        {"LogPath=/var/log/rez\r\n", "*", "|", false},  // no CSV keys: the comma goes off
    };
    for (const Case& c : cases) {
        WriteIni(c.body);
        MainOptions o;
        // The preset values show which settings the file changes.
        o.PublicVar.CsvPreSuffix = "*";
        o.PublicVar.CsvSeparator = "|";
        o.PublicVar.CsvDecimalComma = true;
        ChkINIoverwriteReg(ini, o);
        EXPECT_EQ(o.PublicVar.CsvPreSuffix, c.qualifier) << c.body;
        EXPECT_EQ(o.PublicVar.CsvSeparator, c.separator) << c.body;
        EXPECT_EQ(o.PublicVar.CsvDecimalComma, c.decimalComma) << c.body;
    }
}

TEST_F(IniTest, AMissingOrEmptyFileChangesNothing)
{
    options.Ini.LogPath = "/before/";
    options.PublicVar.CsvDecimalComma = true;
    // Runs both readers with no file at all, then again with an empty file.
    ChkINI(ini, options, lists);
    ChkINIoverwriteReg(ini, options);
    testsupport::WriteFileBytes(ini, "");
    ChkINI(ini, options, lists);
    ChkINIoverwriteReg(ini, options);
    EXPECT_EQ(options.Ini.LogPath, "/before/");
    EXPECT_TRUE(options.PublicVar.CsvDecimalComma);
    EXPECT_FALSE(options.DataPathLocked);
}
