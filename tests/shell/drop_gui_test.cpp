// Files dropped onto the main window, and the limit of open charts for
// every place that opens one.

#include <QApplication>
#include <QDropEvent>
#include <QMdiArea>
#include <QMimeData>
#include <QStatusBar>
#include <QUrl>
#include <gtest/gtest.h>

#include "platform/qt/FileNames.h"

#include "shell/FrameDrop.h"
#include "shell/ShellSettings.h"
#include "shell/frame_test_support.h"
#include "mainwindow/ChartArea.h"
#include "mainwindow/QuickBar.h"

using namespace shell;
using namespace std::chrono_literals;

namespace {

// Built during static initialisation, before any test below runs, and kept until the test program
// ends.
const frametest::IsolatedUser kUser;

// A folder of the cases: good files, an empty one, a folder named like a
// measurement file, and names without or with other extensions.
class DropFolder {
public:
    // The content decides each case: "REZ128A: " for the good rez files, nothing for empty.rez;
    // the folder dotted.rez exists because a file is made inside it.
    DropFolder()
    {
        frametest::MakeFile(dir.path(), "a.rez", "REZ128A: ");
        frametest::MakeFile(dir.path(), "B.REZ", "REZ128A: ");
        frametest::MakeFile(dir.path(), "c.Csv", "1;2");
        frametest::MakeFile(dir.path(), "d.txt", "text");
        frametest::MakeFile(dir.path(), "e.xls", "xls");
        frametest::MakeFile(dir.path(), "empty.rez", "");
        frametest::MakeFile(dir.path(), "rez", "no extension");
        frametest::MakeFile(dir.path(), "dotted.rez/inside.txt", "a folder named x.rez");
    }
    // Gives the full path whether or not the file exists, so missing names can be dropped too.
    QString operator()(const char* name) const { return QString::fromStdString(dir.file(name)); }
    testsupport::TempDir dir;
};

TEST(DropJudgeTest, OnlyRezAndCsvFilesWithContentOpenInDropOrder)
{
    const DropFolder f;
    // Checked case by case: effect is 1 exactly when at least one file opens, and forget is true
    // exactly when a dropped .rez or .csv name is empty, a folder or missing.
    struct Case {
        const char* what;
        QStringList dropped;
        int effect;
        QStringList opened;
        bool forget;
    };
    const Case cases[] = {
        {"extension in capitals", {f("B.REZ")}, 1, {f("B.REZ")}, false},
        {"rez, txt, csv in that order", {f("a.rez"), f("d.txt"), f("c.Csv")}, 1, {f("a.rez"), f("c.Csv")}, false},
        {"only an Excel file", {f("e.xls")}, 0, {}, false},
        {"a folder named like a measurement file", {f("dotted.rez")}, 0, {}, true},
        {"an empty file", {f("empty.rez")}, 0, {}, true},
        {"a missing file", {f("missing.csv")}, 0, {}, true},
        {"a name without extension", {f("rez")}, 0, {}, false},
        {"an empty file among good ones", {f("empty.rez"), f("a.rez")}, 1, {f("a.rez")}, true},
        {"nothing", {}, 0, {}, false},
    };
    // B.REZ and c.Csv open, so the extension is compared without regard to case, and the opened
    // list keeps drop order with d.txt left out.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DropVerdict verdict = JudgeDrop(c.dropped);
        EXPECT_EQ(verdict.effect, c.effect);
        EXPECT_EQ(verdict.files, c.opened);
        EXPECT_EQ(verdict.forgetPlotFile, c.forget);
    }
}

TEST(DropJudgeTest, OnlyLocalFilesOfAUriListCount)
{
    const DropFolder f;
    QMimeData data;
    // The https URL is left out, so only the local path remains.
    data.setUrls({QUrl::fromLocalFile(f("a.rez")), QUrl("https://example.org/b.rez")});
    EXPECT_EQ(DroppedPaths(&data), QStringList{f("a.rez")});
    QMimeData text;
    text.setText(f("a.rez"));  // plain text is no file list
    EXPECT_TRUE(DroppedPaths(&text).isEmpty());
    // Null mime data gives an empty list rather than a failure.
    EXPECT_TRUE(DroppedPaths(nullptr).isEmpty());
}

// One file URL for each path, in the given order, as a file manager's drag would carry them.
std::unique_ptr<QMimeData> FileList(const QStringList& paths)
{
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls << QUrl::fromLocalFile(path);
    data->setUrls(urls);
    return data;
}

TEST(DropOnWindowTest, ChartsOpenOneByOneAfterTheDropEventReturned)
{
    const DropFolder f;
    frametest::Frame frame;
    ASSERT_EQ(frame.Load(), std::nullopt);
    const auto data = FileList({f("a.rez"), f("d.txt"), f("c.Csv")});
    // Drop answers 1 at once but requests nothing within the event; the charts are opened from
    // queued work after it returns.
    EXPECT_EQ(frame->Drop(data.get(), true), 1);
    EXPECT_TRUE(frame.charts.requested.isEmpty());  // nothing inside the event
    // Several event-loop passes let the queued openings run; d.txt is never requested.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(frame.charts.requested, (QStringList{f("a.rez"), f("c.Csv")}));
    EXPECT_EQ(frame->ChartCount(), 2);
}

