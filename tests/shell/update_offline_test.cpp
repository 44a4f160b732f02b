// The pieces of the online update that need no network: the checksum, the
// server's reply, the version comparison, the daily gate, the test that a
// download is a program for this machine, and the swap of the executable.

#include <gtest/gtest.h>

#include <elf.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "platform/SettingsStore.h"
#include "shell/CRC32.h"
#include "shell/ExecutableCheck.h"
#include "shell/ExecutableSwap.h"
#include "shell/ShellSettings.h"
#include "shell/UpdateInfo.h"
#include "support/TestSupport.h"

namespace {

using testsupport::ReadFileBytes;
using testsupport::TempDir;
using testsupport::WriteFileBytes;

// Views a string's characters as unsigned bytes without copying them, so test text and file
// contents can be passed to the span-taking checksum, executable check and swap; the span is valid
// only while the string lives, which holds here because each temporary is used within the same
// full expression.
std::span<const std::uint8_t> Bytes(const std::string& text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The first three values are the standard CRC-32 check results for the reflected polynomial
// 0xEDB88320, so any change to the table or to the bit order in CRC32Calc shows up here.
TEST(Crc32, KnownChecksums)
{
    EXPECT_EQ(CRC32::CRC32Calc(Bytes("123456789")), 0xCBF43926u);
    EXPECT_EQ(CRC32::CRC32Calc(Bytes("The quick brown fox jumps over the lazy dog")), 0x414FA339u);
    EXPECT_EQ(CRC32::CRC32Calc(Bytes(std::string(1, '\0'))), 0xD202EF8Du);
    // An empty array gives NOT of the start value.
    EXPECT_EQ(CRC32::CRC32Calc({}), 0u);
    // With no bytes only the final inversion is applied, so a start of 0x12345678 yields
    // 0xEDCBA987; the line above giving 0 therefore means the default start value is 0xFFFFFFFF.
    EXPECT_EQ(CRC32::CRC32Calc({}, 0x12345678u), ~0x12345678u);
    EXPECT_EQ(CRC32::CRC32Poly(), 0xEDB88320u);
}

// One row of the reply table: valid says whether ParseUpdInfo returns a value, and version and crc
// are checked only when it does.
struct ReplyCase {
    const char* reply;
    bool valid;
    const char* version;
    std::uint32_t crc;
};

TEST(UpdateReply, ParsesTheOneLineAnswer)
{
    // The rows fix how tolerant the parser is: a fifth field is read as a hexadecimal checksum in
    // either case, empty, non-hex or over-32-bit text gives 0 without making the reply invalid, a
    // sixth field drops the checksum, CR and LF anywhere are removed before splitting, and a
    // missing bracket or only three fields make the reply invalid.
    const ReplyCase cases[] = {
        {"[Varomet|varomet-2.21|2.21|2024-09-01]", true, "2.21", 0},
        {"[Varomet|f|2.21|2024-09-01|CBF43926]", true, "2.21", 0xCBF43926u},
        {"[Varomet|f|2.21|2024-09-01|cbf43926]", true, "2.21", 0xCBF43926u},
        {"[Varomet|f|2.21|2024-09-01|FFFFFFFF]", true, "2.21", 0xFFFFFFFFu},
        {"[Varomet|f|2.21|2024-09-01|0]", true, "2.21", 0},
        {"[Varomet|f|2.21|2024-09-01|]", true, "2.21", 0},
        {"[Varomet|f|2.21|2024-09-01|xyz]", true, "2.21", 0},
        {"[Varomet|f|2.21|2024-09-01|1FFFFFFFF]", true, "2.21", 0},  // more than 32 bits
        {"[Varomet|f|2.21|2024-09-01|CBF43926|extra]", true, "2.21", 0},  // six fields: no checksum
        {"[Var\r\nomet|f|2.\n21|2024-09-01]\r\n", true, "2.21", 0},     // split over lines
        {"[Varomet|f|2.21]", false, "", 0},
        {"Varomet|f|2.21|2024-09-01", false, "", 0},
        {"<html><body>Not found</body></html>", false, "", 0},
        {"[Varomet|f|2.21|2024-09-01", false, "", 0},
        {"[", false, "", 0},
        {"", false, "", 0},
    };
    for (const ReplyCase& c : cases) {
        SCOPED_TRACE(c.reply);
        const auto info = mUpdates::ParseUpdInfo(c.reply);
        // ASSERT rather than EXPECT, so a row that is wrongly valid or invalid stops before info
        // is dereferenced; SCOPED_TRACE names the reply that failed.
        ASSERT_EQ(info.has_value(), c.valid);
        if (!info)
            continue;
        EXPECT_EQ(info->PN, "Varomet");
        EXPECT_EQ(info->NV, c.version);
        EXPECT_EQ(info->crc, c.crc);
    }
}

// IsNewer compares plain text, so "2.9" beats "2.20" because '9' > '2' at the third character,
// "2.1" loses for the same reason, and an empty version is never newer.
TEST(UpdateReply, VersionsCompareAsText)
{
    EXPECT_TRUE(mUpdates::IsNewer("2.21", "2.20"));
    EXPECT_TRUE(mUpdates::IsNewer("2.9", "2.20"));
    EXPECT_TRUE(mUpdates::IsNewer("2.20a", "2.20"));
    EXPECT_FALSE(mUpdates::IsNewer("2.20", "2.20"));
    EXPECT_FALSE(mUpdates::IsNewer("2.1", "2.20"));
    EXPECT_FALSE(mUpdates::IsNewer("", "2.20"));
}

TEST(UpdateReply, AddressesAndQuestion)
{
    EXPECT_EQ(mUpdates::InfoUrl("https://example.org/updates"),
              "https://example.org/updates/updates.php?send=VAROMET.exe,.inf");
    EXPECT_EQ(mUpdates::DownloadUrl("https://example.org/updates", "varomet-2.21"),
              "https://example.org/updates/updates.php?send=varomet-2.21");

    const mUpdates::UpdInfo info{"Varomet", "f", "2.21", "2024-09-01"};
    // FillQuestion replaces the {PN}, {CV}, {NV} and {PD} placeholders, puts the product name in
    // double quotes, and turns each ~ into CR LF, so "~~" gives a blank line.
    EXPECT_EQ(mUpdates::FillQuestion("An update of {PN} is available.~~    Current version:   {CV}~    New version:"
                                     "        {NV}  [{PD}]~~Should it download and install?",
                                     info, "2.20"),
              "An update of \"Varomet\" is available.\r\n\r\n    Current version:   2.20\r\n    New version:        "
              "2.21  [2024-09-01]\r\n\r\nShould it download and install?");
    EXPECT_EQ(mUpdates::DialogTitle(info), " Varomet - Update");

    // WithDefaults fills every text left empty with a built-in German one; a text already given is
    // kept, as the last lines show.
    const mUpdates::UpdateTexts defaults = mUpdates::WithDefaults({});
    EXPECT_EQ(defaults.crcError, "FEHLER: CRC32 Prüfsumme falsch! Update gescheitert!");
    EXPECT_EQ(defaults.done, "Download abgeschlossen.  Das Programm wird neu gestartet ...");
    const std::string german = mUpdates::FillQuestion(defaults.ask, info, "2.20");
    EXPECT_NE(german.find("\"Varomet\""), std::string::npos);
    EXPECT_NE(german.find("    Aktuelle Version:   2.20\r\n    Neue Version:        2.21  [2024-09-01]"),
              std::string::npos);
    mUpdates::UpdateTexts given;
    given.ask = "ask";
    EXPECT_EQ(mUpdates::WithDefaults(given).ask, "ask");
}

// UpdateDue compares calendar days, not 24-hour spans: a value one minute before midnight
// yesterday is due, and any value from today or later is not.
TEST(UpdateGate, OncePerCalendarDay)
{
    TempDir dir;
    platform::SettingsStore store(dir.file("registry"));
    shell::ShellSettings settings(store);
    const vb::RegionalFormat region{};
    const vb::OleDate morning = vb::DateSerial(2024, 7, 2) + vb::TimeSerial(0, 1, 0);

    // Missing: no check at all (and nothing written by the gate).
    EXPECT_FALSE(mUpdates::UpdateDue(settings, region, morning));

    struct Case {
        const char* stored;
        bool due;
    } const cases[] = {
        {"0", true},                      // written when the option is ticked
        {"2024-07-01T23:59:00", true},    // yesterday, two minutes ago
        {"2024-07-02T00:00:30", false},   // today
        {"2024-07-03T08:00:00", false},   // a clock set back waits for that day
        {"45474,5", true},                // a day count with a decimal comma (1 July 2024, noon)
        {"not a date", true},             // unreadable: treated as long ago
    };
    // Each case overwrites the single stored value before asking, so the cases do not depend on
    // each other's order.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        ASSERT_TRUE(settings.Save(shell::setting::UpdateLast, c.stored));
        EXPECT_EQ(mUpdates::UpdateDue(settings, region, morning), c.due);
    }
}

// The reference program is this test binary itself, read from /proc/self/exe, so a valid
// executable for the running machine is always at hand to mutate.
class ExecutableCheck : public ::testing::Test {
protected:
    std::string program = ReadFileBytes("/proc/self/exe");
    std::span<const std::uint8_t> reference = shell::ThisMachineElfHeader();

