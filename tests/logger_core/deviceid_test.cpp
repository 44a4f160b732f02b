// The device-ID list file: the 128-byte record against hand-written bytes,
// look-ups and updates, the conversion of the old text list, and a list
// that cannot be read.

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <sys/stat.h>

#include "logger/core/DeviceIdList.h"
#include "logger/core/LoggerSession.h"
#include "support/FileFaults.h"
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

// A list cut short (a full disk, a crash) ends inside a record: that record
// reads as if zero bytes followed while its serial is there, and an append
// comes after it.
TEST_F(ListFixture, ACutLastRecordReadsAsIfZeroBytesFollowedWhileItsSerialIsThere)
{
    const std::string golden = GoldenRecord();
    const std::string file = dir.file("varomet.dat");
    testsupport::WriteFileBytes(file, golden + golden.substr(0, 121));  // cut by 7 bytes
    auto records = list.Records();
    ASSERT_EQ(records.size(), 2U);
    EXPECT_EQ(records[1].SerialText(), "A 12");
    EXPECT_EQ(records[1].DeviceIdText(), "Cellar");
    EXPECT_EQ(records[1].TempOffset, -20);
    EXPECT_EQ(records[1].Reserved[33], 0) << "the cut bytes read as zeros";

    testsupport::WriteFileBytes(file, golden + golden.substr(0, 3));  // "A 1"
    records = list.Records();
    ASSERT_EQ(records.size(), 2U);
    EXPECT_EQ(records[1].SerialText(), "A 1");
    EXPECT_EQ(records[1].Mode, 0);

    testsupport::WriteFileBytes(file, golden + std::string(90, ' '));
    EXPECT_EQ(list.Records().size(), 1U) << "a cut record without a serial is none";
    ASSERT_TRUE(list.Append(Record("C3", "New")));
    EXPECT_EQ(testsupport::ReadFileBytes(file), golden + EncodeDeviceIDRecord(Record("C3", "New")));
}

// Whatever a person typed as an ID and whatever a logger's clock gave as
// dates and seconds stands in a record the program writes itself: a list of
// whole records is never damaged, and no record of it is ever left out,
// moved or changed but by an update of its own logger.
TEST_F(ListFixture, EveryRecordTheProgramCanWriteIsKeptByteForByte)
{
    DeviceIDRecord lineBreak = Record("L1", "Lab\n7\tshelf");
    DeviceIDRecord pasted = Record("P2", "Room 7\n");
    DeviceIDRecord codePage = Record("K3", "K\xc3\xbchlraum \xe2\x82\xac\xc2\xb5");  // "Kühlraum €µ"
    DeviceIDRecord backwards = Record("B4", "Clock");
    backwards.LastStart = 46001.5;
    backwards.LastStop = 46000.25;  // the end before the start
    backwards.SecPerReading1 = -43.2F;
    backwards.SecPerReading5 = -300.0F;
    std::string random(256, '\0');  // two records no program wrote, kept all the same
    std::uint32_t seed = 12345;
    for (char& byte : random) {
        seed = seed * 1103515245u + 12345u;
        byte = static_cast<char>(seed >> 24);
    }
    std::string bytes;
    for (const DeviceIDRecord* record : {&lineBreak, &pasted, &codePage, &backwards})
        bytes += EncodeDeviceIDRecord(*record);
    bytes += random + std::string(128, '\0');
    const std::string file = dir.file("varomet.dat");
    testsupport::WriteFileBytes(file, bytes);

    EXPECT_FALSE(list.RepairDamage());
    const auto records = list.Records();
    ASSERT_EQ(records.size(), 7U);
    EXPECT_EQ(list.Find("l1")->DeviceIdText(), "Lab\n7\tshelf");
    EXPECT_EQ(list.Find("P2")->DeviceIdText(), "Room 7\n");
    EXPECT_EQ(list.Find("K3")->DeviceIdText(), "K\xc3\xbchlraum \xe2\x82\xac\xc2\xb5");
    EXPECT_EQ(list.ReadInterval("B4", 1), -43.2F) << "a measurement, however odd";

    // An update of one logger leaves every other record as it was.
    ASSERT_TRUE(list.UpdateStop("P2", 46002.0));
    ASSERT_TRUE(list.Update("L1", [](DeviceIDRecord& r) { r.TempOffset = 7; }));
    ASSERT_TRUE(list.Append(Record("N5", "New")));
    const std::string after = testsupport::ReadFileBytes(file);
    ASSERT_EQ(after.size(), bytes.size() + 128);
    EXPECT_EQ(after.substr(256), bytes.substr(256) + EncodeDeviceIDRecord(Record("N5", "New")));
    DeviceIDRecord expected = lineBreak;
    expected.TempOffset = 7;
    EXPECT_EQ(after.substr(0, 128), EncodeDeviceIDRecord(expected));
    expected = pasted;
    expected.LastStop = 46002.0;
    EXPECT_EQ(after.substr(128, 128), EncodeDeviceIDRecord(expected));
    EXPECT_FALSE(std::filesystem::exists(file + ".corrupt"));
}

