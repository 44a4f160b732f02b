// A chart writes new offsets into its file's header: only the four offset
// bytes change, the chart's copy follows, and a file that cannot take them
// stays as it was, with the user told.

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

#include "chart/fake_host_support.h"

namespace {

namespace fs = std::filesystem;

std::string Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The header keeps the temperature offset at byte 78 and the humidity
// offset at byte 80, 16-bit little-endian.
std::string WithOffsets(std::string bytes, std::int16_t temp, std::int16_t humi)
{
    const auto put = [&bytes](std::size_t at, std::int16_t value) {
        const auto raw = static_cast<std::uint16_t>(value);
        bytes[at] = static_cast<char>(raw & 0xFF);
        bytes[at + 1] = static_cast<char>(raw >> 8);
    };
    put(78, temp);
    put(80, humi);
    return bytes;
}

struct OffsetChart : ::testing::Test {
    void SetUp() override
    {
        file = charttest::WriteRezFile(bench.dir.file("Cellar.rez"), 45292.0, 60, 50, "Cellar");
        before = Bytes(file);
        ASSERT_TRUE(bench.Open(QString::fromStdString(file)));
        chart = bench.Chart();
        ASSERT_NE(chart, nullptr);
        bench.stateTexts.clear();
    }

    charttest::ChartBench bench;
    std::string file, before;
    chart::frmPlot* chart = nullptr;
};

TEST_F(OffsetChart, OnlyTheOffsetBytesChangeAndTheChartFollows)
{
    ASSERT_TRUE(chart->FileOffsets());
    EXPECT_EQ(chart->FileOffsets()->deviceId, QStringLiteral("Cellar"));

    EXPECT_TRUE(chart->UpdateOffset(-15, 250));
    EXPECT_EQ(Bytes(file), WithOffsets(before, -15, 250));
    EXPECT_EQ(chart->FileOffsets()->tempOffset, -15);
    EXPECT_EQ(chart->FileOffsets()->humiOffset, 250);
    // The state line says so while the file is written, then shows what it
    // showed before.
    EXPECT_EQ(bench.stateTexts, (QStringList{QStringLiteral("Writing REZ file ..."), QStringLiteral("Ready")}));
    EXPECT_TRUE(bench.ui.Questions().empty());
}

TEST_F(OffsetChart, AWriteProtectedFileIsRefusedAndLeftAlone)
{
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_FALSE(chart->UpdateOffset(5, 5));
    EXPECT_EQ(Bytes(file), before);
    EXPECT_EQ(chart->FileOffsets()->tempOffset, 0) << "the chart keeps the offsets its file holds";
    ASSERT_EQ(bench.ui.Questions().size(), 1u);
    EXPECT_NE(bench.ui.Questions()[0].text.indexOf(QStringLiteral("write-protected")), -1);
}

TEST_F(OffsetChart, AFileThatIsGoneGivesABeepAndNothingElse)
{
    fs::remove(file);
    EXPECT_FALSE(chart->UpdateOffset(5, 5));
    EXPECT_EQ(bench.ui.Beeps(), 1);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_TRUE(bench.ui.Questions().empty());
}

} // namespace
