// The options kept in the settings between runs.

#include <cerrno>
#include <gtest/gtest.h>

#include "platform/SettingsStore.h"
#include "shell/Language.h"
#include "shell/LanguageFile.h"
#include "shell/german_table_support.h"
#include "shell/RegistrySettings.h"
#include "shell/StringTables.h"
#include "support/TestSupport.h"

using namespace shell;
using namespace shell::menu;

namespace {

// Default data folder passed to every LoadSet call here; when nothing is stored under DataPath,
// tDir comes back equal to this text.
const std::string kDefaultData = "/home/anna/Dokumente/Daten/";

// Each test gets a fresh temporary folder whose "config/registry" file backs one SettingsStore
// wrapped by one ShellSettings. Store and Loaded both go through that pair, so a later Loaded sees
// what an earlier Store wrote, and values pile up across the steps of one test unless they are
// overwritten.
class SettingsTest : public ::testing::Test {
protected:
    // Starts from a default-constructed MainOptions and lets LoadSet fill it from the settings as
    // they stand now. Each call gives an independent copy, so a test can change one result and
    // still load another to compare.
    MainOptions Loaded()
    {
        MainOptions options;
        LoadSet(settings, options, kDefaultData);
        return options;
    }
    // A failed Save records a fatal failure but only returns from this helper, so the calling test
    // keeps running with whatever was written before the failure.
    void Store(std::initializer_list<std::pair<const char*, const char*>> values)
    {
        for (const auto& [name, value] : values)
            ASSERT_TRUE(settings.Save(name, value));
    }

    // Declared before store because members are built in declaration order and store's path comes
    // from dir.file; reordering these three would hand store a path from an unbuilt folder.
    testsupport::TempDir dir;
    // Built from store, so it must stay declared after it; every Loaded and Store call in the
    // fixture goes through this object.
    platform::SettingsStore store{dir.file("config/registry")};
    ShellSettings settings{store};
};

// Returns the checked indexes of one menu in the order Indexes yields them, empty when none is
// checked. The tests compare whole vectors such as {22, 23}, so that order is part of what they
// check.
std::vector<int> Ticked(const MainOptions& options, std::string_view menuName)
{
    std::vector<int> ticked;
    for (int index : options.menus.Indexes(menuName))
        if (options.menus.Checked(menuName, index))
            ticked.push_back(index);
    return ticked;
}

} // namespace

// With an empty store, every option must come back at its default: a 16,16 window of 992 by 552,
// image size item 4, and no saved axis limits.
TEST_F(SettingsTest, FirstRunGivesTheDefaults)
{
    const MainOptions o = Loaded();
    EXPECT_EQ(o.window.left, 16);
    EXPECT_EQ(o.window.top, 16);
    EXPECT_EQ(o.window.width, 992);
    EXPECT_EQ(o.window.height, 552);
    // Image size item 4 is the one ticked by default, and ImageSizes[4] is "1280*720", the text
    // later written under ImageSize.
    EXPECT_EQ(Ticked(o, mnRes), std::vector<int>{4});
    EXPECT_EQ(o.ImageSizes[4], "1280*720");
    EXPECT_EQ(o.ImageSizes[7], "1920*1080");
    EXPECT_EQ(Ticked(o, mnFile), (std::vector<int>{22, 23}));
    EXPECT_EQ(Ticked(o, mnLine), std::vector<int>{1});
    EXPECT_EQ(Ticked(o, mnChart), (std::vector<int>{1, 11, 22, 25, 26, 27}));
    // YMin and YMax both at -100 with nothing ticked in mnuMin or mnuMax is the state for "no axis
    // limits"; rejected ranges in the axis test end in this same state.
    EXPECT_EQ(o.PublicVar.YMin, -100);
    EXPECT_EQ(o.PublicVar.YMax, -100);
    EXPECT_TRUE(Ticked(o, mnuMin).empty());
    EXPECT_TRUE(Ticked(o, mnuMax).empty());
    EXPECT_EQ(o.LastLoggerType, 0);
    EXPECT_TRUE(o.frameControlVisible);
    EXPECT_FALSE(o.frameControl5Visible);
    EXPECT_EQ(o.interval128, 5);
    EXPECT_EQ(o.mode128, ModeChoice::TH);
    EXPECT_EQ(o.interval500, 60);
    EXPECT_EQ(o.mode500, ModeChoice::TH);
    EXPECT_EQ(Ticked(o, mnLogger), (std::vector<int>{13, 21}));
    EXPECT_TRUE(o.menus.Item(mnLogger, 31).enabled);
    EXPECT_TRUE(o.ckDir);
    EXPECT_TRUE(o.QBshown);
    EXPECT_EQ(Ticked(o, mnTimer), std::vector<int>{12});
    EXPECT_EQ(Ticked(o, mnHour), std::vector<int>{12});
    EXPECT_EQ(o.tDir, kDefaultData);
    EXPECT_EQ(Ticked(o, mnOptions), (std::vector<int>{5, 10}));
    EXPECT_FALSE(o.PublicVar.CsvDecimalComma);
    EXPECT_EQ(o.PublicVar.CsvPreSuffix, "\"");
    EXPECT_EQ(o.PublicVar.CsvSeparator, ",");
}

