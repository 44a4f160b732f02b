#include <gtest/gtest.h>

#include <poll.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>
#include <utility>
#include <vector>

#include "../../fuzz/MemoryFile.h"
#include "biff8_writer_support.h"
#include "data/XlsImport.h"
#include "data/XlsSheetReader.h"
#include "platform/Dates.h"
#include "support/TestSupport.h"

namespace {

using namespace testxls;
using data::ImportedSeries;

template <class T>
std::vector<T> Values(const data::ChunkedVector<T>& values)
{
    std::vector<T> out;
    for (std::size_t i = 0; i < values.size(); ++i)
        out.push_back(values[i]);
    return out;
}
using testsupport::TempDir;

vb::OleDate At(int y, int mo, int d, int h, int mi, int s)
{
    return vb::DateSerial(y, mo, d) + vb::TimeSerial(h, mi, s);
}

class XlsImportTest : public ::testing::Test {
protected:
    std::string Write(const std::string& bytes, const std::string& name = "Room.xls")
    {
        const std::string path = dir_.file(name);
        testsupport::WriteFileBytes(path, bytes);
        return path;
    }

    data::Result<ImportedSeries> Read(const std::vector<XlsSheet>& sheets, const WorkbookOptions& options = {})
    {
        return data::ReadXLS(Write(Biff8Workbook(sheets, options)), german_);
    }

    TempDir dir_;
    vb::RegionalFormat german_ = vb::RegionalFormat::German();
};

TEST_F(XlsImportTest, ReadsRowsUntilTheFirstBlankColumnA)
{
    XlsSheet sheet = ReadingsSheet({{"01.02.2023 14:30:00", "21,5", "45,5"},
                                    {"01.02.2023 14:35:00", "-0,5", "46"},
                                    {"02.02.2023", "22.25", "47.5"}});  // date only: keeps date and time
    sheet.cells.push_back(Text(4, 0, "   "));                          // A5 blank: the data end here
    sheet.cells.push_back(Text(4, 1, "03.02.2023 10:00:00"));
    sheet.cells.push_back(Number(5, 0, 5));

    const auto result = Read({sheet});
    ASSERT_TRUE(result.ok()) << result.error().detail;
    const ImportedSeries& s = result.value();
    ASSERT_EQ(s.ImpCount(), 3U);
    EXPECT_DOUBLE_EQ(s.ImpDate[0], At(2023, 2, 1, 14, 30, 0));
    EXPECT_DOUBLE_EQ(s.ImpDate[1], At(2023, 2, 1, 14, 35, 0));
    EXPECT_DOUBLE_EQ(s.ImpDate[2], At(2023, 2, 1, 14, 35, 0));
    EXPECT_FLOAT_EQ(s.ImpTemp[0], 21.5F);
    EXPECT_FLOAT_EQ(s.ImpTemp[1], -0.5F);
    EXPECT_FLOAT_EQ(s.ImpTemp[2], 22.25F);
    // Humidity with a decimal comma keeps its fraction, as the temperature does.
    EXPECT_FLOAT_EQ(s.ImpHumi[0], 45.5F);
    EXPECT_FLOAT_EQ(s.ImpHumi[1], 46.0F);
    EXPECT_FLOAT_EQ(s.ImpHumi[2], 47.5F);
}

TEST_F(XlsImportTest, TakesNumericAndDateCellsAsTheirValues)
{
    XlsSheet sheet;
    sheet.cells = {Text(0, 0, "NUMMER"),
                   Rk(1, 0, 1), DateTime(1, 1, At(2023, 2, 1, 14, 30, 0)), Number(1, 2, 21.5), Rk(1, 3, 45.25),
                   Rk(2, 0, 2), DateTime(2, 1, At(2023, 2, 1, 0, 0, 0)), Rk(2, 2, -3), Number(2, 3, 50),
                   Rk(3, 0, 3), Date(3, 1, vb::DateSerial(2023, 2, 2)), InlineText(3, 2, "1,5"), Blank(3, 3)};
    const auto result = Read({sheet});
    ASSERT_TRUE(result.ok()) << result.error().detail;
    const ImportedSeries& s = result.value();
    ASSERT_EQ(s.ImpCount(), 3U);
    EXPECT_DOUBLE_EQ(s.ImpDate[0], At(2023, 2, 1, 14, 30, 0));
    // A date and time cell at midnight still carries its time.
    EXPECT_DOUBLE_EQ(s.ImpDate[1], At(2023, 2, 1, 0, 0, 0));
    // A cell formatted as a date only shows no time: the row keeps the
    // previous date and time, as the shown text "2023-02-02" would.
    EXPECT_DOUBLE_EQ(s.ImpDate[2], At(2023, 2, 1, 0, 0, 0));
    EXPECT_EQ(Values(s.ImpTemp), (std::vector<float>{21.5F, -3.0F, 1.5F}));
    EXPECT_EQ(Values(s.ImpHumi), (std::vector<float>{45.25F, 50.0F, 0.0F}));
}

TEST_F(XlsImportTest, ReadsTheFirstSheetOnly)
{
    XlsSheet first = ReadingsSheet({{"01.02.2023 14:30:00", "20", "40"}});
    first.name = "Daten";
    XlsSheet second = ReadingsSheet({{"05.05.2024 10:00:00", "30", "60"}, {"05.05.2024 10:05:00", "31", "61"}});
    second.name = "Other";
    const auto result = Read({first, second});
    ASSERT_TRUE(result.ok()) << result.error().detail;
    ASSERT_EQ(result->ImpCount(), 1U);
    EXPECT_FLOAT_EQ(result->ImpTemp[0], 20.0F);
}

TEST_F(XlsImportTest, AnEmptyA2SaysThatNoReadingsWereFound)
{
    const auto result = Read({ReadingsSheet({})});
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().item, data::msg::NoReadingsFound);
}

