#pragma once
// What the logger and chart code reach of the main window (the frame): the
// timer holds, the download-busy flag, opening a chart, drops, the side-bar
// layout, the status line, the program's files and user, the options and
// the string tables. The main window (main_window) implements it; logger and
// chart code depend on this interface only, never on the window class.

#include <QString>
#include <cstdint>
#include <string_view>

#include "platform/Seams.h"
#include "shell/HoldCount.h"

class QMimeData;
class QWidget;

namespace shell {

struct MainOptions;
class StringLists;

// Every place that opens a chart goes through one creation function with a
// limit of kMaxCharts open charts. What happens at the limit depends on who
// asked:
enum class ChartOpenPolicy {
    Ask,      // File > Open and a hand-over: the limit message is shown
    Silent,   // a drop: the file is skipped without a word
    Status,   // the display after a download (may run unattended): a status line
};
inline constexpr int kMaxCharts = 1000;

// The program's side files, all under ProgPath, and the user map.
struct FrameFiles {
    QString ProgPath;  // ends in "/"
    QString ProgBase;  // ProgPath + "varomet."
    QString IniFile;   // the administrator's INI file (beside the executable first)
    QString IdFile;
    QString DatFile;
    QString TmpFile;
    QString UsrFile;   // the user map (beside the executable first)
};

class MainHost {
public:
    virtual ~MainHost() = default;

    // --- timers ------------------------------------------------------------
    // A long operation holds the main window's poll and scheduler timers for
    // as long as the token lives; the timers run again once every hold is
    // given back.
    [[nodiscard]] virtual TimerHold HoldTimers() = 0;
    // The seams of time: clock, sleeps, periodic timers.
    virtual platform::TimeServices Time() = 0;
    // True from the last step of the start-up on.
    virtual bool StartupDone() const = 0;

    // --- downloads and charts ----------------------------------------------
    // True while a logger download runs; charts skip their redraws then.
    virtual bool PlotBusy() const = 0;
    virtual void SetPlotBusy(bool busy) = 0;
    // Opens a chart window on file (an empty file: the chart asks for one).
    // False when nothing opened (limit reached, or the chart refused).
    virtual bool OpenChart(const QString& file, ChartOpenPolicy policy) = 0;
    virtual int ChartCount() const = 0;
    // Drag and drop of files onto a window of the program: 1 (copy) when
    // the data names at least one file a chart can open, else 0. With
    // doDrop the charts open after the drop event has returned, one by one.
    virtual int Drop(const QMimeData* data, bool doDrop) = 0;

    // --- side bar ------------------------------------------------------------
    // Shows or folds the side bar by QBshown and lays out its handles.
    virtual void QBset() = 0;
    virtual bool QBshown() const = 0;
    virtual void SetQBshown(bool shown) = 0;
    // 0: the REZ 128 panel is the active one, 1: the REZ 500 panel.
    virtual std::int32_t LastLoggerType() const = 0;
    virtual void SetLastLoggerType(std::int32_t type) = 0;
    // Called before a side-bar control hides: when the focus is in leaving,
    // it goes to the chart in front, else to the chart area, so that no
    // hidden control takes keys and no chart behind comes to the front.
    virtual void FocusFrontChartFrom(QWidget& leaving) = 0;
    virtual void FrmResize() = 0;
    // True when command buttons paint the background colour they are given
    // (set once at start-up by a probe).
    virtual bool ClassicSkin() const = 0;

    // --- the frame as a window ---------------------------------------------
    // The main window's caption, and whether it is minimized (charts then
    // put off their redraws). Dialogs are owned by the widget that asks.
    virtual QString MainCaption() const = 0;
    virtual bool MainMinimized() const = 0;
    // One line in the window's status strip (for events nobody may be
    // watching, such as a chart that could not be shown after a download).
    virtual void SetStatusLine(const QString& text) = 0;
    // The mouse pointer over the whole program: 0 default, 11 hourglass,
    // 13 arrow with hourglass.
    virtual void SetMousePointer(int pointer) = 0;
    virtual bool IsForeground() const = 0;
    // Menu items by name and index (mnLogger, 41; mnuTimer, kNoIndex): their
    // enabled and visible states; ticks live in Options().menus, and
    // SyncMenus() shows changes made there.
    virtual void SetMenuEnabled(std::string_view name, int index, bool enabled) = 0;
    virtual void SetMenuVisible(std::string_view name, int index, bool visible) = 0;
    virtual void SyncMenus() = 0;

    // --- what every window reads of the shell ---------------------------------
    virtual MainOptions& Options() = 0;
    virtual StringLists& Texts() = 0;
    virtual const FrameFiles& Files() const = 0;
    // The user name for logs: the login or what the user map gives for it.
    virtual QString CurrentUser() const = 0;
    // The data folder (tDir, or the one the INI file fixes).
    virtual QString DataFolder() const = 0;
    // The data folder in the desktop's file manager (a double click on the
    // folder's name), and the dialog that chooses another (with a folder the
    // INI file fixes, the button opens that folder instead).
    virtual void OpenDataFolder() = 0;
    virtual void ChooseDataFolder() = 0;
};

} // namespace shell
