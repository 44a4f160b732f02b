// Opening a chart: the file handed over or chosen in the dialog, the
// conversion of CSV files and workbooks, the messages of a failed load, the
// start folder the dialog remembers, closing with a temporary import, the
// load beside the window thread with its progress, and closing a chart
// while its file loads.

#include <QCoreApplication>
#include <QThreadPool>
#include <QTimer>
#include <chrono>
#include <algorithm>
#include <map>
#include <set>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPointer>
#include <filesystem>
#include <functional>
#include <unistd.h>
#include <gtest/gtest.h>
#include <cerrno>

#include "../shell/german_table_support.h"
#include "chart/model/ChartLoad.h"
#include "chart/ChartWindowPicture.h"
#include "chart/frmPlot.h"
#include "../data/biff8_writer_support.h"
#include "fake_host_support.h"
#include "data/CsvImport.h"
#include "data/ReadRez.h"
#include "data/XlsImport.h"
#include "platform/FileIO.h"
#include "platform/ProgramPaths.h"
#include "platform/scoped_env_support.h"
#include "support/FileFaults.h"
#include "shell/Language.h"
#include "shell/LanguageFile.h"

namespace {

// Before any test asks for the program's private folder.
[[maybe_unused]] const bool kImportFoldersApart = (charttest::KeepImportFoldersApart(), true);

using charttest::ChartBench;
namespace fs = std::filesystem;

const vb::OleDate kStart = vb::DateSerial(2026, 3, 2) + vb::TimeSerial(8, 0, 0);

QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

// The texts of the message boxes shown, in order.
QStringList Messages(const ChartBench& bench)
{
    QStringList texts;
    for (const auto& question : bench.ui.Questions())
        if (question.kind == platform::ScriptedUi::Kind::MsgBox)
            texts << question.title + QStringLiteral(" | ") + question.text;
    return texts;
}

struct LoadCase {
    const char* name;
    // Writes the files and scripts the dialog; returns the file handed over
    // ("" when the chart is to ask).
    std::function<std::string(ChartBench&)> prepare;
    int charts;                                              // open after the load
    std::function<QStringList(ChartBench&)> messages;        // "title | text" of each message box
    std::function<std::string(ChartBench&)> lastOpenPath;    // "<unset>": not written
    int beeps = 0;
};

std::string Folder(ChartBench& bench)
{
    return bench.dir.path().string() + "/";
}

QStringList None(ChartBench&)
{
    return {};
}

std::string Unset(ChartBench&)
{
    return "<unset>";
}

TEST(ChartLoad, LoadCases)
{
    const LoadCase cases[] = {
        {"handed-over measurement file",
         [](ChartBench& b) { return charttest::WriteRezFile(b.dir.file("Cellar.rez"), kStart, 60, 500); }, 1, None,
         Unset},
        {"upper-case extension",
         [](ChartBench& b) { return charttest::WriteRezFile(b.dir.file("CELLAR.REZ"), kStart, 60, 500); }, 1, None,
         Unset},
        {"handed-over CSV file",
         [](ChartBench& b) { return charttest::WriteCsvFile(b.dir.file("Room.csv"), kStart, 300); }, 1, None, Unset},
        {"handed-over workbook",
         [](ChartBench& b) {
             fs::copy_file(testsupport::FixturePath("data/readings-gnumeric.xls"), b.dir.file("Sheet.xls"));
             return b.dir.file("Sheet.xls");
         },
         1, None, Unset},
        {"measurement file chosen in the dialog",
         [](ChartBench& b) {
             b.ui.AnswerText(Q(charttest::WriteRezFile(b.dir.file("Chosen.rez"), kStart, 60, 500)));
             return std::string();
         },
         1, None, Folder},
        {"CSV file chosen in the dialog",
         [](ChartBench& b) {
             b.ui.AnswerText(Q(charttest::WriteCsvFile(b.dir.file("Chosen.csv"), kStart, 300)));
             return std::string();
         },
         1, None, Folder},
        {"dialog cancelled",
         [](ChartBench& b) {
             b.ui.AnswerText(QString());
             return std::string();
         },
         0, None, Unset, 1},
        {"another extension", [](ChartBench& b) { return charttest::WriteCsvFile(b.dir.file("Room.txt"), kStart, 5); },
         0, None, Unset},
        {"missing file", [](ChartBench& b) { return b.dir.file("Gone.rez"); }, 0,
         [](ChartBench& b) {
             return QStringList{QStringLiteral(" REZ-128/500 Varomet | File  \"") + Q(b.dir.file("Gone.rez")) +
                                QStringLiteral("\"  does not exist!    ")};
         },
         Unset},
        {"missing CSV file", [](ChartBench& b) { return b.dir.file("Gone.csv"); }, 0,
         [](ChartBench& b) {
             return QStringList{QStringLiteral(" REZ-128/500 Varomet | File  \"") + Q(b.dir.file("Gone.csv")) +
                                QStringLiteral("\"  does not exist!    ")};
         },
         Unset},
        {"CSV file without readings", [](ChartBench& b) { return charttest::WriteCsvFile(b.dir.file("Empty.csv"), kStart, 0); },
         0,
         [](ChartBench& b) {
             return QStringList{QStringLiteral(" ERROR | ") + Q(b.dir.file("Empty.csv")) +
                                QStringLiteral("\n\nNo readings found.    ")};
         },
         Unset},
        {"CSV file the import refuses",
         [](ChartBench& b) {
             testsupport::WriteFileBytes(b.dir.file("Bad.csv"), "No.;Date;Time;Temperature;Humidity\r\n1;;;21;40\r\n");
             return b.dir.file("Bad.csv");
         },
         0,
         [](ChartBench& b) {
             return QStringList{QStringLiteral(" ERROR | ") + Q(b.dir.file("Bad.csv")) +
                                QStringLiteral("\n\nCSV format error!\n\nLine 2, field 2 cannot be read: \"\"    ")};
         },
         Unset},
        {"workbook of another kind",
         [](ChartBench& b) {
             testsupport::WriteFileBytes(b.dir.file("Other.xls"), "not a workbook at all");
             return b.dir.file("Other.xls");
         },
         0,
         [](ChartBench& b) {
             return QStringList{QStringLiteral(" ERROR | ") + Q(b.dir.file("Other.xls")) +
                                QStringLiteral("\n\nThe workbook is damaged or cut short.    ")};
         },
         Unset},
        {"workbook whose A1 is not \"nummer\"",
         [](ChartBench& b) {
             testsupport::WriteFileBytes(
                 b.dir.file("Other.xls"),
                 testxls::Biff8Workbook({testxls::ReadingsSheet({{"01.02.2023 14:30:00", "20", "40"}}, "Number")}));
             return b.dir.file("Other.xls");
         },
         0,
         [](ChartBench& b) {
             return QStringList{QStringLiteral(" ERROR | ") + Q(b.dir.file("Other.xls")) +
                                QStringLiteral("\n\nNo REZ Excel file!    ")};
         },
         Unset},
        {"truncated workbook",
         [](ChartBench& b) {
             const std::string good = testsupport::ReadFileBytes(testsupport::FixturePath("data/readings-gnumeric.xls"));
             testsupport::WriteFileBytes(b.dir.file("Cut.xls"), good.substr(0, good.size() / 2));
             return b.dir.file("Cut.xls");
         },
         0,
         [](ChartBench& b) {
             return QStringList{QStringLiteral(" ERROR | ") + Q(b.dir.file("Cut.xls")) +
                                QStringLiteral("\n\nThe workbook is damaged or cut short.    ")};
         },
         Unset},
        {"readings with damaged times",
         [](ChartBench& b) {
             std::string bytes = testsupport::ReadFileBytes(charttest::WriteRezFile(b.dir.file("Odd.rez"), kStart, 60, 500));
             for (std::size_t at : {128u, 128u + 16u * 7u})  // readings 1 and 8 lose their times
                 bytes.replace(at, 8, "\xff\xff\xff\xff\xff\xff\xff\xff");
             testsupport::WriteFileBytes(b.dir.file("Odd.rez"), bytes);
             return b.dir.file("Odd.rez");
         },
         1,
         [](ChartBench& b) {
             return QStringList{QStringLiteral(" REZ-128/500 Varomet | ") + Q(b.dir.file("Odd.rez")) +
                                QStringLiteral("\n\nReadings not shown: 2 of 500\n    2: without a valid date and time")};
         },
         Unset},
        {"file of an unknown kind",
         [](ChartBench& b) {
             testsupport::WriteFileBytes(b.dir.file("Future.rez"), "REZ999X:" + std::string(200, '\0'));
             return b.dir.file("Future.rez");
         },
         0,
         [](ChartBench& b) {
             return QStringList{QStringLiteral(" REZ-128/500 Varomet | ") + Q(b.dir.file("Future.rez")) +
                                QStringLiteral("\n\nThe file was saved with a newer version of the program.\n\n"
                                               "Please download the latest version of the program.    ")};
         },
         Unset},
        {"random bytes named .rez",
         [](ChartBench& b) {
             testsupport::WriteFileBytes(b.dir.file("Noise.rez"), std::string("\x13\xe7" "7Qz\x00\x91", 7) + std::string(300, '\xa5'));
             return b.dir.file("Noise.rez");
         },
         0,
         [](ChartBench& b) {
             return QStringList{QStringLiteral(" REZ-128/500 Varomet | ") + Q(b.dir.file("Noise.rez")) +
                                QStringLiteral("\n\nThis is not a measurement file.    ")};
         },
         Unset},
        {"measurement file cut short",
         [](ChartBench& b) {
             const std::string path = charttest::WriteRezFile(b.dir.file("Cut.rez"), kStart, 60, 500);
             fs::resize_file(path, fs::file_size(path) - 5);
             return path;
         },
         1,
         [](ChartBench& b) {
             return QStringList{QStringLiteral(" REZ-128/500 Varomet | ") + Q(b.dir.file("Cut.rez")) +
                                QStringLiteral("\n\nThe file ends early: 499 reading(s) read.")};
         },
         Unset},
        {"CSV file with infinite and repeated readings",
         [](ChartBench& b) {
             std::string csv = "No.;Date;Time;Temperature;Humidity\r\n";
             for (int i = 0; i < 300; ++i)
                 csv += std::to_string(i + 1) + ";02.03.2026;08:" + (i < 200 ? std::to_string(10 + i / 4) : "59") +
                        ":00;" + (i % 10 == 0 ? "1e40" : "21,5") + ";45\r\n";
             testsupport::WriteFileBytes(b.dir.file("Odd.csv"), csv);
             return b.dir.file("Odd.csv");
         },
         1,
         [](ChartBench& b) {
             // 50 minutes hold the 270 readings that have a temperature.
             return QStringList{QStringLiteral(" REZ-128/500 Varomet | ") + Q(b.dir.file("Odd.rez")) +
                                QStringLiteral("\n\nReadings not shown: 250 of 300\n    30: temperature is not a number or "
                                               "infinite\n    220: in the same minute as a later reading")};
         },
         Unset},
        {"file with one reading",
         [](ChartBench& b) { return charttest::WriteRezFile(b.dir.file("One.rez"), kStart, 60, 1); }, 0,
         [](ChartBench& b) {
             return QStringList{QStringLiteral(
                 " REZ-128/500 Varomet | There must be more than 1 measured value existing to display a chart!\n\n") +
                 Q(b.dir.file("One.rez")) + QStringLiteral("    ")};
         },
         Unset},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        ChartBench bench;
        const std::string handed = c.prepare(bench);
        bench.Open(Q(handed));
        EXPECT_EQ(bench.host.ChartCount(), c.charts);
        EXPECT_EQ(Messages(bench).join(QStringLiteral(" // ")).toStdString(),
                  c.messages(bench).join(QStringLiteral(" // ")).toStdString());
        EXPECT_EQ(bench.LastOpenPath(), c.lastOpenPath(bench));
        EXPECT_EQ(bench.ui.Beeps(), c.beeps);
        EXPECT_EQ(bench.ui.PendingAnswers(), 0U);
        EXPECT_EQ(bench.host.holds.Count(), 0) << "every hold is given back";
        if (c.charts == 1) {
            ASSERT_NE(bench.Chart(), nullptr);
            EXPECT_TRUE(bench.Chart()->ChartReady());
            EXPECT_GE(bench.Chart()->Redraws(), 1);
        }
    }
}

// A workbook whose reader works for a long time (FreeXL counts the days of
// a date far in the future one by one): its chart window is there at once,
// says what it reads and shows its busy sign, and the window thread stays
// free; closing the chart ends the read, and nothing is reported.
TEST(ChartLoad, ASlowWorkbookReadRunsBesideTheWindowAndEndsWithItsChart)
{
    ChartBench bench;
    testxls::XlsSheet sheet = testxls::ReadingsSheet({});
    for (unsigned r = 1; r <= 40; ++r)
        sheet.cells.push_back(testxls::Date(r, 1, 2.0e9));
    testsupport::WriteFileBytes(bench.dir.file("Slow.xls"), testxls::Biff8Workbook({sheet}));
    bench.gate->Close();
    ASSERT_TRUE(bench.host.OpenChart(Q(bench.dir.file("Slow.xls")), shell::ChartOpenPolicy::Ask));
    ASSERT_EQ(bench.host.ChartCount(), 1);
    const QPointer<chart::frmPlot> chart = bench.host.Charts().front();
    EXPECT_TRUE(chart->Loading());
    const auto saysItReads = [&] {
        if (!chart)
            return false;
        const QImage& picture = chart->Pic()->Image();
        for (int y = 8; y < 36; ++y)
            for (int x = 10; x < 200; ++x)
                if (qGray(picture.pixel(x, y)) < 128)
                    return chart->Pic()->lbWait()->isVisible();
        return false;
    };
    EXPECT_TRUE(saysItReads()) << "from the first moment";
    // The window thread runs its events while the workbook is read (the
    // gate holds the read, should the reader come to its first rows).
    bool ran = false;
    QTimer::singleShot(0, [&] { ran = true; });
    while (!ran)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    ASSERT_FALSE(chart.isNull()) << "the chart closed while its workbook was read";
    EXPECT_TRUE(chart->Loading()) << "the workbook is still being read";
    EXPECT_TRUE(saysItReads()) << "while the reader stalls";
    EXPECT_FALSE(bench.host.options.menus.Item(shell::menu::mnFile, 12).enabled) << "menus greyed while loading";
    EXPECT_EQ(bench.host.holds.Count(), 0) << "the main window's timers (its clock) run on";

    EXPECT_TRUE(charttest::PressKey(chart->Pic(), Qt::Key_F4, Qt::ControlModifier));
    ChartBench::Settle();
    EXPECT_EQ(bench.host.ChartCount(), 0);
    EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(10000)) << "the load ends with its chart";
    QCoreApplication::processEvents();
    EXPECT_EQ(Messages(bench), QStringList());
    EXPECT_EQ(bench.host.holds.Count(), 0);
    EXPECT_FALSE(bench.host.qbShown) << "the side bar as it was";
}

