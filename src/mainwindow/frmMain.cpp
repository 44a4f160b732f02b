// The main window: widgets, the MainHost services, charts and drops, the
// side-bar layout and the data-folder field.

#include "mainwindow/frmMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <cstdio>
#include <stdexcept>

#include "logger/DeviceIdControl.h"
#include "logger/LoggerControl.h"
#include "logger/Rez128Control.h"
#include "logger/core/LoggerSession.h"
#include "platform/mRegistry2.h"
#include "platform/ProgramPaths.h"
#include "platform/Text.h"
#include "platform/qt/PlatformResources.h"
#include "platform/qt/QtTime.h"
#include "platform/qt/Regional.h"
#include "platform/qt/Ui.h"
#include "platform/qt/WindowServices.h"
#include "shell/FrameChartSeam.h"
#include "shell/FrameDrop.h"
#include "shell/InstanceHandOver.h"
#include "shell/StringTables.h"
#include "shell/widgets/LanguageWidgets.h"
#include "mainwindow/ChartArea.h"
#include "mainwindow/frmAbout.h"
#include "mainwindow/MainDialogs.h"
#include "mainwindow/QuickBar.h"
#include "mainwindow/StandInChart.h"

namespace shell {

namespace {

constexpr char kAppTitle[] = "REZ-128/500 Varomet";

platform::TimeServices WithDefaults(platform::TimeServices time)
{
    const platform::TimeServices qt = platform::QtTimeServices();
    if (!time.clock)
        time.clock = qt.clock;
    if (!time.sleeper)
        time.sleeper = qt.sleeper;
    if (!time.timers)
        time.timers = qt.timers;
    return time;
}

} // namespace

frmMain::frmMain(Environment environment)
    : env_(std::move(environment)),
      time_(WithDefaults(env_.time)),
      settings_(env_.store ? *env_.store : mRegistry2::Store()),
      languages_(options_, settings_, Strings(), mExeName::ProgBase()),
      region_(platform::SystemRegionalFormat()),
      holds_([this](bool) { ApplyTimerState(); })
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QString::fromLatin1(kAppTitle));
    setWindowIcon(platform::AppIcon());
    if (!env_.charts)
        standInCharts_ = std::make_unique<StandInChartFactory>();
    charts_ = env_.charts ? env_.charts : standInCharts_.get();
    BuildWidgets();
    BuildMenus();
    ConnectPanels();
    PlugLoggerControl();
    PlugOnlineUpdate();
    InstallDialogHooks(*this);
    platform::SetBoxOwner(this);
    CreateTimers();
    focusWatch_ = connect(qApp, &QApplication::focusChanged, this, &frmMain::FocusCleared);
    languages_.SetMainWindow([this](const LangTable& table) { Language::LangSetMain(this, Strings(), table); });
    languages_.SetTimerNextHook([this] { scheduler_->SetTimerNext(); });
}

frmMain::~frmMain()
{
    disconnect(focusWatch_);
    if (timerT_)
        timerT_->Stop();
    StartTimers(false);
    // The chart windows go while this window is still whole: their signals
    // reach its members.
    chartArea_->disconnect(this);
    qDeleteAll(chartArea_->subWindowList());
    // The side bar's logger control listens to the session: it lets go of
    // it here, while the window is still whole.
    delete logger_;
    logger_ = nullptr;
}

StringLists& frmMain::Texts()
{
    return Strings();
}

// ------------------------------------------------------------------ widgets

void frmMain::BuildWidgets()
{
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("frmMainClient"));
    auto* row = new QHBoxLayout(client);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    quickBar_ = new QuickBar(client);
    if (!env_.session)
        throw std::invalid_argument("the main window needs a logger session");
    logger_ = new logger::LoggerControl(*this, quickBar_, *env_.session);
    logger_->StackPanels(*quickBar_->Stack());

    // The hidden trigger of the button-colour probe.
    auto* chTest = new QCheckBox(QStringLiteral("Test"), quickBar_);
    chTest->setObjectName(QStringLiteral("chTest"));
    chTest->hide();
    connect(chTest, &QCheckBox::clicked, this, [this, chTest](bool ticked) {
        if (ticked) {
            ChkSkin();
            chTest->setChecked(false);
        }
    });
    skinProbe_ = new QPushButton(QStringLiteral("..."), quickBar_);
    skinProbe_->setObjectName(QStringLiteral("skinProbe"));
    skinProbe_->setFixedSize(30, 23);
    skinProbe_->hide();

    chartArea_ = new ChartArea(client);
    chartArea_->SetPicture(MakeBackgroundPicture(QString::fromLatin1(kAppTitle)));
    row->addWidget(quickBar_);
    row->addWidget(chartArea_, 1);
    setCentralWidget(client);

    statusBar()->setObjectName(QStringLiteral("Status"));
    statusBar()->setSizeGripEnabled(true);

    MeasureSideBar();

    AcceptDropsOn(chartArea_->viewport());
    AcceptDropsOn(quickBar_);
    for (QWidget* target : logger_->DropTargets())
        AcceptDropsOn(target);
}

