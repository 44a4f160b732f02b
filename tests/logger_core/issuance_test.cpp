// The issuance register: its three files, the entry, marker and stop lines
// byte for byte (Windows-1252, CR LF), the opt-out file, and a folder that
// cannot be made.

#include <gtest/gtest.h>

#include "logger/core/Issuance.h"
#include "platform/FileIO.h"
#include "rez128_sim_support.h"
#include "support/TestSupport.h"

using namespace logger;

namespace {

using rez128test::At;

// Gives a file's bytes, or the text "<missing>" when it cannot be read, so absence and content can
// both be checked with EXPECT_EQ.
std::string Read(const std::string& path)
{
    return platform::ReadWholeFile(path).value_or("<missing>");
}

// Each test gets its own temporary folder and register, and counters for what the two callbacks of
// StartIssuance were asked to do.
class Issuance : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    std::string folder = dir.path().string() + "/Register";
    // Folder and serial are padded with spaces on purpose: NamesOfTheThreeFiles shows the outer
    // spaces trimmed and the inner space of " AB 12 " turned into an underscore.
    IssuanceRegister issuance{"  " + folder + "  ", " AB 12 "};
    // Holds one "issuer|issueDate" string per dialog shown, taken from the preset the register
    // fills in, so a test can tell whether the dialog ran and with which defaults.
    std::vector<std::string> asked;
    int beeps = 0;

    IssuanceStartContext Context(bool scrollLock = false)
    {
        // The interval 5 and mode 3 come back in the entry as "5 Minuten" and "Temperatur +
        // Feuchte"; the user becomes the preset issuer and the time the preset issue date.
        return {"Device ID:", "Kühlraum 3", "Erika Muster", At(2026, 12, 6, 15, 20, 7), 5, 3, scrollLock};
    }

    // A start the logger took: the register's steps before it is sent,
    // then what they prepared is recorded.
    IssuanceStart Start(std::optional<IssuanceData> answer, bool scrollLock = false)
    {
        // StartIssuance only decides and prepares: it may beep and ask through the dialog
        // callback, but it writes no file, as the prepared check in the next test shows.
        IssuanceStart start = StartIssuance(
            issuance, Context(scrollLock),
            [&](const IssuanceData& preset) {
                asked.push_back(preset.issuer + "|" + preset.issueDate);
                return answer;
            },
            [&] { ++beeps; });
        // Recording follows only a start that went through, as the logger would do it;
        // RecordIssue's result replaces written, so a folder that cannot be made shows up there.
        if (start.written)
            start.written = RecordIssue(issuance, Context(scrollLock), start);
        return start;
    }
};

TEST_F(Issuance, NamesOfTheThreeFiles)
{
    EXPECT_TRUE(issuance.Enabled());
    EXPECT_EQ(issuance.LogFile(), folder + "/REZ128_AB_12.TXT");
    EXPECT_EQ(issuance.OffFile(), folder + "/REZ128_AB_12.OFF");
    EXPECT_EQ(issuance.MarkerFile(), folder + "/Ausgegeben/REZ128_AB_12");
    // Slash and colon are dropped from the serial, so "../x:1" becomes "..x1" and the file name
    // cannot leave the folder.
    EXPECT_EQ(IssuanceRegister(folder, "../x:1").LogFile(), folder + "/REZ128_..x1.TXT") << "no path in a name";
    // A folder or a serial made only of spaces switches the register off.
    EXPECT_FALSE(IssuanceRegister("   ", "AB12").Enabled()) << "no folder: switched off";
    EXPECT_FALSE(IssuanceRegister(folder, "  ").Enabled());
}