TEST(ChartLoad, TheDialogStartsWhereTheLastChosenFileWas)
{
    ChartBench bench;
    bench.ui.AnswerText(QString());
    bench.Open(QString());
    ASSERT_EQ(bench.ui.FileDialogPlans().size(), 1U);
    const platform::FileDialogPlan& first = bench.ui.FileDialogPlans()[0];
    EXPECT_EQ(first.title, QStringLiteral("Open REZ chart ..."));
    EXPECT_TRUE(first.folder.isEmpty()) << "no start folder yet: the current folder";
    EXPECT_EQ(first.nameFilters.size(), 4);
    EXPECT_EQ(first.selectedFilter, -1);

    ASSERT_TRUE(bench.settings.Save(shell::setting::LastOpenPath, Folder(bench)));
    bench.ui.AnswerText(QString());
    bench.Open(QString());
    ASSERT_EQ(bench.ui.FileDialogPlans().size(), 2U);
    EXPECT_EQ(bench.ui.FileDialogPlans()[1].folder, Q(Folder(bench)));
}

// The widths of the load bars painted, by stage, in their order.
std::map<chart::LoadPhase, std::vector<int>> PaintedWidths(const ChartBench& bench)
{
    std::map<chart::LoadPhase, std::vector<int>> widths;
    for (const ChartBench::PaintedBar& painted : bench.barsPainted)
        widths[painted.phase].push_back(painted.width);
    return widths;
}

