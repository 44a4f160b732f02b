#pragma once
// The read-out scheduler's tests through the program in the window: a daily
// read-out at 12:00 stored in the settings, a simulated REZ 128 plugged in,
// scripted answers for the person, and what the person would find said.

#include <QEventLoop>
#include <QString>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "data/ReadRez.h"
#include "logger/program_window_support.h"
#include "platform/ProgramPaths.h"
#include "shell/ReadoutScheduler.h"
#include "shell/ShellSettings.h"
#include "shell/StringTables.h"

namespace schedwindow {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using windowtest::kSecond;

inline vb::OleDate At(int day, int hour, int minute, int second)
{
    return vb::DateSerial(2026, 12, day) + vb::TimeSerial(hour, minute, second);
}

inline double Days(platform::Millis span)
{
    return static_cast<double>(span.count()) / 86'400'000.0;
}

// The REZ 128 plugged in when the program starts, and the options it
// starts with.
struct StartState {
    // Recording since then (every 5 minutes, temperature and humidity)...
    vb::OleDate recordingSince = At(7, 10, 0, 0);
    // ... unless it is stopped, holding the readings of the day before it.
    bool stoppedWithADay = false;
    // "Automatically download and save data" and "Start automatically after
    // download" ticked.
    bool autoReadAndStart = false;
    // The language chosen (nothing: the system's).
    std::string language;
    // Settings values the last run left, over the usual ones.
    shell::ShellSettings::Values kept;
};

// A daily read-out at 12:00 stored in the settings, last due today, a
// REZ 128 plugged in (recording since 10:00 unless the setup says
// otherwise), and the program started at `startAt` (shortly before noon
// unless a test says otherwise).
class ScheduledWindow : public windowtest::ProgramInTheWindow {
public:
    // clockPhase: how far into its second the clock is when the window's
    // timers start.
    explicit ScheduledWindow(platform::Millis clockPhase, vb::OleDate startAt = At(7, 11, 59, 50),
                             const StartState& setup = {})
    {
        platform::SetUi(&ui);
        // A logger the program has not met: its first detection asks for
        // its device ID, and the window sees the pass's states before its end.
        for (const char* list : {"dat", "id"})
            fs::remove(mExeName::ProgBase() + list);
        ui.AnswerText("Lab 7");
        if (setup.stoppedWithADay) {
            std::vector<sim::rez128::Reading> day;
            for (std::size_t k = 0; k < 288; ++k)
                day.push_back(sim::rez128::Rez128Model::GeneratedReading(k));
            model->LoadStopped(startAt - 1 - 1.0 / 24, 3, 5, std::move(day), startAt - 1.0 / 24);
        } else {
            clock.SetNow(setup.recordingSince);
            model->Start(clock.Now(), 3, 5);
        }
        clock.SetNow(startAt);
        const std::string automatic = setup.autoReadAndStart ? "1" : "0";
        EXPECT_TRUE(shell::ShellSettings(store).SaveAll({{"TimerEnabled", "1"},
                                                         {"TimerInterval", "D"},
                                                         {"TimerHour", "12"},
                                                         {"TimerDate", "2026-12-07"},
                                                         {"ChartDisplay", "0"},
                                                         {"LoggerAutoRead", automatic},
                                                         {"LoggerAutoStart", automatic},
                                                         {"DataPath", DataFolder().string() + "/"}}));
        if (!setup.language.empty()) {
            EXPECT_TRUE(shell::ShellSettings(store).SaveAll({{"Language", setup.language}}));
        }
        EXPECT_TRUE(shell::ShellSettings(store).SaveAll(setup.kept));
        // The action log goes into this run's own folder.
        fs::create_directories(mExeName::ProgPath());
        testsupport::WriteFileBytes(mExeName::ProgPath() + "varomet.ini",
                                    "[Program]\r\nLogPath=" + (dir.path() / "log").string() + "\r\n");
        StartProgram();
        // The timers started at the end of the start-up, when their own time
        // was 0; the first detection has taken some of the clock's.
        clock.SetNow(startAt + Days(clockPhase));
    }
    ScheduledWindow(const ScheduledWindow&) = delete;
    ScheduledWindow& operator=(const ScheduledWindow&) = delete;

    // As RunUntil, but stepped from a timer of the event loop, so that time
    // goes on while a real modal box runs its own loop: nobody answers it
    // until `until`, when `atEnd` looks at the screen and answers.
    void RunUnansweredUntil(vb::OleDate until, const std::function<void()>& watch, const std::function<void()>& atEnd)
    {
        QEventLoop loop;
        QTimer stepper;
        bool ended = false;
        const auto limit = std::chrono::steady_clock::now() + 120s;
        QObject::connect(&stepper, &QTimer::timeout, [&] {
            if (ended || (!session->Idle() && std::chrono::steady_clock::now() < limit))
                return;
            if (clock.Now() >= until || std::chrono::steady_clock::now() >= limit) {
                ended = true;
                EXPECT_GE(clock.Now(), until) << "the program stood still";
                atEnd();
                loop.quit();
                return;
            }
            clock.Advance(10ms);
            ticks.Advance(10ms);
            if (watch)
                watch();
        });
        stepper.start(0);
        loop.exec();
        Settle();
    }

