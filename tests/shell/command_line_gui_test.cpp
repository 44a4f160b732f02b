// The file named on the command line: opened when it can be, and a clear
// message when it cannot; its name keeps its bytes, UTF-8 or not.

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/qt/FileNames.h"
#include "shell/frame_test_support.h"

namespace {

const frametest::IsolatedUser kUser;

TEST(CommandLineFile, ANameThatCannotBeOpenedGetsAMessageSayingWhy)
{
    const struct {
        const char* name;
        const char* reason;
    } cases[] = {
        {"empty.rez", "it is empty"},
        {"folder.rez", "it is a folder"},
        {"pipe.rez", "it is no regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        frametest::Frame frame;
        frametest::MakeFile(frame.dir.path(), "empty.rez", "");
        frametest::MakeFile(frame.dir.path(), "folder.rez/inside.txt", "x");
        ASSERT_EQ(::mkfifo(frame.dir.file("pipe.rez").c_str(), 0600), 0);
        EXPECT_EQ(frame.Load({frame.dir.file(c.name)}), std::nullopt);
        EXPECT_TRUE(frame.charts.requested.isEmpty());
        ASSERT_EQ(frame.ui.Questions().size(), 1U);
        const QString text = frame.ui.Questions().front().text;
        EXPECT_TRUE(text.startsWith(QString::fromStdString(frame.dir.file(c.name)))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("cannot be opened: ") + c.reason)) << text.toStdString();
        EXPECT_TRUE(frame->StartupDone());
    }
}

// As before, a name that is not there opens nothing and asks nothing (the
// reason goes to standard error only).
TEST(CommandLineFile, ANameThatIsNotThereIsPassedOverQuietly)
{
    frametest::Frame frame;
    EXPECT_EQ(frame.Load({frame.dir.file("missing.rez")}), std::nullopt);
    EXPECT_TRUE(frame.charts.requested.isEmpty());
    EXPECT_TRUE(frame.ui.Questions().empty());
}

TEST(CommandLineFile, ANameThatIsNotUtf8KeepsItsBytes)
{
    frametest::Frame frame;
    const std::string file = frametest::MakeFile(frame.dir.path(), "K\xFC" "che.rez", "REZ128A: ");
    EXPECT_EQ(frame.Load({file}), std::nullopt);
    ASSERT_EQ(frame.charts.requested.size(), 1);
    EXPECT_EQ(platform::FileNameBytes(frame.charts.requested.front()).toStdString(), file);
    EXPECT_TRUE(frame.ui.Questions().empty());
}

} // namespace