void frmMain::MeasureSideBar()
{
    // The panels share one width: the widest one's, so that texts of every
    // language fit; the handles sit in a margin right of them.
    const int panelWidth = std::max(250, logger_->PanelsWidth());
    // Never narrower than before: the bar keeps its width through language
    // switches and shorter texts, so the data path is not cut shorter.
    sideBarWidth_ = std::max(sideBarWidth_,
                             quickBar_->Stack()->contentsMargins().left() + panelWidth + QuickBar::kHandleMargin);
    if (options_.QBshown)
        quickBar_->SetStripWidth(sideBarWidth_, false);
}

void frmMain::ConnectPanels()
{
    for (int i = 0; i < 2; ++i)
        connect(quickBar_->pQB(i), &FoldHandle::pressed, this, &frmMain::pQB_MouseDown);
    connect(chartArea_, &QMdiArea::subWindowActivated, this, [this] { UpdateWindowMenu(); });
}

// What the REZ 128's start asks of the scheduler, and what the offset
// dialog reaches of the connected logger.
void frmMain::PlugLoggerControl()
{
    logger::LoggerControl* control = logger_;
    control->Rez128().SchedulerReadout = [this] { return scheduler_ && TimerReadout(); };
    control->Rez128().StoppedByHand = [this](const std::string& serial) {
        if (scheduler_)
            scheduler_->StoppedByHand(serial);
    };
    hooks_.ConnectedLogger = [control]() -> std::optional<ConnectedLoggerOffsets> {
        if (!control->LoggerPresent())
            return std::nullopt;
        const logger::LoggerState& shown = control->Shown();
        return ConnectedLoggerOffsets{QString::fromStdString(shown.deviceId), QString::fromStdString(shown.serial),
                                      shown.tempOffset, shown.humiOffset};
    };
    hooks_.StoreLoggerOffsets = [control](std::int16_t temp, std::int16_t humi) {
        if (!control->LoggerPresent())
            return false;
        control->DeviceIds().UpdateOffset(temp, humi);
        return true;
    };
}

void frmMain::AcceptDropsOn(QWidget* widget)
{
    widget->setAcceptDrops(true);
    widget->installEventFilter(this);
}

