// The file dialog as the user meets it: a real QFileDialog set up from a plan
// (never shown), and the dialog call through the scripted Ui.

#include "platform/qt/FileDialog.h"
#include "platform/qt/Ui.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QThread>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

#include "qt_print_support.h"

namespace {

using platform::FileDialogMode;
using platform::FileDialogPlan;

// Qt keeps the dialog's column widths among the user's settings: each run
// starts from none.
const testsupport::IsolatedUser kUser;

// Description and pattern alternate between bars, and the planner makes one Qt name filter of each
// pair.
const QString kImageFilter = QStringLiteral("PNG (Portable Network Graphics)|*.png|BMP (Microsoft Bitmap)|*.bmp");

// The trailing slash lets a file name be appended straight to the folder.
QString Folder(const testsupport::TempDir& dir)
{
    return QString::fromStdString(dir.path().string()) + u'/';
}

TEST(FileDialogWidget, SaveDialogStartsWhereThePlanSays)
{
    testsupport::TempDir dir;
    // Mode 1 plans a save dialog, and the proposed name keeps its blank before the extension.
    const auto plan = platform::PlanFileDialog(1, Folder(dir) + QStringLiteral("Lab 1 (20240131-2359) .png"),
                                               QStringLiteral("Export chart as ..."), kImageFilter);
    ASSERT_TRUE(plan);
    QFileDialog dialog;
    platform::ConfigureFileDialog(dialog, *plan);

    // Qt's own widget dialog is required, because a native one has none of the child widgets that
    // the later tests look up.
    EXPECT_TRUE(dialog.testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(dialog.windowTitle(), "Export chart as ...");
    // Canonical paths are compared so that a symbolic link or a trailing slash in the temporary
    // folder's path does not matter.
    EXPECT_EQ(QDir(dialog.directory()).canonicalPath(), QDir(Folder(dir)).canonicalPath());
    // The .png name preselects the plan's first filter, and the dialog must show that same entry.
    EXPECT_EQ(dialog.selectedNameFilter(), plan->nameFilters.at(0));
    EXPECT_EQ(dialog.defaultSuffix(), "png");
    // The typed name gets the suffix, its blank kept.
    ASSERT_EQ(dialog.selectedFiles().size(), 1);
    EXPECT_EQ(QFileInfo(dialog.selectedFiles().at(0)).fileName(), "Lab 1 (20240131-2359) .png");
}

// Picking another type must change the default suffix, so setting the suffix once from the plan is
// not enough.
TEST(FileDialogWidget, DefaultSuffixFollowsTheChosenFileType)
{
    testsupport::TempDir dir;
    const auto plan = platform::PlanFileDialog(1, Folder(dir) + QStringLiteral("chart.png"), "t", kImageFilter);
    ASSERT_TRUE(plan);
    QFileDialog dialog;
    platform::ConfigureFileDialog(dialog, *plan);
    auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    ASSERT_NE(types, nullptr);

    // What the combo box sends when the user picks an entry.
    const auto choose = [types](int index) {
        types->setCurrentIndex(index);
        // setCurrentIndex does not emit the activated signals, which Qt sends only for a user's
        // choice, so they are emitted here.
        emit types->activated(index);
        emit types->textActivated(types->itemText(index));
    };
    choose(1);
    EXPECT_EQ(dialog.defaultSuffix(), "bmp");
    choose(0);
    EXPECT_EQ(dialog.defaultSuffix(), "png");
}

// The size and type of every file show whole, in the dialog as it opens.
TEST(FileDialogWidget, ColumnsAreWideEnoughForWhatTheyShow)
{
    testsupport::TempDir dir;
    for (const char* name : {"chart.png", "readings.csv", "logger.rez", "notes.txt"})
        testsupport::WriteFileBytes(dir.path() / name, std::string(300, 'x'));
    // 3 << 20 bytes is 3 MiB, which puts a megabyte size in the column beside the 300-byte ones.
    testsupport::WriteFileBytes(dir.path() / "big.rez", std::string(3 << 20, 'x'));
    FileDialogPlan plan;
    plan.folder = Folder(dir);
    plan.title = QStringLiteral("t");
    QStringList cut;
    int rows = 0;
    // FileDialog blocks in the dialog's modal loop, so the checks are queued to run from inside
    // that loop.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        auto* model = dialog->findChild<QFileSystemModel*>();
        ASSERT_TRUE(view && model);
        const QModelIndex folder = model->index(Folder(dir));
        QElapsedTimer waited;
        waited.start();
        // The model lists the folder in the background, so events are pumped until all five files
        // are in or 30 seconds pass.
        while (model->rowCount(folder) < 5 && waited.elapsed() < 30'000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(1);
        }
        QCoreApplication::processEvents();
        rows = model->rowCount(folder);
        for (int row = 0; row < rows; ++row)
            for (int column = 1; column < model->columnCount(folder); ++column) {
                const QModelIndex cell = model->index(row, column, folder);
                if (view->sizeHintForIndex(cell).width() > view->columnWidth(column))
                    cut << cell.data().toString();
            }
        // Rejecting the dialog ends the modal loop, so FileDialog returns and the expectations
        // below run.
        dialog->reject();
    });
    platform::QtUi().FileDialog(plan, nullptr);
    EXPECT_EQ(rows, 5);
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QStringLiteral(" | ")).toStdString();
}