    // One read-out whose target is `target`, from well before it to just
    // after it, each step made by `run`: the stop and the restart as the
    // logger got them.
    using Steps = std::function<void(vb::OleDate until, const std::function<void()>& watch)>;
    void ReadOut(vb::OleDate target, const Steps& run)
    {
        run(target - 10 * kSecond, {});
        ASSERT_TRUE(model->IsRecording()) << "recording before the read-out";
        // When the logger was seen stopped and recording again, by the clock.
        std::optional<vb::OleDate> stopped, restarted;
        run(target + 3 * kSecond, [&] {
            if (!stopped && !model->IsRecording()) {
                stopped = clock.Now();
                heldAtStop.push_back(model->Memory().size());
            }
            if (stopped && !restarted && model->IsRecording())
                restarted = clock.Now();
        });
        ASSERT_TRUE(stopped) << "no stop";
        EXPECT_GE(*stopped, target - 5 * kSecond) << shell::IsoDateTimeText(*stopped);
        EXPECT_LT(*stopped, target - 4 * kSecond) << "the stop comes five seconds ahead, not later";
        ASSERT_TRUE(restarted) << "not started again";
        EXPECT_GE(*restarted, target) << "not before the target: " << (*restarted - target) / kSecond << " s";
        EXPECT_LT(*restarted, target + 2 * kSecond) << "at the target";
        EXPECT_NEAR(model->StartTime(), target, 1.5 * kSecond);
        EXPECT_EQ(window->Scheduler().CurrentPhase(), shell::ReadoutScheduler::Phase::Waiting);
    }
    void ReadOut(vb::OleDate target)
    {
        ReadOut(target, [this](vb::OleDate until, const std::function<void()>& watch) { RunUntil(until, watch); });
    }

    fs::path DataFolder() const { return dataFolder; }
    // The measurement files saved, in the order of their readings.
    std::vector<data::ChartData> SavedReadings() const
    {
        std::vector<data::ChartData> files;
        std::error_code none;
        for (const auto& entry : fs::recursive_directory_iterator(DataFolder(), none)) {
            if (entry.path().extension() != ".rez")
                continue;
            auto read = data::ReadREZ(entry.path().string(), vb::RegionalFormat::English());
            EXPECT_TRUE(read.ok()) << entry.path();
            if (read.ok())
                files.push_back(std::move(read.value()));
        }
        std::sort(files.begin(), files.end(), [](const data::ChartData& a, const data::ChartData& b) {
            return a.FirstReading < b.FirstReading;
        });
        return files;
    }
    // The keywords of the logger's own action log, in order.
    std::vector<std::string> LogKeywords() const
    {
        const fs::path file = dir.path() / "log" / "REZ128_SIM12801.TXT";
        std::vector<std::string> keywords;
        if (!fs::exists(file))
            return keywords;
        const std::string text = testsupport::ReadFileBytes(file.string());
        for (std::size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
            if (end > start)
                keywords.push_back(text.substr(start, text.find(':', start) + 1 - start));
        return keywords;
    }
    std::size_t Logged(std::string_view keyword) const
    {
        const std::vector<std::string> keywords = LogKeywords();
        return static_cast<std::size_t>(std::count(keywords.begin(), keywords.end(), keyword));
    }
    // The commands the logger received.
    std::string Letters() const
    {
        std::string letters;
        for (const sim::rez128::LoggedFrame& frame : model->CommandLog())
            letters += frame.letter;
        return letters;
    }

    // How many readings the logger held at each stop a read-out made.
    std::vector<std::size_t> heldAtStop;

    platform::ScriptedUi ui;
};

// The scheduler's messages as the person would find them: each one shown,
// in order, and the one still open.
struct Notices {
    std::vector<QString> shown;
    std::optional<QString> open;
};

inline Notices NoticesSince(const platform::ScriptedUi& ui, std::size_t asked)
{
    Notices notices;
    for (std::size_t i = asked; i < ui.Questions().size(); ++i)
        if (ui.Questions()[i].kind == platform::ScriptedUi::Kind::Notice &&
            ui.Questions()[i].defaultText.startsWith(QStringLiteral("Scheduler")))
            notices.shown.push_back(ui.Questions()[i].text);
    notices.open = ui.OpenNotice(QStringLiteral("SchedulerNotice"));
    return notices;
}

inline QString MessageText(shell::strMsg::Item item)
{
    return QString::fromStdString(shell::MsgCL(shell::Strings()[item]));
}

// A status line of the side bar in the window's language.
inline QString StateText(shell::strStates::Item item)
{
    return QString::fromStdString(shell::Strings()[item]);
}

} // namespace schedwindow
