// Saving a download: folder and file names, the "REZ128A:" file, the CSV
// export, and where the files go when the data folder cannot take them.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

#include "data/CsvExport.h"
#include "data/CsvImport.h"
#include "data/RezFormat.h"
#include "data/SafeName.h"
#include "data/SaveData.h"
#include "rez_files_support.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;
using data::DownloadSeries;
using data::SaveDataRequest;

namespace {

vb::OleDate At(int year, int month, int day, int hour, int minute, int second = 0)
{
    return vb::DateSerial(year, month, day) + vb::TimeSerial(hour, minute, second);
}

DownloadSeries ThreeReadings()
{
    DownloadSeries s;
    s.DatDate = {At(2023, 2, 1, 14, 30), At(2023, 2, 1, 14, 31), At(2023, 2, 1, 14, 32)};
    s.DatTemp = {21.5f, 20.0f, -0.5f};
    s.DatHumi = {45, 46, 47};
    return s;
}

SaveDataRequest GermanRequest(const std::string& dataFolder)
{
    SaveDataRequest r;
    r.DataFolder = dataFolder;
    r.DeviceFolder = true;
    r.Serial = " T5-1 ";
    r.DeviceID = " Cel:lar ";
    r.TempOffset = -15;
    r.HumiOffset = 20;
    r.ExportCsv = true;
    r.Csv.CsvPreSuffix = "";
    r.Csv.CsvSeparator = ";";
    r.Csv.CsvDecimalComma = true;
    r.Titles = {"Nr.", "Datum", "Zeit", "Temperatur", "Feuchte"};
    return r;
}

// DeviceFolder is true in GermanRequest, so both files go into a subfolder of the data folder that
// is named after the cleaned DeviceID.
TEST(SaveData, WritesRezAndCsvIntoTheDeviceFolder)
{
    testsupport::TempDir dir;
    const auto saved = data::SaveData(ThreeReadings(), GermanRequest(dir.path().string()),
                                      vb::RegionalFormat::German());
    ASSERT_TRUE(saved) << saved.error().detail;

    // Each name is the cleaned DeviceID, then the first and last reading times as yymmdd.hhnn in
    // brackets, then a blank before the extension: 14:30 to 14:32 on 1 Feb 2023 gives
    // "(230201.1430-230201.1432) ".
    const std::string base = dir.path().string() + "/Cellar/Cellar (230201.1430-230201.1432) ";
    EXPECT_EQ(saved->Folder, dir.path().string() + "/Cellar/");
    EXPECT_EQ(saved->RezFile, base + ".rez");
    EXPECT_EQ(saved->CsvFile, base + ".csv");
    EXPECT_FALSE(saved->InFallbackFolder);

    // Rows are numbered from 1, and each line ends in CR LF. With the empty qualifier and the ";"
    // separator no field is quoted. The German format gives dd.mm.yyyy, and the decimal comma
    // turns -0.5 into "-,5", with no zero before the comma.
    EXPECT_EQ(testsupport::ReadFileBytes(base + ".csv"),
              "Nr.;Datum;Zeit;Temperatur;Feuchte\r\n"
              "1;01.02.2023;14:30:00;21,5;45\r\n"
              "2;01.02.2023;14:31:00;20,0;46\r\n"
              "3;01.02.2023;14:32:00;-,5;47\r\n");

    const std::string rez = testsupport::ReadFileBytes(base + ".rez");
    // The expected size is 104 bytes plus 13 for each of the three readings.
    EXPECT_EQ(rez.size(), 104u + 3 * 13);
    const auto file = data::RezFileView::Parse(rez);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->variant(), data::RezVariant::REZ128A);
    // The Serial was given as " T5-1 " and comes back trimmed.
    EXPECT_EQ(file->header().Serial, "T5-1");
    EXPECT_EQ(file->header().DeviceID, "Cel:lar");  // the header keeps what the user typed
    EXPECT_EQ(file->header().TempOffset, -15);
    EXPECT_EQ(file->header().HumiOffset, 20);
    const DownloadSeries series = ThreeReadings();
    // Every reading comes back exactly: the same OLE time, the same float temperature and the same
    // humidity.
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(file->Reading(i).Time, series.DatDate[i]);
        EXPECT_EQ(file->Reading(i).Temperature, series.DatTemp[i]);
        EXPECT_EQ(file->Reading(i).Humidity, series.DatHumi[i]);
    }
}

