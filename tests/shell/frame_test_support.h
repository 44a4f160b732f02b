#pragma once
// Test helpers for the main window: a user of our own (HOME and the XDG
// folders in a temporary tree), a chart factory that records what it was
// asked, and a main window on fake time with its own settings file,
// scripted dialogs and a logger session that finds no logger.

#include <QMdiSubWindow>
#include <QStringList>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/TestSupport.h"
#include "comm/failing_ftdi_support.h"
#include "logger/core/LoggerSession.h"
#include "platform/FakeTime.h"
#include "platform/SettingsStore.h"
#include "platform/qt/Ui.h"
#include "shell/FrameChartSeam.h"
#include "mainwindow/frmMain.h"

namespace frametest {

using IsolatedUser = testsupport::IsolatedUser;

// A chart window for the tests: the file it was made for in its title, and
// the commands it was given, in order.
class RecordedChart final : public QWidget, public shell::ChartCommands {
public:
    explicit RecordedChart(QStringList* log) : log_(log) {}
    void SetSE() override { *log_ << QStringLiteral("SetSE"); }
    void SetTempC(bool reset) override { *log_ << QStringLiteral("SetTempC %1").arg(reset); }
    void SetTempF(bool reset) override { *log_ << QStringLiteral("SetTempF %1").arg(reset); }
    std::optional<shell::ChartFileOffsets> FileOffsets() const override { return fileOffsets; }
    bool UpdateOffset(std::int16_t temp, std::int16_t humi) override
    {
        *log_ << QStringLiteral("UpdateOffset %1 %2").arg(temp).arg(humi);
        return offsetsWritten;
    }
    void SaveImage() override { *log_ << QStringLiteral("SaveImage"); }
    void CopyImage() override { *log_ << QStringLiteral("CopyImage"); }
    void ChartPrint() override { *log_ << QStringLiteral("ChartPrint"); }
    void Relabel() override { *log_ << QStringLiteral("Relabel"); }

    // What the chart's file holds, and whether a rewrite succeeds.
    std::optional<shell::ChartFileOffsets> fileOffsets;
    bool offsetsWritten = true;

private:
    QStringList* log_;
};

class RecordingCharts final : public shell::ChartFactory {
public:
    QMdiSubWindow* CreateChart(shell::MainHost& host, const QString& file) override;
    QStringList requested;  // the files asked for, in order
    QStringList commands;   // what the charts were told, in order
    bool refuse = false;    // the chart does not open (a file it cannot read)
};

// A main window on fake time, with its own settings file and lock file in a
// temporary folder, the recording chart factory, scripted dialogs and a
// logger session on a sysfs tree with the serial driver and no adapter and
// on a USB library without devices: nothing of the test machine's own
// devices is looked at.
class Frame {
public:
    Frame();
    ~Frame();
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

    // Sets the command line (arguments after the program's name) and runs
    // the start-up.
    std::optional<int> Load(const std::vector<std::string>& arguments = {});

    shell::frmMain& window() { return *window_; }
    shell::frmMain* operator->() { return window_.get(); }
    // A new main window on the same files (the next run of the program).
    void Restart();

    testsupport::TempDir dir;
    platform::FakeTime time;
    platform::SettingsStore store;
    RecordingCharts charts;
    platform::ScriptedUi ui;
    std::string lockPath;
    commtest::FailingFtdi usb{comm::kFtDeviceNotFound};  // no REZ 128 plugged in
    // Real time on the session's device thread: the fake time's timers
    // belong to the window thread.
    platform::SystemClock sessionClock;
    platform::ThreadSleeper sessionSleeper;
    std::unique_ptr<logger::LoggerSession> session;

private:
    shell::frmMain::Environment Environment();
    std::unique_ptr<shell::frmMain> window_;
};

// The first item of the main window's settings key: its text, or nothing.
std::optional<std::string> StoredText(platform::SettingsStore& store, std::string_view name);

// Writes a file with the given bytes below folder (making sub-folders).
std::string MakeFile(const std::filesystem::path& folder, const std::string& name, const std::string& bytes);

} // namespace frametest
