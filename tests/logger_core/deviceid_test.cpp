// The device-ID list file: the 128-byte record against hand-written bytes,
// look-ups and updates, and the conversion of the old text list.

#include <gtest/gtest.h>

#include <filesystem>

#include "logger/core/DeviceIdList.h"
#include "support/TestSupport.h"

using namespace logger;
using testsupport::FromHex;

namespace {

// Serial "A 12" and ID "Cellar" with every field set and the reserved bytes
// 0x01..0x22 (which no program writes but every program must keep).
std::string GoldenRecord()
{
    return FromHex("41 20 31 32 20 20 20 20 20 20 20 20 20 20 20 20"  // "A 12" padded to 16
                   "43 65 6C 6C 61 72 20 20 20 20 20 20 20 20 20 20"  // "Cellar" padded to 48
                   "20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20"
                   "20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20"
                   "00 00 00 00 80 01 E2 40"                          // LastStart 36876.0
                   "00 00 00 80 80 01 E2 40"                          // LastStop 36876 + 1/64
                   "03 05"                                            // Mode 3, Interval 5
                   "00 00 70 42"                                      // SecPerReading1 60.0
                   "00 00 96 43"                                      // SecPerReading5 300.0
                   "EC FF 0F 00"                                      // offsets -20, 15
                   "01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11"
                   "12 13 14 15 16 17 18 19 1A 1B 1C 1D 1E 1F 20 21 22");
}

TEST(DeviceIdRecordTest, DecodesAndEncodesTheLayoutByteForByte)
{
    const std::string bytes = GoldenRecord();
    ASSERT_EQ(bytes.size(), 128U);
    const DeviceIDRecord record = DecodeDeviceIDRecord(bytes);
    EXPECT_EQ(record.SerialText(), "A 12");
    EXPECT_EQ(record.DeviceIdText(), "Cellar");
    EXPECT_EQ(record.LastStart, 36876.0);
    EXPECT_EQ(record.LastStop, 36876.0 + 1.0 / 64);
    EXPECT_EQ(record.Mode, 3);
    EXPECT_EQ(record.Interval, 5);
    EXPECT_EQ(record.SecPerReading1, 60.0F);
    EXPECT_EQ(record.SecPerReading5, 300.0F);
    EXPECT_EQ(record.TempOffset, -20);
    EXPECT_EQ(record.HumiOffset, 15);
    EXPECT_EQ(record.Reserved[0], 1);
    EXPECT_EQ(record.Reserved[33], 0x22);
    EXPECT_EQ(EncodeDeviceIDRecord(record), bytes);
}

TEST(DeviceIdRecordTest, TextsAreCutToTheirFieldsAndMatchWithoutBlanksOrCase)
{
    const DeviceIDRecord record = DeviceIDRecord::Make("R5000123-EXTRA-LONG", std::string(60, 'x'));
    EXPECT_EQ(record.Serial, "R5000123-EXTRA-L");
    EXPECT_EQ(record.DeviceID, std::string(48, 'x'));
    EXPECT_EQ(EncodeDeviceIDRecord(DeviceIDRecord::Make("ab", "\xc3\x84rzte")).substr(16, 6), "\xc4rzte ");
    EXPECT_TRUE(DeviceIDRecord::Make("ab12cd", "").Matches("  AB12CD "));
    EXPECT_FALSE(DeviceIDRecord::Make("ab12cd", "").Matches("AB12C"));
}

struct ListFixture : ::testing::Test {
    testsupport::TempDir dir;
    DeviceIdList list{dir.file("varomet.dat"), dir.file("varomet.id")};

