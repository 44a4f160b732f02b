#pragma once
// A main window for the chart window's tests: a MainHost with a real
// multiple-document area that opens charts as the real main window does,
// fake time, and records of what the charts asked of it (drops, side-bar
// switches, pointers, timer holds). ChartBench puts it together with the
// chart factory, a settings file, scripted dialogs and measurement files.

#include <QMainWindow>
#include <QMdiArea>
#include <QStringList>
#include <memory>
#include <string>
#include <vector>

#include "chart/frmPlot.h"
#include "chart/frmPlotFactory.h"
#include "platform/FakeTime.h"
#include "platform/SettingsStore.h"
#include "platform/qt/Ui.h"
#include "shell/HoldCount.h"
#include "shell/MainHost.h"
#include "shell/MainOptions.h"
#include "shell/ShellSettings.h"
#include "shell/StringTables.h"
#include "support/TestSupport.h"

namespace charttest {

class FakeHost final : public shell::MainHost {
public:
    explicit FakeHost(shell::ChartFactory& factory);
    ~FakeHost() override;

    // --- MainHost -----------------------------------------------------------
    shell::TimerHold HoldTimers() override { return holds.Take(); }
    platform::TimeServices Time() override { return time.Services(); }
    bool StartupDone() const override { return true; }
    bool PlotBusy() const override { return plotBusy; }
    void SetPlotBusy(bool busy) override { plotBusy = busy; }
    // The creation rule of the main window: the factory's sub-window, added
    // to the area, closing deletes it, shown.
    bool OpenChart(const QString& file, shell::ChartOpenPolicy policy) override;
    int ChartCount() const override { return static_cast<int>(area_->subWindowList().size()); }
    QMdiSubWindow* ActiveChart() const { return area_->currentSubWindow(); }
    int Drop(const QMimeData* data, bool doDrop) override;
    void QBset() override { qbSetSeen.push_back(qbShown); }
    bool QBshown() const override { return qbShown; }
    void SetQBshown(bool shown) override { qbShown = shown; }
    std::int32_t LastLoggerType() const override { return 0; }
    void SetLastLoggerType(std::int32_t) override {}
    void FocusFrontChartFrom(QWidget&) override {}
    void FrmResize() override {}
    bool ClassicSkin() const override { return false; }
    QWidget* Window() { return window_.get(); }
    QString MainCaption() const override { return window_->windowTitle(); }
    bool MainMinimized() const override { return window_->isMinimized(); }
    void SetStatusLine(const QString& text) override { statusLine = text; }
    void SetMousePointer(int pointer) override { pointers.push_back(pointer); }
    bool IsForeground() const override { return true; }
    void SetMenuEnabled(std::string_view name, int index, bool enabled) override;
    void SetMenuVisible(std::string_view name, int index, bool visible) override;
    void SyncMenus() override { ++syncs; }
    shell::MainOptions& Options() override { return options; }
    shell::StringLists& Texts() override { return texts; }
    const shell::FrameFiles& Files() const override { return files; }
    QString CurrentUser() const override { return QStringLiteral("tester"); }
    QString DataFolder() const override { return QStringLiteral("/tmp/"); }
    void OpenDataFolder() override {}
    void ChooseDataFolder() override {}

    QMdiArea& Area() { return *area_; }
    // The chart widgets in the area, in the order they were added.
    std::vector<chart::frmPlot*> Charts() const;
    // Closes every chart as the main window does when it ends.
    void CloseAllCharts() { area_->closeAllSubWindows(); }

    platform::FakeTime time;
    shell::HoldCount holds;
    shell::MainOptions options;
    shell::StringLists texts;
    shell::FrameFiles files;
    bool plotBusy = false;
    bool qbShown = false;
    std::vector<bool> qbSetSeen;  // QBshown at each QBset
    struct DropCall {
        QStringList files;
        bool doDrop = false;
    };
    std::vector<DropCall> drops;
    int dropEffect = 1;
    std::vector<int> pointers;
    int syncs = 0;
    QString statusLine;

private:
    shell::ChartFactory& factory_;
    std::unique_ptr<QMainWindow> window_;
    QMdiArea* area_ = nullptr;
};

// Everything a chart test needs: a folder, a settings file, scripted
// dialogs, the chart factory (English formats, hooks recorded) and the
// host. Charts open through host.OpenChart and load with Settle().
class ChartBench {
public:
    ChartBench();
    ~ChartBench();
    ChartBench(const ChartBench&) = delete;
    ChartBench& operator=(const ChartBench&) = delete;

    // Lets queued events run until no chart loads any more (a load's
    // progress and outcome come as events) and deleted windows go.
    static void Settle();
    // Opens file (empty: the chart asks) and lets it load.
    bool Open(const QString& file);
    // The only chart, or null.
    chart::frmPlot* Chart() const;
    std::string LastOpenPath();

    testsupport::TempDir dir;
    platform::SettingsStore store;
    shell::ShellSettings settings;
    platform::ScriptedUi ui;
    // Open unless a test closes it; opened again when the bench goes.
    std::shared_ptr<chart::ChartLoadGate> gate = std::make_shared<chart::ChartLoadGate>();
    chart::frmPlotFactory factory;
    FakeHost host;
    // Recorded hook calls.
    QStringList stateTexts;
    std::vector<bool> downloadEnabled;
    struct PaintedBar {
        chart::LoadPhase phase;
        int width;
    };
    std::vector<PaintedBar> barsPainted;
};

// Some chart window is loading its file.
bool AnyChartLoading();

// A key pressed while widget has the focus, as the application delivers
// it: first offered to the shortcuts (true when a widget claimed it over
// them), then pressed and released.
bool PressKey(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// A measurement file ("REZ128B:") of count readings every intervalSec
// seconds from start, written to path; the values follow a slow wave.
std::string WriteRezFile(const std::string& path, vb::OleDate start, int intervalSec, std::size_t count,
                         const std::string& deviceId = "Cellar");
// A CSV file of the program's own export with count readings a minute
// apart from start (header line included; count 0 gives the header only).
std::string WriteCsvFile(const std::string& path, vb::OleDate start, std::size_t count);

// The program's private import folders live in TMPDIR: the calling test
// program gets one of its own (for as long as it runs), so that the imports
// of the test programs running beside it never show among its files.
void KeepImportFoldersApart();

} // namespace charttest