TEST_F(XlsImportTest, ManyRowsWithContinuedStringTableAndProgress)
{
    std::vector<XlsRow> rows;
    for (int i = 0; i < 1500; ++i)
        rows.push_back({vb::FormatDate(At(2023, 2, 1, 0, 0, 0) + i * 300 / 86400.0, "dd.mm.yyyy hh:nn:ss", german_),
                        std::to_string(i % 40) + ",5", std::to_string(i % 100)});
    std::vector<std::pair<std::size_t, std::size_t>> calls;
    const std::string path = Write(Biff8Workbook({ReadingsSheet(rows)}));
    const auto result =
        data::ReadXLS(path, german_, [&](std::size_t done, std::size_t total) { calls.emplace_back(done, total); });
    ASSERT_TRUE(result.ok()) << result.error().detail;
    ASSERT_EQ(result->ImpCount(), 1500U);
    EXPECT_DOUBLE_EQ(result->ImpDate[1499], At(2023, 2, 1, 0, 0, 0) + 1499 * 300 / 86400.0);
    EXPECT_FLOAT_EQ(result->ImpTemp[1499], 19.5F);
    // Every tenth spreadsheet row (10, 20, ... 1500 of rows 2 to 1501) of
    // the sheet's 1501 rows.
    ASSERT_EQ(calls.size(), 150U);
    EXPECT_EQ(calls.front(), (std::pair<std::size_t, std::size_t>{10, 1501}));
    EXPECT_EQ(calls.back(), (std::pair<std::size_t, std::size_t>{1500, 1501}));
}

struct FailureCase {
    const char* name;
    std::string bytes;  // empty: no file at all
    int item;
};