// Each case writes one setting, loads it, and lists the ticked items of one menu. Out-of-range
// hours are bounded ("30" ticks 23, "-4" and "abc" tick 0), and "7.6" ticks 8. Line thicknesses 0,
// 4 and 70000 tick nothing, while "3" ticks item 2. An image size is matched only in the exact
// "800*600" form.
TEST_F(SettingsTest, BadValuesLeaveTheirOptionsSound)
{
    struct Case {
        const char* name;
        const char* value;
        std::string_view menu;
        std::vector<int> ticked;
    } cases[] = {
        {"TimerHour", "30", mnHour, {23}},
        {"TimerHour", "-4", mnHour, {0}},
        {"TimerHour", "abc", mnHour, {0}},
        {"TimerHour", "7.6", mnHour, {8}},
        {"PrintLineThickness", "0", mnLine, {}},
        {"PrintLineThickness", "4", mnLine, {}},
        {"PrintLineThickness", "70000", mnLine, {}},
        {"PrintLineThickness", "3", mnLine, {2}},
        {"ImageSize", "1280 * 720", mnRes, {}},
        {"ImageSize", "800*600", mnRes, {1}},
        {"TempType", "f", mnChart, {1, 12, 22, 25, 26, 27}},
        {"TempType", "Kelvin", mnChart, {1, 11, 22, 25, 26, 27}},  // neither C nor F: C
        {"TimerInterval", "d", mnTimer, {11}},
        {"TimerInterval", "Q", mnTimer, {12}},  // unknown: weekly
        {"HumiInterpolate", "2", mnChart, {1, 11, 22, 25, 26, 27}},  // neither 0 nor 1: as designed
        {"HumiInterpolate", "0", mnChart, {11, 22, 25, 26, 27}},
        {"WinGUIstyles", "0", mnOptions, {10}},
        {"Update.Check", "0.0", mnOptions, {5, 10}},  // compared as text
        {"CSV.Export", "0", mnLogger, {13}},
        {"ChartDisplay", "1.0", mnLogger, {21}},  // exactly "1" ticks
    };
    // Each case gets its own folder and store instead of the fixture's, so a value written by one
    // case cannot change what the next one loads.
    for (const Case& c : cases) {
        testsupport::TempDir caseDir;
        platform::SettingsStore caseStore(caseDir.file("registry"));
        ShellSettings caseSettings(caseStore);
        ASSERT_TRUE(caseSettings.Save(c.name, c.value));
        MainOptions o;
        LoadSet(caseSettings, o, kDefaultData);
        // The streamed name and value identify which row of the table failed.
        EXPECT_EQ(Ticked(o, c.menu), c.ticked) << c.name << " = " << c.value;
    }
}

