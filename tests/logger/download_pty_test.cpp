// The REZ 500 download from the side bar against the simulated logger on a
// pseudo-terminal: every reading into the measurement file, the chart, the
// window during and after it, a pulled logger, and folders that cannot be
// written.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include "data/RezFormat.h"
#include "logger/LoggerPanels.h"
#include "logger/SideBarWidgets.h"
#include "logger/rez500_rig_support.h"
#include "shell/ControlTexts.h"

using namespace loggertest;

namespace {

namespace fs = std::filesystem;
using shell::menu::mnLogger;

// Collects every regular file below the folder, at any depth, sorted by path. A missing folder
// gives an empty list rather than an iterator error.
std::vector<fs::path> FilesBelow(const fs::path& folder)
{
    std::vector<fs::path> files;
    std::error_code ec;
    if (!fs::exists(folder, ec))
        return files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files.push_back(entry.path());
    // Sorting gives a fixed order, so tests can index the files; in these downloads the .csv comes
    // first and the .rez second.
    std::sort(files.begin(), files.end());
    return files;
}

// A logger connected (ID "Cellar"), with the chart and the CSV export on.
void Connect(Rez500Rig& rig)
{
    // The comment above names the options these two logger menu items turn on, the chart and the
    // CSV export.
    rig.host.options.menus.SetChecked(mnLogger, 13, true);
    rig.host.options.menus.SetChecked(mnLogger, 21, true);
    // The new logger's ID question is answered in advance with Cellar.
    rig.ui.AnswerText("Cellar");
    rig.Pass();
    // An ASSERT in a void helper ends only the helper, which is why every caller wraps Connect in
    // ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(rig.panel().cbDownload5->isEnabled());
}

// The window after any download, whatever its outcome: the given state text, no busy plot, no
// holds left, a usable folder box showing the folder from the options, an idle session, and an
// empty progress bar with no label.
void ExpectWindowRestored(Rez500Rig& rig, const QString& state)
{
    EXPECT_EQ(rig.State(), state);
    EXPECT_FALSE(rig.host.plotBusy);
    EXPECT_EQ(rig.host.holds.Count(), 0);
    EXPECT_TRUE(rig.control->frameDir->isEnabled());
    EXPECT_TRUE(rig.control->frameDir->tDir->isEnabled());
    EXPECT_EQ(rig.control->frameDir->tDir->text(), QString::fromStdString(rig.host.options.tDir));
    EXPECT_FALSE(rig.Logger().downloading);
    EXPECT_FALSE(rig.loggerSession->Busy());
    EXPECT_EQ(rig.control->frameBar->PicBar->Fill(), 0);
    EXPECT_TRUE(rig.control->frameBar->PicBar->PicBarL()->text().isEmpty()) << "no \"0%\" left on the bar";
}

// Parses the saved .rez file and compares its header and each reading with what the simulated
// logger holds.
void ExpectSameReadings(Rez500Rig& rig, const fs::path& rezFile, int mode)
{
    const std::string bytes = testsupport::ReadFileBytes(rezFile);
    const auto file = data::RezFileView::Parse(bytes);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->header().Serial, "R5000123");
    EXPECT_EQ(file->header().DeviceID, "Cellar");
    const auto held = rig.Model().Readings();
    ASSERT_EQ(file->count(), held.size());
    for (std::size_t k = 0; k < held.size(); ++k) {
        const data::RezReading reading = file->Reading(k);
        // The logger holds tenths of a degree, so a held 215 must read back as the float 21.5.
        ASSERT_EQ(reading.Temperature, static_cast<float>(held[k].tenths / 10.0)) << k;
        // In mode 0, and for any held humidity above 100, the file is expected to hold 0.
        const float humidity = mode == 0 || held[k].humidity > 100 ? 0.0F : held[k].humidity;
        ASSERT_EQ(reading.Humidity, humidity) << k;
        // Times are compared in days, so 0.5 / 86400 allows half a second either way.
        ASSERT_NEAR(reading.Time, held[k].time, 0.5 / 86400) << k;
    }
}

