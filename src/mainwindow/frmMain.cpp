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
#include <QRadioButton>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <cstdio>

#include "logger/DeviceIdControl.h"
#include "logger/LoggerControl.h"
#include "logger/core/LoggerSession.h"
#include "logger/Rez128Control.h"
#include "logger/Rez500Control.h"
#include "logger/SideBarWidgets.h"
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
    if (!time.pump)
        time.pump = qt.pump;
    if (!time.timers)
        time.timers = qt.timers;
    return time;
}

// Selects or clears an option button; "none selected" needs the group's
// exclusivity lifted for a moment.
void SetOption(QRadioButton* option, bool selected)
{
    if (option->isChecked() == selected)
        return;
    const bool exclusive = option->autoExclusive();
    option->setAutoExclusive(false);
    option->setChecked(selected);
    option->setAutoExclusive(exclusive);
}

ModeChoice ModeOf(const QRadioButton* t, const QRadioButton* th)
{
    return t->isChecked() ? ModeChoice::T : th->isChecked() ? ModeChoice::TH : ModeChoice::None;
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
    CreateTimers();
    languages_.SetMainWindow([this](const LangTable& table) { Language::LangSetMain(this, Strings(), table); });
    languages_.SetTimerNextHook([this] {
        if (hooks_.SetTimerNext)
            hooks_.SetTimerNext();
    });
}

frmMain::~frmMain()
{
    if (timerT_)
        timerT_->Stop();
    StartTimers(false);
    // The chart windows go while this window is still whole: their signals
    // reach its members.
    chartArea_->disconnect(this);
    qDeleteAll(chartArea_->subWindowList());
    // The side bar's logger control listens to the session: it goes before
    // a session of the window's own does.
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
    logger::LoggerSession* session = env_.session;
    if (!session) {
        ownClock_ = std::make_unique<platform::SystemClock>();
        ownSleeper_ = std::make_unique<platform::ThreadSleeper>();
        ownSession_ = std::make_unique<logger::LoggerSession>(*ownClock_, *ownSleeper_, logger::LoggerDevices{},
                                                              region_);
        session = ownSession_.get();
    }
    logger_ = new logger::LoggerControl(*this, quickBar_, *session);
    QVBoxLayout* stack = quickBar_->Stack();
    stack->addWidget(logger_->frameInfo);
    stack->addWidget(logger_->frameData);
    stack->addWidget(logger_->frameControl);
    stack->addWidget(logger_->frameControl5);
    stack->addStretch(1);
    stack->addWidget(logger_->frameDir);
    stack->addWidget(logger_->frameBar);
    logger_->frameControl5->hide();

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

    chartArea_ = new ChartArea(client);
    chartArea_->SetPicture(MakeBackgroundPicture(QString::fromLatin1(kAppTitle)));
    row->addWidget(quickBar_);
    row->addWidget(chartArea_, 1);
    setCentralWidget(client);

    statusBar()->setObjectName(QStringLiteral("Status"));
    statusBar()->setSizeGripEnabled(true);

    MeasureSideBar();

    AcceptDropsOn(chartArea_->viewport());
    for (QWidget* target : {static_cast<QWidget*>(quickBar_), static_cast<QWidget*>(logger_->frameControl),
                            static_cast<QWidget*>(logger_->frameData), static_cast<QWidget*>(logger_->frameInfo)})
        AcceptDropsOn(target);
}

void frmMain::MeasureSideBar()
{
    // The panels share one width: the widest one's, so that texts of every
    // language fit; the handles sit in a margin right of them.
    int panelWidth = 250;
    for (QWidget* panel : {static_cast<QWidget*>(logger_->frameInfo), static_cast<QWidget*>(logger_->frameData),
                           static_cast<QWidget*>(logger_->frameControl),
                           static_cast<QWidget*>(logger_->frameControl5), static_cast<QWidget*>(logger_->frameDir)})
        panelWidth = std::max(panelWidth, panel->sizeHint().width());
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
    connect(logger_->frameDir->tDir, &logger::DirField::doubleClicked, this, &frmMain::tDir_DblClick);
    connect(logger_->frameDir->cbDir, &QPushButton::clicked, this, &frmMain::cbDir_Click);
    connect(chartArea_, &QMdiArea::subWindowActivated, this, [this] { UpdateWindowMenu(); });
}

