// A second start of the program while one runs: it hands its file over and
// ends; the running one opens it within a second.

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "shell/frame_test_support.h"
#include "shell/InstanceHandOver.h"
#include "shell/InstanceLock.h"
#include "shell/ShellSettings.h"

using namespace shell;
using namespace std::chrono_literals;

namespace {

// Gives every test in this file the isolated user, with HOME and the XDG folders in a temporary
// tree, for as long as the program runs.
const frametest::IsolatedUser kUser;

// Another process that holds the instance lock until it is destroyed.
class RunningInstance {
public:
    // Forks a child that tries the lock, reports 'y' or 'n' through the ready pipe, then blocks
    // reading the quit pipe. When the parent closes the write end, that read returns at end of
    // file and the child exits, and its lock goes with it.
    explicit RunningInstance(const std::string& lockPath)
    {
        int ready[2], quit[2];
        // Without both pipes the two processes cannot synchronise, so the test aborts.
        if (::pipe(ready) != 0 || ::pipe(quit) != 0)
            std::abort();
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(quit[1]);  // so that the parent's close ends the read below
            ::close(ready[0]);
            // _exit skips destructors, so the lock is released when the process ends rather than
            // when this object is destroyed.
            InstanceLock lock;
            const char held = lock.TryAcquire(lockPath) == InstanceLock::Outcome::Acquired ? 'y' : 'n';
            (void)!::write(ready[1], &held, 1);
            char stop = 0;
            (void)!::read(quit[0], &stop, 1);
            ::_exit(0);
        }
        // Blocks until the child has reported, so the lock is settled before the constructor
        // returns.
        char held = 0;
        (void)!::read(ready[0], &held, 1);
        held_ = held == 'y';
        // The parent keeps only the write end of quit and closes the rest.
        quit_ = quit[1];
        ::close(ready[0]);
        ::close(ready[1]);
        ::close(quit[0]);
    }
    // Closing quit_ ends the child's read, and waitpid reaps the child, so the lock is free once
    // this object is destroyed.
    ~RunningInstance()
    {
        ::close(quit_);
        ::waitpid(pid_, nullptr, 0);
    }
    bool Held() const { return held_; }

private:
    pid_t pid_ = -1;
    int quit_ = -1;
    bool held_ = false;
};

// Runs the test body with the working folder set to folder.
class InFolder {
public:
    // Saves the working folder and restores it on destruction, so relative arguments resolve
    // against folder only inside the test.
    explicit InFolder(const std::filesystem::path& folder) : old_(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder);
    }
    ~InFolder() { std::filesystem::current_path(old_); }

private:
    std::filesystem::path old_;
};

TEST(SecondInstanceTest, HandsOverARelativePathAsAnAbsoluteOneAndEnds)
{
    frametest::Frame frame;
    // Non-empty content makes the file openable.
    frametest::MakeFile(frame.dir.path(), "work/sub/a.rez", "REZ128A: ");
    RunningInstance running(frame.lockPath);
    ASSERT_TRUE(running.Held());
    // From work, the relative argument "sub/a.rez" names work/sub/a.rez.
    InFolder work(frame.dir.path() / "work");

    // The running instance looks while the second start waits.
    platform::SettingsStore runningStore(frame.store.path());
    QString taken;
    // The hook runs at each pause of the fake time while the second start waits; taking the entry
    // deletes it, which is what the waiting start looks for.
    frame.time.SetSleepHook([&] {
        if (auto file = TakeOpenFile(runningStore, SettingsKeyPath()))
            taken = *file;
    });
    // Exit code 0 means the file was handed over.
    EXPECT_EQ(frame.Load({"sub/a.rez"}), 0);
    frame.time.SetSleepHook({});
    EXPECT_EQ(taken.toStdString(), frame.dir.file("work/sub/a.rez"));
    EXPECT_FALSE(frame->isVisible());
    EXPECT_EQ(frame.ui.Beeps(), 0);
}