std::vector<FailureCase> FailureCases()
{
    const std::string good = Biff8Workbook({ReadingsSheet({{"01.02.2023 14:30:00", "20", "40"}})});
    std::string brokenFat = good;
    for (std::size_t i = 512; i < 1024; ++i)
        brokenFat[i] = '\x07';
    return {
        {"missing file", "", data::msg::FileMissing},
        {"not a workbook", std::string(3000, 'x'), data::msg::XlsNotWorkbook},
        {"truncated container", good.substr(0, 700), data::msg::XlsDamaged},
        {"broken allocation table", brokenFat, data::msg::XlsDamaged},
        {"password protected",
         Biff8Workbook({ReadingsSheet({{"01.02.2023 14:30:00", "20", "40"}})}, WorkbookOptions{true}),
         data::msg::XlsPasswordProtected},
        {"A1 not nummer", Biff8Workbook({ReadingsSheet({{"01.02.2023 14:30:00", "20", "40"}}, "Number")}),
         data::msg::NoRezExcel},
        {"A1 a number", Biff8Workbook({XlsSheet{"S", {Number(0, 0, 1), Number(1, 0, 1)}}}), data::msg::NoRezExcel},
        {"date that cannot be read", Biff8Workbook({ReadingsSheet({{"31.02.2023 14:30:00", "20", "40"}})}),
         data::msg::XlsDateTimeUnreadable},
        {"time that cannot be read", Biff8Workbook({ReadingsSheet({{"01.02.2023 25:30:00", "20", "40"}})}),
         data::msg::XlsDateTimeUnreadable},
    };
}

TEST_F(XlsImportTest, FailuresAreErrorValuesNamingTheirMessage)
{
    for (const FailureCase& c : FailureCases()) {
        SCOPED_TRACE(c.name);
        const std::string path = c.bytes.empty() ? dir_.file("absent.xls") : Write(c.bytes);
        const auto result = data::ReadXLS(path, german_);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().list, data::MessageList::strMsg);
        EXPECT_EQ(result.error().item, c.item);
        EXPECT_EQ(result.error().file, path);
        if (c.item == data::msg::XlsDateTimeUnreadable) {
            ASSERT_EQ(result.error().args.size(), 2u);
            EXPECT_EQ(result.error().args[0], "2") << "the spreadsheet's row";
        }
    }
}

// FreeXL runs in a child process: a workbook that makes it read past its
// buffers (found by fuzzing) or loop for minutes costs the import, never
// the program. (Under AddressSanitizer the child prints its report of the
// library's over-read before it ends; the test still passes.)
TEST(XlsSandbox, AWorkbookThatBreaksTheLibraryIsAnErrorValue)
{
    const std::string path = testsupport::FixturePath("data/freexl-overread.xls").string();
    const auto result = data::ReadXLS(path, vb::RegionalFormat::German());
    ASSERT_FALSE(result.ok());
    EXPECT_NE(result.error().item, data::msg::Error);
}

// FreeXL counts a date cell's days one by one: a date far in the future
// keeps it busy for seconds per cell.
std::string SlowWorkbook(const TempDir& dir)
{
    XlsSheet sheet = ReadingsSheet({});
    for (unsigned r = 1; r <= 20; ++r)
        sheet.cells.push_back(Date(r, 1, 2.0e9));
    const std::string path = dir.file("slow.xls");
    testsupport::WriteFileBytes(path, Biff8Workbook({sheet}));
    return path;
}

TEST(XlsSandbox, AReaderThatStopsRespondingIsEndedWhileTheCallerKeepsWorking)
{
    TempDir dir;
    int asked = 0;
    data::xls::SheetReader reader(
        [&] {
            ++asked;
            return true;
        },
        std::chrono::seconds(1));
    std::string failure;
    EXPECT_FALSE(reader.Open(SlowWorkbook(dir), failure));
    EXPECT_EQ(failure, "the workbook reader stopped responding");
    EXPECT_FALSE(reader.Cancelled());
    EXPECT_GE(asked, 10);  // about every 50 ms of the second
}

// The child must not keep what the program holds (the instance lock above
// all) while it works on, nor outlive the program.
TEST(XlsSandbox, TheReaderChildHoldsNoDescriptorOfTheProgram)
{
    TempDir dir;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    bool stillHeld = true;
    bool asked = false;
    data::ReadXLS(SlowWorkbook(dir), vb::RegionalFormat::German(), {}, [&] {
        if (!asked) {
            asked = true;
            close(fds[1]);  // our own end; the pipe hangs up once no copy is left
            pollfd p{fds[0], POLLIN, 0};
            poll(&p, 1, 5000);
            stillHeld = (p.revents & POLLHUP) == 0;
        }
        return false;
    });
    close(fds[0]);
    EXPECT_TRUE(asked);
    EXPECT_FALSE(stillHeld);
}