// A width of -5 rejects the whole stored rectangle, so left stays 16 even though WinLeft held a
// usable 100. "1e20" is rejected in the same way. Once the width reads "1200.4", all four values
// are taken: 100, 50, 1200 and 700.
TEST_F(SettingsTest, AWindowValueThatIsNoSizeKeepsTheWholeRectangle)
{
    Store({{"WinLeft", "100"}, {"WinTop", "50"}, {"WinWidth", "-5"}, {"WinHeight", "700"}});
    EXPECT_EQ(Loaded().window.left, 16);
    Store({{"WinWidth", "1e20"}});
    EXPECT_EQ(Loaded().window.width, 992);
    Store({{"WinWidth", "1200.4"}});
    const WindowRect rect = Loaded().window;
    EXPECT_EQ((std::vector<int>{rect.left, rect.top, rect.width, rect.height}), (std::vector<int>{100, 50, 1200, 700}));
}

// When YSave is "1", the limits are read: -20..60 sets YMin and YMax, ticks mnuMin item 130,
// mnuMax item 90 and chart item 35.
TEST_F(SettingsTest, AxisLimitsAreReadOnlyWhenSavedAndOnlyAsARange)
{
    Store({{"YSave", "1"}, {"YValueMin", "-20"}, {"YValueMax", "60"}});
    MainOptions o = Loaded();
    EXPECT_EQ(o.PublicVar.YMin, -20);
    EXPECT_EQ(o.PublicVar.YMax, 60);
    EXPECT_EQ(Ticked(o, mnuMin), std::vector<int>{130});
    EXPECT_EQ(Ticked(o, mnuMax), std::vector<int>{90});
    EXPECT_TRUE(o.menus.Checked(mnChart, 35));

    // An equal pair, a reversed pair and a lower limit of -40000 are each refused as a range,
    // leaving both limits at -100 and nothing ticked in mnuMin.
    for (const auto& [min, max] : {std::pair{"60", "60"}, std::pair{"80", "20"}, std::pair{"-40000", "20"}}) {
        Store({{"YValueMin", min}, {"YValueMax", max}});
        o = Loaded();
        EXPECT_EQ(o.PublicVar.YMin, -100) << min << ".." << max;
        EXPECT_EQ(o.PublicVar.YMax, -100) << min << ".." << max;
        EXPECT_TRUE(Ticked(o, mnuMin).empty());
    }

    // Not saved: the limits are not read, and saving leaves the stored ones.
    Store({{"YSave", "0"}, {"YValueMin", "-10"}, {"YValueMax", "50"}});
    // With YSave "0", the stored limits are ignored on load; SaveSet then writes YSave back as "0"
    // and leaves YValueMin and YValueMax as they were stored.
    o = Loaded();
    EXPECT_EQ(o.PublicVar.YMin, -100);
    ASSERT_TRUE(SaveSet(settings, o));
    EXPECT_EQ(settings.Get("YSave"), "0");
    EXPECT_EQ(settings.Get("YValueMin"), "-10");
    EXPECT_EQ(settings.Get("YValueMax"), "50");
}

// An automatic-hide value of "True" counts as on: it ticks logger item 32, disables item 31 and
// unticks it, and keeps QBshown even though LoggerHide is "1". Saving writes the automatic hide as
// "1" and does not bring back the deleted LoggerHide.
TEST_F(SettingsTest, AutomaticHidingTakesOverTheHideItem)
{
    Store({{"LoggerAutoHide", "True"}, {"LoggerHide", "1"}});
    MainOptions o = Loaded();
    EXPECT_TRUE(o.menus.Checked(mnLogger, 32));
    EXPECT_FALSE(o.menus.Item(mnLogger, 31).enabled);
    EXPECT_FALSE(o.menus.Checked(mnLogger, 31));
    EXPECT_TRUE(o.QBshown);
    ASSERT_TRUE(settings.Delete("LoggerHide"));
    ASSERT_TRUE(SaveSet(settings, o));
    EXPECT_EQ(settings.Get("LoggerAutoHide"), "1");
    EXPECT_FALSE(settings.Find("LoggerHide"));

    // With automatic hiding off, LoggerHide "1" ticks item 31 and hides the bar (QBshown false).
    // The round-trip test depends on this link between the two.
    Store({{"LoggerAutoHide", "0"}, {"LoggerHide", "1"}});
    o = Loaded();
    EXPECT_TRUE(o.menus.Item(mnLogger, 31).enabled);
    EXPECT_TRUE(o.menus.Checked(mnLogger, 31));
    EXPECT_FALSE(o.QBshown);

    // Any automatic-hide text other than those read as on, here "maybe", leaves item 32 unticked.
    Store({{"LoggerAutoHide", "maybe"}, {"LoggerHide", "0"}});
    o = Loaded();
    EXPECT_FALSE(o.menus.Checked(mnLogger, 32));
    EXPECT_TRUE(o.QBshown);
}

