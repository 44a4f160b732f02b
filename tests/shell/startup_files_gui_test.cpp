// The program's files at start-up. What a killed run of the program left
// (the private copy of an open import, a save's named temporaries in the
// data folder, a device folder in it and the program's folders, an update's
// program file beside the executable) is gone after the next start; what a
// running instance holds stays. A language file the start cannot write is
// said, with the file and why, and a setting it cannot write under the
// settings' own heading; a damaged settings file is said in the language of
// the start. What is said of the settings holds nothing: it is a notice.

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

#include "chart/model/ChartLoad.h"
#include "platform/FileIO.h"
#include "platform/ProgramPaths.h"
#include "platform/Text.h"
#include "platform/qt/AppFolders.h"
#include "shell/frame_test_support.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

frametest::IsolatedUser isolatedUser;
// The private import folders of this program only.
const bool kOwnTemporaryFolder = [] {
    const fs::path tmp = isolatedUser.Root() / "tmp";
    fs::create_directories(tmp);
    ::setenv("TMPDIR", tmp.c_str(), 1);
    return true;
}();

// The leftovers the program may leave: import folders and named temporaries.
std::vector<std::string> LeftoversIn(const std::string& folder)
{
    std::vector<std::string> found;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("import-") || name.starts_with(".varomet-"))
            found.push_back(entry.path().string());
    }
    return found;
}

