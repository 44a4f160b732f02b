#pragma once
// The main window: a multiple-document frame whose central widget is the
// logger side bar (`QuickBar`) beside the area of the chart windows. It runs
// the program's start-up and shut-down, keeps one instance per user, takes
// files handed over by a second start and dropped files, owns the menus, the
// timers and the side-bar layout, and is the MainHost of the logger and
// chart code.

#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/Dates.h"
#include "platform/Seams.h"
#include "shell/ConnectedLogger.h"
#include "shell/FrameStartup.h"
#include "shell/HoldCount.h"
#include "shell/InstanceLock.h"
#include "shell/Languages.h"
#include "shell/MainHost.h"
#include "shell/MainOptions.h"
#include "shell/OnlineUpdate.h"
#include "shell/ReadoutScheduler.h"
#include "shell/ShellSettings.h"

class QAction;
class QActionGroup;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QPushButton;

namespace logger {
class LoggerControl;
class LoggerSession;
}

namespace shell {

class BoxCloser;
class ChartArea;
class ChartCommands;
class ChartFactory;
class QuickBar;

// The main window's dialogs, its offsets seam and the online update: what
// asks a person or the network, so that tests answer it here. A hook that
// is not set does nothing.
struct FrameHooks {
    std::function<void()> ShowOffsets;       // offset dialog
    std::function<void()> ShowCsvOptions;    // CSV options dialog (not modal)
    std::function<void()> ShowAbout;
    // The data folder dialog on the data-folder text: the new text after
    // OK, nothing when it was left another way.
    std::function<std::optional<QString>(const QString& dataFolder)> DataFolderDialog;
    // The connected logger and its offsets; nothing when no logger is
    // connected.
    std::function<std::optional<ConnectedLoggerOffsets>()> ConnectedLogger;
    // Stores new offsets (tenths) in the connected logger's device-ID list
    // entry and as the main window's offsets; false when they could not be
    // stored (the hook's owner has told the user why).
    std::function<bool(std::int16_t temp, std::int16_t humi)> StoreLoggerOffsets;
    // Starts the online update check (the daily gate decides whether it
    // asks the server). It runs in the background; an installed update shuts
    // the program down and starts the new one.
    std::function<void()> CheckForUpdate;
};

class frmMain final : public QMainWindow, public MainHost {
    Q_OBJECT
public:
    struct Environment {
        platform::TimeServices time;
        platform::SettingsStore* store = nullptr;  // null: the user's settings store
        ChartFactory* charts = nullptr;           // null: empty stand-in chart windows
        // The lock file of the instance test; empty: InstanceLock::DefaultPath.
        std::string lockPath;
        // The logger session the side bar shows (required; it outlives the
        // window). The program makes it on the real devices, tests on theirs.
        logger::LoggerSession* session = nullptr;
    };

    explicit frmMain(Environment environment);
    ~frmMain() override;

    FrameHooks& Hooks() { return hooks_; }
    logger::LoggerControl& Logger() { return *logger_; }
    Languages& Lang() { return languages_; }
    ShellSettings& Settings() { return settings_; }

    // --- start-up and shut-down ----------------------------------------------
    // The start-up sequence. Returns the exit code when the process must end
    // before the window is shown (a second instance, an installed update).
    std::optional<int> MDIForm_Load();
    // The start-up as a table, in its order (built afresh each time).
    std::vector<StartupStep> StartupTable();
    const StartupResult& LastStartup() const { return startup_; }
    // The program's title as designed, without the prefix and version the
    // start-up adds to the window's title.
    const QString& AppTitle() const { return appTitle_; }
    // The shut-down; true when it ran (false: refused while something runs).
    bool MDIForm_Unload();
    // The end of a log-out or shut-down: the shut-down as a close runs it,
    // asking nobody. A box or dialog that is open, or opens meanwhile, is
    // closed as a cancel; a logger command is ended (nothing saved, the
    // logger keeps its readings); the window closes once nothing runs on
    // it any more, during the start-up once that is through. An installed
    // update is not started: it starts with the program the next time.
    void EndUnasked();
    // The online update (its addresses and the restart can be replaced).
    OnlineUpdate& Updates() { return *update_; }

    // --- files, charts and drops -----------------------------------------------
    // The file the next chart window opens.
    const QString& PlotFile() const { return plotFile_; }
    // Takes a file handed over by a second start.
    void ChkLoad();
    // Shows the window (un-minimized) in front of the others.
    void BringToFront();
    void NewPlot();

