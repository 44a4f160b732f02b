// The byte layout of measurement files: the three variants, the variant
// probe and the reading count.

#include <gtest/gtest.h>

#include <optional>

#include "data/RezFormat.h"
#include "rez_files_support.h"

using data::RezFileView;
using data::RezHeader;
using data::RezVariant;

namespace {

// BeginRezFile takes the number of readings to follow. The resulting bytes must equal the
// hand-written download file exactly.
TEST(RezFormat, DownloadFileIsWrittenByteForByte)
{
    RezHeader header;
    header.variant = RezVariant::REZ128A;
    header.Serial = "T5-0001234";
    header.DeviceID = "Cellar";
    header.TempOffset = -15;
    header.HumiOffset = 20;
    std::string file = data::BeginRezFile(header, 2);
    data::AppendRezReading(file, 44958.5, 21.5f, 45);
    data::AppendRezReading(file, 44959.0, -0.5f, 0);
    EXPECT_EQ(file, reztest::Bytes(reztest::DownloadFileHex()));
}

// The import variant pads the header with zeros up to byte 128 and stores humidity as a float, so
// 45.5 keeps its fraction.
TEST(RezFormat, ImportFileIsWrittenByteForByte)
{
    RezHeader header;
    header.variant = RezVariant::REZ128B;
    header.DeviceID = "Run 7";
    std::string file = data::BeginRezFile(header, 1);
    data::AppendRezReadingEx(file, 44958.5, 21.5f, 45.5f);
    EXPECT_EQ(file, reztest::Bytes(reztest::ImportFileHex()));
}

// The parser must read back every header field and reading of the three hand-written files.
// Humidity stored as a byte in the A and old variants comes back as a float.
TEST(RezFormat, ReadsTheHandWrittenFilesOfAllThreeVariants)
{
    const std::string download = reztest::Bytes(reztest::DownloadFileHex());
    const std::optional<RezFileView> a = RezFileView::Parse(download);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->variant(), RezVariant::REZ128A);
    EXPECT_EQ(a->header().Serial, "T5-0001234");
    EXPECT_EQ(a->header().DeviceID, "Cellar");
    EXPECT_EQ(a->header().TempOffset, -15);
    EXPECT_EQ(a->header().HumiOffset, 20);
    ASSERT_EQ(a->count(), 2u);
    EXPECT_EQ(a->Reading(0).Time, 44958.5);
    EXPECT_EQ(a->Reading(0).Temperature, 21.5f);
    EXPECT_EQ(a->Reading(0).Humidity, 45.0f);
    EXPECT_EQ(a->Reading(1).Time, 44959.0);
    EXPECT_EQ(a->Reading(1).Temperature, -0.5f);

    const std::string import = reztest::Bytes(reztest::ImportFileHex());
    const std::optional<RezFileView> b = RezFileView::Parse(import);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->variant(), RezVariant::REZ128B);
    EXPECT_EQ(b->header().Serial, "");
    EXPECT_EQ(b->header().DeviceID, "Run 7");
    ASSERT_EQ(b->count(), 1u);
    EXPECT_EQ(b->Reading(0).Humidity, 45.5f);

    const std::string old = reztest::Bytes(reztest::OldFileHex());
    const std::optional<RezFileView> o = RezFileView::Parse(old);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->variant(), RezVariant::REZ128);
    EXPECT_EQ(o->header().Serial, "A12345");
    EXPECT_EQ(o->header().DeviceID, "Lab");
    EXPECT_EQ(o->header().TempOffset, 0);
    EXPECT_EQ(o->header().HumiOffset, 0);
    ASSERT_EQ(o->count(), 3u);
    EXPECT_EQ(o->Reading(2).Humidity, 100.0f);
}

// The fixture files on disk are compared byte for byte with the same hex tables.
TEST(RezFormat, FixtureFilesAreTheHandWrittenBytes)
{
    // The files seed the fuzzer; they must not drift from the layout above.
    const auto fixture = [](const char* name) { return testsupport::ReadFileBytes(testsupport::FixturePath(std::string("data/rez/") + name)); };
    EXPECT_EQ(fixture("download-REZ128A.rez"), reztest::Bytes(reztest::DownloadFileHex()));
    EXPECT_EQ(fixture("import-REZ128B.rez"), reztest::Bytes(reztest::ImportFileHex()));
    EXPECT_EQ(fixture("old-REZ128.rez"), reztest::Bytes(reztest::OldFileHex()));
}