bool frmMain::eventFilter(QObject* watched, QEvent* event)
{
    if (AnswerFileDrag(*this, event))
        return true;
    return QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------- options <-> widgets

void frmMain::OptionsToWindow()
{
    resize(std::max(options_.window.width, designWidth_), std::max(options_.window.height, designHeight_));
    move(options_.window.left, options_.window.top);
    ClampWindowToScreens();
    logger_->ShowOptions();
    SyncMenus();
}

void frmMain::WindowToOptions()
{
    if (windowState() == Qt::WindowNoState) {
        options_.window = {x(), y(), width(), height()};
    }
}

// ------------------------------------------------------------ MainHost

TimerHold frmMain::HoldTimers()
{
    return holds_.Take();
}

int frmMain::ChartCount() const
{
    return static_cast<int>(chartArea_->subWindowList().size());
}

QMdiSubWindow* frmMain::ActiveChart() const
{
    return chartArea_->currentSubWindow();
}

ChartCommands* frmMain::ActiveChartCommands() const
{
    QMdiSubWindow* chart = ActiveChart();
    return chart ? dynamic_cast<ChartCommands*>(chart->widget()) : nullptr;
}

void frmMain::Redraw()
{
    if (ChartCount() > 0)
        if (ChartCommands* chart = ActiveChartCommands())
            chart->SetSE();
}

bool frmMain::OpenChart(const QString& file, ChartOpenPolicy policy)
{
    const int open = ChartCount();
    if (open >= kMaxCharts) {
        const QString message = QStringLiteral("Die maximale Anzahl von %1 Instanzen ist erreicht!").arg(open);
        if (policy == ChartOpenPolicy::Ask)
            platform::ui().MsgBox(message, platform::MsgStyle::OkOnly, QStringLiteral(" HINWEIS:"));
        else if (policy == ChartOpenPolicy::Status)
            SetStatusLine(message);
        return false;
    }
    plotFile_ = file;
    QMdiSubWindow* chart = charts_->CreateChart(*this, file);
    plotFile_.clear();  // the chart has taken it
    if (!chart)
        return false;
    chart->setAttribute(Qt::WA_DeleteOnClose);
    chartArea_->addSubWindow(chart);
    connect(chart, &QObject::destroyed, this, [this] { QTimer::singleShot(0, this, [this] { UpdateWindowMenu(); }); });
    chart->show();
    // In front and active from its first frame, also while it loads.
    chartArea_->setActiveSubWindow(chart);
    UpdateWindowMenu();
    return true;
}

void frmMain::NewPlot()
{
    OpenChart(QString(), ChartOpenPolicy::Ask);
}

int frmMain::Drop(const QMimeData* data, bool doDrop)
{
    const DropVerdict verdict = JudgeDrop(DroppedPaths(data));
    if (verdict.forgetPlotFile)
        plotFile_.clear();
    if (doDrop && !verdict.files.isEmpty()) {
        droppedFiles_ << verdict.files;
        // Not inside the drop event: the drag source waits for it to return.
        if (!openingDropped_) {
            openingDropped_ = true;
            QTimer::singleShot(0, this, &frmMain::OpenNextDropped);
        }
    }
    return verdict.effect;
}

void frmMain::OpenNextDropped()
{
    if (droppedFiles_.isEmpty() || unloaded_) {
        openingDropped_ = false;
        droppedFiles_.clear();
        return;
    }
    OpenChart(droppedFiles_.takeFirst(), ChartOpenPolicy::Silent);
    QTimer::singleShot(0, this, &frmMain::OpenNextDropped);
}

void frmMain::ChkLoad()
{
    std::string error;
    const std::optional<QString> handed = TakeOpenFile(settings_.store(), settings_.keyPath(), &error);
    if (error != takeOpenFileError_ && !error.empty())  // once, not every second
        std::fprintf(stderr, "varomet: a file handed over cannot be taken: %s\n", error.c_str());
    takeOpenFileError_ = error;
    if (TakeRaise(settings_.store(), settings_.keyPath()) || handed)
        BringToFront();
    if (!handed)
        return;
    if (IsOpenableFile(*handed))
        OpenChart(*handed, ChartOpenPolicy::Ask);
    else
        plotFile_.clear();
}

// Some window managers forget that a minimised window was maximised: the
// state it was last shown in comes back, so that charts placed for the large
// window still fit.
void frmMain::BringToFront()
{
    if (isMinimized()) {
        setWindowState(shownState_);
        show();
    }
    raise();
    activateWindow();
}

void frmMain::SetStatusLine(const QString& text)
{
    statusBar()->showMessage(text);
}

void frmMain::SetMousePointer(int pointer)
{
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    if (pointer == 11)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else if (pointer == 13)
        QApplication::setOverrideCursor(Qt::BusyCursor);
}

bool frmMain::IsForeground() const
{
    return mFormFG::IsForeground(*this);
}

QString frmMain::DataFolder() const
{
    // A data folder the INI file fixes is not the person's: their own stays
    // stored for when the lock is lifted.
    if (options_.DataPathLocked)
        return QString::fromStdString(text::WithSlash(options_.Ini.LockedDataPath));
    return QString::fromStdString(options_.tDir);
}

// ----------------------------------------------------------- side bar

void frmMain::QBset()
{
    const bool shown = options_.QBshown;
    // The panels that fold away hand the focus to the chart in front.
    logger_->ShowPanels(shown, options_.LastLoggerType);
    if (shown)
        quickBar_->SetStripWidth(sideBarWidth_, false);
    else
        quickBar_->SetStripWidth(options_.menus.Checked(menu::mnLogger, 32) ? 2 : 3, true);
    FrmBG();
    quickBar_->update();
}

namespace {

bool TakesKeys(const QWidget& widget)
{
    return widget.isEnabled() && widget.isVisible();
}

// Where the focus goes in a chart window: to the control of it that had it
// last, else to its body; a minimised chart shows neither and keeps the
// focus on its own icon.
QWidget* FocusTargetIn(QMdiSubWindow& chart)
{
    QWidget* body = chart.widget();
    if (!body || chart.isMinimized())
        return &chart;
    QWidget* last = body->focusWidget();
    return last && last->isEnabled() && last->isVisibleTo(body) ? last : body;
}

} // namespace

// A hidden widget with the focus hands it on along the tab chain: into a
// chart behind the active one, which the chart area then brings to the
// front; where no shown control can take it, the hidden one keeps it and
// still takes keys. The window's own focus widget is asked, not the
// application's, so that a window in the background gets the focus back
// in the right place too.
void frmMain::FocusFrontChartFrom(QWidget& leaving)
{
    QWidget* focus = focusWidget();
    if (focus && (focus == &leaving || leaving.isAncestorOf(focus)))
        FocusFrontChart();
}

void frmMain::FocusFrontChart()
{
    QMdiSubWindow* chart = ActiveChart();
    QWidget* target = chart ? FocusTargetIn(*chart) : chartArea_;
    target->setFocus(Qt::OtherFocusReason);
}

// Qt asks this when the control with the focus is disabled or hidden (and
// on Tab): its answer, the next control of the tab chain that takes the
// focus, is often the data-folder field, and keys the person types after a
// logger went away would then change the stored folder unseen. Such a
// control hands the focus where folding the side bar sends it instead.
bool frmMain::focusNextPrevChild(bool next)
{
    QWidget* focus = focusWidget();
    if (focus && !TakesKeys(*focus)) {
        FocusFrontChart();
        return true;
    }
    return QMainWindow::focusNextPrevChild(next);
}

void frmMain::FrmResize()
{
    if (isMinimized())
        return;
    if (width() < designWidth_ || height() < designHeight_)
        resize(std::max(width(), designWidth_), std::max(height(), designHeight_));
    quickBar_->CenterHandles();
    logger_->PicBarInit();
    FrmBG();
}

void frmMain::FrmBG()
{
    mMDIpicture::MDIpicture(*this);
}

void frmMain::pQB_MouseDown()
{
    options_.QBshown = !options_.QBshown;
    options_.menus.SetChecked(menu::mnLogger, 31, !options_.QBshown);
    SyncMenus();
    QBset();
}

void frmMain::ChkSkin()
{
    QPalette magenta = skinProbe_->palette();
    magenta.setColor(QPalette::Button, QColor(255, 0, 255));
    skinProbe_->setPalette(magenta);
    const QImage shot = skinProbe_->grab().toImage();
    // A point inside the button's face, clear of its border and its text.
    const QPoint inside(std::min(4, shot.width() - 1), shot.height() / 2);
    classicSkin_ = !shot.isNull() && shot.pixelColor(inside) == QColor(255, 0, 255);
}

// ---------------------------------------------------------- data folder

void frmMain::OpenDataFolder()
{
    const QString folder = DataFolder();
    if (!platform::ui().OpenUrl(QUrl::fromLocalFile(folder).toString()))
        OfferToCopy(QString::fromStdString(MsgText(Strings(), strMsg::FolderNotOpened, {folder.toStdString()})), folder,
                    QString::fromStdString(" " + Strings()[strMsg::Note] + ":"));
}

void frmMain::ChooseDataFolder()
{
    if (options_.DataPathLocked) {
        OpenDataFolder();
        return;
    }
    QString dir = DataFolder();
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    if (hooks_.DataFolderDialog)
        if (std::optional<QString> chosen = hooks_.DataFolderDialog(dir))
            dir = *chosen;
    options_.tDir = dir.toStdString();
    logger_->ShowOptions();
}

// ---------------------------------------------------------- shut-down

bool frmMain::SomethingRuns() const
{
    return holds_.Count() > 0 || plotBusy_ || QApplication::activeModalWidget() != nullptr;
}

void frmMain::closeEvent(QCloseEvent* event)
{
    if (MDIForm_Unload())
        event->accept();
    else
        event->ignore();
}

// A side-bar control in a panel that is disabled loses the focus to nothing
// (Qt asks no one), and the window's keys would then reach no control at
// all. A chart looks after its own controls.
void frmMain::FocusCleared(QWidget* old, QWidget* now)
{
    if (!now && old && isActiveWindow() && quickBar_->isAncestorOf(old))
        FocusFrontChart();
}

void frmMain::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // A window that becomes active without a control that takes keys (none
    // yet, one hidden while another window was active, one cleared with its
    // disabled panel) would give the focus to the first control of the tab
    // chain, the data-folder field.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        if (QWidget* focus = focusWidget(); !focus || !TakesKeys(*focus))
            FocusFrontChart();
    if (event->type() == QEvent::WindowStateChange && !isMinimized())
        shownState_ = windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen);
}

void frmMain::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    FrmResize();
    resizePending_ = true;
}

} // namespace shell