TEST(Download, AFullMemoryArrivesReadingByReadingInEachMode)
{
    // Both recording modes, each with a memory filled to that mode's capacity.
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        RigOptions options{StoppedLogger(rez500sim::Rez500Model::Capacity(mode), mode, 1)};
        options.speed = 40;
        Rez500Rig rig(options);
        ASSERT_NO_FATAL_FAILURE(Connect(rig));
        rig.control->frameDir->ckDir->click();  // the sub-folder option is what the save takes
        rig.panel().cbDownload5->click();
        // A second click while the download runs is not a second download.
        ASSERT_TRUE(rig.loggerSession->Busy());
        // Calling the click handler directly while the session is busy must not start a second
        // download; the log below must hold exactly one DOWNLOAD line.
        rig.rez500().cbDownload5_Click();
        rig.WaitIdle();

        // Two files: the .csv inside a Cellar sub-folder and the .rez whose name starts with the
        // ID and an opening parenthesis.
        const auto files = FilesBelow(rig.DataFolder());
        ASSERT_EQ(files.size(), 2U);
        EXPECT_EQ(files[0].parent_path().filename(), "Cellar");
        EXPECT_EQ(files[1].filename().string().substr(0, 8), "Cellar (");
        EXPECT_EQ(files[0].extension(), ".csv");
        EXPECT_EQ(files[1].extension(), ".rez");
        ExpectSameReadings(rig, files[1], mode);

        // The chart is opened on the .rez file alone, with the Status policy.
        EXPECT_EQ(rig.host.chartsOpened, QStringList{QString::fromStdString(files[1].string())});
        EXPECT_EQ(rig.host.chartPolicies, std::vector<shell::ChartOpenPolicy>{shell::ChartOpenPolicy::Status});
        ExpectWindowRestored(rig, QStringLiteral("Recording stopped"));
        const auto log = LogLinesWithoutTime(rig.LogText());
        // An rfind at position 0 tests whether a line starts with DOWNLOAD:. The last line must be
        // that entry, padded to the 13-character keyword column.
        EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& line) { return line.rfind("DOWNLOAD:", 0) == 0; }),
                  1);
        EXPECT_EQ(log.back().substr(0, 13), "DOWNLOAD:    ");
    }
}

TEST(Download, APulledLoggerEndsTheDownloadSavesNothingAndLeavesTheWindowUsable)
{
    rez500sim::Rez500Config config = StoppedLogger(20000, 1, 0);
    // The simulator is set to pull the logger out part way through the download.
    config.faults.push_back({rez500sim::FaultKind::Unplug, 'F', 100, 1});
    Rez500Rig rig({config});
    ASSERT_NO_FATAL_FAILURE(Connect(rig));
    // Measured on the rig's monotonic clock, so the limit below bounds how long the failed
    // download keeps trying.
    const double started = std::chrono::duration<double>(rig.time.Monotonic().time_since_epoch()).count();
    rig.panel().cbDownload5->click();
    rig.WaitIdle();
    const double took = std::chrono::duration<double>(rig.time.Monotonic().time_since_epoch()).count() - started;

    EXPECT_LT(took, 30.0) << "a pulled logger is not asked again and again";
    // Neither the data folder nor the unsaved folder gets a partial file.
    EXPECT_TRUE(FilesBelow(rig.DataFolder()).empty());
    EXPECT_TRUE(FilesBelow(rig.UnsavedFolder()).empty());
    EXPECT_TRUE(rig.host.chartsOpened.isEmpty());
    EXPECT_EQ(rig.ui.Beeps(), 1);
    EXPECT_TRUE(DownloadFailureShown().startsWith("The download did not complete: the logger was pulled out"))
        << DownloadFailureShown().toStdString();
    ExpectWindowRestored(rig, QStringLiteral("Recording stopped"));

    // Once the logger is really gone, the side bar must show no devices and clear the logger's own
    // settings. It must still show the labels computed from the chosen options.
    rig.Unplug();
    rig.Pass();
    rig.Pass();
    EXPECT_EQ(rig.State(), QString("No devices found."));
    for (QLabel* label : {rig.data().lMode, rig.data().lInterval})
        EXPECT_EQ(label->text().toStdString(), "") << "no settings of a logger that is gone: " << label->objectName().toStdString();
    for (QLabel* label : {rig.panel().lMaxRecordDays5, rig.panel().llBatt})
        EXPECT_FALSE(label->text().isEmpty()) << "what the chosen options give: " << label->objectName().toStdString();
    EXPECT_EQ(LogLinesWithoutTime(rig.LogText()).back().substr(0, 13), "DISCONNECT:  ");
    // No queued answer is left over.
    EXPECT_EQ(rig.ui.Unanswered(), 0);
}