// The request keeps its defaults apart from the fields set here. DeviceFolder is left unset, and
// the file lands straight in the data folder. ExportCsv is left unset too, so no CSV is written
// and CsvFile stays empty.
TEST(SaveData, OneReadingGivesTheHandWrittenFile)
{
    testsupport::TempDir dir;
    DownloadSeries one;
    one.DatDate = {44958.5};
    one.DatTemp = {21.5f};
    one.DatHumi = {45};
    SaveDataRequest request;
    // The data folder is given with a trailing "/", and the expected path still has a single slash
    // before the name.
    request.DataFolder = dir.path().string() + "/";
    request.Serial = "T5-0001234";
    request.DeviceID = "Cellar";
    request.TempOffset = -15;
    request.HumiOffset = 20;
    const auto saved = data::SaveData(one, request, vb::RegionalFormat::English());
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->RezFile, dir.path().string() + "/Cellar (230201.1200-230201.1200) .rez");
    EXPECT_EQ(saved->CsvFile, "");
    // The written bytes must equal, byte for byte, the first 104 + 13 bytes of the reference
    // download file.
    EXPECT_EQ(testsupport::ReadFileBytes(saved->RezFile),
              reztest::Bytes(reztest::DownloadFileHex()).substr(0, 104 + 13));
}

// DownloadFolder and DownloadBaseName are checked without writing anything. A DeviceID that cleans
// to nothing (empty, "..", blanks and wildcards) falls back to the Serial and gets no device
// subfolder. Slashes are dropped, so "a/../b" stays one folder, "a..b".
TEST(SaveData, FolderAndFileNamesAreCleaned)
{
    const struct {
        std::string deviceID;
        bool deviceFolder;
        std::string folder;  // below the data folder
        std::string name;
    } cases[] = {
        {"Cel:lar", true, "Cellar/", "Cellar"},
        {"a/../b", true, "a..b/", "a..b"},
        {"", true, "", "T5-1"},
        {"..", true, "", "T5-1"},
        {" ?* ", true, "", "T5-1"},
        {"Tab\there", false, "", "Tabhere"},
        {"Cellar", false, "", "Cellar"},
    };
    for (const auto& c : cases) {
        SaveDataRequest r;
        r.DataFolder = "/data";
        r.DeviceFolder = c.deviceFolder;
        r.DeviceID = c.deviceID;
        r.Serial = "T5-1";
        // The data folder "/data" is given without a trailing slash, and DownloadFolder adds one.
        EXPECT_EQ(data::DownloadFolder(r), "/data/" + c.folder) << c.deviceID;
        // Whatever the case, the times in the name come from ThreeReadings.
        EXPECT_EQ(data::DownloadBaseName(r, ThreeReadings()), c.name + " (230201.1430-230201.1432) ") << c.deviceID;
    }
}

// The result is s joined times times; zero or a negative count gives an empty string.
std::string Repeated(const std::string& s, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += s;
    return out;
}

// SafeNamePart drops the characters listed in the second case and control bytes, and trims blanks.
// It leaves nothing for names made only of dots and blanks, such as "  . " and "..", yet keeps
// "...". Names are cut to 200 bytes. In the last case 'a' takes byte 0 and the 100th two-byte
// character takes bytes 199 and 200, so cutting at 200 would split it. That character is dropped,
// and 199 bytes remain.
TEST(SaveData, SafeNamePartDropsWhatNoFileNameMayHold)
{
    const std::pair<std::string, std::string> cases[] = {
        {"K\xC3\xBChl*raum?", "K\xC3\xBChlraum"},
        {"a\\b/c:d*e?f\"g<h>i|j", "abcdefghij"},
        {"\x01x\x7F\n", "x"},
        {"  . ", ""},
        {"..", ""},
        {"...", "..."},
        {" Room 1 ", "Room 1"},
        {std::string(300, 'a'), std::string(200, 'a')},
        {"a" + Repeated("\xC3\xA4", 150), "a" + Repeated("\xC3\xA4", 99)},  // "ä" is not split
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(data::SafeNamePart(in), out) << in;
}

// The first reading holds only a time, with a date part of zero. The file name is taken from that
// stored value, which gives 991230 because OLE day zero is 30 Dec 1899. The CSV and the rez file
// instead show it under 1 Jan 2010, keeping its 08:00.
TEST(SaveData, ReadingWithoutDateIsFiledUnderFirstOfJanuary2010)
{
    testsupport::TempDir dir;
    DownloadSeries s;
    s.DatDate = {vb::TimeSerial(8, 0, 0), At(2023, 2, 1, 8, 1)};
    s.DatTemp = {20.0f, 20.0f};
    s.DatHumi = {50, 50};
    SaveDataRequest r = GermanRequest(dir.path().string());
    // Mode 2 changes only the CSV here. The humidity column below reads 0, while Reading(0) of the
    // rez file still holds 50.
    r.LoggerMode = 2;
    const auto saved = data::SaveData(s, r, vb::RegionalFormat::German());
    ASSERT_TRUE(saved);
    EXPECT_EQ(fs::path(saved->RezFile).filename(), "Cellar (991230.0800-230201.0801) .rez");
    EXPECT_EQ(testsupport::ReadFileBytes(saved->CsvFile),
              "Nr.;Datum;Zeit;Temperatur;Feuchte\r\n"
              "1;01.01.2010;08:00:00;20,0;0\r\n"   // mode 2: no humidity in the CSV
              "2;01.02.2023;08:01:00;20,0;0\r\n");
    const std::string rez = testsupport::ReadFileBytes(saved->RezFile);
    const auto file = data::RezFileView::Parse(rez);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->Reading(0).Time, vb::DateSerial(2010, 1, 1) + vb::TimeSerial(8, 0, 0));
    EXPECT_EQ(file->Reading(0).Humidity, 50.0f);  // the file keeps the bytes
}

