// The main window's start-up (a table of steps in their fixed order) and
// shut-down, the single-instance rule and the hand-over of a file to the
// running instance.

#include "mainwindow/frmMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QVBoxLayout>
#include <QFile>
#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <utility>

#include "chart/model/ChartLoad.h"
#include "logger/LoggerControl.h"
#include "logger/Rez128Control.h"
#include "logger/Rez500Control.h"
#include "platform/FileIO.h"
#include "platform/OsInfo.h"
#include "platform/ProgramPaths.h"
#include "platform/Text.h"
#include "platform/SmallServices.h"
#include "platform/qt/AppFolders.h"
#include "platform/qt/FileAssociation.h"
#include "platform/qt/FileNames.h"
#include "platform/qt/Ui.h"
#include "platform/qt/WindowServices.h"
#include "shell/FrameUserMap.h"
#include "shell/IniOverrides.h"
#include "shell/InstanceHandOver.h"
#include "shell/RegistrySettings.h"
#include "mainwindow/BoxCloser.h"
#include "mainwindow/ChartArea.h"
#include "mainwindow/QuickBar.h"
#include "platform/qt/QtText.h"

namespace shell {

namespace {

using namespace std::chrono_literals;

// How long a second start waits for the running instance to take an
// earlier hand-over, and how long a restarted program waits for its
// predecessor to let go of the instance lock.
constexpr platform::Millis kHandOverWait = 5s;
constexpr platform::Millis kRestartLockWait = 5s;
constexpr platform::Millis kPause = 100ms;

constexpr char kProgDate[] = "2024.07.01";
constexpr char kUpdatePart[] = "online update";

using platform::Q;

} // namespace

// ------------------------------------------------------------ the table

std::vector<StartupStep> frmMain::StartupTable()
{
    std::vector<StartupStep> table;
    const auto step = [&table](std::string what, std::function<void()> body) {
        table.push_back({std::move(what), {}, [body] {
                             body();
                             return std::optional<int>();
                         }});
    };
    const auto ending = [&table](std::string what, std::function<std::optional<int>()> body) {
        table.push_back({std::move(what), {}, std::move(body)});
    };
    // A row whose part this window was made without (a test's window).
    const auto absent = [&table](std::string what, const char* part) {
        table.push_back({std::move(what), part, {}});
    };

    // Lengths are pixels throughout: where twips are asked for, 15 make a
    // pixel on every screen, so there are no screen metrics to take.
    step("names, version and the command line's file", [this] {
        appTitle_ = windowTitle();
        progVersion_ = Q(mProgVer::ProgVer());
        appSection_ = QString(appTitle_).remove(QStringLiteral("/500"));
        plotFile_ = platform::FileNameFromBytes(QByteArray::fromStdString(mGetCMD::GetCMD(1)));
    });
    step("side-bar width", [this] { MeasureSideBar(); });
    step("application manifest (none is written here)", [] { mManifest::WriteManifest(false); });
    ending("single instance and hand-over", [this] { return SingleInstance(); });
    step("window title",
         [this] { setWindowTitle(QStringLiteral("QM ") + appTitle_ + QStringLiteral("  v") + progVersion_); });
    step("program folder", [this] {
        files_.ProgPath = Q(mExeName::ProgPath());
        // What a run killed in the middle left: a write's side files, an
        // update's program file, the private copies of its imports.
        platform::RemoveStaleTemporaries(mExeName::ProgPath());
        platform::RemoveStaleTemporaries(mExeName::ProgPath() + "unsaved/");
        platform::RemoveStaleTemporaries(mExeName::AppPath());
        chart::RemoveAbandonedImports();
    });
    step("no axis limits chosen", [this] { options_.PublicVar.YMin = options_.PublicVar.YMax = -100; });
    // The window needs no parking off the screen: it stays unseen until it
    // is shown below.
    step("download picture colour, data cleared, PC clock", [this] {
        logger_->ResetDownloadColour();
        logger_->ClearData();
        ShowPcClock(time_.clock->Now());
    });
    // No chart is made to collect its texts: the built-in texts of both
    // windows are one static table.
    step("main-window text cache", [this] { languages_.SetLabels(); });
    step("file names", [this] { NameFiles(); });
    step("system language code", [this] { localeCode_ = mLngCode::GermanLocaleCode(mLngCode::LngCode()); });
    step("start language of a German system", [this] { SystemLanguage(); });
    step("INI file", [this] { ChkINI(files_.IniFile.toStdString(), options_, Strings()); });
    step("language files and start language", [this] {
        const Languages::Saved saved = languages_.SaveLang(mProgVer::ProgVer());
        languages_.ChkLang();
        languages_.LoadLang();
        SyncMenus();
        MeasureSideBar();  // the captions of the start language
        // Said in the start language.
        if (!saved.files)
            ReportWriteFailure(strMsg::LanguageFilesNotWritten, saved.files.error);
        if (!saved.version) {
            // Settings that cannot be read refuse the write: what is said
            // is why they cannot be read.
            ReportSettingsReset();
            if (!settingsUnread_)
                TellSettingsProblem(MsgText(Strings(), strMsg::SettingsNotSaved, {saved.version.error}),
                                    platform::MsgStyle::Critical,
                                    QStringLiteral(" ") + Q(Strings()[strMsg::Error]) + QStringLiteral(":"));
        }
    });
    step("user name", [this] { currentUser_ = ChkUser(files_.UsrFile); });
    step(".rez file association", [] {
        mExtShortCut::ExtShortCut(Q(mExeName::ExeFile()), QStringLiteral(".rez"),
                                  QStringLiteral("Datenlogger REZ-128"));
    });
    step("window size and limits", [this] { SizeLimits(); });
    step("background picture", [this] { FrmBG(); });
    step("hour menu and clock faces", [this] {
        SetHours();
        SetHourX();
    });
    step("settings and INI overrides", [this] {
        LoadSet(settings_, options_, platform::DefaultDataFolder());
        ReportSettingsReset();
        ChkINIoverwriteReg(files_.IniFile.toStdString(), options_);
        ApplyDataFolderLock(options_);
        OptionsToWindow();
        ShowTimerHour();
        mCommonControls::SetVisualStyles(options_.menus.Checked(menu::mnOptions, 5), true);
        QBset();
        logger_->ResetDownloadColour();
    });
    step("layout, progress bar, panels cleared", [this] {
        FrmResize();
        logger_->PicBarPos(100, 0);
        logger_->ClearInfo();
        logger_->ClearData();
    });
    step("REZ 128 recording time", [this] { logger_->Rez128().DauerRefresh(); });
    step("REZ 500 recording time", [this] { logger_->Rez500().DauerRefresh5(); });
    // The check only starts here: the window is shown and used while it
    // waits for the server, and its question waits for the end of start-up.
    if (hooks_.CheckForUpdate) {
        step("online update check, in the background", [this] {
            if (options_.menus.Checked(menu::mnOptions, 10))
                hooks_.CheckForUpdate();
        });
    } else {
        absent("online update check", kUpdatePart);
    }
    step("window shown, button-colour probe", [this] {
        logger_->PicBarInit();
        show();
        ShowSettingsNotice();
        ChkSkin();
    });
    step("REZ 128 recording time again", [this] { logger_->Rez128().DauerRefresh(); });
    step("data folder", [this] { SettleDataFolder(); });
    step("logger objects and driver check", [this] { logger_->ChkDRV(); });
    step("first logger detection", [this] { logger_->ChkREZ(); });
    step("chart for the command line's file", [this] { ChartForCommandLine(); });
    step("start-up done, timers on", [this] {
        startupDone_ = true;
        StartTimers(true);
        // A read-out date that passed while the program was not running.
        scheduler_->ArmCatchUp();
    });
    step("scheduler check", [this] { scheduler_->ChkTimer(); });
    step("scheduler's next date", [this] { scheduler_->SetTimerNext(); });
    return table;
}

std::optional<int> frmMain::MDIForm_Load()
{
    startup_ = RunStartup(StartupTable());
    if (startup_.endProcess)
        return startup_.exitCode;
    return std::nullopt;
}

// ------------------------------------------------------- single instance

std::optional<int> frmMain::SingleInstance()
{
    platform::SettingsStore& store = settings_.store();
    const std::string lockPath =
        env_.lockPath.empty() ? InstanceLock::DefaultPath(appSection_.toStdString()) : env_.lockPath;
    if (TakeReload(store, settings_.keyPath())) {
        // Our own program restarted us: no instance test; the lock is ours
        // once the predecessor has gone.
        instanceLock_.AcquireWithin(lockPath, kRestartLockWait, kPause, *time_.clock, *time_.sleeper);
        return std::nullopt;
    }
    switch (instanceLock_.TryAcquire(lockPath)) {
    case InstanceLock::Outcome::Acquired:
        return std::nullopt;
    case InstanceLock::Outcome::Failed:
        std::fprintf(stderr, "varomet: cannot make sure that only one instance runs: %s\n",
                     instanceLock_.Error().c_str());
        return std::nullopt;
    case InstanceLock::Outcome::Taken:
        break;
    }
    return HandOverToRunningInstance();
}

// A second start is often started from a file manager or a launcher, with
// no terminal to read: what went wrong is said in a message box (and on
// stderr), in the language the person chose.
std::optional<int> frmMain::HandOverToRunningInstance()
{
    const QString path = AbsoluteArgument(plotFile_);
    HandOverResult result;
    const std::optional<NotOpenable> why = WhyNotOpenable(path);
    if (plotFile_.isEmpty())
        result.kind = HandOverResult::Kind::NoFile;
    else if (why)
        result.kind = HandOverResult::Kind::NotOpenable;
    else
        result = HandOverFile(settings_.store(), settings_.keyPath(), path, *time_.clock, *time_.sleeper,
                              kHandOverWait, kPause);
    if (result.kind == HandOverResult::Kind::HandedOver)
        return 0;  // the running program raises its window as it takes the file
    localeCode_ = mLngCode::GermanLocaleCode(mLngCode::LngCode());
    SystemLanguage();
    languages_.LoadLang();
    if (result.kind == HandOverResult::Kind::NotOpenable)
        result.error = ReasonText(Strings(), *why);
    const std::string notice = HandOverNotice(
        Strings(), result, path, std::chrono::duration_cast<std::chrono::seconds>(kHandOverWait));
    std::fprintf(stderr, "varomet: %s\n", text::Replace(notice, "  \r\n", " ").c_str());
    const bool raise = result.kind == HandOverResult::Kind::NoFile || result.kind == HandOverResult::Kind::NotOpenable;
    if (raise)
        platform::ui().Beep();
    // The raised window is the answer to a plain second start. A box is
    // shown before the window is raised: raised after it, the window would
    // cover it before it could be read.
    if (result.kind != HandOverResult::Kind::NoFile)
        platform::ui().MsgBox(Q(notice), platform::MsgStyle::OkOnly | platform::MsgStyle::Exclamation,
                              Q(AlertTitle(Strings(), strMsg::Attention)));
    if (raise)
        AskToRaise(settings_.store(), settings_.keyPath(), *time_.clock, *time_.sleeper, kHandOverWait, kPause);
    return 1;
}

// ----------------------------------------------------- names and limits

void frmMain::NameFiles()
{
    files_.ProgBase = Q(mExeName::ProgBase());
    files_.IniFile = Q(mExeName::AdminFile("ini"));
    files_.IdFile = files_.ProgBase + QStringLiteral("id");
    files_.DatFile = files_.ProgBase + QStringLiteral("dat");
    files_.TmpFile = files_.ProgBase + QStringLiteral("tmp");
    files_.UsrFile = Q(mExeName::AdminFile("usr"));
}

void frmMain::SystemLanguage()
{
    // Germany, Switzerland, Austria, Luxembourg and Liechtenstein.
    if (!localeCode_.empty()) {
        options_.IniStartLanguage = "Deutsch";
        options_.Language = "Deutsch";
    }
}

void frmMain::SizeLimits()
{
    // The window is at least as large as the side bar needs: the panels at
    // their natural height, with the menu bar above and the status strip
    // below them.
    const QVBoxLayout* stack = quickBar_->Stack();
    const QMargins margins = stack->contentsMargins();
    const int sideBar = margins.top() + margins.bottom() + logger_->PanelsHeight() + 5 * stack->spacing();
    designWidth_ = 992;
    designHeight_ = menuBar()->sizeHint().height() + sideBar + statusBar()->sizeHint().height();
    resize(designWidth_, designHeight_);
    mMinMax::HookMinMax(*this, designWidth_, designHeight_);
}

void frmMain::ClampWindowToScreens()
{
    const QRect wanted(pos(), size());
    const QScreen* best = nullptr;
    int bestArea = 0;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect common = screen->availableGeometry().intersected(wanted);
        if (common.width() * common.height() > bestArea) {
            bestArea = common.width() * common.height();
            best = screen;
        }
    }
    if (!best)
        best = QGuiApplication::primaryScreen();
    if (!best)
        return;
    // Keep the top-left corner, and so the title bar, on the screen.
    const QRect area = best->availableGeometry();
    const int left = std::clamp(wanted.left(), area.left(), std::max(area.left(), area.right() - 100));
    const int top = std::clamp(wanted.top(), area.top(), std::max(area.top(), area.bottom() - 50));
    move(left, top);
}