// The serial field starts at byte 9 and is 17 bytes wide. The device ID starts at byte 30 and is
// 48 bytes wide. Longer texts are cut and shorter ones padded with blanks. The UTF-8 ü becomes one
// Windows-1252 byte when encoded and turns back into two bytes when decoded, so "Kühl " fills 5
// bytes and 13 blanks follow.
TEST(RezFormat, HeaderTextsAreCutPaddedAndWindows1252)
{
    RezHeader header;
    header.DeviceID = std::string(60, 'x');
    header.Serial = "K\xC3\xBChl";  // "Kühl" in UTF-8
    const std::string bytes = data::EncodeRezHeader(header);
    ASSERT_EQ(bytes.size(), 104u);
    EXPECT_EQ(bytes.substr(30, 48), std::string(48, 'x'));
    EXPECT_EQ(bytes.substr(9, 5), "K\xFChl ");
    EXPECT_EQ(bytes.substr(13, 13), std::string(13, ' '));

    const RezHeader back = data::DecodeRezHeader(RezVariant::REZ128A, bytes);
    EXPECT_EQ(back.Serial, "K\xC3\xBChl");
    EXPECT_EQ(back.DeviceID, std::string(48, 'x'));

    header.DeviceID = "ab";
    EXPECT_EQ(data::EncodeRezHeader(header).substr(30, 48), "ab" + std::string(46, ' '));
}

// The probe looks only at the first eight bytes, trims blanks and ignores case. A leading blank
// pushes the colon out of those bytes. A NUL in place of the trailing blank is not taken as the
// blank, so that case is refused too.
TEST(RezFormat, ProbeTakesTheTrimmedMagicInAnyCase)
{
    const struct {
        std::string start;
        std::optional<RezVariant> variant;
    } cases[] = {
        {"REZ128A: ", RezVariant::REZ128A},
        {"rez128a:", RezVariant::REZ128A},
        {"Rez128B:", RezVariant::REZ128B},
        {"REZ128: ", RezVariant::REZ128},
        {" REZ128:", RezVariant::REZ128},
        {" REZ128A:", std::nullopt},  // the blank pushes the colon out of the eight bytes
        {"REZ128C:", std::nullopt},
        {"REZ128A", std::nullopt},    // shorter than the magic field
        {"", std::nullopt},
        {std::string("REZ128:\0", 8), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(data::ProbeRezVariant(c.start), c.variant) << '"' << c.start << '"';
}

// The header sizes are 104 bytes for A, 128 for B and 52 for the old variant. Records are 13 bytes
// for A and the old variant and 16 for B. Only whole records after the header count, and any
// length short of the header gives 0.
TEST(RezFormat, CountIsWholeRecordsAfterTheHeaderArea)
{
    const struct {
        RezVariant variant;
        std::uint64_t length;
        std::size_t count;
    } cases[] = {
        {RezVariant::REZ128A, 104 + 13 * 3, 3},
        {RezVariant::REZ128A, 104 + 13 * 3 + 6, 3},
        {RezVariant::REZ128A, 104 + 13 * 3 + 7, 3},  // a partial record is no reading
        {RezVariant::REZ128A, 104, 0},
        {RezVariant::REZ128A, 20, 0},
        {RezVariant::REZ128B, 128 + 16 * 5, 5},
        {RezVariant::REZ128B, 128 + 15, 0},
        {RezVariant::REZ128B, 104 + 16, 0},          // inside the zero gap
        {RezVariant::REZ128, 52 + 13 * 3, 3},
        {RezVariant::REZ128, 52 + 12, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(data::RezReadingCount(c.variant, c.length), c.count) << c.length;
}

TEST(RezFormat, TruncatedFilesParseWithoutReadingPastTheirEnd)
{
    const std::string full = reztest::Bytes(reztest::DownloadFileHex());
    // Every prefix of the file is tried. From 8 bytes, the magic, the parse succeeds, and its
    // count is the number of whole 13-byte records past byte 104.
    for (std::size_t length = 0; length <= full.size(); ++length) {
        // A copy of exactly this length, so the sanitizers see any read past it.
        const std::string cut = full.substr(0, length);
        const std::optional<RezFileView> view = RezFileView::Parse(cut);
        ASSERT_EQ(view.has_value(), length >= 8) << length;
        if (!view)
            continue;
        EXPECT_EQ(view->count(), length < 104 ? 0 : (length - 104) / 13);
        // Every counted record is read so that a read past the copy's end would be caught.
        for (std::size_t i = 0; i < view->count(); ++i)
            view->Reading(i);
        // Below 36 bytes the six letters of the device ID starting at byte 30 are not all present.
        if (length < 30 + 6) {
            EXPECT_NE(view->header().DeviceID, "Cellar");
        }
    }
    // With 20 bytes the serial field is cut short. Its ten characters end before byte 20, so the
    // serial is still whole, while the device ID is empty.
    const RezHeader cut = data::DecodeRezHeader(RezVariant::REZ128A, full.substr(0, 20));
    EXPECT_EQ(cut.Serial, "T5-0001234");
    EXPECT_EQ(cut.DeviceID, "");
}

} // namespace
