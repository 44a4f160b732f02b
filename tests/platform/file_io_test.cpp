#include "platform/FileIO.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/TestSupport.h"

TEST(FileIO, AtomicWriteReplacesContentAndLeavesNoTemporaryFile)
{
    testsupport::TempDir dir;
    const std::string path = dir.file("a.rez");
    ASSERT_TRUE(platform::WriteFileAtomic(path, std::string("first\0x", 7)));
    ASSERT_TRUE(platform::WriteFileAtomic(path, "second"));
    EXPECT_EQ(platform::ReadWholeFile(path).value(), "second");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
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