// ------------------------------------------------------ folder and chart

namespace {

// A message of the start or the end on the standard error, for a log of an
// unattended PC.
void Log(const std::string& text)
{
    std::fprintf(stderr, "varomet: %s\n", text::Replace(text, "\r\n", " ").c_str());
}

// Logged and, when asked, in a box.
void TellAndLog(const std::string& text, int icon, const QString& title, bool inABox)
{
    Log(text);
    if (inABox)
        platform::ui().MsgBox(Q(text), platform::MsgStyle::OkOnly | icon, title);
}

// A download goes into the data folder or a device's folder in it: a save
// killed in the middle left its temporary there.
void RemoveStaleTemporariesBelow(const std::string& dataFolder)
{
    if (text::TrimBlanks(dataFolder).empty())
        return;
    platform::RemoveStaleTemporaries(dataFolder);
    std::error_code error;
    for (std::filesystem::directory_iterator folder(dataFolder, error), end; !error && folder != end;
         folder.increment(error)) {
        if (folder->is_directory(error) && !folder->is_symlink(error))
            platform::RemoveStaleTemporaries(folder->path().string());
    }
}

} // namespace

void frmMain::SettleDataFolder()
{
    if (!options_.DataPathLocked) {
        std::string folder = text::WithSlash(text::TrimBlanks(options_.tDir));
        if (folder.empty() || !mMakePath::MakePath(folder)) {
            folder = text::WithSlash(platform::DefaultDataFolder());
            mMakePath::MakePath(folder);
        }
        options_.tDir = folder;
    }
    RemoveStaleTemporariesBelow(options_.tDir);
    logger_->ShowOptions();
}