TEST(XlsSandbox, TheCallerCanEndTheReadAndItIsMarkedCancelled)
{
    TempDir dir;
    int asked = 0;
    const auto result = data::ReadXLS(SlowWorkbook(dir), vb::RegionalFormat::German(), {}, [&] { return ++asked < 3; });
    ASSERT_FALSE(result.ok());
    EXPECT_TRUE(result.error().cancelled);
    EXPECT_EQ(asked, 3);

    // Failures of the workbook itself are no cancellation.
    const auto damaged = data::ReadXLS(dir.file("absent.xls"), vb::RegionalFormat::German(), {}, [] { return true; });
    ASSERT_FALSE(damaged.ok());
    EXPECT_FALSE(damaged.error().cancelled);
}

// The workbook's name reaches the reader program as it is: no shell splits
// it at blanks, no option parser takes a leading '-' for an option.
TEST(XlsSandbox, AWorkbookIsReadWhateverItsName)
{
    TempDir dir;
    const std::string bytes = Biff8Workbook({ReadingsSheet({{"01.02.2023 14:30:00", "20", "40"}})});
    const struct {
        const char* name;
        bool relative;  // named from its folder, so that the argument itself starts with the name
    } names[] = {
        {"Raum 1 (Keller).xls", false},
        {"-Räume Süd.xls", true},
        {"--help", true},
        {"-", true},
    };
    const std::filesystem::path started = std::filesystem::current_path();
    for (const auto& n : names) {
        SCOPED_TRACE(n.name);
        testsupport::WriteFileBytes(dir.file(n.name), bytes);
        std::filesystem::current_path(dir.path());
        const auto result = data::ReadXLS(n.relative ? n.name : dir.file(n.name), vb::RegionalFormat::German());
        std::filesystem::current_path(started);
        ASSERT_TRUE(result.ok()) << result.error().detail;
        EXPECT_EQ(result->ImpCount(), 1U);
    }
}

// Starts the readers of one test from another program.
class ReadersFrom {
public:
    explicit ReadersFrom(std::string program) { data::xls::StartReadersFrom(std::move(program)); }
    ~ReadersFrom() { data::xls::StartReadersFrom(REZ_PROGRAM_PATH); }
    ReadersFrom(const ReadersFrom&) = delete;
    ReadersFrom& operator=(const ReadersFrom&) = delete;
};

// A reader program that stands in for the real one: a shell script.
std::string FakeReader(const TempDir& dir, const std::string& body)
{
    const std::string path = dir.file("fake-reader");
    testsupport::WriteFileBytes(path, "#!/bin/sh\n" + body + "\n");
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path;
}

std::string OneReadingWorkbook(const TempDir& dir)
{
    const std::string workbook = dir.file("Room.xls");
    testsupport::WriteFileBytes(workbook, Biff8Workbook({ReadingsSheet({{"01.02.2023 14:30:00", "20", "40"}})}));
    return workbook;
}