TEST(FileDialogWidget, OpenDialogAsksForAnExistingFile)
{
    testsupport::TempDir dir;
    // Mode 0 with a wildcard name plans an open dialog with no file name and no suffix.
    const auto plan = platform::PlanFileDialog(0, Folder(dir) + QStringLiteral("*.*"), "t", kImageFilter);
    ASSERT_TRUE(plan);
    QFileDialog dialog;
    platform::ConfigureFileDialog(dialog, *plan);
    EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(dialog.defaultSuffix(), "");
}

// Installs a scripted Ui as the global one for each test and removes it afterwards, so later tests
// do not use a stale pointer.
class FileDialogThroughUi : public ::testing::Test {
protected:
    void SetUp() override { platform::SetUi(&answers); }
    void TearDown() override { platform::SetUi(nullptr); }
    platform::ScriptedUi answers;
};

TEST_F(FileDialogThroughUi, ReturnsTheChosenPathAndShowsThePlan)
{
    answers.AnswerText(QStringLiteral("/pictures/other.bmp"));
    const QString chosen = mFileDialog::FileDialog(nullptr, 1, QStringLiteral("/pictures/chart.png"),
                                                   QString(), kImageFilter);
    EXPECT_EQ(chosen, "/pictures/other.bmp");
    ASSERT_EQ(answers.Questions().size(), 1u);
    EXPECT_EQ(answers.Questions()[0].kind, platform::ScriptedUi::Kind::SaveFile);
    // An empty title gets the default save title.
    EXPECT_EQ(answers.Questions()[0].title, "Datei speichern ...");
    // The default text is the plan's folder and name, with the extension dropped.
    EXPECT_EQ(answers.Questions()[0].defaultText, "/pictures/chart");
    ASSERT_EQ(answers.FileDialogPlans().size(), 1u);
    // The recorded plan equals a direct PlanFileDialog call even with an empty title, since both
    // fill in the same default title.
    EXPECT_EQ(answers.FileDialogPlans()[0], *platform::PlanFileDialog(1, "/pictures/chart.png", "", kImageFilter));
}

TEST_F(FileDialogThroughUi, CancelGivesAnEmptyPath)
{
    answers.AnswerText(QString());
    EXPECT_TRUE(mFileDialog::FileDialog(nullptr, 0, QStringLiteral("/data/*.*"), "t", kImageFilter).isEmpty());
    EXPECT_EQ(answers.Questions().size(), 1u);
}

TEST_F(FileDialogThroughUi, UnknownModeShowsNothing)
{
    // Mode 2 yields no plan, so nothing is asked.
    EXPECT_TRUE(mFileDialog::FileDialog(nullptr, 2, QStringLiteral("/p/c.png"), "t", kImageFilter).isEmpty());
    EXPECT_TRUE(answers.Questions().empty());
    EXPECT_EQ(answers.Unanswered(), 0);
}

} // namespace