// An empty quote text beside a non-empty separator is kept as stored; the defaults of "\"" and ","
// apply only when both texts are empty.
TEST_F(SettingsTest, CsvDefaultsOnlyWhenBothTextsAreEmpty)
{
    Store({{"CSV.PreSuffix", ""}, {"CSV.Separator", ";"}, {"CSV.DecimalComma", "1"}});
    const MainOptions o = Loaded();
    EXPECT_EQ(o.PublicVar.CsvPreSuffix, "");
    EXPECT_EQ(o.PublicVar.CsvSeparator, ";");
    EXPECT_TRUE(o.PublicVar.CsvDecimalComma);
}

// Changes nearly every saved option away from its default, saves, and loads a fresh copy, so any
// option that SettingsToSave or LoadSet misses shows up as a difference.
TEST_F(SettingsTest, EveryOptionSurvivesARoundTrip)
{
    MainOptions o = Loaded();
    o.window = {-40, 30, 1500, 900};
    o.menus.UncheckAll(mnRes);
    o.menus.SetChecked(mnRes, 7, true);
    o.menus.SetChecked(mnFile, 22, false);
    o.menus.SetChecked(mnFile, 23, false);
    o.menus.UncheckAll(mnLine);
    o.menus.SetChecked(mnLine, 2, true);
    o.menus.SetChecked(mnChart, 1, false);
    o.menus.SetChecked(mnChart, 11, false);
    o.menus.SetChecked(mnChart, 12, true);
    o.menus.SetChecked(mnChart, 35, true);
    o.PublicVar.YMin = -10;
    o.PublicVar.YMax = 80;
    o.menus.SetChecked(mnLogger, 13, false);
    o.QBshown = false;
    o.LastLoggerType = 1;
    o.interval500 = 300;
    o.mode500 = ModeChoice::T;
    o.tDir = "/media/stick/Messungen/";
    o.ckDir = false;
    o.Language = "Deutsch";
    o.menus.SetChecked(mnTimer, 0, true);
    o.menus.SetChecked(mnTimer, 12, false);
    o.menus.SetChecked(mnTimer, 13, true);
    o.menus.UncheckAll(mnHour);
    o.menus.SetChecked(mnHour, 5, true);
    o.menus.SetChecked(mnChart, 23, true);
    o.menus.SetChecked(mnChart, 25, false);
    o.menus.SetChecked(mnChart, 26, false);
    o.menus.SetChecked(mnChart, 27, false);
    o.PublicVar.CsvDecimalComma = true;
    o.menus.SetChecked(mnLogger, 21, false);
    o.menus.SetChecked(mnOptions, 10, false);
    o.PublicVar.CsvPreSuffix = "'";
    o.PublicVar.CsvSeparator = "\t";
    ASSERT_TRUE(SaveSet(settings, o));

    const MainOptions r = Loaded();
    EXPECT_EQ((std::vector<int>{r.window.left, r.window.top, r.window.width, r.window.height}),
              (std::vector<int>{-40, 30, 1500, 900}));
    // Each listed menu is compared in full against the edited options, not against fixed indexes.
    for (std::string_view name : {mnRes, mnFile, mnLine, mnChart, mnTimer, mnHour, mnOptions})
        EXPECT_EQ(Ticked(r, name), Ticked(o, name)) << name;
    // Limits of -10..80 tick mnuMin item 120 and mnuMax item 70, the same pattern as -20..60
    // giving 130 and 90 above.
    EXPECT_EQ(Ticked(r, mnuMin), std::vector<int>{120});
    EXPECT_EQ(Ticked(r, mnuMax), std::vector<int>{70});
    EXPECT_EQ(r.PublicVar.YMin, -10);
    EXPECT_EQ(r.PublicVar.YMax, 80);
    // Only item 31 remains ticked because unticking items 13 and 21 removes them, and QBshown
    // false is saved as the hide item, which ticks 31 on load.
    EXPECT_EQ(Ticked(r, mnLogger), std::vector<int>{31});
    EXPECT_FALSE(r.QBshown);
    EXPECT_EQ(r.LastLoggerType, 1);
    // LastLoggerType 1 shows frameControl5 and hides frameControl; the default type 0 does the
    // opposite.
    EXPECT_TRUE(r.frameControl5Visible);
    EXPECT_FALSE(r.frameControlVisible);
    EXPECT_EQ(r.interval500, 300);
    EXPECT_EQ(r.mode500, ModeChoice::T);
    EXPECT_EQ(r.tDir, "/media/stick/Messungen/");
    EXPECT_FALSE(r.ckDir);
    // Language is checked in the store, not in the loaded options.
    EXPECT_EQ(settings.Get("Language"), "Deutsch");
    EXPECT_TRUE(r.PublicVar.CsvDecimalComma);
    EXPECT_EQ(r.PublicVar.CsvPreSuffix, "'");
    EXPECT_EQ(r.PublicVar.CsvSeparator, "\t");
}