::testing::AssertionResult EachLongerThanTheLast(const std::vector<int>& widths)
{
    if (std::adjacent_find(widths.begin(), widths.end(), std::greater_equal<int>()) == widths.end())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "painted " << ::testing::PrintToString(widths);
}

// Each stage of the load paints its text and bar into the picture, one row
// below the other, and every bar it paints is longer than the one painted
// before it. The side bar is left alone: its bar and status line belong to
// the logger.
TEST(ChartLoad, EachStageShowsItsOwnGrowingBarInThePicture)
{
    using chart::LoadPhase;
    struct Load {
        const char* name;
        std::function<std::string(ChartBench&)> write;
        std::vector<LoadPhase> stages;  // by their rows, top down
    };
    const Load loads[] = {
        {"a measurement file",
         [](ChartBench& b) { return charttest::WriteRezFile(b.dir.file("Big.rez"), kStart, 10, 3000); },
         {LoadPhase::Reading, LoadPhase::Calculating}},
        {"a CSV file", [](ChartBench& b) { return charttest::WriteCsvFile(b.dir.file("Big.csv"), kStart, 3000); },
         {LoadPhase::Importing, LoadPhase::Reading, LoadPhase::Calculating}},
    };
    const QRgb bar = qRgb(0, 0, 95);
    for (const Load& load : loads) {
        SCOPED_TRACE(load.name);
        ChartBench bench;
        bench.host.qbShown = false;
        bench.gate->Close(load.stages.front());
        ASSERT_TRUE(bench.host.OpenChart(Q(load.write(bench)), shell::ChartOpenPolicy::Ask));
        QPointer<chart::frmPlot> chart = bench.host.Charts().front();
        // Held at each stage's first step: the bars so far are in the
        // picture, each in its own row, and the rows below are empty.
        for (std::size_t stage = 0; stage < load.stages.size(); ++stage) {
            bench.gate->Close(load.stages[stage]);
            ASSERT_TRUE(bench.gate->WaitUntilHeld()) << "stage " << stage;
            QCoreApplication::processEvents();
            ASSERT_FALSE(chart.isNull());
            const QImage& picture = chart->Pic()->Image();
            for (std::size_t row = 0; row < load.stages.size(); ++row)
                EXPECT_EQ(picture.pixel(11, 45 + 80 * static_cast<int>(row)) == bar, row <= stage)
                    << "row " << row << " at stage " << stage;
        }
        bench.gate->Open();
        ChartBench::Settle();
        ASSERT_FALSE(chart.isNull());
        EXPECT_TRUE(chart->ChartReady());
        // Every bar painted, by stage: each stage starts its bar and ends
        // it, each paint longer than the one before.
        std::map<LoadPhase, std::vector<int>> widths = PaintedWidths(bench);
        EXPECT_EQ(widths.size(), load.stages.size());
        for (const LoadPhase stage : load.stages) {
            SCOPED_TRACE(static_cast<int>(stage));
            EXPECT_GE(widths[stage].size(), 2U);
            EXPECT_TRUE(EachLongerThanTheLast(widths[stage]));
        }
        EXPECT_TRUE(bench.host.qbSetSeen.empty());
        EXPECT_TRUE(bench.stateTexts.isEmpty());
        ASSERT_FALSE(bench.downloadEnabled.empty());
        EXPECT_TRUE(bench.downloadEnabled.back()) << "the Download button comes back";
    }
}