// Only a length that is not whole records is damage: the list as it was is
// kept as a copy (a new one each time, never over an earlier one), and its
// cut last record is completed as it reads. A list of 0 bytes is no list,
// as an older program may leave it, and no damage.
TEST_F(ListFixture, ACutListIsKeptAsACopyAndItsLastRecordCompleted)
{
    const std::string golden = GoldenRecord();
    const std::string office = EncodeDeviceIDRecord(Record("B7", "Office"));
    const std::string zeros(128, '\0');
    struct Case {
        const char* what;
        std::string bytes;
        std::string repaired;
        std::size_t dropped;
    };
    const Case cases[] = {
        {"cut by 7 bytes", golden + office.substr(0, 121), golden + office.substr(0, 121) + std::string(7, '\0'), 0},
        {"cut inside the serial", golden + office.substr(0, 2), golden + "B7" + std::string(126, '\0'), 0},
        {"cut without a serial", golden + zeros.substr(0, 100), golden, 1},
        {"a text in its place", "\"R5000123\",\"Cellar\"\r\n",
         std::string("\"R5000123\",\"Cellar\"\r\n") + std::string(107, '\0'), 0},
    };
    const std::string file = dir.file("varomet.dat");
    std::vector<std::string> copies;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::WriteFileBytes(file, c.bytes);
        const std::optional<ListDamage> damage = list.RepairDamage();
        ASSERT_TRUE(damage);
        EXPECT_EQ(damage->error, "");
        EXPECT_EQ(damage->kept, c.repaired.size() / 128);
        EXPECT_EQ(damage->dropped, c.dropped);
        EXPECT_EQ(testsupport::ReadFileBytes(file), c.repaired);
        EXPECT_EQ(testsupport::ReadFileBytes(damage->copy), c.bytes);
        copies.push_back(damage->copy);
        EXPECT_FALSE(list.RepairDamage()) << "repaired once";
    }
    EXPECT_EQ(copies, (std::vector<std::string>{file + ".corrupt", file + ".corrupt.2", file + ".corrupt.3",
                                                 file + ".corrupt.4"}))
        << "every damage keeps a copy of its own";
    testsupport::WriteFileBytes(file, "");
    EXPECT_FALSE(list.RepairDamage());
    EXPECT_FALSE(list.HasList());

    // No copy can be kept (every name for one is taken): the list stays as
    // it is, and is read and written all the same without losing its cut
    // record.
    for (int number = 5; number <= platform::kMostKeptCopies; ++number)
        testsupport::WriteFileBytes(file + ".corrupt." + std::to_string(number), "");
    testsupport::WriteFileBytes(file, golden + office.substr(0, 100));
    const std::optional<ListDamage> unkept = list.RepairDamage();
    ASSERT_TRUE(unkept);
    EXPECT_NE(unkept->error.find("File exists"), std::string::npos) << unkept->error;
    EXPECT_EQ(unkept->copy, "");
    EXPECT_EQ(testsupport::ReadFileBytes(file), golden + office.substr(0, 100));
    ASSERT_EQ(list.Records().size(), 2u);
    EXPECT_EQ(list.Find("B7")->DeviceIdText(), "Office");
    ASSERT_TRUE(list.Append(Record("C3", "New")));
    EXPECT_EQ(testsupport::ReadFileBytes(file),
              golden + office.substr(0, 100) + std::string(28, '\0') + EncodeDeviceIDRecord(Record("C3", "New")));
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