// SettingsToSave yields name and value pairs in a fixed order, and the test pins that order.
// Values are written as text: the default ticks become "1280*720", thickness "2", unit "C",
// interval "W", and mode TH is written as "3".
TEST_F(SettingsTest, SavingWritesTheValuesAsText)
{
    MainOptions o = Loaded();
    const ShellSettings::Values values = SettingsToSave(o);
    std::vector<std::string> names;
    for (const auto& [name, value] : values)
        names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{
                         "WinTop", "WinLeft", "WinWidth", "WinHeight", "ImageSize", "PrintMargin", "PrintFooter",
                         "PrintLineThickness", "HumiInterpolate", "TempType", "YSave", "ChartDisplay",
                         "LoggerAutoHide", "LoggerHide", "LastLoggerType", "LoggerInterval500", "LoggerModus500",
                         "DataPath", "SubDir", "Language", "TimerEnabled", "TimerInterval", "TimerHour",
                         "ShowDewPoint", "ShowAvLines", "ShowMinMax", "UseLines", "CSV.DecimalComma", "CSV.Export",
                         "Update.Check", "CSV.PreSuffix", "CSV.Separator"}));
    ASSERT_TRUE(SaveSet(settings, o));
    EXPECT_EQ(settings.Get("ImageSize"), "1280*720");
    EXPECT_EQ(settings.Get("PrintLineThickness"), "2");
    EXPECT_EQ(settings.Get("TempType"), "C");
    EXPECT_EQ(settings.Get("TimerInterval"), "W");
    EXPECT_EQ(settings.Get("TimerHour"), "12");
    EXPECT_EQ(settings.Get("LoggerModus500"), "3");
    EXPECT_EQ(settings.Get("CSV.PreSuffix"), "\"");
    // Options never written keep whatever the settings hold.
    EXPECT_FALSE(settings.Find("LoggerInterval"));
    EXPECT_FALSE(settings.Find("WinGUIstyles"));

    // Nothing ticked: nothing written for the image size, line and unit.
    o.menus.UncheckAll(mnRes);
    o.menus.UncheckAll(mnLine);
    o.menus.SetChecked(mnChart, 11, false);
    for (const auto& [name, value] : SettingsToSave(o))
        EXPECT_TRUE(name != "ImageSize" && name != "PrintLineThickness" && name != "TempType") << name;
}

// A locked data folder makes SaveSet keep the stored DataPath and SubDir, even though tDir and
// ckDir were changed before the save.
TEST_F(SettingsTest, ALockedDataFolderKeepsTheStoredOne)
{
    Store({{"DataPath", "/home/anna/Messungen/"}, {"SubDir", "0"}});
    MainOptions o = Loaded();
    o.DataPathLocked = true;
    o.tDir = "/srv/labor/";
    o.ckDir = true;
    ASSERT_TRUE(SaveSet(settings, o));
    EXPECT_EQ(settings.Get("DataPath"), "/home/anna/Messungen/");
    EXPECT_EQ(settings.Get("SubDir"), "0");
}

