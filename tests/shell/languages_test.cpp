// Writing, listing, choosing and loading the language files.

#include <filesystem>
#include <gtest/gtest.h>

#include "platform/SettingsStore.h"
#include "platform/Text.h"
#include "shell/Language.h"
#include "shell/Languages.h"
#include "support/TestSupport.h"

using namespace shell;
using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

namespace {

// The version SaveLang compares with the one in the settings; a different value rewrites both
// files (see RewritesTheFilesOnlyWhenNeeded).
constexpr const char* kVersion = "2.20";

// A program folder of its own, a settings store, the options and string
// tables of one main window.
class LanguageTest : public ::testing::Test {
protected:
    // CurrentTable is returned by reference and shared by every test in the process; resetting it
    // keeps one test's loaded language out of the next.
    void TearDown() override { Language::CurrentTable() = LangTable(); }

    // Language files are named Base() + name + ".lng", so the name is the part between the last
    // two dots.
    std::string Base() const { return dir.file("prog/varomet."); }
    std::string File(const std::string& language) const { return Base() + language + ".lng"; }
    void WriteLanguage(const std::string& language, const std::vector<std::string>& lines)
    {
        WriteFileBytes(File(language), LanguageFileBytes("[H]", lines));
    }
    // Slots 2 to 16 of the language menu hold the listed files, which is fifteen slots; hidden
    // slots are skipped.
    std::vector<std::string> ListedLanguages() const
    {
        std::vector<std::string> listed;
        for (int slot = 2; slot <= 16; ++slot)
            if (options.menus.Item(menu::mnLang, slot).visible)
                listed.push_back(options.menus.Item(menu::mnLang, slot).caption);
        return listed;
    }
    std::vector<int> TickedLanguages() const
    {
        std::vector<int> ticked;
        for (int index : options.menus.Indexes(menu::mnLang))
            if (options.menus.Checked(menu::mnLang, index))
                ticked.push_back(index);
        return ticked;
    }
    // The order matters: SaveLang writes the files, ChkLang lists them in the menu, and LoadLang
    // can only tick a language that is already listed.
    void StartUp(const std::string& iniStartLanguage)
    {
        options.IniStartLanguage = iniStartLanguage;
        languages.SaveLang(kVersion);
        languages.ChkLang();
        languages.LoadLang();
    }

    // Members are built in declaration order: store uses dir, settings uses store, and languages
    // uses the three members before it.
    testsupport::TempDir dir;
    platform::SettingsStore store{dir.file("config/registry")};
    ShellSettings settings{store};
    MainOptions options;
    StringLists lists;
    Languages languages{options, settings, lists, Base()};
    // Runs last among the members, so the prog folder exists before any test body but only after
    // Languages has been constructed.
    bool prepared = [this] { return std::filesystem::create_directories(dir.path() / "prog"); }();
};

} // namespace

TEST_F(LanguageTest, FirstStartOnAGermanSystemSpeaksGerman)
{
    StartUp("Deutsch");

    EXPECT_EQ(ReadFileBytes(File("English")), Language::EnglishFileBytes());
    // The German file is written in Windows-1252, so it is converted before its header is
    // compared.
    EXPECT_EQ(text::Cp1252ToUtf8(ReadFileBytes(File("Deutsch"))).substr(0, 12), "[ObjektName]");
    EXPECT_EQ(settings.Get("Version"), kVersion);
    // English has the menu's first item, so its file is not listed again.
    EXPECT_EQ(ListedLanguages(), (std::vector<std::string>{"Deutsch"}));
    EXPECT_TRUE(options.menus.Item(menu::mnLang, 1).visible);
    // Deutsch is the only listed file, so it fills slot 2.
    EXPECT_EQ(TickedLanguages(), std::vector<int>{2});
    EXPECT_EQ(options.Language, "Deutsch");
    EXPECT_EQ(lists[strMsg::Note], "HINWEIS");
    EXPECT_EQ(languages.Texts().msgNote, "HINWEIS");
    EXPECT_EQ(lists[strStates::SerialError], "Error in serial number!");
}

TEST_F(LanguageTest, FirstStartOnAnEnglishSystemKeepsTheBuiltInTexts)
{
    StartUp("");
    EXPECT_EQ(options.Language, "English");
    EXPECT_EQ(TickedLanguages(), std::vector<int>{0});
    EXPECT_EQ(lists[strMsg::Note], "NOTE");
    // An English start loads no table, so charts opened later get no language applied.
    EXPECT_TRUE(Language::CurrentTable().empty());
}