TEST(SecondInstanceTest, ALockHolderThatDoesNotTakeTheFileGetsNothingLeftBehind)
{
    frametest::Frame frame;
    frametest::MakeFile(frame.dir.path(), "a.rez", "REZ128A: ");
    RunningInstance hung(frame.lockPath);
    ASSERT_TRUE(hung.Held());
    // The child holds the lock but never takes the file, so the start waits out its limit and ends
    // with 1.
    EXPECT_EQ(frame.Load({frame.dir.file("a.rez")}), 1);
    // The entry is withdrawn, so the next plain start opens nothing.
    EXPECT_FALSE(frametest::StoredText(frame.store, "OpenFile")) << "the next plain start opens nothing";
    // Started from a file manager, the person has no terminal to read.
    ASSERT_EQ(frame.ui.Questions().size(), 1u);
    const std::string shown = frame.ui.Questions()[0].text.toStdString();
    EXPECT_NE(shown.find("\"" + frame.dir.file("a.rez") + "\""), std::string::npos) << shown;
    EXPECT_NE(shown.find("within 5 seconds"), std::string::npos) << shown;
    EXPECT_NE(shown.find("taken back"), std::string::npos) << shown;
}

TEST(SecondInstanceTest, WithoutAFileWithContentItSaysSoAsksForTheWindowAndHandsNothingOver)
{
    const struct Case {
        std::vector<std::string> arguments;
        const char* shown;
    } cases[] = {
        {{"missing.rez"}, "cannot be opened:  \r\nit does not exist."},
        {{"empty.rez"}, "cannot be opened:  \r\nit is empty."},
        {{"folder.rez"}, "cannot be opened:  \r\nit is a folder."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        // Each case gets a new Frame with its own temporary folder, lock holder and working
        // folder.
        frametest::Frame frame;
        frametest::MakeFile(frame.dir.path(), "empty.rez", "");
        std::filesystem::create_directories(frame.dir.path() / "folder.rez");
        RunningInstance running(frame.lockPath);
        InFolder here(frame.dir.path());
        // The start ends with 1 and one beep, leaves no OpenFile and writes Raise as "1" for the
        // running instance to bring its window up.
        EXPECT_EQ(frame.Load(c.arguments), 1);
        EXPECT_EQ(frame.ui.Beeps(), 1);
        EXPECT_FALSE(frametest::StoredText(frame.store, "OpenFile"));
        EXPECT_EQ(frametest::StoredText(frame.store, "Raise"), "1");
        ASSERT_EQ(frame.ui.Questions().size(), 1u);
        const std::string shown = frame.ui.Questions()[0].text.toStdString();
        EXPECT_NE(shown.find(c.shown), std::string::npos) << shown;
        // Each case has an argument, so the message must carry the file's full path.
        if (!c.arguments.empty()) {
            EXPECT_NE(shown.find(frame.dir.file(c.arguments[0])), std::string::npos) << shown;
        }
    }
}

// The raised window would cover a box shown after it: a plain second start
// shows none (the raised window is its answer), and a file that cannot be
// opened is named before the window is raised.
TEST(SecondInstanceTest, NothingItSaysIsCoveredByTheRaisedWindow)
{
    const struct Case {
        std::vector<std::string> arguments;
        std::size_t boxes;
    } cases[] = {{{}, 0u}, {{"empty.rez"}, 1u}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.boxes);
        frametest::Frame frame;
        frametest::MakeFile(frame.dir.path(), "empty.rez", "");
        RunningInstance running(frame.lockPath);
        InFolder here(frame.dir.path());
        platform::SettingsStore runningStore(frame.store.path());
        std::optional<std::size_t> boxesWhenRaised;
        // Records how many boxes had been shown when the Raise request was taken. Only the first
        // take counts, and taking deletes the entry.
        frame.time.SetSleepHook([&] {
            if (!boxesWhenRaised && TakeRaise(runningStore, SettingsKeyPath()))
                boxesWhenRaised = frame.ui.Questions().size();
        });
        EXPECT_EQ(frame.Load(c.arguments), 1);
        frame.time.SetSleepHook({});
        EXPECT_EQ(boxesWhenRaised, c.boxes) << "every box was shown before the raise";
        EXPECT_EQ(frame.ui.Questions().size(), c.boxes);
        EXPECT_EQ(frame.ui.Beeps(), 1);
        // The hook took the Raise request, so none is left in the store.
        EXPECT_FALSE(frametest::StoredText(frame.store, "Raise"));
    }
}