// A chart made narrower while it loads keeps the bar it has: the next step
// of the stage, in less room, paints no shorter bar over it.
TEST(ChartLoad, ABarNeverPaintsShorterInANarrowerChart)
{
    ChartBench bench;
    // 300 readings: the reading's first step (250 of them) paints most of
    // its bar.
    bench.gate->Close(chart::LoadPhase::Reading);
    ASSERT_TRUE(bench.host.OpenChart(Q(charttest::WriteRezFile(bench.dir.file("Room.rez"), kStart, 60, 300)),
                                     shell::ChartOpenPolicy::Ask));
    QPointer<chart::frmPlot> chart = bench.host.Charts().front();
    ASSERT_TRUE(bench.gate->WaitUntilHeld());
    QCoreApplication::processEvents();
    ASSERT_FALSE(bench.barsPainted.empty());
    const int longest = bench.barsPainted.back().width;
    QMdiSubWindow* sub = chart->SubWindow();
    sub->setMinimumSize(1, 1);
    sub->resize(sub->width() / 2, sub->height());
    QCoreApplication::processEvents();
    ASSERT_LT(chart->Pic()->Image().width() - 20, longest) << "the whole room is now less than the bar";
    bench.gate->Open();
    ChartBench::Settle();
    ASSERT_FALSE(chart.isNull());
    EXPECT_TRUE(chart->ChartReady());
    EXPECT_TRUE(EachLongerThanTheLast(PaintedWidths(bench)[chart::LoadPhase::Reading]));
}

