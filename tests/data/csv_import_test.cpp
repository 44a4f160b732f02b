/*
 * Tests the CSV import of measurement files, through data::ReadCsvBytes on bytes in memory and
 * data::ReadCSV on files. What the import yields is flattened into Reading values and compared
 * with the expected list. Layout cases cover the old file layouts, the program's own export under
 * various qualifiers and separators, and several text encodings. Round-trip tests feed the import
 * what data::CsvExport writes under every option and region. Further tests pin down refusals and
 * their message arguments, the reading limit, cancellation, progress and huge inputs, and finally
 * the number-field parser and the choice of the .rez target path.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <utility>
#include <vector>

#include "data/CsvExport.h"
#include "data/CsvImport.h"
#include "data/ImportFields.h"
#include "platform/Dates.h"
#include "platform/Numbers.h"
#include "support/TestSupport.h"

namespace {

using data::CsvSettings;
using data::ImportedSeries;

// Adds date and time as an OLE date: whole days plus a fraction of a day, so At(2023, 2, 1, 14,
// 30, 0) is 1 February plus 14.5 / 24 of a day.
vb::OleDate At(int y, int mo, int d, int h, int mi, int s)
{
    return vb::DateSerial(y, mo, d) + vb::TimeSerial(h, mi, s);
}

// Compared with the defaulted ==, so temperatures and humidities must match exactly. The values
// used, such as 21.5 and -12.25, are all exact in float.
struct Reading {
    vb::OleDate date;
    float temperature;
    float humidity;
    bool operator==(const Reading&) const = default;
};

// Lets gtest print a Reading in failure messages as its date, temperature and humidity instead of
// raw bytes.
void PrintTo(const Reading& r, std::ostream* os)
{
    *os << "{" << vb::FormatDate(r.date, "yyyy-mm-dd hh:nn:ss", vb::RegionalFormat::English()) << ", "
        << r.temperature << ", " << r.humidity << "}";
}

// Zips the series' three parallel arrays, indexed up to ImpCount, into one Reading per row.
std::vector<Reading> Readings(const ImportedSeries& s)
{
    std::vector<Reading> out;
    for (std::size_t i = 0; i < s.ImpCount(); ++i)
        out.push_back({s.ImpDate[i], s.ImpTemp[i], s.ImpHumi[i]});
    return out;
}

// Qualifier first and separator second, as the cases below use them. kQuoteComma is also passed
// for files written with semicolons, so those cases show the file is read correctly even when the
// settings do not match it.
const CsvSettings kQuoteComma{"\"", ","};
const CsvSettings kPlainSemicolon{"", ";"};

struct LayoutCase {
    const char* name;
    std::string bytes;
    CsvSettings settings;
    std::vector<Reading> expected;
};

// ASCII text as UTF-16 after the given mark.
std::string Utf16(std::string mark, std::string_view ascii, bool bigEndian)
{
    for (const char c : ascii) {
        if (bigEndian)
            mark += '\0';
        mark += c;
        if (!bigEndian)
            mark += '\0';
    }
    return mark;
}

std::vector<LayoutCase> LayoutCases()
{
    // r2's -0.5 appears as "-,5", "-0.5" and "-0,5" across the cases, so each of those forms must
    // read to the same float.
    const Reading r1{At(2023, 2, 1, 14, 30, 0), 21.5F, 45.0F};
    const Reading r2{At(2023, 2, 1, 14, 35, 0), -0.5F, 46.0F};
    return {
        {"old German 1, CR LF",
         "Nummer;Datum;Temperatur;Luftfeuchtigkeit\r\n1;01.02.2023 14:30:00;21,5;45\r\n2;01.02.2023 14:35:00;-,5;46\r\n",
         kQuoteComma, {r1, r2}},
        {"old German 2, LF", "Nr.;Datum;Zeit;Temperatur;Feuchtigkeit\n1;01.02.2023;14:30:00;21.5;45\n2;01.02.2023;14:35:00;-0.5;46",
         kQuoteComma, {r1, r2}},
        {"old English in capitals, CR only",
         "NO.;DATE;TIME;TEMPERATURE;HUMIDITY\r1;01.02.2023;14:30:00;21,5;45\r2;01.02.2023;14:35:00;-0,5;46\r",
         kQuoteComma, {r1, r2}},
        // Lines with another number of fields than the layout's set no value
        // and add no reading; neither do blank lines.
        {"old layouts skip lines of the wrong width",
         "Nr.;Datum;Zeit;Temperatur;Feuchtigkeit\r\n1;01.02.2023;14:30:00;21,5;45\r\n\r\n"
         "x;01.02.2023;14:31:00;1;2;3\r\n2;01.02.2023;14:35:00;-0,5;46\r\n\r\n",
         kQuoteComma, {r1, r2}},
        // With a trailing ";" the first line is no header: the own export's
        // rules read it (and drop it for its letters), and a six-field line
        // is still data there.
        {"header with trailing separator is own export",
         "No.;Date;Time;Temperature;Humidity;\r\n1;01.02.2023;14:30:00;21,5;45;\r\n2;01.02.2023;14:35:00;-0,5;46\r\n",
         kPlainSemicolon, {r1, r2}},
        // The program's own export with its default options and a decimal
        // comma: the comma inside the qualifiers is not a separator.
        {"own export, quotes, comma separator, decimal comma",
         "\"No.\",\"Date\",\"Time\",\"Temperature\",\"Humidity\"\r\n"
         "\"1\",\"01.02.2023\",\"14:30:00\",\"21,5\",\"45\"\r\n\"2\",\"01.02.2023\",\"14:35:00\",\"-,5\",\"46\"\r\n",
         kQuoteComma, {r1, r2}},
        // An export with the default options reads right whatever the
        // options are now.
        {"own export detected from its quoted commas",
         "\"No.\",\"Date\",\"Time\",\"Temperature\",\"Humidity\"\r\n"
         "\"1\",\"01.02.2023\",\"14:30:00\",\"21.5\",\"45\"\r\n\"2\",\"01.02.2023\",\"14:35:00\",\"-.5\",\"46\"\r\n",
         kPlainSemicolon, {r1, r2}},
        {"own export, no qualifier, semicolon, decimal comma",
         "Nr.;Datum;Zeit;Temperatur;Luftfeuchte\r\n1;01.02.2023;14:30:00;21,5;45\r\n2;01.02.2023;14:35:00;-,5;46\r\n",
         kPlainSemicolon, {r1, r2}},
        // A stray qualifier does not swallow the rest of its line.
        {"own export, unpaired qualifier",
         "\"1\";\"01.02.2023\";\"14:30:00\";\"21,5;\"45\"\r\n", CsvSettings{"\"", ";"}, {r1}},
        {"own export, several-character qualifier and separator",
         "''1'' | ''01.02.2023'' | ''14:30:00'' | ''21,5'' | ''45''\n''2'' | ''01.02.2023'' | ''14:35:00'' | ''-0,5'' | ''46''\n",
         CsvSettings{"''", " | "}, {r1, r2}},
        // Four fields: the humidity is 0. Short lines, blank lines and the
        // title line add nothing.
        {"own export, four fields and short lines",
         "No.;Date;Time;Temperature\r\n1;01.02.2023;14:30:00;21,5\r\n\r\n;;\r\n2;01.02.2023;14:35:00;-,5\r\n   \r\n",
         kPlainSemicolon, {{r1.date, 21.5F, 0.0F}, {r2.date, -0.5F, 0.0F}}},
        {"UTF-8 with byte-order mark", "\xEF\xBB\xBF" "1\xC2\xA6" "01.02.2023\xC2\xA6" "14:30:00\xC2\xA6" "21,5\xC2\xA6" "45\n",
         CsvSettings{"", "\xC2\xA6"}, {r1}},
        {"Windows-1252", "1\xA6" "01.02.2023\xA6" "14:30:00\xA6" "21,5\xA6" "45\r\n", CsvSettings{"", "\xC2\xA6"}, {r1}},
        // A spreadsheet's "Unicode text": UTF-16 with its byte-order mark.
        {"UTF-16 little-endian", Utf16("\xFF\xFE", "1;01.02.2023;14:30:00;21,5;45\r\n", false), kPlainSemicolon, {r1}},
        {"UTF-16 big-endian", Utf16("\xFE\xFF", "1;01.02.2023;14:30:00;21,5;45\r\n", true), kPlainSemicolon, {r1}},
    };
}

// Reads every case in the German region. The ASSERT on a failed result ends the whole test at the
// first layout that cannot be read, which SCOPED_TRACE names.
TEST(CsvImport, ReadsEveryLayout)
{
    const vb::RegionalFormat german = vb::RegionalFormat::German();
    for (const LayoutCase& c : LayoutCases()) {
        SCOPED_TRACE(c.name);
        const auto result = data::ReadCsvBytes(c.bytes, c.settings, german);
        ASSERT_TRUE(result.ok()) << result.error().detail;
        EXPECT_THAT(Readings(result.value()), ::testing::ElementsAreArray(c.expected));
    }
}

// Whatever the options, the import reads back what the export wrote, except
// for the one combination that cannot be told apart: no qualifier, "," as
// separator and a decimal comma.
TEST(CsvImport, ReadsBackTheProgramsOwnExport)
{
    // The readings cross a year end, a leap day and midnight, with humidities of 0 and 100 and a
    // temperature with two decimals. Every humidity fits the uint8_t the export takes.
    const std::vector<Reading> readings = {
        {At(2023, 12, 31, 23, 59, 50), 21.5F, 45.0F}, {At(2024, 1, 1, 0, 0, 0), -0.5F, 0.0F},
        {At(2024, 1, 1, 12, 0, 10), 0.0F, 100.0F},    {At(2024, 1, 1, 13, 5, 0), -12.25F, 7.0F},
        {At(2024, 2, 29, 9, 1, 2), 100.0F, 55.0F},
    };
    // 2 regions × 3 qualifiers × 4 separators × 2 decimal modes make 48 exports. The two with no
    // qualifier, "," and a decimal comma are skipped, leaving 46 round trips.
    for (const vb::RegionalFormat& region : {vb::RegionalFormat::German(), vb::RegionalFormat::English()}) {
        for (const char* qualifier : {"\"", "", "'"}) {
            for (const char* separator : {",", ";", "\t", " | "}) {
                for (const bool decimalComma : {false, true}) {
                    if (*qualifier == '\0' && std::string(separator) == "," && decimalComma)
                        continue;
                    SCOPED_TRACE(::testing::Message() << region.shortDatePattern << " [" << qualifier << "] ["
                                                      << separator << "] comma " << decimalComma);
                    data::CsvExportOptions options;
                    options.CsvPreSuffix = qualifier;
                    options.CsvSeparator = separator;
                    options.CsvDecimalComma = decimalComma;
                    // Dates and times are formatted with the region's short date and long time,
                    // then read back with the same options and region.
                    const data::CsvExport exporter(options, true);
                    std::string bytes;
                    exporter.AppendTitleLine(bytes, data::CsvTitles{});
                    for (std::size_t i = 0; i < readings.size(); ++i)
                        exporter.AppendReadingLine(bytes, i + 1, vb::FormatDate(readings[i].date, "Short Date", region),
                                                   vb::FormatDate(readings[i].date, "Long Time", region),
                                                   readings[i].temperature,
                                                   static_cast<std::uint8_t>(readings[i].humidity));
                    const auto result = data::ReadCsvBytes(bytes, options, region);
                    ASSERT_TRUE(result.ok()) << result.error().detail;
                    EXPECT_THAT(Readings(result.value()), ::testing::ElementsAreArray(readings));
                }
            }
        }
    }
}

TEST(CsvImport, ReadsDatesAndTimesOfTheRegion)
{
    // The English region reads numbers month first, so "2/1/2023" is 1 February, and "12:05:00 AM"
    // is five past midnight, not noon.
    const std::string english = "\"No.\",\"Date\",\"Time\",\"Temperature\",\"Humidity\"\r\n"
                                "\"1\",\"2/1/2023\",\"2:30:00 PM\",\"21.5\",\"45\"\r\n"
                                "\"2\",\"12/31/2023\",\"12:05:00 AM\",\"-1.0\",\"46\"\r\n";
    const auto result = data::ReadCsvBytes(english, kQuoteComma, vb::RegionalFormat::English());
    ASSERT_TRUE(result.ok()) << result.error().detail;
    EXPECT_THAT(Readings(result.value()),
                ::testing::ElementsAre(Reading{At(2023, 2, 1, 14, 30, 0), 21.5F, 45.0F},
                                       Reading{At(2023, 12, 31, 0, 5, 0), -1.0F, 46.0F}));
}

// A file moves between machines: the export of every region reads right in
// every other, month names of English and German included. Numbers in
// another region's order are read day first, and month first once a date
// shows the month must come first; the whole file is then read that way.
TEST(CsvImport, ReadsTheExportOfOneRegionInAnother)
{
    // A session without regional settings writes dates as "d mmm yyyy" with month names, and times
    // on a 24-hour clock with no AM or PM.
    vb::RegionalFormat plain = vb::RegionalFormat::English();  // what a session without regional settings writes
    plain.shortDatePattern = "d mmm yyyy";
    plain.longTimePattern = "hh:nn:ss";
    plain.amDesignator = plain.pmDesignator = "";
    vb::RegionalFormat germanNames = vb::RegionalFormat::German();
    germanNames.shortDatePattern = "d mmm yyyy";
    const std::pair<const char*, vb::RegionalFormat> regions[] = {
        {"German", vb::RegionalFormat::German()},
        {"United States", vb::RegionalFormat::English()},
        {"no regional settings", plain},
        {"German month names", germanNames},
    };
    // 11 and 12 December are ambiguous in numbers. Written month first as "12/11/2026", that date
    // is read day first as 12 November until "12/31/2026" shows the month must lead; after that
    // the whole file is read month first.
    const std::vector<Reading> readings = {
        {At(2026, 12, 11, 8, 0, 0), 21.5F, 45.0F}, {At(2026, 12, 12, 20, 30, 0), -0.5F, 46.0F},
        {At(2026, 12, 31, 23, 59, 50), 1.0F, 47.0F}, {At(2027, 3, 1, 0, 0, 0), 2.0F, 48.0F},
    };
    // Each of the 4 writers is read back in all 4 regions, 16 reads in all, always with the
    // quote-and-comma settings of the default export.
    for (const auto& [writerName, writer] : regions) {
        std::string bytes;
        const data::CsvExport exporter(data::CsvExportOptions{}, true);
        exporter.AppendTitleLine(bytes, data::CsvTitles{});
        for (std::size_t i = 0; i < readings.size(); ++i)
            exporter.AppendReadingLine(bytes, i + 1, vb::FormatDate(readings[i].date, "Short Date", writer),
                                       vb::FormatDate(readings[i].date, "Long Time", writer),
                                       readings[i].temperature, static_cast<std::uint8_t>(readings[i].humidity));
        for (const auto& [readerName, reader] : regions) {
            SCOPED_TRACE(::testing::Message() << "written in " << writerName << ", read in " << readerName);
            const auto result = data::ReadCsvBytes(bytes, kQuoteComma, reader);
            ASSERT_TRUE(result.ok()) << result.error().args.size();
            EXPECT_THAT(Readings(result.value()), ::testing::ElementsAreArray(readings));
        }
    }
}

TEST(CsvImport, AFileOfMoreReadingsThanAChartTakesIsCountedAndRefused)
{
    std::string bytes;
    // Twelve readings, timed 14:11 to 14:22. The last argument of ReadCsvBytes is the most
    // readings a chart takes.
    for (int i = 1; i <= 12; ++i)
        bytes += std::to_string(i) + ";01.02.2023;14:" + std::to_string(10 + i) + ":00;20;40\n";
    const auto result = data::ReadCsvBytes(bytes, kPlainSemicolon, vb::RegionalFormat::German(), {}, "big.csv", 5);
    // With a limit of 5 the file is refused, and the message gets the count found and the limit,
    // "12" and "5". A limit of exactly 12 is accepted, so reaching the limit is allowed.
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().item, data::msg::TooManyReadings);
    EXPECT_EQ(result.error().args, (std::vector<std::string>{"12", "5"}));
    EXPECT_TRUE(data::ReadCsvBytes(bytes, kPlainSemicolon, vb::RegionalFormat::German(), {}, "big.csv", 12).ok());
}

TEST(CsvImport, DateAndTimeCarryOverToLinesThatSetOnlyOne)
{
    // Old German 1 sets date and time only when its stamp holds a blank.
    const std::string bytes = "Nummer;Datum;Temperatur;Luftfeuchtigkeit\r\n"
                              "1;01.02.2023 14:30:00;20;40\r\n2;01.02.2023;21;41\r\n";
    const auto result = data::ReadCsvBytes(bytes, kQuoteComma, vb::RegionalFormat::German());
    ASSERT_TRUE(result.ok());
    ASSERT_EQ(result->ImpCount(), 2U);
    EXPECT_DOUBLE_EQ(result->ImpDate[1], At(2023, 2, 1, 14, 30, 0));
    EXPECT_FLOAT_EQ(result->ImpTemp[1], 21.0F);
}

// Every refusal names the file, and a field that cannot be read its line,
// its field and its text.
TEST(CsvImport, RefusalsSayWhatIsWrongAndWhere)
{
    using Args = std::vector<std::string>;
    const struct {
        const char* name;
        std::string bytes;
        int item;
        Args args;
    } cases[] = {
        {"empty date", "1;01.02.2023;14:30:00;20;40\r\n2;;14:35:00;21;41\r\n", data::msg::CsvFieldUnreadable,
         Args{"2", "2", ""}},
        {"impossible date", "1;31.02.2023;14:30:00;20;40\r\n", data::msg::CsvFieldUnreadable,
         Args{"1", "2", "31.02.2023"}},
        {"time out of range", "\r\n1;01.02.2023;24:00:00;20;40\r\n", data::msg::CsvFieldUnreadable,
         Args{"2", "3", "24:00:00"}},
        {"old layout, stamp without time", "Nummer;Datum;Temperatur;Luftfeuchtigkeit\n1;01.02.2023 ;20;40\n",
         data::msg::CsvFieldUnreadable, Args{"2", "2", ""}},
        {"a long field is cut in the message", "1;" + std::string(100, '7') + ";14:30:00;20;40\n",
         data::msg::CsvFieldUnreadable, Args{"1", "2", std::string(40, '7') + "..."}},
        {"empty file", "", data::msg::NoReadingsFound, Args{}},
        {"title line only", "\"No.\",\"Date\",\"Time\",\"Temperature\",\"Humidity\"\r\n", data::msg::NoReadingsFound,
         Args{}},
        {"an unknown header and lines of another kind", "Zeitpunkt|Wert\r\nheute|21\r\n", data::msg::CsvLayoutUnknown,
         Args{}},
        {"UTF-16 without a byte-order mark", Utf16("", "1;01.02.2023;14:30:00;21,5;45\r\n", false),
         data::msg::NotMeasurementFile, Args{}},
        {"a line of 17 MB", "1;01.02.2023;14:30:00;21,5;45\n" + std::string(17u << 20, ';'), data::msg::CsvLineTooLong,
         Args{"2", std::to_string(16u << 20)}},
    };
    // Every case is read with semicolons in the German region. Each refusal comes from the strMsg
    // list and names the file given, "x.csv".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = data::ReadCsvBytes(c.bytes, kPlainSemicolon, vb::RegionalFormat::German(), {}, "x.csv");
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().list, data::MessageList::strMsg);
        EXPECT_EQ(result.error().item, c.item);
        EXPECT_EQ(result.error().args, c.args);
        EXPECT_EQ(result.error().file, "x.csv");
    }
}

TEST(CsvImport, AFileThatCannotBeReadIsTheFormatError)
{
    testsupport::TempDir dir;
    // A path that does not exist gives the general Error item, with that path as the file.
    const auto result = data::ReadCSV(dir.file("absent.csv"), kQuoteComma, vb::RegionalFormat::German());
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().item, data::msg::Error);
    EXPECT_EQ(result.error().file, dir.file("absent.csv"));
}

TEST(CsvImport, ReadsAFileFromDisk)
{
    testsupport::TempDir dir;
    // The same kind of reading as above, but through a file on disk instead of bytes in memory.
    testsupport::WriteFileBytes(dir.file("Room.csv"), "1;01.02.2023;14:30:00;21,5;45\r\n");
    const auto result = data::ReadCSV(dir.file("Room.csv"), kPlainSemicolon, vb::RegionalFormat::German());
    ASSERT_TRUE(result.ok()) << result.error().detail;
    EXPECT_EQ(result->ImpCount(), 1U);
}

// Closing a chart while its CSV is imported stops the read where it is,
// not at the end of a large file.
TEST(CsvImport, ReadingStopsAsSoonAsTheCallerSaysNo)
{
    testsupport::TempDir dir;
    std::string bytes;
    for (int i = 1; i <= 10000; ++i)
        bytes += std::to_string(i) + ";01.02.2023;14:30:00;20;40\n";
    testsupport::WriteFileBytes(dir.file("Room.csv"), bytes);
    int asked = 0;
    std::size_t progressCalls = 0;
    const auto result = data::ReadCSV(
        dir.file("Room.csv"), kPlainSemicolon, vb::RegionalFormat::German(),
        [&](std::size_t, std::size_t) { ++progressCalls; }, [&] { return ++asked < 3; });
    ASSERT_FALSE(result.ok());
    EXPECT_TRUE(result.error().cancelled);
    EXPECT_EQ(asked, 3) << "asked every 25 lines until it said no, then no more";
    EXPECT_LE(progressCalls, 3U);

    // The same file, read with a callback that always says yes, yields all 10000 readings, so the
    // refusal above came from the cancellation alone.
    const auto whole = data::ReadCSV(dir.file("Room.csv"), kPlainSemicolon, vb::RegionalFormat::German(), {},
                                     [] { return true; });
    ASSERT_TRUE(whole.ok()) << whole.error().detail;
    EXPECT_EQ(whole->ImpCount(), 10000U);
}

// Every 25 lines the bar shows the part of the file read: it only moves
// forward and ends at the file's size, in memory and from a file, plain or
// UTF-16 (a piece read ahead counts as read).
TEST(CsvImport, ProgressShowsThePartOfTheFileRead)
{
    std::string text;
    const int lines = 25 * 1000 + 60;
    for (int i = 1; i <= lines; ++i)
        text += std::to_string(i) + ";01.02.2023;14:30:00;20;40\n";
    for (int i = 0; i < 50; ++i)
        text += "x;01.02.2023\n";  // lines without a reading move the bar too
    testsupport::TempDir dir;
    struct Way {
        const char* name;
        std::string bytes;
        bool fromFile;
    };
    // The UTF-16 file is twice as long, and each call's total must equal the bytes given, so
    // progress counts bytes of the input as stored, not of the decoded text.
    const Way ways[] = {{"in memory", text, false},
                        {"from a file", text, true},
                        {"a UTF-16 file", Utf16("\xFF\xFE", text, false), true}};
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        std::vector<std::pair<std::size_t, std::size_t>> calls;
        const data::ProgressSink sink = [&](std::size_t done, std::size_t total) { calls.emplace_back(done, total); };
        const std::string file = dir.file("progress.csv");
        testsupport::WriteFileBytes(file, way.bytes);
        const auto result = way.fromFile
                                ? data::ReadCSV(file, kPlainSemicolon, vb::RegionalFormat::German(), sink, {})
                                : data::ReadCsvBytes(way.bytes, kPlainSemicolon, vb::RegionalFormat::German(), sink);
        ASSERT_TRUE(result.ok());
        EXPECT_EQ(result->ImpCount(), static_cast<std::size_t>(lines));
        ASSERT_EQ(calls.size(), static_cast<std::size_t>((lines + 50) / 25));
        for (std::size_t i = 0; i < calls.size(); ++i) {
            EXPECT_EQ(calls[i].second, way.bytes.size()) << i;
            if (i > 0) {
                EXPECT_GE(calls[i].first, calls[i - 1].first) << i;
            }
        }
        if (!way.fromFile) {  // (a file is read ahead in pieces of a megabyte or two)
            // In memory, the first call comes after 25 lines of 28 or 29 bytes, 716 bytes in all,
            // and must report less than 2 × 28 × 25 = 1400 bytes. A file is read ahead in large
            // pieces, so it is not held to that bound.
            EXPECT_LT(calls.front().first, 2 * std::string_view("1;01.02.2023;14:30:00;20;40\n").size() * 25);
        }
        // The last ten lines come after the last call.
        EXPECT_GE(calls.back().first, way.bytes.size() - 10 * std::string_view("x;01.02.2023\n").size());
        // The last call may not report more than the input. Its lower bound is the size minus the
        // 130 bytes of the last ten 13-byte lines.
        EXPECT_LE(calls.back().first, way.bytes.size());
    }
}

TEST(CsvImport, HugeInputsAreReadWithoutTrouble)
{
    // One line of 10 MB: a million separators in one line.
    std::string oneLine = "1;01.02.2023;14:30:00;21,5;45";
    // Ten million bytes of separators follow one reading. The empty fields must neither make the
    // read fail nor add readings, leaving exactly one.
    oneLine.reserve(10'000'100);
    while (oneLine.size() < 10'000'000)
        oneLine += ";;;;;;;;;;";
    auto result = data::ReadCsvBytes(oneLine, kPlainSemicolon, vb::RegionalFormat::German());
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result->ImpCount(), 1U);

    // One field of 10 MB, unterminated qualifier.
    const std::string field = "\"1\",\"" + std::string(10'000'000, '7');
    // A qualifier that never closes makes the rest of the 10 MB one field. The read ends with no
    // readings found rather than an error of its own.
    result = data::ReadCsvBytes(field, kQuoteComma, vb::RegionalFormat::German());
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().item, data::msg::NoReadingsFound);

    // A million lines.
    std::string many;
    // 31-byte lines, reserved at 32 bytes each. All million must be counted, and the last
    // temperature must still read as 21.5.
    many.reserve(1'000'000 * 32);
    for (int i = 1; i <= 1'000'000; ++i)
        many += "1;01.02.2023;14:30:00;21,5;45\r\n";
    result = data::ReadCsvBytes(many, kPlainSemicolon, vb::RegionalFormat::German());
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result->ImpCount(), 1'000'000U);
    EXPECT_FLOAT_EQ(result->ImpTemp.back(), 21.5F);
}

// Every line takes its own date, also where the date changes back, and
// line ends of all three kinds may be mixed in one file.
TEST(CsvImport, DatesChangeFromLineToLineWhateverTheLineEnds)
{
    const std::string csv = "1;01.02.2023;14:30:00;1;40\r\n2;01.02.2023;14:35:00;2;41\n"
                            "3;02.02.2023;00:00:00;3;42\r4;01.02.2023;23:59:59;4;43\r\n\n"
                            "5;1.2.2023;10:00:00;5;44";
    auto result = data::ReadCsvBytes(csv, kPlainSemicolon, vb::RegionalFormat::German());
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(Readings(result.value()), (std::vector<Reading>{{At(2023, 2, 1, 14, 30, 0), 1, 40},
                                                       {At(2023, 2, 1, 14, 35, 0), 2, 41},
                                                       {At(2023, 2, 2, 0, 0, 0), 3, 42},
                                                       {At(2023, 2, 1, 23, 59, 59), 4, 43},
                                                       {At(2023, 2, 1, 10, 0, 0), 5, 44}}));
}

// A number field reads as Basic's Val reads it once every "," is a decimal
// point: the usual forms and the odd ones, bit for bit (a zero keeps its sign).
TEST(ImportFields, NumberFieldsReadAsValReadsThem)
{
    // The fields include lone signs, several commas, blanks before and after, exponents, an &H
    // prefix and numbers beyond float range. The expected value is vb::Val of the same text with
    // points for commas, converted by data::ToSingle.
    const char* fields[] = {"21,5", "21.5", "-0,5", "-,5", "+3,25", "-0", "0", "007", ",5", "5,", "45",
                            "0,1", "-40,0", "123456789012345678901234", "1234567890,12345678901234",
                            "1,2,3", "1.2,3", " 21,5", "21,5 ", "1e3", "1,5E-2", "&H1F", "", "-", "+", ",", "-,",
                            "12a", "--1", "3,4028236E+38", "1e40", "-1e40", "0x10", "\xC2\xA0" "5"};
    std::string scratch;
    for (const char* field : fields) {
        std::string withPoints = field;
        for (char& c : withPoints)
            if (c == ',')
                c = '.';
        const float expected = data::ToSingle(vb::Val(withPoints));
        // Bit patterns are compared, so -0 must stay -0 rather than merely equal 0 as floats
        // would. scratch is reused from field to field.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(data::DecimalFieldValue(field, scratch)),
                  std::bit_cast<std::uint32_t>(expected))
            << '"' << field << '"';
    }
}

TEST(ImportTarget, ReplacesOnlyTheFinalExtension)
{
    // An upper-case ".CSV" is replaced too.
    EXPECT_EQ(data::ImportRezName("/home/u/Data.CSV"), "/home/u/Data.rez");
    // Dots in directory names are not taken as extensions, a name without any extension simply
    // gains ".rez", and a name ending in " .xls" keeps its blank.
    EXPECT_EQ(data::ImportRezName("/home/u/old.csv.d/Room.csv"), "/home/u/old.csv.d/Room.rez");
    EXPECT_EQ(data::ImportRezName("/home/u/Cellar (230201.1430-230202.0900) .xls"),
              "/home/u/Cellar (230201.1430-230202.0900) .rez");
    EXPECT_EQ(data::ImportRezName("/home/u.v/Readings"), "/home/u.v/Readings.rez");
}

TEST(ImportTarget, AnExistingFileIsNeverOverwritten)
{
    testsupport::TempDir dir;
    testsupport::TempDir temp;
    const std::string source = dir.file("Room.csv");
    int made = 0;
    // Counts calls, so the test can see that a temporary directory is made only when the file
    // beside the source already exists.
    const auto makeTemp = [&] {
        ++made;
        return temp.path().string();
    };

    data::ImportTarget target = data::ChooseImportTarget(source, makeTemp);
    EXPECT_EQ(target.path, dir.file("Room.rez"));
    EXPECT_FALSE(target.temporary);
    EXPECT_EQ(made, 0);

    // Once Room.rez exists beside the source, the target moves to the temporary directory under
    // the same name and is flagged temporary.
    testsupport::WriteFileBytes(dir.file("Room.rez"), "old");
    target = data::ChooseImportTarget(source, makeTemp);
    EXPECT_EQ(target.path, temp.file("Room.rez"));
    EXPECT_TRUE(target.temporary);

    // When no temporary directory can be made (an empty path comes back), the target path is
    // empty.
    target = data::ChooseImportTarget(source, [] { return std::string(); });
    EXPECT_TRUE(target.path.empty());
}

} // namespace