TEST_F(LanguageTest, AStoredLanguageWinsOverTheStartLanguage)
{
    // The stored name is matched whatever its letter case.
    settings.Save("Language", "ENGLISH");
    languages.SaveLang(kVersion);
    // Written after SaveLang, with the version unchanged, so nothing overwrites the edit before
    // LoadLang runs.
    WriteLanguage("English", {"[All.strMsg.01]         |EDITED||"});
    languages.ChkLang();
    options.IniStartLanguage = "Deutsch";
    languages.LoadLang();
    // A stored English keeps the built-in texts without reading the file ...
    EXPECT_EQ(lists[strMsg::Note], "NOTE");

    // ... while choosing it from the menu reads the edited file.
    options.menus.UncheckAll(menu::mnLang);
    languages.SetLang("&English");
    EXPECT_EQ(lists[strMsg::Note], "EDITED");
    EXPECT_EQ(TickedLanguages(), std::vector<int>{0});
}

TEST_F(LanguageTest, EnglishWithoutItsFileRestoresTheBuiltInTexts)
{
    StartUp("Deutsch");
    ASSERT_EQ(lists[strMsg::Note], "HINWEIS");
    // A non-empty field set by hand shows that falling back restores the empty built-in value as
    // well.
    lists.SetItem(ListId::InfoLanguage, InfoLanguage::TranslatorContact, "jemand@example.org");
    std::filesystem::remove(File("English"));

    options.menus.UncheckAll(menu::mnLang);
    languages.SetLang("&English");
    EXPECT_EQ(lists[strMsg::Note], "NOTE");
    EXPECT_EQ(lists[InfoLanguage::TranslatorContact], "");
    EXPECT_EQ(TickedLanguages(), std::vector<int>{0});
    // Without the file, SetLang installs the built-in table instead, so CurrentTable is no longer
    // empty.
    EXPECT_FALSE(Language::CurrentTable().empty());  // charts opened now get English too
}

TEST_F(LanguageTest, AMissingLanguageTicksEnglishAndChangesNoText)
{
    StartUp("Deutsch");
    std::filesystem::remove(File("Deutsch"));
    options.menus.UncheckAll(menu::mnLang);
    // The missing file ticks English, but the texts stay German and the current table is emptied.
    languages.SetLang("Deutsch");
    EXPECT_EQ(TickedLanguages(), std::vector<int>{0});
    EXPECT_EQ(lists[strMsg::Note], "HINWEIS");
    EXPECT_TRUE(Language::CurrentTable().empty());
}

TEST_F(LanguageTest, ANameThatIsNoLanguageFileCountsAsMissing)
{
    StartUp("Deutsch");
    // Neither a name that leads out of the folder nor a file this large is read as a language.
    WriteFileBytes(File("Riesig"), std::string(5 * 1024 * 1024, 'x'));
    for (const char* name : {"../prog/varomet.Deutsch", "Riesig"}) {
        options.menus.UncheckAll(menu::mnLang);
        languages.SetLang(name);
        EXPECT_EQ(TickedLanguages(), std::vector<int>{0}) << name;
        EXPECT_TRUE(Language::CurrentTable().empty()) << name;
    }
}

TEST_F(LanguageTest, TicksTheLanguageByItsExactName)
{
    WriteLanguage("Altdeutsch", {"[All.strMsg.01]         |ALT||"});
    WriteLanguage("Deutsch", {"[All.strMsg.01]         |NEU||"});
    languages.ChkLang();
    ASSERT_EQ(ListedLanguages(), (std::vector<std::string>{"Altdeutsch", "Deutsch"}));
    options.menus.UncheckAll(menu::mnLang);
    // The file is found regardless of letter case and slot 3 is ticked, yet options.Language keeps
    // the spelling that was passed in.
    languages.SetLang("deutsch");  // a stored name in other letter case finds the file
    EXPECT_EQ(TickedLanguages(), std::vector<int>{3});
    EXPECT_EQ(lists[strMsg::Note], "NEU");
    EXPECT_EQ(options.Language, "deutsch");
}

