// The file dialog planner: folder, name, filters, preselection and suffix
// derived from one proposed path.

#include "platform/qt/FileDialog.h"

#include <gtest/gtest.h>

#include "qt_print_support.h"

namespace {

using platform::FileDialogMode;
using platform::FileDialogPlan;
using platform::PlanFileDialog;

// Four pairs of description and pattern between bars; the last pair lists three patterns joined by
// semicolons.
const QString kChartFilter = QStringLiteral(
    "REZ  (Temp-/Humidity-Datalogger)|*.rez|Import:  CSV  (Comma Separated Values)|*.csv|"
    "Import:  XLS  (Microsoft Excel)|*.xls|All supported formats  (REZ, CSV, XLS)|*.rez;*.csv;*.xls");
const QString kImageFilter = QStringLiteral("PNG (Portable Network Graphics)|*.png|BMP (Microsoft Bitmap)|*.bmp");
// Each pair becomes the description, a blank and the patterns in parentheses, with semicolons
// turned into blanks; double blanks inside a description stay.
const QStringList kChartFilters = {"REZ  (Temp-/Humidity-Datalogger) (*.rez)",
                                   "Import:  CSV  (Comma Separated Values) (*.csv)",
                                   "Import:  XLS  (Microsoft Excel) (*.xls)",
                                   "All supported formats  (REZ, CSV, XLS) (*.rez *.csv *.xls)"};
const QString kPng = QStringLiteral("PNG (Portable Network Graphics) (*.png)");
const QString kBmp = QStringLiteral("BMP (Microsoft Bitmap) (*.bmp)");

// One table row: a label for failures, PlanFileDialog's four arguments and the plan they must
// give.
struct PlanCase {
    const char* what;
    int mode;
    QString path, title, filter;
    FileDialogPlan expected;
};

class FileDialogPlanTable : public ::testing::TestWithParam<PlanCase> {};

// Fields are compared one by one, so a failure names both the field and the row.
TEST_P(FileDialogPlanTable, PlansTheDialog)
{
    const PlanCase& c = GetParam();
    const auto plan = PlanFileDialog(c.mode, c.path, c.title, c.filter);
    ASSERT_TRUE(plan.has_value()) << c.what;
    const FileDialogPlan& e = c.expected;
    EXPECT_EQ(plan->mode, e.mode) << c.what;
    EXPECT_EQ(plan->title, e.title) << c.what;
    EXPECT_EQ(plan->folder, e.folder) << c.what;
    EXPECT_EQ(plan->fileName, e.fileName) << c.what;
    EXPECT_EQ(plan->nameFilters, e.nameFilters) << c.what;
    EXPECT_EQ(plan->selectedFilter, e.selectedFilter) << c.what;
    EXPECT_EQ(plan->defaultSuffix, e.defaultSuffix) << c.what;
}

// The arguments follow the member order of FileDialogPlan, which is built by aggregate
// initialisation.
FileDialogPlan Plan(FileDialogMode mode, QString title, QString folder, QString name, QStringList filters,
                    int selected, QString suffix)
{
    return FileDialogPlan{mode, title, folder, name, filters, selected, suffix};
}

// A title that is not empty passes through unchanged.
const QString kOpenTitle = QStringLiteral("Open REZ chart ...");
const QString kSaveTitle = QStringLiteral("Export chart as ...");

// A name is kept only in save mode, stripped of its extension and of blanks after it. The selected
// filter is the last one whose patterns hold the extension, ignoring case; otherwise, or when the
// filter ends in a bar, it is -1. The default suffix is the extension as written. A path with no
// extension replaces the filters with "-Datei (*)", and a blank filter becomes one entry built
// from the upper-cased extension. A dot in a folder name is no extension, and an empty title gets
// the default for its mode.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileDialogPlanTable,
    ::testing::Values(
        PlanCase{"open with a wildcard name: folder only, no entry preselected", 0, "/data/*.*", kOpenTitle,
                 kChartFilter,
                 Plan(FileDialogMode::Open, kOpenTitle, "/data/", "", kChartFilters, -1, "")},
        PlanCase{"open with no folder yet", 0, "*.*", kOpenTitle, kImageFilter,
                 Plan(FileDialogMode::Open, kOpenTitle, "", "", {kPng, kBmp}, -1, "")},
        PlanCase{"save: name without extension, PNG preselected", 1, "/pictures/chart.png", kSaveTitle,
                 kImageFilter, Plan(FileDialogMode::Save, kSaveTitle, "/pictures/", "chart", {kPng, kBmp}, 0, "png")},
        PlanCase{"save: extension matched regardless of case", 1, "/pictures/chart.BMP", kSaveTitle, kImageFilter,
                 Plan(FileDialogMode::Save, kSaveTitle, "/pictures/", "chart", {kPng, kBmp}, 1, "BMP")},
        PlanCase{"save: the default name's blank before the extension stays", 1,
                 "/p/Lab 1 (20240131-2359) .png", kSaveTitle, kImageFilter,
                 Plan(FileDialogMode::Save, kSaveTitle, "/p/", "Lab 1 (20240131-2359) ", {kPng, kBmp}, 0, "png")},
        PlanCase{"blanks after the extension are trimmed", 1, "/p/chart.png  ", kSaveTitle, kImageFilter,
                 Plan(FileDialogMode::Save, kSaveTitle, "/p/", "chart", {kPng, kBmp}, 0, "png")},
        PlanCase{"the last matching entry wins", 0, "/d/a.rez", kOpenTitle, "REZ|*.rez|All|*.rez;*.csv",
                 Plan(FileDialogMode::Open, kOpenTitle, "/d/", "", {"REZ (*.rez)", "All (*.rez *.csv)"}, 1, "rez")},
        PlanCase{"a filter ending in | is taken as it is, nothing preselected", 1, "/p/x.png", kSaveTitle,
                 "PNG|*.png|", Plan(FileDialogMode::Save, kSaveTitle, "/p/", "x", {"PNG (*.png)"}, -1, "png")},
        PlanCase{"no extension: the caller's filter is replaced", 1, "/data/chart", kSaveTitle, kImageFilter,
                 Plan(FileDialogMode::Save, kSaveTitle, "/data/", "chart", {"-Datei (*)"}, -1, "")},
        PlanCase{"no filter: one entry built from the extension", 0, "/data/x.rez", kOpenTitle, "  ",
                 Plan(FileDialogMode::Open, kOpenTitle, "/data/", "", {"REZ-Datei (*.rez)"}, -1, "rez")},
        PlanCase{"a dotted folder is no extension", 1, "/home/u/.config/chart", kSaveTitle, kImageFilter,
                 Plan(FileDialogMode::Save, kSaveTitle, "/home/u/.config/", "chart", {"-Datei (*)"}, -1, "")},
        PlanCase{"a dotted folder and a real extension", 1, "/home/u/.local/x.png", kSaveTitle, kImageFilter,
                 Plan(FileDialogMode::Save, kSaveTitle, "/home/u/.local/", "x", {kPng, kBmp}, 0, "png")},
        PlanCase{"empty title in open mode", 0, "/d/*.*", "", kChartFilter,
                 Plan(FileDialogMode::Open, QString::fromUtf8("Datei öffnen ..."), "/d/", "", kChartFilters, -1,
                      "")},
        PlanCase{"empty title in save mode", 1, "/p/c.png", "", kImageFilter,
                 Plan(FileDialogMode::Save, "Datei speichern ...", "/p/", "c", {kPng, kBmp}, 0, "png")}));

// Only mode 0 (open) and mode 1 (save) give a plan; any other mode, negative ones included, gives
// none.
TEST(FileDialogPlan, NoPlanForAModeOtherThanOpenOrSave)
{
    EXPECT_FALSE(PlanFileDialog(2, "/p/c.png", "t", kImageFilter).has_value());
    EXPECT_FALSE(PlanFileDialog(-1, "/p/c.png", "t", kImageFilter).has_value());
}

TEST(FileDialogPlan, LongPathsAreNotCut)
{
    // A folder of over 300 characters must come back whole, and the name must still lose its
    // extension.
    const QString folder = QStringLiteral("/data/") + QString(300, u'f') + u'/';
    const auto plan = PlanFileDialog(1, folder + QStringLiteral("chart.png"), "t", kImageFilter);
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->folder, folder);
    EXPECT_EQ(plan->fileName, "chart");
}

} // namespace