void frmMain::ChartForCommandLine()
{
    if (IsOpenableFile(plotFile_)) {
        OpenChart(AbsoluteArgument(plotFile_), ChartOpenPolicy::Ask);
        return;
    }
    if (!plotFile_.isEmpty()) {
        // A name given and nothing opened: say why rather than start empty.
        // A name that is not there at all goes to stderr only: program
        // arguments that are not files (a desktop's or a script's) must
        // not stop the start with a box.
        const NotOpenable why = WhyNotOpenable(plotFile_).value_or(NotOpenable{});
        const std::string reason = ReasonText(Strings(), why);
        std::fprintf(stderr, "varomet: \"%s\" cannot be opened: %s.\n", platform::FileNameBytes(plotFile_).constData(),
                     reason.c_str());
        if (why.systemError == 0)  // the name is there
            platform::ui().MsgBox(Q(MsgText(Strings(), strMsg::FileNotOpened,
                                            {platform::FileNameForDisplay(AbsoluteArgument(plotFile_)).toStdString(),
                                             reason})),
                                  platform::MsgStyle::OkOnly | platform::MsgStyle::Exclamation,
                                  QStringLiteral(" ") + appTitle_);
    }
    plotFile_.clear();
}

// ------------------------------------------------------------ shut-down

bool frmMain::MDIForm_Unload()
{
    if (unloaded_)
        return true;
    if (endUnasked_ && (!startupDone_ || SomethingRuns())) {
        EndWhatRuns();
        return false;
    }
    if (SomethingRuns()) {
        // Asked again while a logger command still runs (a download can take
        // a minute): the person must leave. The session ends the command
        // within one block, as a logger pulled out would (nothing saved, the
        // logger keeps its readings), and the close follows once its end has
        // come back.
        if (closeDeferred_ && logger_->Session().Busy()) {
            logger_->CloseLoggers();
            return false;
        }
        // A download, import, read-out, drawing or dialog is under way: its
        // code still runs on this window. Close once it has ended.
        platform::ui().Beep();
        closeDeferred_ = true;
        SetStatusLine(Q(Strings()[logger_->Session().Busy() ? strMsg::ClosesAfterLoggerOperation
                                                             : strMsg::ClosesAfterOperation]));
        return false;
    }
    unloaded_ = true;
    timerT_->Stop();
    StartTimers(false);
    // The loggers are let go (the REZ 500's port closed) before the
    // settings are written.
    logger_->CloseLoggers();
    WindowToOptions();
    if (settingsUnread_) {
        // The options in memory are defaults, not the person's settings:
        // written now, they would replace the file once it can be read
        // again (a share mounted meanwhile).
        Log("the settings were not saved: \"" + settings_.store().path() + "\" could not be read at start-up");
    } else if (const platform::IoResult saved = SaveSet(settings_, options_); !saved) {
        ReportWriteFailure(strMsg::SettingsNotSaved, saved.error);
    }
    mMinMax::UnhookMinMax(*this);
    chartArea_->closeAllSubWindows();
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window != this && window->isVisible())
            window->close();
    StartUpdatedProgram();
    return true;
}