TEST(ChartLoad, ProgressComesWhenTheShownPercentChangesAndAtMostThirtyTimesASecond)
{
    chart::ProgressPace pace;
    struct Step {
        std::size_t done;
        std::int64_t ms;
        bool due;
    };
    const Step steps[] = {
        {0, 0, true},       // the first
        {5, 1, false},      // the same percent
        {20, 2, false},     // another percent, too soon
        {20, 40, true},     // another percent, in time
        {21, 41, false},    // the same percent again
        {10, 100, false},   // never back
        {500, 60, false},   // too soon
        {1000, 61, true},   // the last always
        {1000, 200, false}, // nothing new
    };
    for (const Step& step : steps)
        EXPECT_EQ(pace.Due(step.done, 1000, step.ms), step.due) << step.done << " at " << step.ms << " ms";
}

TEST(ChartLoad, ClosingDeletesOnlyTheTemporaryImport)
{
    ChartBench bench;
    // Room.rez already lies beside Room.csv: the import goes to a private
    // folder and goes with the chart; the file beside it stays untouched.
    const std::string existing = charttest::WriteRezFile(bench.dir.file("Room.rez"), kStart, 60, 50, "Old");
    const std::string before = testsupport::ReadFileBytes(existing);
    bench.Open(Q(charttest::WriteCsvFile(bench.dir.file("Room.csv"), kStart, 300)));
    ASSERT_NE(bench.Chart(), nullptr);
    const std::string temporary = QFile::encodeName(bench.Chart()->TempRezFile()).toStdString();
    ASSERT_FALSE(temporary.empty());
    EXPECT_EQ(fs::path(temporary).filename(), "Room.rez") << "the name gives the device ID";
    EXPECT_EQ(temporary.rfind(mSysTempDir::SysTempDir(), 0), 0U);
    EXPECT_EQ(bench.Chart()->ChartFile(), Q(temporary));
    EXPECT_EQ(bench.Chart()->Data()->ChartCount(), 300U);

    bench.host.CloseAllCharts();
    ChartBench::Settle();
    EXPECT_EQ(bench.host.ChartCount(), 0);
    EXPECT_FALSE(fs::exists(temporary));
    EXPECT_FALSE(fs::exists(fs::path(temporary).parent_path())) << "its private folder goes too";
    EXPECT_EQ(testsupport::ReadFileBytes(existing), before);

    // Without a file of that name the import stays beside its source.
    bench.Open(Q(charttest::WriteCsvFile(bench.dir.file("Hall.csv"), kStart, 300)));
    ASSERT_NE(bench.Chart(), nullptr);
    EXPECT_TRUE(bench.Chart()->TempRezFile().isEmpty());
    EXPECT_EQ(bench.Chart()->ChartFile(), Q(bench.dir.file("Hall.rez")));
    bench.host.CloseAllCharts();
    ChartBench::Settle();
    EXPECT_TRUE(fs::exists(bench.dir.file("Hall.rez")));
    EXPECT_EQ(bench.host.holds.Count(), 0);
}