TEST(SecondInstanceTest, AfterARestartOfOurOwnTheTestIsSkippedOnce)
{
    frametest::Frame frame;
    // Reload set to "1" before the start marks a restart of the program itself. Load then runs on
    // as the instance even though the predecessor still holds the lock, and it consumes Reload.
    ASSERT_TRUE(frame.store.Write(SettingsKeyPath(), "Reload", std::string("1")));
    RunningInstance predecessor(frame.lockPath);  // has not yet gone
    EXPECT_EQ(frame.Load(), std::nullopt);
    EXPECT_FALSE(frametest::StoredText(frame.store, "Reload"));
    EXPECT_TRUE(frame->StartupDone());
}

TEST(RunningInstanceTest, OpensAFileHandedOverWithinASecond)
{
    frametest::Frame frame;
    // nullopt: this window runs as the one instance.
    ASSERT_EQ(frame.Load(), std::nullopt);
    const std::string file = frametest::MakeFile(frame.dir.path(), "handed.rez", "REZ128A: ");
    // A separate store object on the same file writes the entry, as a second start would.
    platform::SettingsStore secondStart(frame.dir.file("registry"));
    ASSERT_TRUE(secondStart.Write(SettingsKeyPath(), "OpenFile", file));

    // Advancing 1100 ms, more than a second, lets the window's timer on the fake time look for the
    // entry.
    frame.time.Advance(1100ms);
    EXPECT_EQ(frame.charts.requested, QStringList{QString::fromStdString(file)});
    EXPECT_FALSE(frametest::StoredText(frame.store, "OpenFile"));
    EXPECT_EQ(frame->ChartCount(), 1);
}

// In the state it was shown in before it was minimised, also when the
// window manager's minimise dropped the maximised mark.
TEST(RunningInstanceTest, ComesToTheFrontAsItWasWhenASecondStartAsks)
{
    const struct Case {
        const char* name;
        bool maximised;
        Qt::WindowStates minimised;
    } cases[] = {
        {"normal", false, Qt::WindowMinimized},
        {"maximised, minimised by the program", true, Qt::WindowMinimized | Qt::WindowMaximized},
        {"maximised, minimised by a window manager", true, Qt::WindowMinimized},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frametest::Frame frame;
        ASSERT_EQ(frame.Load(), std::nullopt);
        // Maximised before it is minimised. In the third case the minimise state drops the
        // maximised flag, and the window must still come back maximised.
        if (c.maximised)
            frame->showMaximized();
        frame->setWindowState(c.minimised);
        ASSERT_TRUE(frame->isMinimized());
        platform::SettingsStore secondStart(frame.dir.file("registry"));
        // Raise is written as a registry value of 1 here, where the second start's own write in
        // the earlier test is read back as the text "1".
        ASSERT_TRUE(secondStart.Write(SettingsKeyPath(), "Raise", platform::RegValue(1)));
        frame.time.Advance(1100ms);
        EXPECT_FALSE(frame->isMinimized());
        EXPECT_EQ(frame->isMaximized(), c.maximised);
        EXPECT_FALSE(frametest::StoredText(frame.store, "Raise"));
    }
}

TEST(RunningInstanceTest, AHandedOverFileThatIsGoneIsDroppedSilently)
{
    frametest::Frame frame;
    ASSERT_EQ(frame.Load(), std::nullopt);
    platform::SettingsStore secondStart(frame.dir.file("registry"));
    // The file named was never made.
    ASSERT_TRUE(secondStart.Write(SettingsKeyPath(), "OpenFile", frame.dir.file("gone.rez")));
    frame.time.Advance(1100ms);
    // A missing file opens no chart, its entry is still deleted and no box is shown.
    EXPECT_TRUE(frame.charts.requested.isEmpty());
    EXPECT_FALSE(frametest::StoredText(frame.store, "OpenFile"));
    EXPECT_TRUE(frame.ui.Questions().empty());
}

} // namespace