    DeviceIDRecord Record(const char* serial, const char* id, std::int16_t offset = 0)
    {
        DeviceIDRecord record = DeviceIDRecord::Make(serial, id);
        record.TempOffset = offset;
        return record;
    }
};

TEST_F(ListFixture, LookUpsTakeTheLastMatchAndUpdatesRewriteEveryMatchKeepingTheRest)
{
    EXPECT_FALSE(list.HasList());
    EXPECT_FALSE(list.Find("A1"));
    testsupport::WriteFileBytes(dir.file("varomet.dat"), "");
    EXPECT_FALSE(list.HasList()) << "an empty file is no list";

    testsupport::WriteFileBytes(dir.file("varomet.dat"), GoldenRecord());
    ASSERT_TRUE(list.Append(Record("B7", "Office", 3)));
    ASSERT_TRUE(list.Append(Record("a 12", "Later", 4)));
    ASSERT_EQ(list.Records().size(), 3U);
    EXPECT_EQ(list.Find("A 12")->DeviceIdText(), "Later");
    EXPECT_EQ(list.Find("A 12")->TempOffset, 4);

    bool matched = false;
    ASSERT_TRUE(list.Update("A 12", [](DeviceIDRecord& r) { r.HumiOffset = 99; }, &matched));
    EXPECT_TRUE(matched);
    const auto records = list.Records();
    EXPECT_EQ(records[0].HumiOffset, 99);
    EXPECT_EQ(records[2].HumiOffset, 99);
    EXPECT_EQ(records[1].HumiOffset, 0);
    std::string expectedFirst = GoldenRecord();
    expectedFirst[92] = 99;
    expectedFirst[93] = 0;
    EXPECT_EQ(testsupport::ReadFileBytes(dir.file("varomet.dat")).substr(0, 128), expectedFirst)
        << "the reserved bytes are kept";

    ASSERT_TRUE(list.Update("nobody", [](DeviceIDRecord& r) { r.HumiOffset = 1; }, &matched));
    EXPECT_FALSE(matched);
}

TEST_F(ListFixture, ARecordCountIsTheLengthIn128ByteRecordsRoundedAndAPartOfOneReadsAsZeros)
{
    std::string bytes = GoldenRecord() + GoldenRecord().substr(0, 70);  // 1.55 records
    testsupport::WriteFileBytes(dir.file("varomet.dat"), bytes);
    const auto records = list.Records();
    ASSERT_EQ(records.size(), 2U);
    EXPECT_EQ(records[1].SerialText(), "A 12");
    EXPECT_EQ(records[1].Mode, 0);
    testsupport::WriteFileBytes(dir.file("varomet.dat"), GoldenRecord() + std::string(60, 'z'));
    EXPECT_EQ(list.Records().size(), 1U);
    ASSERT_TRUE(list.Append(Record("C3", "New")));
    EXPECT_EQ(testsupport::ReadFileBytes(dir.file("varomet.dat")).size(), 256U) << "appended as record 2";
}

// A damaged list (cut by a crash, overwritten, a text in its place) is
// kept as a copy and replaced by its whole sound records: its garbage is
// never read, nor written back as records. A list of 0 bytes is no list, as
// an older program may leave it, and no damage.
TEST_F(ListFixture, ADamagedListIsKeptAsACopyAndReplacedByItsSoundRecords)
{
    std::string random(384, '\0');
    std::uint32_t seed = 12345;
    for (char& byte : random) {
        seed = seed * 1103515245u + 12345u;
        byte = static_cast<char>(seed >> 24);
    }
    const std::string golden = GoldenRecord();
    const std::string office = EncodeDeviceIDRecord(Record("B7", "Office"));
    struct Case {
        const char* what;
        std::string bytes;
        std::optional<std::pair<std::size_t, std::size_t>> keptAndDropped;  // nothing: sound
    };
    const Case cases[] = {
        {"sound", golden + office, std::nullopt},
        {"empty", "", std::nullopt},
        {"cut", golden + office.substr(0, 100), std::pair{1u, 1u}},
        {"random", random, std::pair{0u, 3u}},
        {"zeros", std::string(256, '\0'), std::pair{0u, 2u}},
        {"text", "\"R5000123\",\"Cellar\"\r\n\"B7\",\"Office\"\r\n", std::pair{0u, 1u}},
        {"garbage between", golden + random.substr(0, 128) + office, std::pair{2u, 1u}},
    };
    const std::string file = dir.file("varomet.dat");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(file + ".corrupt");
        testsupport::WriteFileBytes(file, c.bytes);
        const std::optional<ListDamage> damage = list.RepairDamage();
        ASSERT_EQ(damage.has_value(), c.keptAndDropped.has_value());
        if (!damage) {
            EXPECT_EQ(testsupport::ReadFileBytes(file), c.bytes);
            EXPECT_FALSE(std::filesystem::exists(file + ".corrupt"));
            continue;
        }
        EXPECT_EQ(damage->kept, c.keptAndDropped->first);
        EXPECT_EQ(damage->dropped, c.keptAndDropped->second);
        EXPECT_EQ(damage->error, "");
        EXPECT_EQ(damage->copy, file + ".corrupt");
        EXPECT_EQ(testsupport::ReadFileBytes(file + ".corrupt"), c.bytes);
        const std::string repaired = testsupport::ReadFileBytes(file);
        EXPECT_EQ(repaired.size(), damage->kept * 128);
        for (std::size_t at = 0; at < repaired.size(); at += 128)
            EXPECT_TRUE(repaired.substr(at, 128) == golden || repaired.substr(at, 128) == office);
        EXPECT_FALSE(list.RepairDamage()) << "repaired once";
    }

