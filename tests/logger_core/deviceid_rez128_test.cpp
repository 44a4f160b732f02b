// What the REZ 128's start, stop and download keep in the device-ID list,
// and the seconds per reading it gives back for estimating an end.

#include <gtest/gtest.h>

#include "logger/core/DeviceIdList.h"
#include "support/TestSupport.h"

using logger::DeviceIDRecord;
using logger::DeviceIdList;

namespace {

// Two of the three records, "ab12" and "AB12", belong to the same logger because matching ignores
// case. "OTHER" stands between them, so an update has to skip a record in the middle.
class DeviceIdRez128 : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    DeviceIdList list{dir.file("varomet.dat"), dir.file("varomet.id")};

    void SetUp() override
    {
        DeviceIDRecord first = DeviceIDRecord::Make("ab12", "Kühlraum");
        // A reserved byte is set so the test can check that rewriting a record keeps it.
        first.Reserved[3] = 0x5A;
        ASSERT_TRUE(list.Append(first));
        ASSERT_TRUE(list.Append(DeviceIDRecord::Make("OTHER", "Lager")));
        ASSERT_TRUE(list.Append(DeviceIDRecord::Make("AB12", "Labor")));
    }
};

TEST_F(DeviceIdRez128, StartStopAndDownloadRewriteEveryRecordOfTheLogger)
{
    ASSERT_TRUE(list.UpdateStop("AB12", 46000.5));
    // The blanks around " AB12 " are ignored when matching. The start is written after the stop,
    // so it clears LastStop.
    ASSERT_TRUE(list.UpdateStart(" AB12 ", 46001.25, 3, 5));
    ASSERT_TRUE(list.UpdateInterval("AB12", 5, 299.5F));
    // Each interval call stores its own seconds field, and Interval keeps the value from the last
    // call, which is 1.
    ASSERT_TRUE(list.UpdateInterval("AB12", 1, 60.25F));
    const std::vector<DeviceIDRecord> records = list.Records();
    ASSERT_EQ(records.size(), 3u);
    for (const std::size_t i : {0u, 2u}) {
        EXPECT_EQ(records[i].LastStart, 46001.25) << i;
        EXPECT_EQ(records[i].LastStop, 0) << i << ": a start clears the stop";
        EXPECT_EQ(records[i].Mode, 3) << i;
        EXPECT_EQ(records[i].Interval, 1) << i << ": the interval of the last download";
        EXPECT_EQ(records[i].SecPerReading5, 299.5F) << i;
        EXPECT_EQ(records[i].SecPerReading1, 60.25F) << i;
    }
    EXPECT_EQ(records[0].Reserved[3], 0x5A) << "reserved bytes stay as read";
    EXPECT_EQ(records[1].LastStart, 0) << "another logger is left alone";
    EXPECT_EQ(records[1].Mode, 0);
}

TEST_F(DeviceIdRez128, SecondsPerReadingMeasuredOrNominal)
{
    // With nothing measured yet, the nominal interval times 60 is returned: 5 gives 300 and 1
    // gives 60. For interval 7 below, 7 * 60 = 420, even though 1.0 was stored for it.
    EXPECT_EQ(list.ReadInterval("AB12", 5), 300.0F);
    EXPECT_EQ(list.ReadInterval("AB12", 1), 60.0F);
    ASSERT_TRUE(list.UpdateInterval("AB12", 5, 301.5F));
    EXPECT_EQ(list.ReadInterval("ab12", 5), 301.5F);
    EXPECT_EQ(list.ReadInterval("NEW", 5), 300.0F) << "an unknown logger";
    ASSERT_TRUE(list.UpdateInterval("AB12", 7, 1.0F));
    EXPECT_EQ(list.ReadInterval("AB12", 7), 420.0F) << "only 1 and 5 are measured";
    EXPECT_EQ(list.Find("AB12")->Interval, 7);
}

} // namespace
