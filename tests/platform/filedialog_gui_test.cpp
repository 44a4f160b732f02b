// The file dialog as the user meets it: a real QFileDialog set up from a plan
// (never shown), and the dialog call through the scripted Ui.

#include "platform/qt/FileDialog.h"
#include "platform/qt/Ui.h"
#include "support/TestSupport.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <gtest/gtest.h>

#include "qt_print_support.h"

namespace {

using platform::FileDialogMode;
using platform::FileDialogPlan;

const QString kImageFilter = QStringLiteral("PNG (Portable Network Graphics)|*.png|BMP (Microsoft Bitmap)|*.bmp");

QString Folder(const testsupport::TempDir& dir)
{
    return QString::fromStdString(dir.path().string()) + u'/';
}

TEST(FileDialogWidget, SaveDialogStartsWhereThePlanSays)
{
    testsupport::TempDir dir;
    const auto plan = platform::PlanFileDialog(1, Folder(dir) + QStringLiteral("Lab 1 (20240131-2359) .png"),
                                               QStringLiteral("Export chart as ..."), kImageFilter);
    ASSERT_TRUE(plan);
    QFileDialog dialog;
    platform::ConfigureFileDialog(dialog, *plan);

    EXPECT_TRUE(dialog.testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(dialog.windowTitle(), "Export chart as ...");
    EXPECT_EQ(QDir(dialog.directory()).canonicalPath(), QDir(Folder(dir)).canonicalPath());
    EXPECT_EQ(dialog.selectedNameFilter(), plan->nameFilters.at(0));
    EXPECT_EQ(dialog.defaultSuffix(), "png");
    // The typed name gets the suffix, its blank kept.
    ASSERT_EQ(dialog.selectedFiles().size(), 1);
    EXPECT_EQ(QFileInfo(dialog.selectedFiles().at(0)).fileName(), "Lab 1 (20240131-2359) .png");
}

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
        emit types->activated(index);
        emit types->textActivated(types->itemText(index));
    };
    choose(1);
    EXPECT_EQ(dialog.defaultSuffix(), "bmp");
    choose(0);
    EXPECT_EQ(dialog.defaultSuffix(), "png");
}

TEST(FileDialogWidget, OpenDialogAsksForAnExistingFile)
{
    testsupport::TempDir dir;
    const auto plan = platform::PlanFileDialog(0, Folder(dir) + QStringLiteral("*.*"), "t", kImageFilter);
    ASSERT_TRUE(plan);
    QFileDialog dialog;
    platform::ConfigureFileDialog(dialog, *plan);
    EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(dialog.defaultSuffix(), "");
}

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
    EXPECT_EQ(answers.Questions()[0].title, "Datei speichern ...");
    EXPECT_EQ(answers.Questions()[0].defaultText, "/pictures/chart");
    ASSERT_EQ(answers.FileDialogPlans().size(), 1u);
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
    EXPECT_TRUE(mFileDialog::FileDialog(nullptr, 2, QStringLiteral("/p/c.png"), "t", kImageFilter).isEmpty());
    EXPECT_TRUE(answers.Questions().empty());
    EXPECT_EQ(answers.Unanswered(), 0);
}

} // namespace
