// Rewriting the offsets in a measurement file's header.

#include <gtest/gtest.h>
#include <csignal>
#include <sys/resource.h>

#include <filesystem>
#include <string>

#include "data/ChartData.h"
#include "data/OffsetRewrite.h"
#include "data/ReadRez.h"
#include "rez_files_support.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;
using data::OffsetRewriteStatus;

namespace {

// The file with bytes 78..81 replaced.
std::string WithOffsets(std::string bytes, const std::string& hex)
{
    // Bytes 78..81 hold the two offsets as 16-bit little-endian values, temperature first. "2C 01
    // FE FF" is 0x012C = 300 and 0xFFFE = -2.
    bytes.replace(78, 4, testsupport::FromHex(hex));
    return bytes;
}

TEST(OffsetRewrite, ChangesOnlyTheTwoOffsetFields)
{
    testsupport::TempDir dir;
    for (const std::string& hex : {reztest::DownloadFileHex(), reztest::ImportFileHex()}) {
        const std::string original = reztest::Bytes(hex);
        const std::string path = dir.file("chart.rez");
        testsupport::WriteFileBytes(path, original);

        ASSERT_TRUE(data::RewriteRezOffsets(path, 300, -2));
        EXPECT_EQ(testsupport::ReadFileBytes(path), WithOffsets(original, "2C 01 FE FF"));
        // The folder must hold only the file afterwards, so no temporary file is left behind.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
    }
}

TEST(OffsetRewrite, RefusesWhatHasNoOffsetsAndLeavesItAlone)
{
    testsupport::TempDir dir;
    const struct {
        std::string bytes;
        OffsetRewriteStatus status;
    } cases[] = {
        {reztest::Bytes(reztest::OldFileHex()), OffsetRewriteStatus::OldVariant},
        {"REZ128C: " + std::string(200, ' '), OffsetRewriteStatus::UnknownFormat},
        {reztest::Bytes(reztest::DownloadFileHex()).substr(0, 80), OffsetRewriteStatus::UnknownFormat},
        {"", OffsetRewriteStatus::FileMissing},
    };
    for (const auto& c : cases) {
        const std::string path = dir.file("chart.rez");
        testsupport::WriteFileBytes(path, c.bytes);
        EXPECT_EQ(data::RewriteRezOffsets(path, 10, 10).status, c.status);
        // Each refused file must keep its bytes.
        EXPECT_EQ(testsupport::ReadFileBytes(path), c.bytes);
    }
    EXPECT_EQ(data::RewriteRezOffsets(dir.file("gone.rez"), 10, 10).status, OffsetRewriteStatus::FileMissing);
    // A missing file must not be created.
    EXPECT_FALSE(fs::exists(dir.file("gone.rez")));
}

TEST(OffsetRewrite, FailedWriteLeavesFileAndChartAsTheyWere)
{
    testsupport::TempDir dir;
    const std::string path = dir.file("Cellar.rez");
    const std::string original = reztest::Bytes(reztest::DownloadFileHex());
    testsupport::WriteFileBytes(path, original);

    auto chart = data::ReadREZ(path, vb::RegionalFormat::German());
    ASSERT_TRUE(chart);
    // A file size limit fails the write even for root (EFBIG instead of the
    // signal).
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    // The signal is ignored so that exceeding the limit makes the write fail instead of killing
    // the process.
    const auto oldSignal = ::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered to 16 bytes. The hard limit is kept, so the old limit can be
    // restored.
    const rlimit tiny{16, old.rlim_max};
    ::setrlimit(RLIMIT_FSIZE, &tiny);
    const data::OffsetRewriteResult result = data::UpdateOffset(chart.value(), 5, 5);
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::signal(SIGXFSZ, oldSignal);
    EXPECT_EQ(result.status, OffsetRewriteStatus::WriteFailed);
    EXPECT_FALSE(result.detail.empty());
    // The chart keeps the offsets read from the file, -15 and 20, when the write fails.
    EXPECT_EQ(chart->ChartTempOffset, -15);
    EXPECT_EQ(chart->ChartHumiOffset, 20);
    EXPECT_EQ(testsupport::ReadFileBytes(path), original);
}

TEST(OffsetRewrite, WriteProtectedFileIsLeftAlone)
{
    // The folder would let the file be replaced; its own permission says no
    // (for root too, as a read-only file is meant).
    testsupport::TempDir dir;
    const std::string path = dir.file("archived.rez");
    const std::string original = reztest::Bytes(reztest::DownloadFileHex());
    testsupport::WriteFileBytes(path, original);
    // The file is made read-only for everyone while its folder stays writable.
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

    auto chart = data::ReadREZ(path, vb::RegionalFormat::German());
    ASSERT_TRUE(chart);
    const data::OffsetRewriteResult result = data::UpdateOffset(chart.value(), 5, 5);
    EXPECT_EQ(result.status, OffsetRewriteStatus::WriteFailed);
    EXPECT_EQ(chart->ChartTempOffset, -15);
    EXPECT_EQ(testsupport::ReadFileBytes(path), original);
    // The file's permission bits must be unchanged afterwards.
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
}

TEST(OffsetRewrite, UpdatesTheChartAfterTheWriteAndFollowsLinks)
{
    testsupport::TempDir dir;
    const std::string original = reztest::Bytes(reztest::DownloadFileHex());
    testsupport::WriteFileBytes(dir.path() / "real.rez", original);
    // The link is relative, so it resolves inside the temporary folder.
    fs::create_symlink("real.rez", dir.path() / "link.rez");

    auto chart = data::ReadREZ(dir.file("link.rez"), vb::RegionalFormat::German());
    ASSERT_TRUE(chart);
    ASSERT_TRUE(data::UpdateOffset(chart.value(), 0, -1));
    EXPECT_EQ(chart->ChartTempOffset, 0);
    EXPECT_EQ(chart->ChartHumiOffset, -1);
    EXPECT_TRUE(fs::is_symlink(dir.path() / "link.rez"));
    // The link must remain a link and the target must get the new offsets, 0 and -1 as "00 00 FF
    // FF".
    EXPECT_EQ(testsupport::ReadFileBytes(dir.path() / "real.rez"), WithOffsets(original, "00 00 FF FF"));

    const auto again = data::ReadREZ(dir.file("link.rez"), vb::RegionalFormat::German());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->ChartHumiOffset, -1);
    // Reading again through the link gives the new offset and the same temperatures, so only the
    // header changed.
    EXPECT_EQ(again->ChartTemp, chart->ChartTemp);
}

} // namespace