TEST(ChartLoad, AnImportBesideAReadOnlySourceGoesToThePrivateFolder)
{
    ChartBench bench;
    const fs::path ro = bench.dir.path() / "ro";
    const fs::path tmp = bench.dir.path() / "tmp";
    fs::create_directory(ro);
    fs::create_directory(tmp);
    const std::string csv = charttest::WriteCsvFile((ro / "Room.csv").string(), kStart, 300);
    // The source's folder can be read by anyone and written by no one; a
    // private temporary folder can be made in TMPDIR by whoever loads.
    const fs::perms readable = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                               fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
    fs::permissions(bench.dir.path(), readable | fs::perms::owner_write);
    fs::permissions(ro, readable);
    fs::permissions(tmp, fs::perms::all);
    {
        testsupport::ScopedEnv tmpdir("TMPDIR", tmp.string());
        testsupport::AsAnotherUser user;
        bench.Open(Q(csv));
    }
    fs::permissions(ro, fs::perms::owner_all);
    ASSERT_NE(bench.Chart(), nullptr);
    EXPECT_FALSE(fs::exists(ro / "Room.rez"));
    const fs::path import = bench.Chart()->TempRezFile().toStdString();
    EXPECT_TRUE(fs::is_regular_file(import)) << import;
    EXPECT_NE(import.parent_path(), ro);
    EXPECT_TRUE(Messages(bench).isEmpty());
}