void frmMain::EndUnasked()
{
    endUnasked_ = true;
    if (startupDone_)
        close();
    else
        EndWhatRuns();  // the timers' start at the end of the start-up closes the window
}

// What holds the close back when nobody is asked. The close is deferred
// as behind any operation: the last hold given back (a command's end, a
// box's question answered) or the end of the start-up tries it again. The
// logger session ends first: a question it waits on goes unanswered and
// stores nothing, and a command ends within one block. Then every box and
// dialog is closed as a cancel, each close followed by another try.
void frmMain::EndWhatRuns()
{
    closeDeferred_ = true;
    logger_->CloseLoggers();
    if (!boxCloser_)
        boxCloser_ = new BoxCloser(
            [this] {
                if (startupDone_)
                    close();
            },
            this);
    boxCloser_->CloseAll();
}

// Once the program ends unasked, no box is shown: nobody is there to read
// it, and the standard error keeps the message for a log. Settings that
// could not be written were said once in the notice of the start-up.
void frmMain::ReportWriteFailure(strMsg::Item item, const std::string& error)
{
    const bool toldAlready = item == strMsg::SettingsNotSaved && settingsTold_;
    TellAndLog(MsgText(Strings(), item, {error}), platform::MsgStyle::Critical,
               QStringLiteral(" ") + Q(Strings()[strMsg::Error]) + QStringLiteral(":"), !endUnasked_ && !toldAlready);
}

void frmMain::ReportSettingsReset()
{
    const std::optional<platform::SettingsDamage> damage = settings_.store().TakeDamage();
    if (!damage)
        return;
    if (damage->kind == platform::SettingsDamage::Kind::Unreadable)
        settingsUnread_ = true;
    TellSettingsProblem(SettingsDamageText(Strings(), *damage), platform::MsgStyle::Exclamation,
                        Q(AlertTitle(Strings(), strMsg::Attention)));
}

// Said once: what follows from the first problem (a write that settings
// which cannot be read refuse) goes to stderr only.
void frmMain::TellSettingsProblem(const std::string& text, int icon, const QString& title)
{
    Log(text);
    if (std::exchange(settingsTold_, true))
        return;
    settingsNotice_ = SettingsNotice{Q(text), title, icon};
    if (isVisible())
        ShowSettingsNotice();
}

void frmMain::ShowSettingsNotice()
{
    if (!settingsNotice_)
        return;
    platform::ui().ShowNotice(QStringLiteral("SettingsNotice"), settingsNotice_->text,
                              platform::MsgStyle::OkOnly | settingsNotice_->icon, settingsNotice_->title, this);
    settingsNotice_.reset();
}

} // namespace shell
