#include "platform/FileIO.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace {

// Writers use named temporaries from the start for the object's life, as on a
// file system without unnamed files.
class NamedTemporaries {
public:
    explicit NamedTemporaries(bool named) { platform::ForceNamedTemporaries(named); }
    ~NamedTemporaries() { platform::ForceNamedTemporaries(false); }
    NamedTemporaries(const NamedTemporaries&) = delete;
    NamedTemporaries& operator=(const NamedTemporaries&) = delete;
};

std::vector<std::string> NamesIn(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A child process that writes half of a large new content of path and then
// waits, in the middle of the write, until it is killed.
pid_t StartAWriterThatStopsHalfway(const std::string& path)
{
    int halfway[2];
    if (::pipe(halfway) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        platform::AtomicFileWriter file(path);
        const std::string chunk(1 << 20, 'n');
        for (int i = 0; i < 16; ++i)
            file.Write(chunk);
        const char signal = 'h';
        (void)!::write(halfway[1], &signal, 1);
        for (;;)
            ::pause();
    }
    ::close(halfway[1]);
    char signal = 0;
    (void)!::read(halfway[0], &signal, 1);
    ::close(halfway[0]);
    return child;
}

void Kill(pid_t child)
{
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
}

void MakeAnHourOld(const std::filesystem::path& path)
{
    std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) - std::chrono::hours(1));
}

// The calls of whole-file writes on their way to the system, for the
// object's life: each one that succeeds is recorded ("write" once for a
// run of writes; "fsync file" or "fsync folder"), and the one named
// `failing` fails with EIO instead.
class RecordedWriteCalls {
public:
    explicit RecordedWriteCalls(std::string failing = {})
    {
        failing_ = std::move(failing);
        calls_.clear();
        platform::UseFileWriteCalls(&kRecording);
    }
    ~RecordedWriteCalls() { platform::UseFileWriteCalls(nullptr); }
    RecordedWriteCalls(const RecordedWriteCalls&) = delete;
    RecordedWriteCalls& operator=(const RecordedWriteCalls&) = delete;

    const std::vector<std::string>& Calls() const { return calls_; }

private:
    static const platform::FileWriteCalls& System() { return platform::SystemFileWriteCalls(); }

    // The call's outcome: -1 (EIO) when it is the failing one, else the
    // system's, recorded when it succeeded.
    template <typename Result>
    static Result Pass(const std::string& name, Result result)
    {
        if (result >= 0 && (calls_.empty() || name != "write" || calls_.back() != name))
            calls_.push_back(name);
        return result;
    }
    static bool Fails(const std::string& name)
    {
        if (name != failing_)
            return false;
        errno = EIO;
        return true;
    }

    static ssize_t Write(int fd, const void* bytes, std::size_t count)
    {
        return Fails("write") ? -1 : Pass("write", System().write(fd, bytes, count));
    }
    static int Fsync(int fd)
    {
        struct stat info {};
        ::fstat(fd, &info);
        const std::string name = S_ISDIR(info.st_mode) ? "fsync folder" : "fsync file";
        return Fails(name) ? -1 : Pass(name, System().fsync(fd));
    }
    static int Linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags)
    {
        return Fails("link") ? -1 : Pass("link", System().linkat(fromFolder, from, toFolder, to, flags));
    }
    static int Rename(const char* from, const char* to)
    {
        return Fails("rename") ? -1 : Pass("rename", System().rename(from, to));
    }

    static constexpr platform::FileWriteCalls kRecording{Write, Fsync, Linkat, Rename};
    static inline std::vector<std::string> calls_;
    static inline std::string failing_;
};

} // namespace

// The bytes are on the disk before the file gets its name, and the new
// name is on the disk after: write, fsync, (link an unnamed temporary,)
// rename, fsync of the folder.
TEST(FileIO, AtomicWriteSyncsTheFileBeforeItReplacesTheOldAndTheFolderAfter)
{
    for (const bool named : {false, true}) {
        SCOPED_TRACE(named ? "named temporary" : "unnamed temporary");
        NamedTemporaries temporaries(named);
        testsupport::TempDir dir;
        const std::string path = dir.file("a.rez");
        ASSERT_TRUE(platform::WriteFileAtomic(path, "old"));
        RecordedWriteCalls calls;
        ASSERT_TRUE(platform::WriteFileAtomic(path, "new"));
        const std::vector<std::string> expected =
            named ? std::vector<std::string>{"write", "fsync file", "rename", "fsync folder"}
                  : std::vector<std::string>{"write", "fsync file", "link", "rename", "fsync folder"};
        EXPECT_EQ(calls.Calls(), expected);
    }
}

// Whichever call fails on the way (a full disk, an I/O error), the write
// says so and leaves the old file as it was and nothing beside it.
TEST(FileIO, AFailingCallOfAnAtomicWriteKeepsTheOldFile)
{
    for (const char* failing : {"write", "fsync file", "link", "rename"}) {
        SCOPED_TRACE(failing);
        testsupport::TempDir dir;
        const std::string path = dir.file("a.rez");
        ASSERT_TRUE(platform::WriteFileAtomic(path, "old"));
        RecordedWriteCalls calls(failing);
        const platform::IoResult result = platform::WriteFileAtomic(path, "new");
        EXPECT_FALSE(result.ok);
        EXPECT_NE(result.error.find(path), std::string::npos) << result.error;
        EXPECT_EQ(platform::ReadWholeFile(path).value(), "old");
        EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{"a.rez"});
    }
}