TEST_F(LanguageTest, ListsFilesSortedWithTheNameBetweenTheLastTwoDots)
{
    // A base path with dots of its own: listing takes the name between the last two dots, matches
    // the prefix and the extension regardless of letter case, and skips other prefixes, a file
    // with no name part, other extensions and folders.
    Languages dotted(options, settings, lists, dir.file("prog/my.prog."));
    for (const char* name : {"my.prog.Zulu.lng", "my.prog.Francais.lng", "MY.PROG.Dansk.LNG", "other.Italiano.lng",
                             "my.prog.lng", "my.prog.Notes.txt"})
        WriteFileBytes(dir.path() / "prog" / name, "x");
    std::filesystem::create_directory(dir.path() / "prog" / "my.prog.Folder.lng");
    dotted.ChkLang();
    EXPECT_EQ(ListedLanguages(), (std::vector<std::string>{"Dansk", "Francais", "Zulu"}));
}

TEST_F(LanguageTest, ListsFifteenLanguagesAtMost)
{
    // Twenty files, of which only the first fifteen in sorted order fit the menu.
    for (char c = 'A'; c <= 'T'; ++c)
        WriteLanguage(std::string("Lang") + c, {"x"});
    languages.ChkLang();
    const auto listed = ListedLanguages();
    ASSERT_EQ(listed.size(), 15u);
    EXPECT_EQ(listed.front(), "LangA");
    EXPECT_EQ(listed.back(), "LangO");
}

TEST_F(LanguageTest, RewritesTheFilesOnlyWhenNeeded)
{
    // Saved converts to true when both files were written.
    ASSERT_TRUE(languages.SaveLang(kVersion));
    WriteLanguage("Deutsch", {"[All.strMsg.01]         |MEINS||"});
    const std::string edited = ReadFileBytes(File("Deutsch"));

    // The same version and non-empty files leave the user's edit in place.
    ASSERT_TRUE(languages.SaveLang(kVersion));
    EXPECT_EQ(ReadFileBytes(File("Deutsch")), edited) << "a user's edits survive";

    // An empty English file makes SaveLang rewrite both files.
    WriteFileBytes(File("English"), "");
    ASSERT_TRUE(languages.SaveLang(kVersion));
    EXPECT_NE(ReadFileBytes(File("Deutsch")), edited) << "an empty file rewrites both";

    WriteLanguage("Deutsch", {"[All.strMsg.01]         |MEINS||"});
    ASSERT_TRUE(languages.SaveLang("2.21"));
    EXPECT_NE(ReadFileBytes(File("Deutsch")), edited) << "a new version rewrites both";
    EXPECT_EQ(settings.Get("Version"), "2.21");
}

TEST_F(LanguageTest, RemovesFilesOfTheOlderNaming)
{
    // Files of the older naming put "lng." before the name; a file of at least two bytes is
    // removed.
    WriteFileBytes(Base() + "lng.English", "old file");
    WriteFileBytes(Base() + "lng.Deutsch", "x");  // shorter than two bytes: kept
    languages.SaveLang(kVersion);
    EXPECT_FALSE(std::filesystem::exists(Base() + "lng.English"));
    EXPECT_TRUE(std::filesystem::exists(Base() + "lng.Deutsch"));
}

TEST_F(LanguageTest, StoresTheVersionOnlyAfterBothFilesWereWritten)
{
    // The program folder lies under a regular file: nothing can be written.
    WriteFileBytes(dir.path() / "blocked", "a file");
    // The base path lies below a regular file, so neither file can be created.
    Languages blocked(options, settings, lists, dir.file("blocked/varomet."));
    const Languages::Saved result = blocked.SaveLang(kVersion);
    EXPECT_FALSE(result.files);
    EXPECT_FALSE(result.files.error.empty());
    // The version is not stored, so the next start tries writing the files again.
    EXPECT_FALSE(settings.Find("Version"));
}

TEST_F(LanguageTest, SetLabelsRebuildsTheSchedulerTextWhileTheTimerIsOn)
{
    int calls = 0;
    // SetLabels calls the hook only while item 0 of the timer menu is checked.
    languages.SetTimerNextHook([&calls] { ++calls; });
    languages.SetLabels();
    EXPECT_EQ(calls, 0);
    options.menus.SetChecked(menu::mnTimer, 0, true);
    languages.SetLabels();
    EXPECT_EQ(calls, 1);
}