// A folder on a full disk, for the object's life: every write into a file
// in it fails with ENOSPC, as the disk would refuse the first block of a new
// file. Whole-file writes write into a temporary beside their target, named
// or not yet: its descriptor tells the folder. Writes elsewhere go through.
class FullFolder {
public:
    explicit FullFolder(const fs::path& folder)
    {
        folder_ = fs::canonical(folder);
        platform::UseFileWriteCalls(&kCalls);
    }
    ~FullFolder() { platform::UseFileWriteCalls(nullptr); }
    FullFolder(const FullFolder&) = delete;
    FullFolder& operator=(const FullFolder&) = delete;

private:
    static bool InFolder(int fd)
    {
        char target[4096];
        const std::string link = "/proc/self/fd/" + std::to_string(fd);
        const ssize_t length = ::readlink(link.c_str(), target, sizeof target);
        return length > 0 && fs::path(std::string(target, static_cast<std::size_t>(length))).parent_path() == folder_;
    }
    static ssize_t Write(int fd, const void* bytes, std::size_t count)
    {
        if (InFolder(fd)) {
            errno = ENOSPC;
            return -1;
        }
        return platform::SystemFileWriteCalls().write(fd, bytes, count);
    }

    static constexpr platform::FileWriteCalls kCalls{Write, ::fsync, ::linkat, ::rename};
    static inline fs::path folder_;
};

TEST(ChartLoad, AnImportThatFindsTheDiskFullGoesToThePrivateFolderAndSaysSo)
{
    ChartBench bench;
    const fs::path source = bench.dir.path() / "full";
    fs::create_directory(source);
    const std::string csv = charttest::WriteCsvFile((source / "Room.csv").string(), kStart, 300);
    bench.ui.AnswerMsg(platform::MsgResult::Ok);
    {
        FullFolder full(source);
        bench.Open(Q(csv));
    }
    ASSERT_NE(bench.Chart(), nullptr);
    std::vector<fs::path> beside;
    for (const auto& entry : fs::directory_iterator(source))
        beside.push_back(entry.path().filename());
    EXPECT_EQ(beside, std::vector<fs::path>{"Room.csv"}) << "no measurement file and no temporary beside it";
    const fs::path import = bench.Chart()->TempRezFile().toStdString();
    EXPECT_TRUE(fs::is_regular_file(import)) << import;
    EXPECT_EQ(bench.Chart()->Data()->ChartCount(), 300U);
    const QStringList messages = Messages(bench);
    ASSERT_EQ(messages.size(), 1) << messages.join('\n').toStdString();
    EXPECT_TRUE(messages[0].contains(QString::fromStdString("No measurement file could be written beside \"" + csv)))
        << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(QStringLiteral("No space left on device"))) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(QStringLiteral("temporary folder"))) << messages[0].toStdString();
    bench.host.CloseAllCharts();
    ChartBench::Settle();
}

// ------------------------------------------------- closing during a load

// Closing a chart while its CSV file is imported or read (its import going
// to the private temporary folder, since a file of that name lies beside
// it) closes it at once, leaves no temporary file and gives everything
// back to the main window.
TEST(ChartLoad, ClosingDuringTheLoadCancelsItAndLeavesNoTemporaryFile)
{
    struct Way {
        const char* name;
        chart::LoadPhase heldAt;
        bool mainWindow; // else Ctrl+F4
        bool oldRez;     // a file of the import's name lies beside the CSV file
    };
    const Way ways[] = {{"Ctrl+F4 during the import", chart::LoadPhase::Importing, false, true},
                        {"Ctrl+F4 during the import of a file beside its source", chart::LoadPhase::Importing,
                         false, false},
                        {"Ctrl+F4 during the reading", chart::LoadPhase::Reading, false, true},
                        {"Ctrl+F4 during the reading of an import beside its source", chart::LoadPhase::Reading,
                         false, false},
                        {"the main window closes during the reading", chart::LoadPhase::Reading, true, true}};
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        const auto imports = [] {
            std::set<std::string> found;
            for (const auto& entry : fs::directory_iterator(mSysTempDir::SysTempDir()))
                if (entry.path().filename().string().rfind("import-", 0) == 0)
                    found.insert(entry.path().string());
            return found;
        };
        const std::set<std::string> before = imports();
        ChartBench bench;
        if (way.oldRez)
            charttest::WriteRezFile(bench.dir.file("Room.rez"), kStart, 60, 50, "Old");
        const std::string csv = charttest::WriteCsvFile(bench.dir.file("Room.csv"), kStart, 3000);
        // The gate stays closed: the load goes on only because it was
        // cancelled.
        bench.gate->Close(way.heldAt);
        ASSERT_TRUE(bench.host.OpenChart(Q(csv), shell::ChartOpenPolicy::Ask));
        ASSERT_TRUE(bench.gate->WaitUntilHeld());
        QCoreApplication::processEvents();
        ASSERT_EQ(bench.host.ChartCount(), 1);
        ASSERT_TRUE(bench.host.Charts().front()->Loading());
        if (way.mainWindow)
            bench.host.CloseAllCharts();
        else
            charttest::PressKey(bench.host.Charts().front(), Qt::Key_F4, Qt::ControlModifier);
        ChartBench::Settle();
        EXPECT_EQ(bench.host.ChartCount(), 0) << "closed at once";
        EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(10000)) << "the load ends with its chart";
        ChartBench::Settle();
        EXPECT_EQ(imports(), before) << "no temporary import stays";
        EXPECT_EQ(bench.host.holds.Count(), 0);
        EXPECT_EQ(fs::exists(bench.dir.file("Room.rez")), way.oldRez) << "the folder as it was";
        EXPECT_EQ(Messages(bench), QStringList());
    }
}