    // No copy can be kept: the list stays as it is, and is still not read
    // nor written back beyond its sound records.
    testsupport::WriteFileBytes(file, golden + random.substr(0, 128));
    std::filesystem::remove(file + ".corrupt");
    std::filesystem::create_directory(file + ".corrupt");
    const std::optional<ListDamage> unkept = list.RepairDamage();
    ASSERT_TRUE(unkept);
    EXPECT_NE(unkept->error, "");
    EXPECT_EQ(testsupport::ReadFileBytes(file), golden + random.substr(0, 128));
    EXPECT_EQ(list.Records().size(), 1u);
    ASSERT_TRUE(list.Append(Record("C3", "New")));
    EXPECT_EQ(testsupport::ReadFileBytes(file), golden + EncodeDeviceIDRecord(Record("C3", "New")));
}

TEST_F(ListFixture, TheOldTextListIsConvertedOnceAndDeleted)
{
    testsupport::WriteFileBytes(dir.file("varomet.id"),
                                "\"0815X\",\"Cellar, left\"\r\n  A 12 , Office  \r\n\"B7\",\"\"\r\nlonely\r\n");
    ASSERT_TRUE(list.ConvertOldList());
    EXPECT_FALSE(std::filesystem::exists(dir.file("varomet.id")));
    const auto records = list.Records();
    ASSERT_EQ(records.size(), 3U);
    EXPECT_EQ(records[0].SerialText(), "0815X");
    EXPECT_EQ(records[0].DeviceIdText(), "Cellar, left");
    EXPECT_EQ(records[1].SerialText(), "A 12");
    EXPECT_EQ(records[1].DeviceIdText(), "Office");
    EXPECT_EQ(records[2].DeviceIdText(), "");
    EXPECT_EQ(records[2].LastStart, 0);
    EXPECT_EQ(records[2].TempOffset, 0);

    // With a list in place an old text list is not read again.
    testsupport::WriteFileBytes(dir.file("varomet.id"), "\"X\",\"Y\"\r\n");
    ASSERT_TRUE(list.ConvertOldList());
    EXPECT_EQ(list.Records().size(), 3U);
}

TEST(OldIdListTest, ReadsBasicFreeFormatFields)
{
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(ParseOldIdList("a,b\nc,d"), (Pairs{{"a", "b"}, {"c", "d"}}));
    EXPECT_EQ(ParseOldIdList("a\r\nb\r\n\r\n"), (Pairs{{"a", "b"}}));
    EXPECT_EQ(ParseOldIdList("\"x,y\" ,  z  "), (Pairs{{"x,y", "z"}}));
    EXPECT_EQ(ParseOldIdList("\"unclosed"), Pairs{});
    EXPECT_EQ(ParseOldIdList(""), Pairs{});
}

} // namespace