// A run of the program that holds what it would hold in the middle of its
// work (an import open, saves and an update install half written) until it
// is killed.
pid_t StartARunThatIsKilledInTheMiddle(const std::vector<std::string>& targets)
{
    int ready[2];
    if (::pipe(ready) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        platform::ForceNamedTemporaries(true);  // as on a file system without unnamed files
        const std::string import = chart::MakeImportFolder();
        testsupport::WriteFileBytes(import + "Room.rez", std::string(160, 'r'));
        std::vector<std::unique_ptr<platform::AtomicFileWriter>> writers;
        for (const std::string& target : targets) {
            writers.push_back(std::make_unique<platform::AtomicFileWriter>(target));
            writers.back()->Write(std::string(16'168, 'w'));
        }
        const char signal = import.empty() ? 'n' : 'y';
        (void)!::write(ready[1], &signal, 1);
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char signal = 0;
    (void)!::read(ready[0], &signal, 1);
    ::close(ready[0]);
    return signal == 'y' ? child : -1;
}

TEST(StartUp, TakesAwayWhatAKilledRunLeftAndKeepsWhatARunningOneHolds)
{
    const std::string temporary = mSysTempDir::SysTempDir();
    const std::string data = platform::DefaultDataFolder();
    const std::string device = data + "Cellar/";
    const std::string program = mExeName::ProgPath();
    fs::create_directories(device);
    const std::vector<std::string> folders = {temporary, data, device, program, mExeName::AppPath()};
    const std::string theirs = data + ".tmp-ABC123";  // only looks alike
    testsupport::WriteFileBytes(theirs, "theirs");

    const pid_t killed = StartARunThatIsKilledInTheMiddle(
        {data + "Room.rez", device + "Room.rez", program + "varomet.dat", mExeName::AppPath() + "varomet"});
    ASSERT_GT(killed, 0);
    for (const std::string& folder : folders)
        ASSERT_EQ(LeftoversIn(folder).size(), 1u) << folder;
    // A start while that run still works takes nothing of it away.
    {
        frametest::Frame running;
        ASSERT_EQ(running.Load(), std::nullopt);
        for (const std::string& folder : folders)
            EXPECT_EQ(LeftoversIn(folder).size(), 1u) << folder << ": taken from a run that works";
    }

    ::kill(killed, SIGKILL);
    ::waitpid(killed, nullptr, 0);
    // This process imports meanwhile: its folder stays.
    const std::string held = chart::MakeImportFolder();
    ASSERT_FALSE(held.empty());
    frametest::Frame frame;
    ASSERT_EQ(frame.Load(), std::nullopt);
    EXPECT_EQ(LeftoversIn(temporary), std::vector<std::string>{held.substr(0, held.size() - 1)});
    for (const std::string& folder : {data, device, program, mExeName::AppPath()})
        EXPECT_TRUE(LeftoversIn(folder).empty()) << folder;
    EXPECT_TRUE(fs::exists(theirs));
    chart::DeleteTempImport(held + "Room.rez");
    EXPECT_TRUE(LeftoversIn(temporary).empty());
}

TEST(StartUp, SaysWhenItCannotWriteTheLanguageFiles)
{
    // A folder in the place of the English file: it cannot be replaced.
    const std::string english = mExeName::ProgPath() + "varomet.English.lng";
    fs::remove(english);  // written by an earlier start
    fs::create_directories(english);
    frametest::Frame frame;
    ASSERT_EQ(frame.Load(), std::nullopt);
    fs::remove(english);
    const auto& questions = frame.ui.Questions();
    const auto said = std::find_if(questions.begin(), questions.end(), [](const auto& question) {
        return question.text.contains(QStringLiteral("The language files could not be written"));
    });
    ASSERT_NE(said, questions.end());
    EXPECT_TRUE(said->text.contains(QString::fromStdString(english))) << said->text.toStdString();
    EXPECT_TRUE(said->text.contains(QStringLiteral("Is a directory"))) << said->text.toStdString();
    EXPECT_EQ(said->style & platform::MsgStyle::Critical, platform::MsgStyle::Critical);
}

// The language files are written, but the settings' lock cannot be made:
// the version that goes with the files is a setting not saved, and said so
// once, in a notice that waits for nobody.
TEST(StartUp, SaysASettingsWriteThatFailsUnderTheSettingsOwnHeading)
{
    frametest::Frame frame;
    const std::string lock = frame.dir.file("registry.lock");
    fs::create_directories(lock);
    ASSERT_EQ(frame.Load(), std::nullopt);
    const auto& questions = frame.ui.Questions();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].kind, platform::ScriptedUi::Kind::Notice);
    EXPECT_TRUE(questions[0].text.startsWith(QStringLiteral("The settings could not be saved")))
        << questions[0].text.toStdString();
    EXPECT_TRUE(questions[0].text.contains(QString::fromStdString("\"" + lock + "\"")))
        << questions[0].text.toStdString();
    EXPECT_EQ(frame.ui.OpenNotice(QStringLiteral("SettingsNotice")), questions[0].text);
}

// A settings file with a key line cut before its "]": the values above it
// are read, so a language chosen there is the language of the message; one
// chosen below it is lost with the rest, and the message comes in English.
TEST(StartUp, SaysADamagedSettingsFileInTheLanguageOfTheStart)
{
    const std::string header = "Windows Registry Editor Version 5.00\n\n"
                               "[HKEY_CURRENT_USER\\Software\\ZA-Duravuri\\REZ-128 Varomet]\n";
    const std::string language = "\"Language\"=\"Deutsch\"\n";
    const std::string cut = "[HKEY_CURRENT_USER\\Software\\ZA-Duravuri\\REZ-128 Varomet\\Plot\n";
    struct Case {
        const char* name;
        std::string file;
        const char* title;
        const char* text;  // #1 the file, #2 its copy
    };
    // The English start first: the texts of a process start English, and
    // only a switch in the menu takes them back from German.
    const Case cases[] = {
        {"German chosen below the damage", header + cut + language, " ATTENTION !!!",
         "The settings file #1 is damaged at line 4.  \r\n  \r\nThe settings that could not be read start from "
         "their defaults. A copy of the file was kept as #2.  "},
        {"German chosen above the damage", header + language + cut + "\"Unit\"=\"F\"\n", " ACHTUNG !!!",
         "Die Einstellungsdatei #1 ist in Zeile 5 besch\u00e4digt.  \r\n  \r\nDie Einstellungen, die nicht gelesen "
         "werden konnten, beginnen mit ihren Standardwerten. Eine Kopie der Datei wurde als #2 aufbewahrt.  "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frametest::Frame frame;
        const std::string file = frame.dir.file("registry");
        testsupport::WriteFileBytes(file, c.file);
        ASSERT_EQ(frame.Load(), std::nullopt);
        const auto& questions = frame.ui.Questions();
        ASSERT_EQ(questions.size(), 1u);
        EXPECT_EQ(questions[0].kind, platform::ScriptedUi::Kind::Notice) << "it waits for nobody";
        EXPECT_EQ(questions[0].title.toStdString(), c.title);
        const std::string expected = text::Replace(text::Replace(c.text, "#1", "\"" + file + "\""), "#2",
                                                   "\"" + file + ".corrupt\"");
        EXPECT_EQ(questions[0].text.toStdString(), expected);
        EXPECT_EQ(questions[0].style & platform::MsgStyle::Exclamation, platform::MsgStyle::Exclamation);
        EXPECT_EQ(testsupport::ReadFileBytes(file + ".corrupt"), c.file);
        frame->MenuAction("mnLang", 0)->trigger();  // English again for what runs next in this process
    }
}

} // namespace