TEST(FileIO, AtomicWriteReplacesContentKeepsPermissionsAndLeavesNoTemporaryFile)
{
    for (const bool named : {false, true}) {
        SCOPED_TRACE(named ? "named temporary" : "unnamed temporary");
        NamedTemporaries temporaries(named);
        testsupport::TempDir dir;
        const std::string path = dir.file("a.rez");
        ASSERT_TRUE(platform::WriteFileAtomic(path, std::string("first\0x", 7)));
        ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
        ASSERT_TRUE(platform::WriteFileAtomic(path, "second"));
        EXPECT_EQ(platform::ReadWholeFile(path).value(), "second");
        EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{"a.rez"});
        struct stat info {};
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0640u);
    }
}

TEST(FileIO, AWriterKilledMidWriteLeavesTheOldFileWholeAndNothingElse)
{
    testsupport::TempDir dir;
    const std::string path = dir.file("download.rez");
    const std::string old(1 << 20, 'o');
    ASSERT_TRUE(platform::WriteFileAtomic(path, old));
    const pid_t writer = StartAWriterThatStopsHalfway(path);
    ASSERT_GT(writer, 0);
    Kill(writer);
    EXPECT_TRUE(platform::ReadWholeFile(path).value() == old);
    EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{"download.rez"});
}

TEST(FileIO, ANamedTemporaryOfAKilledWriterGoesWithTheNextWriteButNotWhileItsWriterLives)
{
    NamedTemporaries temporaries(true);
    testsupport::TempDir dir;
    const std::string path = dir.file("download.rez");
    const std::string old = "old";
    ASSERT_TRUE(platform::WriteFileAtomic(path, old));
    // Someone else's file that only looks alike stays whatever its age.
    testsupport::WriteFileBytes(dir.path() / ".tmp-ABC123", "theirs");
    MakeAnHourOld(dir.path() / ".tmp-ABC123");

    const pid_t writer = StartAWriterThatStopsHalfway(path);
    ASSERT_GT(writer, 0);
    const std::vector<std::string> names = NamesIn(dir.path());
    ASSERT_EQ(names.size(), 3u);
    const std::string temporary = names[1];  // between ".tmp-…" and "download.rez"
    ASSERT_EQ(temporary.rfind(".varomet-", 0), 0u) << temporary;
    MakeAnHourOld(dir.path() / temporary);

    ASSERT_TRUE(platform::WriteFileAtomic(dir.file("settings"), "a"));
    EXPECT_TRUE(std::filesystem::exists(dir.path() / temporary)) << "removed while its writer was writing";

    Kill(writer);
    ASSERT_TRUE(platform::WriteFileAtomic(dir.file("settings"), "b"));
    EXPECT_EQ(NamesIn(dir.path()), (std::vector<std::string>{".tmp-ABC123", "download.rez", "settings"}));
    EXPECT_EQ(platform::ReadWholeFile(path).value(), old);
}

TEST(FileIO, FailedWriteKeepsTheOldFileAndSaysWhy)
{
    testsupport::TempDir dir;
    const std::string blocker = dir.file("file");
    ASSERT_TRUE(platform::WriteFileAtomic(blocker, "keep"));
    // A path under a regular file cannot be created, even as root.
    const auto result = platform::WriteFileAtomic(blocker + "/inner.rez", "x");
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find("inner.rez"), std::string::npos);
    EXPECT_EQ(platform::ReadWholeFile(blocker).value(), "keep");
}

TEST(FileIO, AppendAddsToTheEnd)
{
    testsupport::TempDir dir;
    const std::string path = dir.file("log.txt");
    ASSERT_TRUE(platform::AppendToFile(path, "a\r\n"));
    ASSERT_TRUE(platform::AppendToFile(path, "b\r\n"));
    EXPECT_EQ(platform::ReadWholeFile(path).value(), "a\r\nb\r\n");
}

TEST(FileIO, ReadingAMissingFileOrAFolderFails)
{
    testsupport::TempDir dir;
    std::string error;
    EXPECT_FALSE(platform::ReadWholeFile(dir.file("missing"), &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(platform::ReadWholeFile(dir.path().string()));
}

TEST(FileIO, AtomicWriteTakesTheLongestNameTheFileSystemAllows)
{
    testsupport::TempDir dir;
    const std::string path = dir.file(std::string(251, 'n') + ".rez");
    ASSERT_TRUE(platform::WriteFileAtomic(path, "long")) << platform::WriteFileAtomic(path, "long").error;
    EXPECT_EQ(platform::ReadWholeFile(path).value(), "long");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(FileIO, ReadingAFifoFailsAtOnce)
{
    testsupport::TempDir dir;
    const std::string fifo = dir.file("pipe.rez");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string error;
    ::alarm(20);  // a read that waits for a writer ends the test instead of hanging it
    EXPECT_FALSE(platform::ReadWholeFile(fifo, &error));
    ::alarm(0);
    EXPECT_NE(error.find("Not a regular file"), std::string::npos);
}