// CsvExport is used directly. Titles left unset take the English defaults "No.", "Date" and so on.
// Each field, numbers included, is wrapped in the qualifier and trimmed, so " 2/1/2023 " becomes
// "2/1/2023". The title's two-byte character comes out as the single byte shown. Without the
// decimal comma, 21.0 is written with a point.
TEST(SaveData, CsvQualifierSeparatorAndTitlesInWindows1252)
{
    data::CsvExportOptions options;
    options.CsvPreSuffix = "\"";
    options.CsvSeparator = ",";
    const data::CsvExport csv(options, true);
    std::string out;
    data::CsvTitles titles;
    titles.Humidity = "Feucht\xC3\xA4";  // "Feuchtä"
    csv.AppendTitleLine(out, titles);
    csv.AppendReadingLine(out, 12, " 2/1/2023 ", "2:30:00 PM", 21.0f, 45);
    EXPECT_EQ(out, "\"No.\",\"Date\",\"Time\",\"Temperature\",\"Feucht\xE4\"\r\n"
                   "\"12\",\"2/1/2023\",\"2:30:00 PM\",\"21.0\",\"45\"\r\n");
}

// The text carries at most seven significant digits, with no zero before the point when the
// value's magnitude is below 1, and at least one digit after the point, as in "20.0". -0.0 loses
// its sign. A value that needs more digits switches to exponent form: 12345678 becomes
// "1.234568E+07".
TEST(SaveData, TemperatureTextHasSevenDigitsAndNoLeadingZero)
{
    const struct {
        float value;
        bool comma;
        const char* text;
    } cases[] = {
        {21.5f, false, "21.5"}, {20.0f, false, "20.0"}, {20.0f, true, "20,0"},
        {-0.5f, false, "-.5"}, {0.5f, true, ",5"}, {0.0f, false, "0.0"},
        {-0.0f, false, "0.0"}, {-12.3f, false, "-12.3"}, {21.1f, false, "21.1"},
        {1.0f / 3.0f, false, ".3333333"}, {1234567.0f, false, "1234567.0"},
        {12345678.0f, false, "1.234568E+07"}, {-25.6f, true, "-25,6"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(data::CsvTemperatureText(c.value, c.comma), c.text) << c.value;
}

// The test runs two regions times four option sets: comma with quotes, with and without the
// decimal comma; semicolon unquoted; and a single quote with tab. In each, the CSV read back with
// the same options must give the readings that were saved. Dates are compared to the second
// through DateDiff. Temperatures are compared exactly, so the text of -12.3f must parse back to
// the same float.
TEST(SaveData, CsvExportReadsBackThroughTheImport)
{
    const struct {
        std::string qualifier, separator;
        bool comma;
    } options[] = {{"\"", ",", true}, {"\"", ",", false}, {"", ";", true}, {"'", "\t", false}};
    DownloadSeries series = ThreeReadings();
    series.DatTemp = {-12.3f, 0.5f, 21.0f};
    for (const vb::RegionalFormat& region : {vb::RegionalFormat::German(), vb::RegionalFormat::English()}) {
        for (const auto& o : options) {
            testsupport::TempDir dir;
            SaveDataRequest r = GermanRequest(dir.path().string());
            r.Csv.CsvPreSuffix = o.qualifier;
            r.Csv.CsvSeparator = o.separator;
            r.Csv.CsvDecimalComma = o.comma;
            const auto saved = data::SaveData(series, r, region);
            ASSERT_TRUE(saved);
            const auto imported = data::ReadCSV(saved->CsvFile, r.Csv, region);
            ASSERT_TRUE(imported) << imported.error().detail;
            ASSERT_EQ(imported->ImpCount(), 3u) << o.qualifier << o.separator << o.comma;
            for (std::size_t i = 0; i < 3; ++i) {
                EXPECT_EQ(vb::DateDiff("s", imported->ImpDate[i], series.DatDate[i]), 0);
                EXPECT_EQ(imported->ImpTemp[i], series.DatTemp[i]) << o.qualifier << o.separator << o.comma;
                EXPECT_EQ(imported->ImpHumi[i], series.DatHumi[i]);
            }
        }
    }
}

TEST(SaveData, SecondSaveReplacesBothFilesAndRemovesAStaleCsv)
{
    testsupport::TempDir dir;
    SaveDataRequest r = GermanRequest(dir.path().string());
    DownloadSeries s = ThreeReadings();
    const auto first = data::SaveData(s, r, vb::RegionalFormat::German());
    ASSERT_TRUE(first);

    // Only the temperature changes, so the reading times and with them the file names stay the
    // same.
    s.DatTemp[0] = 30.0f;
    // With the CSV turned off for the second save, the CSV from the first save must be deleted,
    // not left beside the new rez file.
    r.ExportCsv = false;
    const auto second = data::SaveData(s, r, vb::RegionalFormat::German());
    ASSERT_TRUE(second);
    EXPECT_EQ(second->RezFile, first->RezFile);
    EXPECT_FALSE(fs::exists(first->CsvFile));
    const std::string rez = testsupport::ReadFileBytes(second->RezFile);
    EXPECT_EQ(data::RezFileView::Parse(rez)->Reading(0).Temperature, 30.0f);
    // Nothing but the two folders' files: no temporary file is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(second->Folder), fs::directory_iterator()), 1);
}

// The data folder lies below a regular file, so it cannot be made. The save then goes into
// FallbackFolder itself, with no Cellar subfolder even though DeviceFolder is set, and
// DataFolderError says why the data folder failed.
TEST(SaveData, UnwritableDataFolderFallsBackAndSaysWhere)
{
    testsupport::TempDir dir;
    testsupport::WriteFileBytes(dir.path() / "plain-file", "x");
    SaveDataRequest r = GermanRequest(dir.file("plain-file") + "/Daten");
    r.FallbackFolder = dir.file("unsaved");
    const auto saved = data::SaveData(ThreeReadings(), r, vb::RegionalFormat::German());
    ASSERT_TRUE(saved) << saved.error().detail;
    EXPECT_TRUE(saved->InFallbackFolder);
    EXPECT_FALSE(saved->DataFolderError.empty());
    EXPECT_EQ(saved->Folder, dir.file("unsaved") + "/");
    EXPECT_EQ(saved->RezFile, dir.file("unsaved") + "/Cellar (230201.1430-230201.1432) .rez");
    EXPECT_EQ(testsupport::ReadFileBytes(saved->RezFile).size(), 104u + 3 * 13);
    // The CSV is written to the fallback folder as well.
    EXPECT_TRUE(fs::exists(saved->CsvFile));
}

// Here the fallback folder also lies below the regular file. The error names item 1 of strMsg and
// the rez file name it failed on.
TEST(SaveData, FailureEverywhereIsReportedAndWritesNothing)
{
    testsupport::TempDir dir;
    testsupport::WriteFileBytes(dir.path() / "plain-file", "x");
    SaveDataRequest r = GermanRequest(dir.file("plain-file") + "/Daten");
    r.FallbackFolder = dir.file("plain-file") + "/unsaved";
    const auto saved = data::SaveData(ThreeReadings(), r, vb::RegionalFormat::German());
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().list, data::MessageList::strMsg);
    EXPECT_EQ(saved.error().item, 1);
    EXPECT_NE(saved.error().file.find("Cellar (230201.1430-230201.1432) .rez"), std::string::npos);
    EXPECT_FALSE(saved.error().detail.empty());
    // The temporary folder still holds only "plain-file", so the failed save created no folder or
    // file.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);

    // Empty folder names fail too; they are not taken as the working directory.
    r.DataFolder = "";
    r.FallbackFolder = "";
    EXPECT_FALSE(data::SaveData(ThreeReadings(), r, vb::RegionalFormat::German()));
}

// 600 readings ten seconds apart are saved. Progress is reported after every 256 readings and once
// more at the end, each time with the total: 256, 512, then 600.
TEST(SaveData, ProgressComesInStepsAndEndsAtTheCount)
{
    testsupport::TempDir dir;
    DownloadSeries s;
    for (int i = 0; i < 600; ++i) {
        // 10.0 / 86400 is ten seconds as a fraction of a day, the unit of OLE dates.
        s.DatDate.push_back(At(2023, 2, 1, 0, 0) + i * 10.0 / 86400.0);
        s.DatTemp.push_back(20.0f);
        s.DatHumi.push_back(50);
    }
    std::vector<std::pair<std::size_t, std::size_t>> calls;
    const auto saved = data::SaveData(s, GermanRequest(dir.path().string()), vb::RegionalFormat::German(),
                                      [&calls](std::size_t done, std::size_t total) { calls.emplace_back(done, total); });
    ASSERT_TRUE(saved);
    const std::vector<std::pair<std::size_t, std::size_t>> expected{{256, 600}, {512, 600}, {600, 600}};
    EXPECT_EQ(calls, expected);
}

} // namespace