    // An empty string means the file is accepted; otherwise the result is a readable reason, which
    // the tests match only by substring.
    std::string Problem(const std::string& file) const { return shell::ExecutableProblem(Bytes(file), reference); }
};

TEST_F(ExecutableCheck, AcceptsAProgramOfThisMachine)
{
    ASSERT_FALSE(reference.empty());
    EXPECT_EQ(Problem(program), "");
}

TEST_F(ExecutableCheck, RefusesWhatWouldNotRunHere)
{
    std::string otherMachine = program;
    // XOR with a nonzero value is certain to change the e_machine byte, giving a header for
    // another processor.
    otherMachine[offsetof(Elf64_Ehdr, e_machine)] ^= 0x7F;  // another processor
    std::string otherClass = program;
    // Swapping the class byte between 32-bit and 64-bit must be reported as a processor mismatch,
    // the same as a wrong e_machine.
    otherClass[EI_CLASS] = otherClass[EI_CLASS] == ELFCLASS64 ? ELFCLASS32 : ELFCLASS64;
    std::string object = program;
    object[offsetof(Elf64_Ehdr, e_type)] = ET_REL;
    // Both bytes of the two-byte e_type are overwritten so that none of the original type remains;
    // the check must then say it is not a program.
    object[offsetof(Elf64_Ehdr, e_type) + 1] = 0;
    std::string library = program;
    // A zero entry address is what the check takes to mean a library rather than a program.
    std::fill_n(library.begin() + offsetof(Elf64_Ehdr, e_entry), sizeof(Elf64_Addr), '\0');

    // Anything without the ELF magic, including an empty file, a script and a Windows header, is
    // "not a program for Linux"; 16 bytes is only the identification part and is "too short", and
    // half of a real program is "incomplete".
    struct Case {
        const char* what;
        std::string file;
        const char* problem;
    } const cases[] = {
        {"script", "#!/bin/sh\necho hello\n", "not a program for Linux"},
        {"Windows program", std::string("MZ\x90\0\3\0\0\0", 8) + std::string(200, '\0'), "not a program for Linux"},
        {"empty", "", "not a program for Linux"},
        {"header only", program.substr(0, 16), "too short"},
        {"cut off", program.substr(0, program.size() / 2), "incomplete"},
        {"other processor", otherMachine, "another kind of processor"},
        {"other word size", otherClass, "another kind of processor"},
        {"object file", object, "not a program"},
        {"library", library, "a library"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The actual text is printed on failure, since only a substring is compared.
        EXPECT_NE(Problem(c.file).find(c.problem), std::string::npos) << Problem(c.file);
    }
}

// Two tiny programs: the swap puts the new one in place and it runs.
class ExecutableSwap : public ::testing::Test {
protected:
    // Each test gets a fresh temporary folder, so the entry count checked later sees only this
    // test's files.
    TempDir dir;
    std::string exe = dir.file("varomet");
    // The new program echoes its arguments, so Run can tell it from the old one and confirm that
    // arguments still reach the swapped file.
    std::string newProgram = "#!/bin/sh\necho new version \"$@\"\n";

    void SetUp() override
    {
        WriteFileBytes(exe, "#!/bin/sh\necho old version\n");
        // Mode 0750 is set on the old file so the test can later check that ReplaceExecutable
        // carries exactly these bits over to the new file.
        std::filesystem::permissions(exe, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                              std::filesystem::perms::group_exec);
    }

    std::string Run() const
    {
        std::string output;
        // Runs the file through the shell with arguments 1 and 2, with the path in single quotes;
        // if popen fails the output stays empty and the comparing assertion fails.
        if (FILE* pipe = ::popen(("'" + exe + "' 1 2").c_str(), "r")) {
            char buffer[128];
            while (std::fgets(buffer, sizeof buffer, pipe))
                output += buffer;
            ::pclose(pipe);
        }
        return output;
    }
};

TEST_F(ExecutableSwap, PutsTheNewProgramInPlace)
{
    ASSERT_EQ(Run(), "old version\n");
    const shell::SwapResult result = shell::ReplaceExecutable(exe, Bytes(newProgram));
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(Run(), "new version 1 2\n");
    // The old program's permissions stay, and nothing else is left in the folder.
    struct stat info {};
    ASSERT_EQ(::stat(exe.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0750u);
    // Exactly one entry means no temporary or backup file is left beside the replaced program.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST_F(ExecutableSwap, FailureLeavesTheProgramAsItWas)
{
    // The program's folder is no folder.
    WriteFileBytes(dir.file("file"), "x");
    // A path under a regular file makes creating anything beside the program fail with ENOTDIR,
    // and result.error must carry the system's text for it.
    const std::string inFile = dir.file("file") + "/varomet";
    shell::SwapResult result = shell::ReplaceExecutable(inFile, Bytes(newProgram));
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find("Not a directory"), std::string::npos) << result.error;

    // The program's name is taken by a folder.
    std::filesystem::create_directories(dir.file("folder"));
    result = shell::ReplaceExecutable(dir.file("folder"), Bytes(newProgram));
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find("not a regular file"), std::string::npos) << result.error;
    // The failed swap must create nothing inside the folder, and the real program in the test
    // folder still runs unchanged.
    EXPECT_TRUE(std::filesystem::is_empty(dir.file("folder")));
    EXPECT_EQ(Run(), "old version\n");
}

} // namespace