    // --- timers --------------------------------------------------------------------
    void TimerT_Timer();
    void Timer1_Timer();
    void Timer2_Timer();
    // Switches the poll and scheduler timers on (end of start-up) or off
    // (shut-down); holds come on top of that.
    void StartTimers(bool on);
    bool TimersRunning() const;
    int HoldCountNow() const { return holds_.Count(); }
    void SetHours();
    void SetHourX();
    // The clock-face text of each hour (0 and 12 alike).
    const std::array<QString, 24>& HourSymbols() const { return hourSymbols_; }
    // The read-out scheduler; it reads out the REZ 128 through the logger
    // plugged in here (null: none).
    ReadoutScheduler& Scheduler() { return *scheduler_; }
    void SetSchedulerLogger(SchedulerLogger* logger) { scheduler_->SetLogger(logger); }
    // True from the end of a scheduled download until the logger has been
    // started again: the Start action then asks no question.
    bool TimerReadout() const { return scheduler_->TimerReadout(); }

    // --- menus ------------------------------------------------------------------------
    QAction* MenuAction(std::string_view name, int index = kNoIndex) const;
    QMenu* Menu(std::string_view objectName) const;
    void mnFile_Click(int index);
    void mnRes_Click(int index);
    void mnLine_Click(int index);
    void mnChart_Click(int index);
    void mnuMin_Click(int index);
    void mnuMax_Click(int index);
    void mnLogger_Click(int index);
    void mnTimer_Click(int index);
    void mnHour_Click(int index);
    void mnOptions_Click(int index);
    void mnLang_Click(int index);
    void mnWin_Click(int index);
    void mnHelp_Click(int index);
    void SetTempMnu(std::int16_t min, std::int16_t max);

    // --- side bar, layout, data folder --------------------------------------------
    void FrmBG();
    void ChkSkin();
    void pQB_MouseDown();
    // Start-up: the data folder is fixed, created or replaced by the default.
    void SettleDataFolder();
    QuickBar* SideBar() const { return quickBar_; }
    ChartArea* Charts() const { return chartArea_; }
    int SideBarWidth() const { return sideBarWidth_; }
    int DesignWidth() const { return designWidth_; }
    int DesignHeight() const { return designHeight_; }

    // The window's place and the side bar's choices shown from the options;
    // the window's place taken back into them.
    void OptionsToWindow();
    void WindowToOptions();

    // --- MainHost -------------------------------------------------------------------------
    TimerHold HoldTimers() override;
    platform::TimeServices Time() override { return time_; }
    bool StartupDone() const override { return startupDone_; }
    bool PlotBusy() const override { return plotBusy_; }
    void SetPlotBusy(bool busy) override { plotBusy_ = busy; }
    bool OpenChart(const QString& file, ChartOpenPolicy policy) override;
    int ChartCount() const override;
    // The chart window the person works in (the chart area's current one),
    // or null.
    QMdiSubWindow* ActiveChart() const;
    int Drop(const QMimeData* data, bool doDrop) override;
    void QBset() override;
    bool QBshown() const override { return options_.QBshown; }
    void SetQBshown(bool shown) override { options_.QBshown = shown; }
    std::int32_t LastLoggerType() const override { return options_.LastLoggerType; }
    void SetLastLoggerType(std::int32_t type) override { options_.LastLoggerType = type; }
    void FocusFrontChartFrom(QWidget& leaving) override;
    void FrmResize() override;
    bool ClassicSkin() const override { return classicSkin_; }
    QString MainCaption() const override { return windowTitle(); }
    bool MainMinimized() const override { return isMinimized(); }
    void SetStatusLine(const QString& text) override;
    void SetMousePointer(int pointer) override;
    bool IsForeground() const override;
    void SetMenuEnabled(std::string_view name, int index, bool enabled) override;
    void SetMenuVisible(std::string_view name, int index, bool visible) override;
    void SyncMenus() override;
    MainOptions& Options() override { return options_; }
    StringLists& Texts() override;
    const FrameFiles& Files() const override { return files_; }
    QString CurrentUser() const override { return currentUser_; }
    QString DataFolder() const override;
    void OpenDataFolder() override;
    void ChooseDataFolder() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    // frmMain.cpp
    void BuildWidgets();
    void MeasureSideBar();
    void ConnectPanels();
    void PlugLoggerControl();
    // To the active chart (to a minimised one's icon), else to the chart area.
    void FocusFrontChart();
    void FocusCleared(QWidget* old, QWidget* now);
    void AcceptDropsOn(QWidget* widget);
    void OpenNextDropped();
    void UpdateWindowMenu();
    ChartCommands* ActiveChartCommands() const;
    void Redraw();
    bool SomethingRuns() const;
    void EndWhatRuns();
    // frmMainStartup.cpp
    std::optional<int> SingleInstance();
    std::optional<int> HandOverToRunningInstance();
    void NameFiles();
    void SystemLanguage();
    void SizeLimits();
    void ClampWindowToScreens();
    void ChartForCommandLine();
    // A file the program needs could not be written: the message item with
    // the file and the reason, in a box and on stderr.
    void ReportWriteFailure(strMsg::Item item, const std::string& error);
    // A settings file that could not be read whole, said in the language of
    // the start (a damaged file may have lost the choice: then the default).
    void ReportSettingsReset();
    // What went wrong with the settings file at start-up: on stderr, and
    // the first of it once in a notice beside the main window, shown with
    // it, that holds neither the start-up nor the scheduler.
    void TellSettingsProblem(const std::string& text, int icon, const QString& title);
    void ShowSettingsNotice();
    // frmMainMenus.cpp
    void BuildMenus();
    void AddCloseChartKey();
    QActionGroup* RadioGroup(std::string_view group);
    void MenuTriggered(std::string_view name, int index);
    void RadioTick(std::string_view name, int index);
    void SetUnit(bool fahrenheit);
    void SetLimit(bool maximum, int index);
    void ChartTick(int index);
    void FillWindowMenu();
    // frmMainUpdate.cpp
    void PlugOnlineUpdate();
    void UpdateFinished(UpdateOutcome outcome);
    void StartUpdatedProgram();
    // frmMainTimers.cpp
    void CreateTimers();
    void ApplyTimerState();
    void ShowPcClock(vb::OleDate now);
    void CreateScheduler();
    void ShowTimerHour();
    void ShowMenuClock(vb::OleDate now);
    void TellSchedulerProblem(strMsg::Item message, const std::vector<std::string>& args);

