// One instance per user: the lock another process sees, its release at the
// end of the holder, and the hand-over of a file through the settings.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/TestSupport.h"
#include "shell/frame_test_support.h"
#include "platform/FakeTime.h"
#include "platform/SettingsStore.h"
#include "platform/qt/FileNames.h"
#include "shell/InstanceHandOver.h"
#include "shell/InstanceLock.h"
#include "shell/ShellSettings.h"

// The environment passed to the spawned program.
extern char** environ;

using namespace shell;
using namespace std::chrono_literals;

namespace {

// Gives every test in this file the isolated user, with HOME and the XDG folders in a temporary
// tree.
const frametest::IsolatedUser kUser;

// What TryAcquire gives in another process (its exit code carries it).
InstanceLock::Outcome OutcomeInAnotherProcess(const std::string& path)
{
    // The child tries the lock and exits with the outcome as its code. Only the low eight bits of
    // an exit status survive, so the outcome values must stay within 0 to 255.
    const pid_t child = ::fork();
    if (child == 0) {
        InstanceLock lock;
        ::_exit(static_cast<int>(lock.TryAcquire(path)));
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child that did not exit normally leaves WEXITSTATUS meaningless.
    return static_cast<InstanceLock::Outcome>(WEXITSTATUS(status));
}

TEST(InstanceLockTest, AnotherProcessSeesTheLockUntilItsHolderLetsGo)
{
    testsupport::TempDir dir;
    // The lock's folders do not exist yet; the lock is still Acquired, so acquiring makes them.
    const std::string path = dir.file("run/ZA-Duravuri/REZ-128 Varomet.lock");
    {
        InstanceLock lock;
        ASSERT_EQ(lock.TryAcquire(path), InstanceLock::Outcome::Acquired) << lock.Error();
        // While this scope holds the lock, another process gets Taken.
        EXPECT_EQ(OutcomeInAnotherProcess(path), InstanceLock::Outcome::Taken);
    }
    // Once the lock is destroyed at the end of the scope, another process acquires it.
    EXPECT_EQ(OutcomeInAnotherProcess(path), InstanceLock::Outcome::Acquired);
}

TEST(InstanceLockTest, AProgramStartedByTheHolderDoesNotKeepTheLock)
{
    testsupport::TempDir dir;
    const std::string path = dir.file("instance.lock");
    // Held through a unique_ptr so that it can be released halfway through the test.
    auto lock = std::make_unique<InstanceLock>();
    ASSERT_EQ(lock->TryAcquire(path), InstanceLock::Outcome::Acquired);
    pid_t sleeper = 0;
    char* const argv[] = {const_cast<char*>("sleep"), const_cast<char*>("30"), nullptr};
    // The spawned sleep runs on after the holder lets go; another process still acquires the lock,
    // so the spawned program does not hold it.
    ASSERT_EQ(::posix_spawnp(&sleeper, "sleep", nullptr, nullptr, argv, environ), 0);
    lock.reset();  // the holder ends; its child lives on
    EXPECT_EQ(OutcomeInAnotherProcess(path), InstanceLock::Outcome::Acquired);
    ::kill(sleeper, SIGKILL);
    ::waitpid(sleeper, nullptr, 0);
}

TEST(InstanceLockTest, LivesInTheRuntimeFolderElseInTheConfigFolder)
{
    // Constructing a string from getenv needs the variable to be set; the isolated user sets it.
    const std::string runtime = std::getenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(InstanceLock::DefaultPath("REZ-128 Varomet"), runtime + "/ZA-Duravuri/REZ-128 Varomet.lock");
    ::setenv("XDG_RUNTIME_DIR", "relative/run", 1);  // not absolute: ignored
    EXPECT_EQ(InstanceLock::DefaultPath("REZ-128 Varomet"),
              std::string(std::getenv("XDG_CONFIG_HOME")) + "/ZA-Duravuri/REZ-128 Varomet.lock");
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
}

TEST(InstanceLockTest, AnUnusableFolderIsAFailureNotAnotherInstance)
{
    testsupport::TempDir dir;
    testsupport::WriteFileBytes(dir.path() / "file", "x");
    InstanceLock lock;
    // A path below a plain file gives Failed with an error text, not Taken, so a broken folder is
    // not mistaken for a running instance.
    EXPECT_EQ(lock.TryAcquire(dir.file("file/instance.lock")), InstanceLock::Outcome::Failed);
    EXPECT_FALSE(lock.Error().empty());
}

// Pauses of the second start during which the running instance (another
// store object on the same file) takes what was handed over, at every
// pausesPerLook-th pause.
class RunningInstanceTakes final : public platform::Sleeper {
public:
    // pausesLeft_ counts down from pausesPerLook, so with 3 the running side looks after the 3rd,
    // 6th, 9th pause and so on.
    RunningInstanceTakes(platform::FakeTime& time, const std::string& storePath, int pausesPerLook)
        : time_(time), store_(storePath), pausesPerLook_(pausesPerLook), pausesLeft_(pausesPerLook)
    {
    }
    void Sleep(platform::Millis duration) override
    {
        // Fake time advances first, so Elapsed counts every pause, including the one on which the
        // entry is taken.
        time_.Sleep(duration);
        if (--pausesLeft_ > 0)
            return;
        pausesLeft_ = pausesPerLook_;
        if (auto taken = TakeOpenFile(store_, SettingsKeyPath()))
            taken_ << *taken;
    }
    QStringList taken_;

private:
    platform::FakeTime& time_;
    platform::SettingsStore store_;
    int pausesPerLook_;
    int pausesLeft_;
};

// With 100 ms pauses and a look at every third pause, the first entry is taken at 300 ms, then the
// second file is written and taken at 600 ms, when the hand-over sees it gone: six pauses, 600 ms.
TEST(HandOverTest, ASecondHandOverWaitsUntilTheFirstIsTaken)
{
    testsupport::TempDir dir;
    platform::SettingsStore second(dir.file("registry"));
    platform::FakeTime time;
    RunningInstanceTakes running(time, dir.file("registry"), 3);
    const std::string key = SettingsKeyPath();

    // An earlier hand-over not yet taken.
    ASSERT_TRUE(second.Write(key, "OpenFile", std::string("/data/first.rez")));
    EXPECT_EQ(HandOverFile(second, key, "/data/second.rez", time, running, 5s, 100ms).kind,
              HandOverResult::Kind::HandedOver);
    EXPECT_EQ(running.taken_, (QStringList{"/data/first.rez", "/data/second.rez"}));
    EXPECT_FALSE(frametest::StoredText(second, "OpenFile"));
    EXPECT_EQ(time.Elapsed(), 600ms);
}

TEST(HandOverTest, AHandOverNobodyTakesIsTakenBack)
{
    testsupport::TempDir dir;
    platform::SettingsStore store(dir.file("registry"));
    platform::FakeTime time;
    // The fake time serves as both clock and sleeper, so nobody takes the file. The wait reaches
    // the 5 s limit, overruns it by less than two pauses, and then withdraws the entry.
    const HandOverResult result = HandOverFile(store, SettingsKeyPath(), "/data/first.rez", time, time, 5s, 100ms);
    EXPECT_EQ(result.kind, HandOverResult::Kind::NotTaken);
    EXPECT_FALSE(frametest::StoredText(store, "OpenFile")) << "no later start opens it";
    EXPECT_GE(time.Elapsed(), 5s);
    EXPECT_LT(time.Elapsed(), 5200ms);
}

TEST(HandOverTest, GivesUpAfterTheWaitWithoutOverwriting)
{
    testsupport::TempDir dir;
    platform::SettingsStore store(dir.file("registry"));
    platform::FakeTime time;
    const std::string key = SettingsKeyPath();
    ASSERT_TRUE(store.Write(key, "OpenFile", std::string("/data/first.rez")));
    // An earlier entry is still there after the full wait; it stays unchanged and the result is
    // GaveUp.
    const HandOverResult result = HandOverFile(store, key, "/data/second.rez", time, time, 5s, 100ms);
    EXPECT_EQ(result.kind, HandOverResult::Kind::GaveUp);
    EXPECT_EQ(frametest::StoredText(store, "OpenFile"), "/data/first.rez");
    EXPECT_GE(time.Elapsed(), 5s);
    EXPECT_LT(time.Elapsed(), 5200ms);
}

TEST(HandOverTest, ANameThatIsNotUtf8ArrivesWithItsBytes)
{
    testsupport::TempDir dir;
    platform::SettingsStore second(dir.file("registry"));
    platform::FakeTime time;
    // A look at every pause, so the file is taken at the first one.
    RunningInstanceTakes running(time, dir.file("registry"), 1);
    // The name is built from raw bytes that are not UTF-8; its bytes must come back unchanged
    // after the hand-over.
    const QString name = platform::FileNameFromBytes("/data/K\xFC" "che.rez");
    EXPECT_EQ(HandOverFile(second, SettingsKeyPath(), name, time, running, 5s, 100ms).kind,
              HandOverResult::Kind::HandedOver);
    ASSERT_EQ(running.taken_.size(), 1);
    EXPECT_EQ(platform::FileNameBytes(running.taken_.front()), QByteArray("/data/K\xFC" "che.rez"));
}

TEST(HandOverTest, AFailedWriteIsReported)
{
    testsupport::TempDir dir;
    testsupport::WriteFileBytes(dir.path() / "file", "x");
    // The store lies below a plain file, so its write fails and the result carries an error text.
    platform::SettingsStore store(dir.file("file/registry"));
    platform::FakeTime time;
    const HandOverResult result = HandOverFile(store, SettingsKeyPath(), "/a.rez", time, time, 5s, 100ms);
    EXPECT_EQ(result.kind, HandOverResult::Kind::WriteFailed);
    EXPECT_FALSE(result.error.empty());
}

TEST(HandOverTest, TakingReadsAndDeletesOnce)
{
    testsupport::TempDir dir;
    platform::SettingsStore store(dir.file("registry"));
    const std::string key = SettingsKeyPath();
    // Nothing to take gives nullopt. A take returns the entry and deletes it, so a second take
    // finds nothing.
    EXPECT_FALSE(TakeOpenFile(store, key));
    ASSERT_TRUE(store.Write(key, "OpenFile", std::string("/data/x y.rez")));
    EXPECT_EQ(TakeOpenFile(store, key), QString("/data/x y.rez"));
    EXPECT_FALSE(frametest::StoredText(store, "OpenFile"));
    EXPECT_FALSE(TakeOpenFile(store, key));
}

TEST(HandOverTest, ReloadSkipsTheTestOnceAndIsDeleted)
{
    testsupport::TempDir dir;
    platform::SettingsStore store(dir.file("registry"));
    const std::string key = SettingsKeyPath();
    EXPECT_FALSE(TakeReload(store, key));
    ASSERT_TRUE(store.Write(key, "Reload", std::string("0")));
    // Only the value "1" counts as a reload; "0" gives false.
    EXPECT_FALSE(TakeReload(store, key));
    ASSERT_TRUE(store.Write(key, "Reload", std::string("1")));
    EXPECT_TRUE(TakeReload(store, key));
    EXPECT_FALSE(frametest::StoredText(store, "Reload"));
    EXPECT_FALSE(TakeReload(store, key));
}

TEST(HandOverTest, OnlyRegularFilesWithContentOpen)
{
    testsupport::TempDir dir;
    const std::string full = frametest::MakeFile(dir.path(), "full.rez", "REZ");
    const std::string empty = frametest::MakeFile(dir.path(), "empty.rez", "");
    std::filesystem::create_directories(dir.path() / "folder.rez");
    EXPECT_TRUE(IsOpenableFile(QString::fromStdString(full)));
    EXPECT_FALSE(IsOpenableFile(QString::fromStdString(empty)));
    EXPECT_FALSE(IsOpenableFile(QString::fromStdString(dir.file("folder.rez"))));
    EXPECT_FALSE(IsOpenableFile(QString::fromStdString(dir.file("missing.rez"))));
    EXPECT_FALSE(IsOpenableFile(QString()));
    EXPECT_EQ(WhyNotOpenable(QString::fromStdString(empty))->reason, strLabels::ReasonEmpty);
    EXPECT_FALSE(WhyNotOpenable(QString::fromStdString(full)));
}

} // namespace

// Every way a second start ends without handing a file over has its own
// words, with the file's name and the detail filled in; a name that holds
// a placeholder itself stays as it is.
TEST(HandOverTest, EachEndOfASecondStartIsSaidInItsOwnWords)
{
    using Kind = HandOverResult::Kind;
    const StringLists& texts = Strings();
    // The "#2" and "#1" in the path look like placeholders but must appear unchanged in every
    // message.
    const QString path = QStringLiteral("/home/anna/#2 and #1.rez");
    const struct Case {
        HandOverResult result;
        const char* expected;
    } cases[] = {
        {{Kind::HandedOver, {}}, ""},
        {{Kind::NoFile, {}}, "The program is already running; its window is brought to the front.  "},
        {{Kind::NotOpenable, "it is empty"},
         "The program is already running; \"/home/anna/#2 and #1.rez\" cannot be opened:  \r\nit is empty.  "},
        {{Kind::GaveUp, {}}, "The running program has not yet taken the file handed to it before;  \r\n"
                             "\"/home/anna/#2 and #1.rez\" was not handed over. Please try again in a moment.  "},
        {{Kind::NotTaken, {}}, "The running program did not take \"/home/anna/#2 and #1.rez\" within 5 seconds;  \r\n"
                               "the hand-over was taken back. The program may not be responding.  "},
        {{Kind::WriteFailed, "disk full"},
         "\"/home/anna/#2 and #1.rez\" cannot be handed to the running program:  \r\ndisk full  "},
    };
    // HandedOver gives empty text. The 5 s wait shows as "5 seconds", the detail "it is empty"
    // gets a full stop, and a write error's detail appears as given.
    for (const Case& c : cases)
        EXPECT_EQ(HandOverNotice(texts, c.result, path, 5s), c.expected);
}
