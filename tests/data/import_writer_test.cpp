// Writing an imported series as a "REZ128B:" measurement file.

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "data/ImportWriter.h"
#include "data/ReadRez.h"
#include "rez_files_support.h"
#include "support/TestSupport.h"

namespace {

TEST(ImportWriter, DeviceIdComesFromTheFileNameOnly)
{
    // The ".rez" extension counts in any case, and other extensions give no id. Only the final
    // bracketed time range is removed, so "Room (A)" keeps its own bracket, and a name of only a
    // space gives an empty id.
    const std::pair<std::string, std::string> cases[] = {
        {"/data/Cellar (230201.1430-230202.0900) .rez", "Cellar"},
        {"/data/Run 7.rez", "Run 7"},
        {"Run 7.REZ", "Run 7"},
        {"/tmp/Room.csv", ""},
        {"/tmp/Room", ""},
        {"/data (old)/Room.rez", "Room"},          // a bracket in a folder does not count
        {"/x.rez/Room.rez", "Room"},
        {"/data/Room (A) (230201.1430-230202.0900) .rez", "Room (A)"},
        {"/data/my.rezzy (230201.1430-230202.0900) .rez", "my.rezzy"},
        {"/data/ .rez", ""},
    };
    for (const auto& [path, id] : cases)
        EXPECT_EQ(data::DeviceIdFromRezPath(path), id) << path;
}

TEST(ImportWriter, WritesTheHandWrittenImportFile)
{
    testsupport::TempDir dir;
    data::ImportedSeries series;
    series.Add(44958.5, 21.5f, 45.5f);
    const std::string path = dir.file("Run 7.rez");
    // One sample at OLE date 44958.5 (1 February 2023, 12:00) with both offsets 0 is expected to
    // match the reference bytes exactly. The returned value is the path written.
    const auto written = data::SaveREZ(path, series, 0, 0);
    ASSERT_TRUE(written) << written.error().detail;
    EXPECT_EQ(written.value(), path);
    EXPECT_EQ(testsupport::ReadFileBytes(path), reztest::Bytes(reztest::ImportFileHex()));
}

TEST(ImportWriter, HeaderTakesTheOffsetsGivenAndTheFileReadsBack)
{
    testsupport::TempDir dir;
    data::ImportedSeries series;
    for (int i = 0; i < 25; ++i) {
        // Samples are one minute apart (1/1440 day), giving IntervalSec 60. The last temperature
        // is -10.25 + 24 = 13.75.
        series.Add(44958.0 + i / 1440.0, -10.25f + i, 45.5f);
    }
    std::vector<std::pair<std::size_t, std::size_t>> progress;
    const std::string path = dir.file("Cellar (230201.0000-230201.0024) .rez");
    // An existing file at the path is expected to be replaced.
    testsupport::WriteFileBytes(path, "an older file of the same name");
    ASSERT_TRUE(data::SaveREZ(path, series, -15, 7,
                              [&progress](std::size_t d, std::size_t t) { progress.emplace_back(d, t); }));
    // Progress is reported after every ten samples, (10, 25) and (20, 25), with no call at 25.
    const std::vector<std::pair<std::size_t, std::size_t>> expected{{10, 25}, {20, 25}};
    EXPECT_EQ(progress, expected);

    const auto chart = data::ReadREZ(path, vb::RegionalFormat::German());
    ASSERT_TRUE(chart);
    EXPECT_EQ(chart->ChartID, "Cellar");
    EXPECT_EQ(chart->ChartSerial, "");
    EXPECT_EQ(chart->ChartTempOffset, -15);
    EXPECT_EQ(chart->ChartHumiOffset, 7);
    EXPECT_EQ(chart->ChartCount(), 25u);
    EXPECT_EQ(chart->ChartTemp[24], 13.75f);
    EXPECT_EQ(chart->ChartHumi[3], 45.5f);
    EXPECT_EQ(chart->IntervalSec, 60);
}

TEST(ImportWriter, FailedWriteNamesTheFile)
{
    testsupport::TempDir dir;
    testsupport::WriteFileBytes(dir.path() / "plain-file", "x");
    data::ImportedSeries series;
    series.Add(44958.5, 21.5f, 45.5f);
    // The path runs through a regular file, so the folder cannot exist and the write fails. The
    // error names that path and has a detail text.
    const std::string path = dir.file("plain-file") + "/Room.rez";
    const auto written = data::SaveREZ(path, series, 0, 0);
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().file, path);
    EXPECT_FALSE(written.error().detail.empty());
}

} // namespace