// The data folder is what the person typed into its box, not what the box
// was loaded with.
TEST(Download, TheReadingsGoToTheFolderTypedIntoTheBox)
{
    Rez500Rig rig({StoppedLogger(30)});
    ASSERT_NO_FATAL_FAILURE(Connect(rig));
    const fs::path typed = rig.dir.path() / "typed" / "here";
    QLineEdit* box = rig.control->frameDir->tDir;
    // Select-all then insert replaces the box text the way typing does, so the download must take
    // the box's current text.
    box->selectAll();
    box->insert(QString::fromStdString(typed.string()));
    rig.panel().cbDownload5->click();
    rig.WaitIdle();

    // The folder the box was loaded with stays empty.
    EXPECT_TRUE(FilesBelow(rig.DataFolder()).empty());
    const auto files = FilesBelow(typed);
    ASSERT_EQ(files.size(), 2U);
    ExpectSameReadings(rig, files[1], 1);
    EXPECT_EQ(box->text(), QString::fromStdString(typed.string()));
}

TEST(Download, AFolderThatCannotBeWrittenSendsTheFilesToTheUnsavedFolder)
{
    Rez500Rig rig({StoppedLogger(30)});
    // A file where a folder is needed means the configured data folder cannot be created.
    testsupport::WriteFileBytes(rig.dir.path() / "plain", "a file, not a folder");
    const QString blocked = QString::fromStdString((rig.dir.path() / "plain" / "Daten").string());
    rig.host.options.tDir = blocked.toStdString();
    ASSERT_NO_FATAL_FAILURE(Connect(rig));
    // Answers the message that tells where the files went instead.
    rig.ui.AnswerMsg(platform::MsgResult::Ok);
    rig.panel().cbDownload5->click();
    rig.WaitIdle();

    const auto files = FilesBelow(rig.UnsavedFolder());
    ASSERT_EQ(files.size(), 2U);
    ExpectSameReadings(rig, files[1], 1);
    const auto& told = rig.ui.Questions().back();
    EXPECT_TRUE(told.text.contains(QString::fromStdString(rig.UnsavedFolder().string()))) << told.text.toStdString();
    EXPECT_EQ(rig.host.chartsOpened, QStringList{QString::fromStdString(files[1].string())});
    // The box shows the person's blocked folder again, not the unsaved folder.
    EXPECT_EQ(rig.control->frameDir->tDir->text(), blocked) << "the person's folder is shown again";
}

TEST(Download, WhenNoFolderCanBeWrittenThePersonTriesAgainChoosesAnotherFolderOrGivesUp)
{
    for (const bool otherFolder : {false, true}) {
        SCOPED_TRACE(otherFolder);
        Rez500Rig rig({StoppedLogger(30)});
        testsupport::WriteFileBytes(rig.dir.path() / "plain", "a file, not a folder");
        rig.host.options.tDir = (rig.dir.path() / "plain" / "Daten").string();
        // The program path lies under the same file, so in this test no folder can be written at
        // all.
        rig.host.files.ProgPath = QString::fromStdString((rig.dir.path() / "plain" / "prog").string() + "/");
        ASSERT_NO_FATAL_FAILURE(Connect(rig));
        const fs::path elsewhere = rig.dir.path() / "elsewhere";
        // The answers are queued in the order the messages appear: try again first, then either
        // cancel or a folder choice.
        rig.ui.AnswerMsg(platform::MsgResult::Yes);  // try again
        if (otherFolder) {
            rig.ui.AnswerMsg(platform::MsgResult::No);  // choose a folder ...
            // An empty answer to the folder question counts as cancelled, so the offer comes
            // again.
            rig.ui.AnswerText("");                      // ... cancelled: asked again
            rig.ui.AnswerMsg(platform::MsgResult::No);
            rig.ui.AnswerText(QString::fromStdString(elsewhere.string()));
        } else {
            rig.ui.AnswerMsg(platform::MsgResult::Cancel);
        }
        rig.panel().cbDownload5->click();
        rig.WaitIdle();

        // Only YesNoCancel messages with the Critical style are counted as offers. Giving up means
        // try again, then cancel: two offers. Choosing a folder means try again, a cancelled
        // choice, then the chosen folder: three offers.
        int offers = 0;
        for (const auto& question : rig.ui.Questions()) {
            if (question.style != (platform::MsgStyle::YesNoCancel | platform::MsgStyle::Critical))
                continue;
            ++offers;
            EXPECT_TRUE(question.text.contains("The logger still holds them.")) << question.text.toStdString();
        }
        EXPECT_EQ(offers, otherFolder ? 3 : 2);
        const auto saved = FilesBelow(elsewhere);
        if (otherFolder) {
            ASSERT_EQ(saved.size(), 2U);
            ExpectSameReadings(rig, saved[1], 1);
            EXPECT_EQ(rig.host.chartsOpened, QStringList{QString::fromStdString(saved[1].string())});
        } else {
            // After giving up, no .rez file exists anywhere under the test folder.
            for (const fs::path& file : FilesBelow(rig.dir.path()))
                EXPECT_NE(file.extension(), ".rez") << file;
            EXPECT_TRUE(rig.host.chartsOpened.isEmpty());
        }
        EXPECT_EQ(rig.ui.Unanswered(), 0);
        ExpectWindowRestored(rig, QStringLiteral("Recording stopped"));
    }
}