// A reader program that cannot be started is a failure that says why, at
// once: never a wait for a stream that no one writes.
TEST(XlsSandbox, AReaderProgramThatCannotStartIsAFailureNamingIt)
{
    TempDir dir;
    const std::string workbook = OneReadingWorkbook(dir);
    const std::string notAProgram = dir.file("not-a-program");
    testsupport::WriteFileBytes(notAProgram, "data");
    const struct {
        std::string program;
        const char* why;
    } cases[] = {
        {dir.file("absent-reader"), std::strerror(ENOENT)},
        {notAProgram, std::strerror(EACCES)},
        {dir.path().string(), std::strerror(EACCES)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        ReadersFrom readers(c.program);
        data::xls::SheetReader reader([] { return true; });
        std::string failure;
        EXPECT_FALSE(reader.Open(workbook, failure));
        EXPECT_EQ(failure, "cannot start the workbook reader: " + c.program + ": " + c.why);
        EXPECT_EQ(reader.WhatFailed(), data::xls::Trouble::Reader);
    }
}

// Without a reader named by a test, the running executable is started in
// reader mode: nothing else, wherever it lies, is ever run. (This test
// program ends at once when started so, with status 2.)
TEST(XlsSandbox, TheReaderIsTheRunningExecutableStartedAnew)
{
    TempDir dir;
    ReadersFrom readers("");
    data::xls::SheetReader reader([] { return true; });
    std::string failure;
    EXPECT_FALSE(reader.Open(OneReadingWorkbook(dir), failure));
    EXPECT_EQ(failure, "the workbook reader ended early (exit status 2)");
}

// A reader that a signal or its own limit ended says so: the workbook may
// be sound, and is never called damaged for it.
TEST(XlsSandbox, AReaderEndedBySignalOrLimitIsToldAsStopped)
{
    TempDir dir;
    const std::string workbook = OneReadingWorkbook(dir);
    using data::xls::Trouble;
    const struct {
        const char* reader;
        const char* failure;
        Trouble trouble;
    } cases[] = {
        {"kill -s KILL $$", "the workbook reader was stopped by signal 9 (Killed)", Trouble::Stopped},
        {"kill -s TERM $$", "the workbook reader was stopped by signal 15 (Terminated)", Trouble::Stopped},
        {"kill -s XCPU $$", "the workbook reader was stopped: it used up its 60 seconds of processor time",
         Trouble::Stopped},
        {"exit 3", "the workbook reader was stopped: it ran out of memory", Trouble::Stopped},
        {"exit 1", "the workbook reader ended early (exit status 1)", Trouble::Reader},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reader);
        ReadersFrom readers(FakeReader(dir, c.reader));
        data::xls::SheetReader reader([] { return true; });
        std::string failure;
        EXPECT_FALSE(reader.Open(workbook, failure));
        EXPECT_EQ(failure, c.failure);
        EXPECT_EQ(reader.WhatFailed(), c.trouble);

        const auto result = data::ReadXLS(workbook, vb::RegionalFormat::German());
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().item, data::msg::XlsReaderFailed);
        EXPECT_EQ(result.error().args, std::vector<std::string>{c.failure});
    }
}

// The state and parent of a process as /proc shows them, for a failure
// message ("gone" once it was reaped).
std::string HelperState(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return "gone";
    const auto end = line.rfind(')');  // the name may hold blanks
    std::istringstream rest(end == std::string::npos ? line : line.substr(end + 1));
    std::string state, parent;
    rest >> state >> parent;
    return state + ", parent " + parent;
}