    Environment env_;
    platform::TimeServices time_;
    ShellSettings settings_;
    MainOptions options_;
    Languages languages_;
    FrameHooks hooks_;
    FrameFiles files_;
    vb::RegionalFormat region_;
    InstanceLock instanceLock_;
    StartupResult startup_;
    std::unique_ptr<ChartFactory> standInCharts_;
    ChartFactory* charts_ = nullptr;

    // Widgets.
    QuickBar* quickBar_ = nullptr;
    ChartArea* chartArea_ = nullptr;
    logger::LoggerControl* logger_ = nullptr;
    QPushButton* skinProbe_ = nullptr;  // hidden: the button-colour probe paints it
    std::vector<std::pair<std::string, QAction*>> actions_;  // by objectName
    std::vector<std::pair<std::string, QMenu*>> menus_;      // by objectName
    QList<QAction*> windowListActions_;
    QMetaObject::Connection focusWatch_;  // FocusCleared, let go of before the widgets go

    // Names and texts.
    QString appTitle_, appSection_, progVersion_, plotFile_, currentUser_;
    std::string localeCode_;
    int sideBarWidth_ = 0, designWidth_ = 992, designHeight_ = 552;

    // Timers.
    std::unique_ptr<platform::PeriodicTimer> timerT_, timer1_, timer2_;
    HoldCount holds_;
    bool timersOn_ = false;
    std::int64_t lastSecondT_ = -1, lastSecond1_ = -1;
    bool timerBlink_ = false;
    std::array<QString, 24> hourSymbols_;
    std::unique_ptr<ReadoutScheduler> scheduler_;
    QAction* dateTimeItem_ = nullptr;  // mnuDateTime, the menu bar's clock

    // Online update.
    std::unique_ptr<OnlineUpdate> update_;
    bool restartPending_ = false;  // a new program was installed: start it after the shut-down

    // State.
    bool startupDone_ = false;
    bool resizePending_ = false;
    bool plotBusy_ = false;
    bool classicSkin_ = false;
    bool unloaded_ = false;
    // The state the window was last shown in (normal, maximised or full
    // screen): bringing it to the front from its minimised state restores it.
    Qt::WindowStates shownState_ = Qt::WindowNoState;
    bool closeDeferred_ = false;
    bool endUnasked_ = false;
    BoxCloser* boxCloser_ = nullptr;  // made when the end comes
    QStringList droppedFiles_;
    bool openingDropped_ = false;
    std::string takeOpenFileError_;
    // The settings: a problem with them was told this run; they could not
    // be read at start-up, so the options run on their defaults in memory
    // and the close writes none of them over the file; the notice that
    // waits for the window to be shown.
    bool settingsTold_ = false;
    bool settingsUnread_ = false;
    struct SettingsNotice {
        QString text, title;
        int icon = 0;
    };
    std::optional<SettingsNotice> settingsNotice_;
};

} // namespace shell