TEST(DropOnWindowTest, ANameThatIsNotUtf8KeepsItsBytes)
{
    testsupport::TempDir dir;
    const std::string file = frametest::MakeFile(dir.path(), "K\xFC" "che.rez", "REZ128A: ");
    QMimeData data;
    // The URL is built from the raw path bytes, percent-encoded with '/' kept, so the byte 0xFC
    // reaches DroppedPaths without going through any text conversion.
    data.setUrls({QUrl(QStringLiteral("file://") + QString::fromLatin1(QByteArray(file.c_str()).toPercentEncoding("/")))});
    const QStringList paths = DroppedPaths(&data);
    ASSERT_EQ(paths.size(), 1);
    // FileNameBytes returns the original bytes, and JudgeDrop accepts the path as it stands.
    EXPECT_EQ(platform::FileNameBytes(paths.front()).toStdString(), file);
    EXPECT_EQ(JudgeDrop(paths).files, paths);
}

TEST(DropOnWindowTest, EveryDropTargetTellsWhetherTheDragCanBeDropped)
{
    const DropFolder f;
    frametest::Frame frame;
    ASSERT_EQ(frame.Load(), std::nullopt);
    const auto good = FileList({f("a.rez")});
    // An Excel file and a folder named like a .rez file: JudgeDrop opens neither.
    const auto bad = FileList({f("e.xls"), f("dotted.rez")});
    for (const char* target : {"MDIClient", "QuickBar", "FrameInfo", "FrameData", "FrameControl"}) {
        SCOPED_TRACE(target);
        QWidget* widget = frame->findChild<QWidget*>(target);
        ASSERT_NE(widget, nullptr);
        // In a QMdiArea, drag events go to its viewport, so the events are sent there.
        if (auto* area = qobject_cast<QMdiArea*>(widget))
            widget = area->viewport();
        QDragEnterEvent accepted(QPoint(5, 5), Qt::CopyAction, good.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &accepted);
        EXPECT_TRUE(accepted.isAccepted());
        QDragEnterEvent refused(QPoint(5, 5), Qt::CopyAction, bad.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &refused);
        EXPECT_FALSE(refused.isAccepted());
    }
    // Even after the event loop runs, a drag enter alone opens nothing.
    QCoreApplication::processEvents();
    EXPECT_TRUE(frame.charts.requested.isEmpty());
}

// The main window with kMaxCharts - 1 charts open.
class ChartLimitTest : public testing::Test {
protected:
    // Opens kMaxCharts - 1 charts without a word, then clears the requests, so each test sees only
    // its own.
    void SetUp() override
    {
        ASSERT_EQ(frame.Load(), std::nullopt);
        for (int i = 1; i < kMaxCharts; ++i)
            ASSERT_TRUE(frame->OpenChart(QString::number(i), ChartOpenPolicy::Silent));
        frame.charts.requested.clear();
    }
    const DropFolder f;
    frametest::Frame frame;
};

TEST_F(ChartLimitTest, TheThousandthOpensAndTheNextIsRefusedAsEachCallerWants)
{
    // This takes the last free place, so Ask still succeeds here.
    EXPECT_TRUE(frame->OpenChart(f("a.rez"), ChartOpenPolicy::Ask));
    ASSERT_EQ(frame->ChartCount(), kMaxCharts);
    frame.charts.requested.clear();

    // File > Open: the message, nothing else.
    frame.ui.AnswerMsg(platform::MsgResult::Ok);
    frame->mnFile_Click(0);
    ASSERT_EQ(frame.ui.Questions().size(), 1U);
    const auto& asked = frame.ui.Questions().front();
    EXPECT_EQ(asked.text, QString("Die maximale Anzahl von 1000 Instanzen ist erreicht!"));
    EXPECT_EQ(asked.title, QString(" HINWEIS:"));
    EXPECT_EQ(asked.style, platform::MsgStyle::OkOnly);

    // A drop: skipped without a word.
    const auto data = FileList({f("a.rez"), f("c.Csv")});
    // Drop still answers 1 because the files themselves can be opened; the limit only stops the
    // later openings, and no question is added.
    EXPECT_EQ(frame->Drop(data.get(), true), 1);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(frame.ui.Questions().size(), 1U);

    // The display after a download, which may run unattended: a status line.
    EXPECT_FALSE(frame->OpenChart(f("a.rez"), ChartOpenPolicy::Status));
    EXPECT_EQ(frame.ui.Questions().size(), 1U);
    EXPECT_EQ(frame->statusBar()->currentMessage(), QString("Die maximale Anzahl von 1000 Instanzen ist erreicht!"));

    // A hand-over: the message.
    frame.ui.AnswerMsg(platform::MsgResult::Ok);
    // The hand-over arrives through the settings store, as an OpenFile value under the program's
    // key, which ChkLoad then reads.
    platform::SettingsStore secondStart(frame.dir.file("registry"));
    ASSERT_TRUE(secondStart.Write(SettingsKeyPath(), "OpenFile", f("a.rez").toStdString()));
    frame->ChkLoad();
    EXPECT_EQ(frame.ui.Questions().size(), 2U);

    // Across all four ways, no chart was requested, the count stayed at the limit, and both queued
    // answers were used.
    EXPECT_TRUE(frame.charts.requested.isEmpty());
    EXPECT_EQ(frame->ChartCount(), kMaxCharts);
    EXPECT_EQ(frame.ui.Unanswered(), 0);
}

TEST(ChartOpeningTest, AChartThatDoesNotOpenLeavesNoWindowAndNoFileBehind)
{
    frametest::Frame frame;
    ASSERT_EQ(frame.Load(), std::nullopt);
    // With refuse set, opening fails; no window is counted and the plot file name stays empty.
    frame.charts.refuse = true;
    EXPECT_FALSE(frame->OpenChart("unreadable.rez", ChartOpenPolicy::Ask));
    EXPECT_EQ(frame->ChartCount(), 0);
    EXPECT_TRUE(frame->PlotFile().isEmpty());
}

} // namespace