// Ending a reader ends what it started too: its whole process group. Orphans
// come to this process (a subreaper for the test), which can see how they
// ended. The reader starts its helper from a subshell that has ended before
// the helper's pid is shown, so the helper is this process's child from then
// on: a shell that still had it as its child could reap it itself when the
// group is ended while that shell waits for a command (wait reaps any child).
TEST(XlsSandbox, EndingTheReaderEndsWhatItStarted)
{
    TempDir dir;
    const std::string pidFile = dir.file("helper.pid");
    ReadersFrom readers(FakeReader(dir, "(sleep 60 &\necho $! >'" + pidFile + ".new')\nmv '" + pidFile + ".new' '" +
                                            pidFile + "'\nexec sleep 60"));
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    data::xls::SheetReader reader([&] { return !std::filesystem::exists(pidFile); });
    std::string failure;
    EXPECT_FALSE(reader.Open(OneReadingWorkbook(dir), failure));
    EXPECT_TRUE(reader.Cancelled());

    const pid_t helper = std::stoi(testsupport::ReadFileBytes(pidFile));
    int status = 0;
    const pid_t waited = waitpid(helper, &status, 0);
    const int waitError = errno;
    EXPECT_EQ(waited, helper) << std::strerror(waitError) << "; the helper's state: " << HelperState(helper);
    prctl(PR_SET_CHILD_SUBREAPER, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
}

// The cell stream the reader child sends, built by hand: status, row
// count, then columns A to D of each row (type byte; a double for numbers;
// length and bytes for texts).
class CellStream {
public:
    CellStream(std::int32_t status, std::uint32_t rows) { Put(status), Put(rows); }
    CellStream& Text(std::string_view text, unsigned char type = 104)
    {
        bytes_ += static_cast<char>(type);
        Put(static_cast<std::uint32_t>(text.size()));
        bytes_ += text;
        return *this;
    }
    CellStream& Number(double value)
    {
        bytes_ += static_cast<char>(103);
        Put(value);
        return *this;
    }
    CellStream& Raw(std::string_view bytes)
    {
        bytes_ += bytes;
        return *this;
    }
    data::Result<ImportedSeries> Read() const
    {
        const int fd = memfd_create("cells", 0);
        EXPECT_EQ(write(fd, bytes_.data(), bytes_.size()), static_cast<ssize_t>(bytes_.size()));
        lseek(fd, 0, SEEK_SET);
        return data::ReadXlsCellStream(fd, "cells.xls", vb::RegionalFormat::German());
    }

private:
    template <class T>
    void Put(T value)
    {
        bytes_.append(reinterpret_cast<const char*>(&value), sizeof value);
    }
    std::string bytes_;
};

TEST(XlsCellStream, WhatTheReaderSendsIsCheckedBeforeItIsUsed)
{
    const auto header = [](std::uint32_t rows) {
        CellStream s(0, rows);
        s.Text("nummer").Text("Datum").Text("T").Text("F");
        return s;
    };
    const auto good = header(2).Number(1).Text("01.02.2023 14:30:00").Number(21.5).Text("45,5").Read();
    ASSERT_TRUE(good.ok()) << good.error().detail;
    ASSERT_EQ(good->ImpCount(), 1U);
    EXPECT_FLOAT_EQ(good->ImpHumi[0], 45.5F);

    const struct {
        const char* name;
        CellStream stream;
        const char* detail;
    } failures[] = {
        {"an unknown cell type", header(2).Raw("\x07"), "garbled"},
        {"a text longer than any cell", header(2).Raw("\x68").Raw(std::string("\xFF\xFF\xFF\x7F", 4)), "garbled"},
        {"more rows promised than sent", header(5).Number(1), "ended early"},
        {"a stream cut inside a number", header(2).Raw(std::string("\x67\x00\x00", 3)), "ended early"},
        {"an error status", CellStream(1, 0), "password"},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.name);
        const auto result = f.stream.Read();
        ASSERT_FALSE(result.ok());
        EXPECT_NE(result.error().item, data::msg::Error);
        EXPECT_NE(result.error().detail.find(f.detail), std::string::npos) << result.error().detail;
    }
}

// A workbook written by Gnumeric (ssconvert, from the cell table
// readings-gnumeric.gnumeric.xml beside it, which fixes each cell's type: a
// spreadsheet's CSV import would guess dates): texts, numbers, a cell with a
// custom date format, a blank A that ends the data, a second sheet. The
// reader must take it as it takes the workbooks of our test writer.
TEST(XlsFixture, ReadsAWorkbookWrittenByASpreadsheetProgram)
{
    const auto result =
        data::ReadXLS(testsupport::FixturePath("data/readings-gnumeric.xls").string(), vb::RegionalFormat::German());
    ASSERT_TRUE(result.ok()) << result.error().detail;
    const ImportedSeries& s = result.value();
    ASSERT_EQ(s.ImpCount(), 4U);
    EXPECT_DOUBLE_EQ(s.ImpDate[0], At(2023, 2, 1, 14, 30, 0));
    EXPECT_DOUBLE_EQ(s.ImpDate[3], At(2023, 2, 1, 14, 45, 0));
    EXPECT_EQ(Values(s.ImpTemp), (std::vector<float>{21.5F, 21.0F, -0.5F, 22.0F}));
    EXPECT_EQ(Values(s.ImpHumi), (std::vector<float>{45.0F, 45.5F, 46.0F, 47.0F}));
}

// The workbook fuzzer hands its bytes over as a memory file: the reader's
// child, which closes every descriptor it inherits, must still reach them.
TEST(XlsFixture, AMemoryFileReachesTheReaderChild)
{
    const std::string bytes = testsupport::ReadFileBytes(testsupport::FixturePath("data/readings-gnumeric.xls"));
    const int fd = MemoryFile(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    ASSERT_GE(fd, 0);
    const auto result = data::ReadXLS(MemoryFileName(fd), vb::RegionalFormat::German());
    ::close(fd);
    ASSERT_TRUE(result.ok()) << result.error().detail;
    EXPECT_EQ(result.value().ImpCount(), 4U);
}

} // namespace