// Another process (a second start handing over a file, the options menu of
// another window) writes while this one runs: saving keeps its values, and
// reading sees them.
TEST_F(SettingsTest, ValuesWrittenByAnotherProcessSurvive)
{
    // A second SettingsStore on the same path stands in for another process. settings.Get sees its
    // write at once, and SaveSet keeps values it does not write itself, as a fresh store reading
    // the file shows.
    MainOptions o = Loaded();
    platform::SettingsStore otherProcess(store.path());
    ShellSettings other(otherProcess);
    ASSERT_TRUE(other.Save("OpenFile", "/home/anna/Daten/a.rez"));
    ASSERT_TRUE(other.Save("WinGUIstyles", "0"));
    EXPECT_EQ(settings.Get("OpenFile"), "/home/anna/Daten/a.rez");

    ASSERT_TRUE(SaveSet(settings, o));
    platform::SettingsStore fresh(store.path());
    ShellSettings reread(fresh);
    EXPECT_EQ(reread.Get("OpenFile"), "/home/anna/Daten/a.rez");
    EXPECT_EQ(reread.Get("WinGUIstyles"), "0");
    EXPECT_EQ(reread.Get("TempType"), "C");
}

// A regular file where the store's folder should be makes the save fail, reported as a false
// IoResult with a non-empty error text.
TEST_F(SettingsTest, AFailedSaveIsReported)
{
    testsupport::WriteFileBytes(dir.path() / "file", "not a folder");
    platform::SettingsStore blocked(dir.file("file/registry"));
    ShellSettings blockedSettings(blocked);
    const platform::IoResult result = SaveSet(blockedSettings, Loaded());
    EXPECT_FALSE(result);
    EXPECT_FALSE(result.error.empty());
}

// TimerDate is saved as a date only, dropping the half day, while Update.Last keeps the time. Both
// read back from their ISO text whatever regional format is given.
TEST_F(SettingsTest, DatesAreStoredInOneFormAndReadInEvery)
{
    const vb::RegionalFormat german = vb::RegionalFormat::German();
    const vb::RegionalFormat english = vb::RegionalFormat::English();
    const vb::OleDate july1 = vb::DateSerial(2024, 7, 1);

    ASSERT_TRUE(settings.SaveTimerDate(july1 + 0.5));
    EXPECT_EQ(settings.Get("TimerDate"), "2024-07-01");
    EXPECT_EQ(settings.GetTimerDate(english), july1);
    ASSERT_TRUE(settings.SaveUpdateLast(july1 + 0.5));
    EXPECT_EQ(settings.Get("Update.Last"), "2024-07-01T12:00:00");
    EXPECT_EQ(settings.GetUpdateLast(german), july1 + 0.5);

    // The ISO form is read in every region. 31 February is refused, and a bare day count is
    // accepted only when dayCount is true, with a decimal comma in German and a point in English.
    // An empty or wordy text gives nullopt.
    struct Case {
        const char* text;
        const vb::RegionalFormat* region;
        bool dayCount;
        std::optional<vb::OleDate> expected;
    } cases[] = {
        {"01.07.2024", &german, false, july1},
        {"7/1/2024", &english, false, july1},
        {"2024-07-01", &german, false, july1},
        {"31.02.2024", &german, false, std::nullopt},
        {"45474", &german, false, std::nullopt},
        {"45474,5", &german, true, july1 + 0.5},
        {"45474.5", &english, true, july1 + 0.5},
        {"0", &german, true, 0.0},
        {"", &german, true, std::nullopt},
        {"gestern", &german, true, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseSettingsDate(c.text, *c.region, c.dayCount), c.expected) << c.text;
}

// Settings that cannot be read are told with the file and why in the
// interface's language: what stands in the file's place when it is no file
// to read (never "permission denied" for a folder or a FIFO), else the
// system's reason.
TEST(SettingsDamageText, NamesWhatStandsInTheFilesPlaceInTheInterfacesLanguage)
{
    using Standing = platform::SettingsDamage::Standing;
    // Each case pairs what stands at the file's path and an errno with the reason expected in
    // English and in German.
    struct Case {
        Standing standing;
        int error;
        const char* english;
        const char* german;
    };
    const Case cases[] = {
        {Standing::BrokenLink, ENOENT, "it is a link to nothing that is there",
         "Es ist eine Verkn\u00fcpfung auf etwas, das nicht da ist"},
        {Standing::File, ELOOP, "it is a link that leads back to itself",
         "Es ist eine Verkn\u00fcpfung, die auf sich selbst zur\u00fcckf\u00fchrt"},
        {Standing::File, ENOTDIR, "a folder on its path is a file", "Ein Ordner auf seinem Pfad ist eine Datei"},
        {Standing::Folder, EISDIR, "it is a folder", "Es ist ein Ordner"},
        {Standing::Fifo, 0, "it is a named pipe", "Es ist eine benannte Pipe"},
        {Standing::Device, 0, "it is a device", "Es ist ein Ger\u00e4t"},
        {Standing::Socket, 0, "it is a socket", "Es ist ein Socket"},
        {Standing::File, EACCES, "permission denied", "Zugriff verweigert"},
    };
    // A default StringLists gives the English texts; the German lists are filled from the German
    // language table.
    const StringLists english;
    StringLists german;
    Language::LangSetLists(german, LangTable(LanguageFileLines(shelltest::GermanTableBytes())));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.english);
        platform::SettingsDamage damage;
        damage.kind = platform::SettingsDamage::Kind::Unreadable;
        damage.file = "/c/registry";
        damage.error = c.error;
        damage.standing = c.standing;
        // English is compared exactly, including the "\r\n" and double spaces; German is only
        // checked for containing the quoted file and its reason in brackets.
        EXPECT_EQ(SettingsDamageText(english, damage),
                  std::string("The settings file \"/c/registry\" cannot be read (") + c.english +
                      ").  \r\n  \r\nThe settings start from their defaults and are not saved into it.  ");
        const std::string said = SettingsDamageText(german, damage);
        EXPECT_NE(said.find(std::string("\"/c/registry\"")), std::string::npos) << said;
        EXPECT_NE(said.find(std::string("(") + c.german + ")"), std::string::npos) << said;
    }
}

