/*
 * Tests the path helpers in ProgramPaths: splitting a path into file and folder, cleaning file
 * names, reading command-line arguments, month lengths, the folders of the executable and of the
 * program data, folder creation, file size lookup, and the private temporary folder. FakeInstall
 * points the executable path at a temporary bin folder for one test and resets it on destruction,
 * and ScopedEnv sets environment variables for a scope, so each test sees its own install and data
 * folders. Permission checks use lstat, so a symbolic link is examined itself and not its target.
 */
#include "platform/ProgramPaths.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "scoped_env_support.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;
using testsupport::ScopedEnv;

namespace {

// Pretends the program runs from <dir>/bin/varomet.
class FakeInstall {
public:
    // The bin folder is created before the override, so folder lookups have a real place to point
    // at; the executable file itself is never created.
    FakeInstall()
    {
        fs::create_directories(dir_.path() / "bin");
        mExeName::OverrideExecutablePath(dir_.file("bin/varomet"));
    }
    // An empty path ends the override, so tests that run later see the real executable again.
    ~FakeInstall() { mExeName::OverrideExecutablePath({}); }
    // The trailing slash matches the folder form that AppPath returns.
    std::string Bin() const { return dir_.file("bin") + "/"; }
    std::string Root() const { return dir_.path().string(); }

private:
    testsupport::TempDir dir_;
};

mode_t ModeOf(const std::string& path)
{
    // st starts zeroed and the lstat result is ignored, so a missing path yields mode 0 and fails
    // the comparison instead of leaving values unset.
    struct stat st {};
    ::lstat(path.c_str(), &st);
    // 07777 keeps the permission bits plus setuid, setgid and sticky, and drops the file type
    // bits, so a plain 0700 compare works.
    return st.st_mode & 07777;
}

} // namespace