// The logger control's parts of the start-up, the once-a-second poll, the
// Logger menu and the shut-down.
void frmMain::PlugLoggerControl()
{
    logger::LoggerControl* control = logger_;
    hooks_.ChkDRV = [control] { control->ChkDRV(); };
    hooks_.ChkREZ = [control] { control->ChkREZ(); };
    hooks_.ShowLoggerClock = [control] { control->ShowLoggerClock(); };
    hooks_.DetectionPass = [control] { control->DetectionPass(); };
    hooks_.SavePointTip = [control] { control->SavePointTip(); };
    hooks_.DauerRefresh = [control] { control->Rez128().DauerRefresh(); };
    hooks_.cbStart_Click = [control] { control->Rez128().cbStart_Click(); };
    control->Rez128().SchedulerReadout = [this] { return scheduler_ && TimerReadout(); };
    hooks_.DauerRefresh5 = [control] { control->Rez500().DauerRefresh5(); };
    hooks_.DateTime5 = [control] { control->Rez500().mnLogger41_Click(); };
    connect(control->frameDir->tDir, &QLineEdit::textEdited, this,
            [this](const QString& text) { options_.tDir = text.toStdString(); });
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

    logger::FrameControl& c128 = *logger_->frameControl;
    SetOption(c128.opInterval1, options_.interval128 == 1);
    SetOption(c128.opInterval5, options_.interval128 == 5);
    SetOption(c128.opModeT, options_.mode128 == ModeChoice::T);
    SetOption(c128.opModeTH, options_.mode128 == ModeChoice::TH);
    logger::FrameControl5& c500 = *logger_->frameControl5;
    SetOption(c500.opInterval10, options_.interval500 == 10);
    SetOption(c500.opInterval60, options_.interval500 == 60);
    SetOption(c500.opInterval300, options_.interval500 == 300);
    SetOption(c500.opMode5T, options_.mode500 == ModeChoice::T);
    SetOption(c500.opMode5TH, options_.mode500 == ModeChoice::TH);

    logger::FrameDir& dir = *logger_->frameDir;
    dir.tDir->setText(QString::fromStdString(options_.tDir));
    dir.tDir->home(false);
    dir.ckDir->setChecked(options_.ckDir);
    dir.ckDir->setEnabled(options_.ckDirEnabled);
    SyncMenus();
}

void frmMain::WindowToOptions()
{
    if (windowState() == Qt::WindowNoState) {
        options_.window = {x(), y(), width(), height()};
    }
    const logger::FrameControl& c128 = *logger_->frameControl;
    options_.interval128 = c128.opInterval1->isChecked() ? 1 : c128.opInterval5->isChecked() ? 5 : 0;
    options_.mode128 = ModeOf(c128.opModeT, c128.opModeTH);
    const logger::FrameControl5& c500 = *logger_->frameControl5;
    options_.interval500 = c500.opInterval10->isChecked()    ? 10
                           : c500.opInterval60->isChecked()  ? 60
                           : c500.opInterval300->isChecked() ? 300
                                                             : 0;
    options_.mode500 = ModeOf(c500.opMode5T, c500.opMode5TH);
    options_.ckDir = logger_->frameDir->ckDir->isChecked();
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

void frmMain::BringToFront()
{
    if (isMinimized())
        showNormal();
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
    for (QWidget* panel : {static_cast<QWidget*>(logger_->frameInfo), static_cast<QWidget*>(logger_->frameData),
                           static_cast<QWidget*>(logger_->frameDir), static_cast<QWidget*>(logger_->frameBar)})
        panel->setVisible(shown);
    if (options_.LastLoggerType == 0) {
        logger_->frameControl->setVisible(shown);
        logger_->frameControl5->hide();
    } else if (options_.LastLoggerType == 1) {
        logger_->frameControl->hide();
        logger_->frameControl5->setVisible(shown);
    }
    if (shown)
        quickBar_->SetStripWidth(sideBarWidth_, false);
    else
        quickBar_->SetStripWidth(options_.menus.Checked(menu::mnLogger, 32) ? 2 : 3, true);
    FrmBG();
    quickBar_->update();
    if (time_.pump)
        time_.pump->DoEvents();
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

void frmMain::PrzBar(float percent)
{
    if (logger_->frameData->pPrz->PrzBar(percent))
        logger_->frameBar->PicBar->PicBarL()->clear();
}

void frmMain::lPrz_Change()
{
    logger_->frameData->pPrz->lPrz_Change();
}

void frmMain::ChkSkin()
{
    QPushButton* probe = logger_->frameDir->cbDir;
    const bool wasEnabled = probe->isEnabled();
    const QPalette saved = probe->palette();
    probe->setEnabled(true);
    QPalette magenta = saved;
    magenta.setColor(QPalette::Button, QColor(255, 0, 255));
    probe->setPalette(magenta);
    const QImage shot = probe->grab().toImage();
    probe->setPalette(saved);
    probe->setEnabled(wasEnabled);
    // A point inside the button's face, clear of its border and its text.
    const QPoint inside(std::min(4, shot.width() - 1), shot.height() / 2);
    classicSkin_ = !shot.isNull() && shot.pixelColor(inside) == QColor(255, 0, 255);
}

// ---------------------------------------------------------- data folder

void frmMain::tDir_DblClick()
{
    platform::ui().OpenUrl(QUrl::fromLocalFile(DataFolder()).toString());
}

void frmMain::cbDir_Click()
{
    if (options_.DataPathLocked) {
        tDir_DblClick();
        return;
    }
    QLineEdit* field = logger_->frameDir->tDir;
    QString dir = DataFolder();
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    if (hooks_.DataFolderDialog)
        if (std::optional<QString> chosen = hooks_.DataFolderDialog(dir))
            dir = *chosen;
    field->setText(dir);
    field->home(false);
    options_.tDir = dir.toStdString();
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

void frmMain::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    FrmResize();
    resizePending_ = true;
}

} // namespace shell