TEST_F(Issuance, AnIssueThenAStopWriteTheRegisterByteForByte)
{
    IssuanceData data{"Max Mustermann", "2026.12.06  15:20:07", "Labor", "Raum 1.04", "2 Wochen", ""};
    // Asked, but the logger has not taken the start yet: nothing is written.
    const IssuanceStart prepared = StartIssuance(issuance, Context(), [&](const IssuanceData&) { return data; }, {});
    EXPECT_TRUE(prepared.proceed && prepared.record);
    EXPECT_EQ(Read(issuance.LogFile()), "<missing>");
    EXPECT_EQ(Read(issuance.MarkerFile()), "<missing>");

    const IssuanceStart first = Start(data);
    EXPECT_TRUE(first.proceed);
    EXPECT_TRUE(first.written) << first.written.error;
    // The dialog was shown once, preset with the context's user and time rather than with the
    // answer's issuer.
    EXPECT_EQ(asked, std::vector<std::string>{"Erika Muster|2026.12.06  15:20:07"});
    EXPECT_EQ(beeps, 1);
    // Each label is padded to twenty columns; the empty purpose still gets its line, and a blank
    // line ends the entry.
    const std::string entry =
        "Device ID:          K\xFChlraum 3\r\n"
        "Ausgeber:           Max Mustermann\r\n"
        "Ausgabe-Datum:      2026.12.06  15:20:07\r\n"
        "Ausgegeben an:      Labor\r\n"
        "Einsatz-Ort/Raum:   Raum 1.04\r\n"
        "Geplante Dauer:     2 Wochen\r\n"
        "Einsatz-Zweck:      \r\n"
        "Mess-Intervall:     5 Minuten\r\n"
        "Mess-Modus:         Temperatur + Feuchte\r\n"
        "\r\n";
    EXPECT_EQ(Read(issuance.LogFile()), entry);
    // The marker keeps the context's user with the issue date, not the "Max Mustermann" of the
    // dialog's answer.
    const std::string marker = "Ausgeber:           Erika Muster\r\nAusgabe-Datum:      2026.12.06  15:20:07\r\n";
    EXPECT_EQ(Read(issuance.MarkerFile()), marker);

    ASSERT_TRUE(Start(data).written);
    EXPECT_EQ(Read(issuance.LogFile()), entry + "---\r\n\r\n" + entry) << "a second entry after a separator";
    EXPECT_EQ(Read(issuance.MarkerFile()), marker + marker) << "the marker gets a second pair";

    // A stop deletes the marker and appends two stop lines whose date is written day first, unlike
    // the issue date that came from the dialog.
    ASSERT_TRUE(issuance.RecordStop("Erika Muster", At(2026, 12, 31, 23, 59, 59)));
    EXPECT_EQ(Read(issuance.MarkerFile()), "<missing>");
    EXPECT_EQ(Read(issuance.LogFile()), entry + "---\r\n\r\n" + entry +
                                            "Gestoppt durch:     Erika Muster\r\n"
                                            "Gestoppt am:        31.12.2026  23:59:59\r\n\r\n");
    const std::string stopped = Read(issuance.LogFile());
    // With no marker left the logger counts as not issued: RecordStoppedByItself still succeeds
    // but appends nothing.
    ASSERT_TRUE(issuance.RecordStoppedByItself(At(2027, 1, 2, 8, 0, 0)));
    EXPECT_EQ(Read(issuance.LogFile()), stopped) << "not issued any more: nothing written";
}

TEST_F(Issuance, StoppedByItselfAndScrollLock)
{
    // Scroll Lock: no dialog, no entry, but the marker.
    const IssuanceStart start = Start(std::nullopt, /*scrollLock=*/true);
    EXPECT_TRUE(start.proceed);
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(Read(issuance.LogFile()), "<missing>");
    ASSERT_NE(Read(issuance.MarkerFile()), "<missing>");
    // The register holds no text, so the stop only removes the marker.
    ASSERT_TRUE(issuance.RecordStoppedByItself(At(2027, 1, 2, 8, 0, 0)));
    EXPECT_EQ(Read(issuance.MarkerFile()), "<missing>");
    EXPECT_EQ(Read(issuance.LogFile()), "<missing>");

    ASSERT_TRUE(Start(IssuanceData{"I", "D", "", "Ort", "1 Tag", ""}).written);
    const std::string entry = Read(issuance.LogFile());
    ASSERT_TRUE(issuance.RecordStoppedByItself(At(2027, 1, 2, 8, 0, 0)));
    // Stopped by itself, the cause reads memory full or batteries flat, and the time is when this
    // was found, not when the logger stopped.
    EXPECT_EQ(Read(issuance.LogFile()), entry + "Gestoppt durch:     Speicher voll oder Batterien leer\r\n"
                                                "Festgestellt am:    02.01.2027  08:00:00\r\n\r\n");
}

TEST_F(Issuance, CancelOptOutAndAFolderThatCannotBeMade)
{
    // Without Scroll Lock a nullopt answer is a cancel: the logger is not started and no marker is
    // left.
    const IssuanceStart cancelled = Start(std::nullopt);
    EXPECT_FALSE(cancelled.proceed);
    EXPECT_EQ(beeps, 2) << "before the dialog and after the cancel";
    EXPECT_EQ(Read(issuance.MarkerFile()), "<missing>");

    // An OFF file opts this logger out, even when it is empty.
    ASSERT_TRUE(platform::WriteFileAtomic(issuance.OffFile(), ""));
    const IssuanceStart optedOut = Start(IssuanceData{});
    EXPECT_TRUE(optedOut.proceed);
    // The count still holds only the question of the cancelled start.
    EXPECT_EQ(asked.size(), 1u) << "no dialog for an opted-out logger";
    EXPECT_EQ(Read(issuance.MarkerFile()), "<missing>");
    EXPECT_EQ(Read(issuance.LogFile()), "<missing>");

    // A path under a regular file cannot become a folder.
    const std::string blocked = dir.path().string() + "/file";
    ASSERT_TRUE(platform::WriteFileAtomic(blocked, "x"));
    // Start uses the member register, so every later call goes to this one, whose folder lies
    // under a regular file.
    issuance = IssuanceRegister(blocked + "/Register", "AB12");
    const IssuanceStart failed = Start(IssuanceData{});
    // A register that cannot be written does not keep the logger from starting; the error names
    // the folder, and a stop cannot be recorded either.
    EXPECT_TRUE(failed.proceed) << "the logger still starts";
    EXPECT_FALSE(failed.written);
    EXPECT_NE(failed.written.error.find("Register"), std::string::npos) << failed.written.error;
    EXPECT_FALSE(issuance.RecordStop("x", At(2027, 1, 1, 0, 0, 0)));
}

} // namespace