TEST(ProgramPaths, SplittingPaths)
{
    struct Case { const char* path; const char* file; const char* folder; };
    // A folder keeps its trailing slash, a path without any slash gives empty file and folder, and
    // a backslash is not a separator.
    const Case cases[] = {
        {"/home/u/Daten/report.rez", "report.rez", "/home/u/Daten/"},
        {"report.rez", "", ""},
        {"/report.rez", "report.rez", "/"},
        {"/home/u/Daten/", "", "/home/u/Daten/"},
        {"a\\b.rez", "", ""},  // "\" is part of a Linux name
        {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(mExtractFile::ExtractFile(c.path), c.file) << c.path;
        EXPECT_EQ(mExtractPath::ExtractPath(c.path), c.folder) << c.path;
    }
}

TEST(ProgramPaths, ChkFileNameRemovesTheNineCharacters)
{
    // Only the nine listed characters are removed; blanks, dots and letters stay, and a name made
    // only of removed characters becomes "".
    EXPECT_EQ(mChkFileName::ChkFileName("a\"b:c*d?e<f>g/h\\i|j"), "abcdefghij");
    EXPECT_EQ(mChkFileName::ChkFileName(" Halle 3.rez "), " Halle 3.rez ");
    EXPECT_EQ(mChkFileName::ChkFileName("/:*"), "");
}

TEST(ProgramPaths, GetCMDGivesTheArgumentsOfArgv)
{
    // argv[0] is the program and is never returned: GetCMD(0), indexes past argc and 255 all give
    // "", and an empty argument comes back as "".
    const char* argv[] = {"/usr/bin/varomet", "/home/u/my data/x.rez", "", "second"};
    mGetCMD::SetCommandLine(4, argv);
    EXPECT_EQ(mGetCMD::GetCMD(1), "/home/u/my data/x.rez");
    EXPECT_EQ(mGetCMD::GetCMD(2), "");
    EXPECT_EQ(mGetCMD::GetCMD(3), "second");
    EXPECT_EQ(mGetCMD::GetCMD(4), "");
    EXPECT_EQ(mGetCMD::GetCMD(0), "");
    EXPECT_EQ(mGetCMD::GetCMD(255), "");
    // With argc 1 there are no arguments, so index 1 is now "".
    mGetCMD::SetCommandLine(1, argv);
    EXPECT_EQ(mGetCMD::GetCMD(1), "");
}

TEST(ProgramPaths, DaysOfMonth)
{
    struct Case { int y, m, d; int days; };
    // As the table shows, January 31 yields February's length in that year (29 in 2024, 28 in
    // 2023), while the other rows match the length of their own month.
    const Case cases[] = {
        {2024, 1, 1, 31}, {2024, 2, 1, 29}, {2023, 2, 1, 28}, {2024, 4, 1, 30},
        {2024, 1, 31, 29}, {2023, 1, 31, 28}, {2024, 3, 15, 31}, {2023, 12, 31, 31},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mDaysOfMonth::DaysOfMonth(vb::DateSerial(c.y, c.m, c.d)), c.days) << c.y << "-" << c.m << "-" << c.d;
    // The time of day does not change the count.
    EXPECT_EQ(mDaysOfMonth::DaysOfMonth(vb::DateSerial(2024, 1, 31) + 0.75), 29);
}

TEST(ProgramPaths, ExecutableFolderAndNames)
{
    FakeInstall install;
    // AppPath and AppPathX both give the bin folder with its trailing slash; ExeBase is the full
    // path ending in a dot for an extension to be appended, and ExeDot is the name and dot alone.
    EXPECT_EQ(mExeName::AppPath(), install.Bin());
    EXPECT_EQ(mExeName::AppPathX(), install.Bin());
    EXPECT_EQ(mExeName::ExeFile(), install.Bin() + "varomet");
    EXPECT_EQ(mExeName::ExeBase(), install.Bin() + "varomet.");
    EXPECT_EQ(mExeName::ExeDot(), "varomet.");
}

TEST(ProgramPaths, RealExecutableWhenNotOverridden)
{
    const std::string exe = mExeName::ExeFile();
    ASSERT_FALSE(exe.empty());
    // Exists above 0 means the running executable was found as a non-empty regular file.
    EXPECT_GT(mExists::Exists(exe), 0);
    EXPECT_EQ(mExeName::AppPath() + mExtractFile::ExtractFile(exe), exe);
}

TEST(ProgramPaths, ProgPathFollowsXdgDataHomeAndIsCreated)
{
    FakeInstall install;
    // An absolute XDG_DATA_HOME is the base of the data folder, and ProgPath creates that folder.
    ScopedEnv xdg("XDG_DATA_HOME", install.Root() + "/data");
    const std::string expected = install.Root() + "/data/ZA-Duravuri/";
    EXPECT_EQ(mExeName::ProgPath(), expected);
    EXPECT_TRUE(fs::is_directory(expected));
    EXPECT_EQ(mExeName::ProgBase(), expected + "varomet.");
}

TEST(ProgramPaths, ProgPathWithoutXdgDataHomeIsUnderHome)
{
    FakeInstall install;
    // A relative XDG_DATA_HOME is not used; the folder falls back to HOME/.local/share and is
    // created with mode 0700.
    ScopedEnv xdg("XDG_DATA_HOME", "relative/is/ignored");
    ScopedEnv home("HOME", install.Root() + "/home");
    EXPECT_EQ(mExeName::ProgPath(), install.Root() + "/home/.local/share/ZA-Duravuri/");
    EXPECT_EQ(ModeOf(install.Root() + "/home/.local/share/ZA-Duravuri"), 0700u);
}

TEST(ProgramPaths, PortableMarkerKeepsFilesBesideTheExecutable)
{
    FakeInstall install;
    ScopedEnv xdg("XDG_DATA_HOME", install.Root() + "/data");
    // An empty file named portable beside the executable moves the data folder to the bin folder,
    // and the XDG data folder is then never created.
    testsupport::WriteFileBytes(install.Bin() + "portable", "");
    EXPECT_EQ(mExeName::ProgPath(), install.Bin());
    EXPECT_EQ(mExeName::ProgBase(), install.Bin() + "varomet.");
    EXPECT_FALSE(fs::exists(install.Root() + "/data"));
}

TEST(ProgramPaths, AdminFilesBesideTheExecutableComeFirst)
{
    FakeInstall install;
    ScopedEnv xdg("XDG_DATA_HOME", install.Root() + "/data");
    const std::string inData = install.Root() + "/data/ZA-Duravuri/varomet.ini";
    // AdminFile picks a file beside the executable when it exists and otherwise the data folder.
    // Only the extension that exists there moves, so usr stays in the data folder.
    EXPECT_EQ(mExeName::AdminFile("ini"), inData);
    testsupport::WriteFileBytes(install.Bin() + "varomet.ini", "[Program]\r\n");
    EXPECT_EQ(mExeName::AdminFile("ini"), install.Bin() + "varomet.ini");
    EXPECT_EQ(mExeName::AdminFile("usr"), install.Root() + "/data/ZA-Duravuri/varomet.usr");
}

TEST(ProgramPaths, MakePathCreatesNestedFolders)
{
    testsupport::TempDir dir;
    const std::string folder = dir.file("a/b/c");
    EXPECT_TRUE(mMakePath::MakePath(folder));
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_TRUE(mMakePath::MakePath(folder + "/"));  // existing: nothing changes
    // A level that is a file cannot become a folder (even as root).
    testsupport::WriteFileBytes(dir.file("file"), "x");
    // A path level that is a regular file makes MakePath fail, and so does an empty path.
    EXPECT_FALSE(mMakePath::MakePath(dir.file("file/sub")));
    EXPECT_FALSE(mMakePath::MakePath(""));
}

TEST(ProgramPaths, ExistsGivesLengthOrMinusOne)
{
    testsupport::TempDir dir;
    testsupport::WriteFileBytes(dir.file("data.rez"), "12345");
    testsupport::WriteFileBytes(dir.file("empty.rez"), "");
    testsupport::WriteFileBytes(dir.file(".hidden.rez"), "abc");
    ASSERT_EQ(::mkfifo(dir.file("pipe").c_str(), 0600), 0);
    // Exists returns the byte size for regular files, including empty and hidden ones, and -1 for
    // a missing file, a folder, a FIFO or an empty path.
    EXPECT_EQ(mExists::Exists(dir.file("data.rez")), 5);
    EXPECT_EQ(mExists::Exists(dir.file("empty.rez")), 0);
    EXPECT_EQ(mExists::Exists(dir.file(".hidden.rez")), 3);
    EXPECT_EQ(mExists::Exists(dir.file("missing.rez")), -1);
    EXPECT_EQ(mExists::Exists(dir.path().string()), -1);
    EXPECT_EQ(mExists::Exists(dir.file("pipe")), -1);  // and does not hang
    EXPECT_EQ(mExists::Exists(""), -1);
}

TEST(ProgramPaths, PrivateTempFolderIsOursAndClosedToOthers)
{
    testsupport::TempDir dir;
    // The private folder's name is built from a fixed prefix and the effective user id, so each
    // user gets a separate one.
    const std::string own = dir.file("varomet-" + std::to_string(::geteuid()));
    const std::string folder = mSysTempDir::PrivateTempFolder(dir.path().string());
    EXPECT_EQ(folder, own + "/");
    EXPECT_EQ(ModeOf(own), 0700u);

    ::chmod(own.c_str(), 0777);
    // After the mode has been widened to 0777, the next call brings it back to 0700.
    EXPECT_EQ(mSysTempDir::PrivateTempFolder(dir.path().string()), own + "/");
    EXPECT_EQ(ModeOf(own), 0700u);

    // A base folder that does not exist yet is created.
    EXPECT_TRUE(fs::is_directory(mSysTempDir::PrivateTempFolder(dir.file("new/base"))));
}

TEST(ProgramPaths, PrivateTempFolderNeverFollowsAPlantedLink)
{
    testsupport::TempDir dir;
    const std::string own = dir.file("varomet-" + std::to_string(::geteuid()));
    fs::create_directory(dir.file("elsewhere"));
    // A directory symlink is placed under the expected name, pointing at another folder.
    fs::create_directory_symlink(dir.file("elsewhere"), own);
    // The result must then be a different, real directory in the same base with mode 0700. The
    // substr calls drop the trailing slash so that lstat and is_symlink look at the entry itself.
    const std::string folder = mSysTempDir::PrivateTempFolder(dir.path().string());
    EXPECT_NE(folder, own + "/");
    EXPECT_EQ(mExtractPath::ExtractPath(folder.substr(0, folder.size() - 1)), dir.path().string() + "/");
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_FALSE(fs::is_symlink(folder.substr(0, folder.size() - 1)));
    EXPECT_EQ(ModeOf(folder.substr(0, folder.size() - 1)), 0700u);
}

TEST(ProgramPaths, SysTempDirHonoursTmpdirAndComesBackWhenRemoved)
{
    testsupport::TempDir dir;
    // TMPDIR becomes the base for SysTempDir, and removing the folder is undone by the next call,
    // which returns the same path and creates it again.
    ScopedEnv tmpdir("TMPDIR", dir.path().string());
    const std::string folder = mSysTempDir::SysTempDir();
    EXPECT_EQ(folder, dir.file("varomet-" + std::to_string(::geteuid())) + "/");
    fs::remove_all(folder);
    EXPECT_EQ(mSysTempDir::SysTempDir(), folder);
    EXPECT_TRUE(fs::is_directory(folder));
}