// A list that is there and cannot be read (a folder or a FIFO in its place,
// a read that fails, a link whose target is missing, a path that cannot be
// looked at) is never taken for an empty one: nothing is appended, changed,
// repaired or converted, no copy is kept, a logger it knows is not asked
// for as a new one, and what stands there is left as it was. Only a path
// where nothing at all stands means that there is no list yet.
TEST_F(ListFixture, AListThatCannotBeReadIsNeverWrittenOver)
{
    namespace fs = std::filesystem;
    const std::string file = dir.file("varomet.dat");
    // Whole records and a cut one, which a list that can be read would repair.
    const std::string bytes = EncodeDeviceIDRecord(Record("B7", "Office", 3)) + GoldenRecord().substr(0, 70);
    const std::string oldList = "\"B7\",\"From the old list\"\r\n";
    // The list's link into a share that is not mounted.
    const fs::path share = dir.path() / "share";
    enum class Kind { Folder, Fifo, FailingRead, BrokenLink, LinkLoop, UnderAFile };
    struct Case {
        const char* what;
        Kind kind;
        int error;
        bool notRegular;
        bool brokenLink;
    } const cases[] = {
        {"a folder in its place", Kind::Folder, EISDIR, false, false},
        {"a FIFO in its place", Kind::Fifo, 0, true, false},
        {"a read that fails", Kind::FailingRead, EIO, false, false},
        {"a link into a folder that is missing", Kind::BrokenLink, ENOENT, false, true},
        {"a link to itself", Kind::LinkLoop, ELOOP, false, false},
        {"a path under a file", Kind::UnderAFile, ENOTDIR, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(file);
        testsupport::WriteFileBytes(dir.file("varomet.id"), oldList);
        const std::string where = c.kind == Kind::UnderAFile ? file + "/varomet.dat" : file;
        DeviceIdList there(where, dir.file("varomet.id"));
        std::optional<testsupport::FailingReads> failing;
        switch (c.kind) {
        case Kind::Folder:
            fs::create_directory(file);
            testsupport::WriteFileBytes(file + "/inside", bytes);
            break;
        case Kind::Fifo: ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); break;
        case Kind::FailingRead:
            testsupport::WriteFileBytes(file, bytes);
            failing.emplace(file, EIO);
            break;
        case Kind::BrokenLink: fs::create_symlink(share / "varomet.dat", file); break;
        case Kind::LinkLoop: fs::create_symlink("varomet.dat", file); break;
        case Kind::UnderAFile: testsupport::WriteFileBytes(file, bytes); break;
        }

        const std::optional<ListUnreadable> unreadable = there.Unreadable();
        ASSERT_TRUE(unreadable);
        EXPECT_EQ(unreadable->file, where);
        EXPECT_EQ(unreadable->error, c.error);
        EXPECT_EQ(unreadable->notRegular, c.notRegular);
        EXPECT_EQ(unreadable->brokenLink, c.brokenLink);
        bool asked = false;
        const DeviceIdEntry entry = ChkDeviceID("B7", &there, [&](const std::string&) {
            asked = true;
            return std::optional<std::string>("Answer");
        });
        EXPECT_FALSE(asked) << "a logger the list may know is no new logger";
        EXPECT_TRUE(entry.listUnreadable);
        EXPECT_EQ(entry.deviceId, "");
        EXPECT_EQ(entry.tempOffset, 0);
        const platform::IoResult refusals[] = {
            there.Append(Record("C3", "New")),
            there.Update("B7", [](DeviceIDRecord& record) { record.TempOffset = 9; }),
            there.UpdateStart("B7", 46001.0, 3, 1),
            there.UpdateStop("B7", 46002.0),
            there.UpdateInterval("B7", 1, 60.5F),
        };
        for (const platform::IoResult& refused : refusals) {
            EXPECT_FALSE(refused);
            EXPECT_EQ(refused.error, unreadable->Text());
        }
        EXPECT_NE(unreadable->Text().find("\"" + where + "\""), std::string::npos) << unreadable->Text();
        EXPECT_FALSE(there.RepairDamage());
        EXPECT_TRUE(there.ConvertOldList()) << "nothing to convert into";
        EXPECT_TRUE(there.Records().empty());
        EXPECT_EQ(there.ReadInterval("B7", 5), 300.0F);
        failing.reset();

        switch (c.kind) {
        case Kind::Folder: EXPECT_EQ(testsupport::ReadFileBytes(file + "/inside"), bytes); break;
        case Kind::Fifo: EXPECT_TRUE(fs::is_fifo(file)); break;
        case Kind::FailingRead:
        case Kind::UnderAFile: EXPECT_EQ(testsupport::ReadFileBytes(file), bytes); break;
        case Kind::BrokenLink: EXPECT_EQ(fs::read_symlink(file), share / "varomet.dat"); break;
        case Kind::LinkLoop: EXPECT_EQ(fs::read_symlink(file), "varomet.dat"); break;
        }
        EXPECT_EQ(testsupport::ReadFileBytes(dir.file("varomet.id")), oldList) << "the old list is left too";
        std::set<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(dir.path()))
            names.insert(entry.path().filename().string());
        EXPECT_EQ(names, (std::set<std::string>{"varomet.dat", "varomet.id"})) << "no copy, no new file";
    }

    // Nothing at all there, also in a folder that is missing: no list yet.
    EXPECT_FALSE(DeviceIdList(dir.file("none"), "").Unreadable());
    EXPECT_FALSE(DeviceIdList((share / "varomet.dat").string(), "").Unreadable());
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