TEST(Download, ASingleReadingIsSavedWithANoteAndNoChart)
{
    Rez500Rig rig({StoppedLogger(1)});
    ASSERT_NO_FATAL_FAILURE(Connect(rig));
    // Answers the note that one reading cannot be charted.
    rig.ui.AnswerMsg(platform::MsgResult::Ok);
    rig.panel().cbDownload5->click();
    rig.WaitIdle();

    EXPECT_EQ(FilesBelow(rig.DataFolder()).size(), 2U);
    const auto& note = rig.ui.Questions().back();
    // The note's text, title and style are matched exactly, the style as a raw number.
    EXPECT_EQ(note.text, QString("  Charts cannot be displayed automatically.  \r\nThere must be more than 1 "
                                 "recorded values existing!    "));
    EXPECT_EQ(note.title, QString(" NOTE:"));
    EXPECT_EQ(note.style, 48);
    EXPECT_TRUE(rig.host.chartsOpened.isEmpty());
}

TEST(Download, WhileTheLoggerRecordsTheUserIsAskedFirst)
{
    rez500sim::Rez500Config config = StoppedLogger(500);
    // The logger is recording and has no start date set.
    config.recording = true;
    config.startDate.reset();
    Rez500Rig rig({config});
    ASSERT_NO_FATAL_FAILURE(Connect(rig));
    rig.control->SavePointTip();

    // A No to the question stops the download before any file is written.
    rig.ui.AnswerMsg(platform::MsgResult::No);
    rig.panel().cbDownload5->click();
    const auto& asked = rig.ui.Questions().back();
    EXPECT_EQ(asked.style, 308);
    EXPECT_EQ(asked.title, QString(" ATTENTION !!!"));
    EXPECT_TRUE(asked.text.startsWith("A recording is in progress ...  \r\n")) << asked.text.toStdString();
    // The question must repeat the last save point, end date and end time from the data panel,
    // spaced exactly as joined here.
    const QString last = "    " + rig.data().lbSavePoint->text() + "    " + rig.data().lEndDate->text() + "  " +
                         rig.data().lEndTime->text();
    EXPECT_TRUE(asked.text.contains(last)) << asked.text.toStdString();
    EXPECT_TRUE(asked.text.contains("    Next available: ")) << asked.text.toStdString();
    EXPECT_TRUE(FilesBelow(rig.DataFolder()).empty());

    // Yes downloads while recording goes on, so afterwards the state still reads that the record
    // is running.
    rig.ui.AnswerMsg(platform::MsgResult::Yes);
    rig.panel().cbDownload5->click();
    rig.WaitIdle();
    EXPECT_EQ(FilesBelow(rig.DataFolder()).size(), 2U);
    ExpectWindowRestored(rig, QStringLiteral("Record is running ..."));
}

} // namespace
