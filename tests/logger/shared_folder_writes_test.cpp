// The files the program appends to or makes in folders others may write (the
// action log, the issuance register and its marker, the settings' lock): a
// link planted in their place is never followed, a FIFO or a folder there is
// refused at once, and the write fails naming the file.

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "logger/core/ActionLog.h"
#include "logger/core/Issuance.h"
#include "platform/FileIO.h"
#include "platform/SettingsStore.h"
#include "support/TestSupport.h"

using namespace logger;

namespace {

namespace fs = std::filesystem;

// A fixed moment for the action-log entry, so every write uses the same timestamp.
const vb::OleDate kWhen = vb::DateSerial(2026, 12, 6) + vb::TimeSerial(15, 20, 7);

class SharedFolder : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    // Ends in a slash because paths are built by appending names to it, as in shared +
    // "registry.lock".
    std::string shared = dir.file("shared/");
    fs::path elsewhere = dir.path() / "elsewhere";
    // The register writes into the shared folder, so its log and marker are among the files the
    // tests plant things at.
    IssuanceRegister issuance{shared, "AB12"};

    void SetUp() override
    {
        fs::create_directories(shared);
        fs::create_directories(elsewhere);
        ::alarm(20);  // an open that waits on a FIFO ends the test instead of hanging it
    }
    void TearDown() override { ::alarm(0); }

    // A file the program writes in the shared folder: a name for traces, the path it writes, and
    // the call that writes it.
    struct Writer {
        const char* name;
        std::string file;
        std::function<platform::IoResult()> write;
    };
    std::vector<Writer> Writers()
    {
        return {
            {"action log", ActionLog::FileName(shared, "REZ500", "A1"),
             [this] {
                 return ActionLog::Write(shared, {ActionLog::kConnect, "REZ500", "A1", "Kühlraum", true}, kWhen,
                                         vb::RegionalFormat::English());
             }},
            {"issuance register", issuance.LogFile(),
             [this] { return issuance.WriteIssue("Device ID:", "X", {"Erika", "2026", "", "Lab", "1 w", ""}, 5, 3); }},
            {"issued marker", issuance.MarkerFile(), [this] { return issuance.MarkIssued("Erika", "2026"); }},
            {"settings lock", shared + "registry.lock",
             [this] {
                 platform::SettingsStore store(shared + "registry");
                 return store.Write("Software\\X", "a", platform::RegValue("1"));
             }},
        };
    }

    // Everything under the other folder, with its content.
    std::map<std::string, std::string> Elsewhere() const
    {
        // Maps each path under elsewhere to its content, with "" for anything that is not a
        // regular file, so a comparison catches new, removed or changed entries.
        std::map<std::string, std::string> found;
        for (const auto& entry : fs::recursive_directory_iterator(elsewhere))
            found[entry.path().string()] = entry.is_regular_file() ? testsupport::ReadFileBytes(entry.path()) : "";
        return found;
    }
};

// Every writer meets every plant in turn: the write must fail, its error must quote the path, and
// nothing under the other folder may change.
TEST_F(SharedFolder, AFileOfTheProgramThatIsNoRegularFileIsNeitherFollowedNorWrittenAndTheFailureNamesIt)
{
    const std::string theirs = (elsewhere / "theirs.txt").string();
    testsupport::WriteFileBytes(theirs, "their own text\n");
    struct Plant {
        const char* name;
        std::function<void(const std::string& at)> make;
    };
    const Plant plants[] = {
        {"link to a file elsewhere", [&](const std::string& at) { ASSERT_EQ(::symlink(theirs.c_str(), at.c_str()), 0); }},
        {"link to a missing file elsewhere",
         [&](const std::string& at) {
             ASSERT_EQ(::symlink((elsewhere / "new.txt").c_str(), at.c_str()), 0);
         }},
        {"FIFO", [](const std::string& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }},
        {"folder", [](const std::string& at) { fs::create_directories(at); }},
    };
    const auto before = Elsewhere();
    for (const Writer& writer : Writers()) {
        for (const Plant& plant : plants) {
            SCOPED_TRACE(std::string(writer.name) + ", " + plant.name);
            // The parent folder must exist before a link, FIFO or folder can be placed at the
            // path.
            fs::create_directories(fs::path(writer.file).parent_path());
            plant.make(writer.file);
            const platform::IoResult result = writer.write();
            EXPECT_FALSE(result);
            // The path must appear in double quotes within the error text.
            EXPECT_NE(result.error.find("\"" + writer.file + "\""), std::string::npos) << result.error;
            EXPECT_EQ(Elsewhere(), before);
            // remove_all takes away the link itself, not its target, and also a planted folder, so
            // the next plant starts from an empty spot.
            fs::remove_all(writer.file);
        }
        SCOPED_TRACE(writer.name);
        // Once the plant is gone the same write succeeds, so the failures above came from the
        // plant.
        EXPECT_TRUE(writer.write()) << "written once the plant is gone";
        // symlink_status does not follow links, so a link left at the path would not pass as a
        // regular file.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(writer.file)));
    }
}

TEST_F(SharedFolder, AMarkerFolderThatIsALinkIsRefused)
{
    // The folder named Ausgegeben becomes a link to the other folder, which already holds a file
    // REZ128_AB12.
    fs::create_directory_symlink(elsewhere, issuance.Folder() + "Ausgegeben");
    testsupport::WriteFileBytes(elsewhere / "REZ128_AB12", "their own marker");
    const auto before = Elsewhere();
    const platform::IoResult marked = issuance.MarkIssued("Erika", "2026");
    EXPECT_FALSE(marked);
    // The refusal names the linked folder.
    EXPECT_NE(marked.error.find("Ausgegeben"), std::string::npos) << marked.error;
    // RecordStop fails as well, and the comparison below shows the file elsewhere stayed.
    EXPECT_FALSE(issuance.RecordStop("Erika", kWhen)) << "the marker elsewhere is not removed";
    EXPECT_EQ(Elsewhere(), before);
}

} // namespace