// Fails when `call` lets other events run: a zero-time timer armed before
// it would have fired inside.
void ExpectNoEventsRunDuring(const char* what, const std::function<void()>& call)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(0);
    call();
    EXPECT_TRUE(timer.isActive()) << what << " let other events run";
}

// Nothing in a chart lets other events run in the middle of its work: not
// the start of a load, not a drawing, not an export.
TEST(ChartLoad, NoWorkOfTheChartLetsOtherEventsRun)
{
    ChartBench bench;
    const QString csv = Q(charttest::WriteCsvFile(bench.dir.file("Room.csv"), kStart, 3000));
    ExpectNoEventsRunDuring("opening",
                            [&] { ASSERT_TRUE(bench.host.OpenChart(csv, shell::ChartOpenPolicy::Ask)); });
    ChartBench::Settle();
    chart::frmPlot* chart = bench.Chart();
    ASSERT_NE(chart, nullptr);
    ExpectNoEventsRunDuring("drawing the view", [&] { chart->SetSE(); });
    bench.ui.AnswerMsg(platform::MsgResult::Ok);
    ExpectNoEventsRunDuring("copying the picture", [&] { chart->CopyImage(); });
}

} // namespace

// Every refusal of a file names it, with the row where there is one, in the
// interface's language: the German texts are there and are not the English.
TEST(ChartLoad, RefusalsNameTheFileInEitherLanguage)
{
    shell::InitShellResources();
    const shell::StringLists english;
    shell::StringLists german;
    shell::Language::LangSetLists(german, shell::LangTable(shell::LanguageFileLines(shelltest::GermanTableBytes())));
    testsupport::TempDir dir;
    const vb::RegionalFormat region = vb::RegionalFormat::German();
    const auto workbook = [&](const std::string& name, const std::string& stamp, const std::string& header) {
        const std::string path = dir.file(name);
        testsupport::WriteFileBytes(path,
                                    testxls::Biff8Workbook({testxls::ReadingsSheet({{stamp, "20", "40"}}, header)}));
        return data::ReadXLS(path, region).error();
    };
    const struct Case {
        const char* name;
        data::DataError error;
        const char* mark;  // what the message shows beside the file's name (row, cell, kind)
    } cases[] = {
        {"workbook of another layout", workbook("Layout.xls", "01.02.2023 14:30:00", "Number"), "REZ"},
        {"workbook with a date that cannot be read", workbook("Date.xls", "31.02.2023 14:30:00", "nummer"),
         "\"31.02.2023 14:30:00\""},
        {"workbook that is none", data::DataError{data::MessageList::strMsg, data::msg::XlsNotWorkbook, "None.xls"},
         "Excel"},
        {"CSV file of another layout",
         data::ReadCsvBytes("Zeitpunkt|Wert\r\nheute|21\r\n", data::CsvSettings{"", ";"}, region, {}, "Other.csv")
             .error(),
         "CSV"},
        {"measurement file with one reading",
         data::ReadREZ(charttest::WriteRezFile(dir.file("One.rez"), kStart, 60, 1), region).error(), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = QString::fromStdString(std::filesystem::path(c.error.file).filename().string());
        const bool rez = c.error.item == data::msg::TooFewValues;
        const auto text = [&](const shell::StringLists& texts) {
            return rez ? chart::ReadErrorText(texts, c.error) : chart::ImportErrorText(texts, c.error);
        };
        const QString inEnglish = text(english), inGerman = text(german);
        for (const QString& shown : {inEnglish, inGerman}) {
            EXPECT_TRUE(shown.contains(file)) << shown.toStdString();
            EXPECT_TRUE(shown.contains(QString::fromUtf8(c.mark))) << shown.toStdString();
        }
        EXPECT_NE(inGerman, inEnglish);
    }
}