// A settings file that could not be read whole is told with the file, what
// was wrong with it and where its copy is, or why there is none.
TEST(SettingsDamageText, SaysTheFileTheDamageAndTheCopyOrWhyThereIsNone)
{
    using Kind = platform::SettingsDamage::Kind;
    // Each case gives the damage kind, a line number, the copy's path or the errno of failing to
    // make one, and text parts that must appear.
    struct Case {
        Kind kind;
        int error;
        std::size_t line;
        const char* copy;
        int copyError;
        std::vector<std::string> said;
    };
    const Case cases[] = {
        {Kind::Unreadable, EACCES, 0, "", 0,
         {"\"/c/registry\" cannot be read (permission denied)", "defaults and are not saved into it"}},
        {Kind::NotSettings, 0, 0, "/c/registry.corrupt", 0,
         {"\"/c/registry\" could not be read: it is not a settings file", "kept as \"/c/registry.corrupt\""}},
        {Kind::NotSettings, 0, 0, "", EROFS,
         {"\"/c/registry\" could not be read", "No copy of it could be kept (the disk can only be read)",
          "replaced when the settings are next saved"}},
        {Kind::DamagedAtLine, 0, 12, "/c/registry.corrupt", 0,
         {"\"/c/registry\" is damaged at line 12", "kept as \"/c/registry.corrupt\""}},
        {Kind::DamagedAtLine, 0, 7, "", ENOSPC,
         {"\"/c/registry\" is damaged at line 7", "No copy of it could be kept (the disk is full)"}},
    };
    const StringLists english;
    for (const Case& c : cases) {
        platform::SettingsDamage damage;
        damage.kind = c.kind;
        damage.file = "/c/registry";
        damage.error = c.error;
        damage.line = c.line;
        damage.copy = c.copy;
        damage.copyError = c.copyError;
        // Only inclusion is checked, so wording around the parts may change; EROFS and ENOSPC must
        // show as "the disk can only be read" and "the disk is full".
        const std::string text = SettingsDamageText(english, damage);
        for (const std::string& part : c.said)
            EXPECT_NE(text.find(part), std::string::npos) << part << " in " << text;
    }
}
