// The chart window's life cycle: the load before and after the window
// appears, closing, activation, the main window's menus, the keys, dropped
// files, the redraw countdown and the busy sign.

#include "chart/frmPlot.h"

#include "shell/FrameDrop.h"

#include <QCloseEvent>
#include <QDir>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>

#include "chart/model/ChartLoad.h"
#include "chart/ChartWindowPicture.h"
#include "platform/ProgramPaths.h"
#include "platform/qt/PrintDialog.h"
#include "platform/qt/FileNames.h"
#include "platform/qt/Ui.h"
#include "platform/qt/WindowServices.h"
#include "shell/ControlTexts.h"
#include "shell/FrameDrop.h"
#include "shell/widgets/LanguageWidgets.h"
#include "shell/MainHost.h"
#include "shell/MainOptions.h"

namespace chart {

namespace {

namespace menu = shell::menu;

constexpr platform::Millis kTimer2Interval{250};

// The keys the chart answers wherever its focus is: Ctrl+F4, Ctrl+A, each
// without any other modifier.
enum class ChartKey { None, CloseChart, ShowAll };

ChartKey ChartKeyOf(const QKeyEvent& event)
{
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    if (event.key() == Qt::Key_F4 && modifiers == Qt::ControlModifier)
        return ChartKey::CloseChart;
    if (event.key() == Qt::Key_A && modifiers == Qt::ControlModifier)
        return ChartKey::ShowAll;
    return ChartKey::None;
}

} // namespace

// ------------------------------------------------------------- construction

frmPlot::frmPlot(shell::MainHost& host, const ChartWindowEnvironment& environment, QWidget* parent)
    : QWidget(parent), host_(host), env_(environment), prtDlg_(std::make_unique<clsPrintDialog>())
{
    BuildControls();
    ConnectViewControls();
    ConnectMouse();
    for (QWidget* target : {static_cast<QWidget*>(this), static_cast<QWidget*>(Frame_),
                            static_cast<QWidget*>(FrameDate_), static_cast<QWidget*>(FrameIntervall_),
                            static_cast<QWidget*>(Pic_)})
        target->setAcceptDrops(true);
    // The chart's keys are seen first, whichever of its controls has the
    // focus (a list box would take F4 for itself); a list's open popup is a
    // window of its own and keeps its keys.
    installEventFilter(this);
    for (QWidget* control : findChildren<QWidget*>())
        if (!control->isWindow())
            control->installEventFilter(this);

    renderer_.hooks.Beep = [] { platform::ui().Beep(); };
    setFocusPolicy(Qt::StrongFocus);
}

frmPlot::~frmPlot() = default;

void frmPlot::SetSubWindow(QMdiSubWindow* window)
{
    subWindow_ = window;
    // The chart's keys also when the focus is on its frame (after a switch
    // through the Window menu): Ctrl+F4 closes it there too.
    if (window)
        window->installEventFilter(this);
}

// --------------------------------------------------------------------- load

bool frmPlot::Form_Load(const QString& handedOver)
{
    chartReady_ = false;

    if (!handedOver.trimmed().isEmpty()) {
        chartFile_ = handedOver;
        fileHandedOver_ = true;
    }
    shell::Language::LangSetPlot(*this);
    SetLabels();

    if (chartFile_.isEmpty()) {
        // A measurement file named after the program in the current folder
        // opens without asking.
        const QString own = QDir::currentPath() + QLatin1Char('/') +
                            QString::fromUtf8(mExeName::ProgramBaseName) + QStringLiteral(".rez");
        if (mExists::Exists(platform::FileNameBytes(own).toStdString()) >= 0)
            chartFile_ = own;
    }
    if (chartFile_.isEmpty()) {
        chartFile_ = AskForFile();
        if (chartFile_.isEmpty()) {
            platform::ui().Beep();
            return false;
        }
    }

    const ChartFileKind kind = KindOfChartFile(chartFile_);
    if (kind == ChartFileKind::Other)
        return false;
    SaveLastOpenPath();
    if (mExists::Exists(platform::FileNameBytes(chartFile_).toStdString()) < 0) {
        platform::ui().MsgBox(MissingFileText(host_.Texts(), chartFile_), platform::MsgStyle::Critical,
                              LoadMessageTitle(MainCaption()));
        return false;
    }

    if (host_.Options().menus.Checked(menu::mnChart, 11))
        SetTempC(false);
    if (host_.Options().menus.Checked(menu::mnChart, 12))
        SetTempF(false);
    palette_ = ChartPalette{};
    ShowWait(false);
    if (platform::TimerFactory* timers = host_.Time().timers) {
        Timer2_ = timers->CreateTimer();
        Timer2_->Start(kTimer2Interval, [this] { Timer2_Timer(); });
    }
    mCommonControls::SetVisualStyles(host_.Options().menus.Checked(menu::mnOptions, 5), false);
    ShowFileName();
    StartLoading(kind);
    return true;
}

// -------------------------------------------------------------------- close

void frmPlot::RequestClose()
{
    if (subWindow_)
        subWindow_->close();
    else
        close();
}

void frmPlot::closeEvent(QCloseEvent* event)
{
    Form_QueryUnload();
    event->accept();
}

void frmPlot::Form_QueryUnload()
{
    if (unloaded_)
        return;
    unloaded_ = true;
    // A load that still runs stops; what it wrote into the temporary
    // folder goes with it.
    if (loadJob_) {
        loadJob_.reset();
        EndLoadDisplay();
    }
    if (Timer2_)
        Timer2_->Stop();
    Pic_->hide();
    chartInactive_ = true;
    update();
    if (!tempRezFile_.isEmpty())
        DeleteTempImport(platform::FileNameBytes(tempRezFile_).toStdString());
    // The chart menus stay on only for the charts that remain.
    const bool inArea = subWindow_ && subWindow_->mdiArea();
    EnableChartMenus(host_.ChartCount() - (inArea ? 1 : 0) > 0);
    if (env_.hooks.EnableDownload)
        env_.hooks.EnableDownload(true);
}

// --------------------------------------------------------------- activation

void frmPlot::Appeared()
{
    connect(subWindow_->mdiArea(), &QMdiArea::subWindowActivated, this, &frmPlot::AreaActivated,
            Qt::UniqueConnection);
    // A loading chart's controls are all off, yet it is the one in front:
    // it holds the focus itself, so that its keys (Ctrl+F4) reach it and
    // the main window, when it is activated again (after the open dialog),
    // gives the focus back to it and not to a chart behind it.
    if (Loading())
        setFocus(Qt::OtherFocusReason);
}

void frmPlot::AreaActivated(QMdiSubWindow* window)
{
    // No window: the focus went to a dialog or another program, which is
    // no switch to another chart.
    if (window == nullptr || unloaded_)
        return;
    if (window == subWindow_) {
        if (chartInactive_)
            Form_Activate();
    } else if (!chartInactive_) {
        Form_Deactivate();
    }
}

void frmPlot::Form_Activate()
{
    chartInactive_ = false;
    FrmResize();
}

void frmPlot::Form_Deactivate()
{
    // A chart behind another still draws what it is asked to (a new
    // language); it only gives up the main window's chart menus.
    chartInactive_ = true;
    EnableMenus(false);
}

void frmPlot::EnableMenus(bool state)
{
    EnableChartMenus(state);
    if (env_.hooks.EnableDownload)
        env_.hooks.EnableDownload(state);
}

void frmPlot::EnableChartMenus(bool state)
{
    shell::MenuModel& menus = host_.Options().menus;
    // File > Close and the Window menu are the main window's: they stay on
    // while any chart is open, a loading one included.
    for (const auto& [name, index] : {std::pair{menu::mnChart, 101}, std::pair{menu::mnFile, 12},
                                      std::pair{menu::mnFile, 13}, std::pair{menu::mnFile, 21}})
        menus.Item(name, index).enabled = state;
    host_.SyncMenus();
}

// --------------------------------------------------------------------- keys

bool frmPlot::ChartKeyEvent(QKeyEvent& event)
{
    const ChartKey key = ChartKeyOf(event);
    if (key == ChartKey::None)
        return false;
    // Claimed over the main window's shortcuts, acted on when pressed.
    event.accept();
    if (event.type() != QEvent::KeyPress)
        return true;
    switch (key) {
    case ChartKey::CloseChart:
        RequestClose();
        break;
    case ChartKey::ShowAll:
        if (cbAll_->isEnabled())
            cbAll_Click();
        break;
    case ChartKey::None:
        break;
    }
    return true;
}

// -------------------------------------------------------------------- drops

bool frmPlot::eventFilter(QObject* watched, QEvent* event)
{
    // (The type first: the frame's own last events come while it is being
    // destroyed, when it is no longer a sub-window to look at.)
    if (event->type() == QEvent::Show && watched == subWindow_ && subWindow_->mdiArea())
        Appeared();
    if (event->type() == QEvent::Show && watched == Pic_ && Loading())
        ShowLoadStarted();
    switch (event->type()) {
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
        if (ChartKeyEvent(*static_cast<QKeyEvent*>(event)))
            return true;
        return QWidget::eventFilter(watched, event);
    case QEvent::LayoutRequest:
        if (watched == Frame_)
            ControlBarChanged();
        return QWidget::eventFilter(watched, event);
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        if (!static_cast<QWidget*>(watched)->acceptDrops())
            return QWidget::eventFilter(watched, event);
        // Every file handling is the main window's.
        return shell::AnswerFileDrag(host_, event);
    default:
        return QWidget::eventFilter(watched, event);
    }
}

// ------------------------------------------------------------ the countdown

void frmPlot::Timer2_Timer()
{
    if (Loading())
        LoadQuietTick();
    // A download holds the countdown: the chart redraws after it.
    if (host_.PlotBusy() || resizeCount_ <= 0)
        return;
    if (--resizeCount_ == 0)
        Resize();
}

// ----------------------------------------------------------------- busy sign

void frmPlot::SetWait()
{
    QLabel* label = Pic_->lbWait();
    QFont font(QStringLiteral("Comic Sans MS"));
    font.setPointSize(48);
    label->setFont(font);
    label->adjustSize();
    label->move((Pic_->width() - label->width()) / 2, (Pic_->height() - label->height()) / 2);
    Pic_->sWait()->setGeometry(label->geometry().translated(8, 8));
    Pic_->sWait()->stackUnder(label);
}

void frmPlot::ShowWait(bool state)
{
    Pic_->sWait()->setVisible(state);
    Pic_->lbWait()->setVisible(state);
}

// ------------------------------------------------------------------ helpers

QString frmPlot::MainCaption() const
{
    return host_.MainCaption();
}

// ------------------------------------------------------- commands elsewhere

void frmPlot::Relabel()
{
    shell::Language::LangSetPlot(*this);
    SetLabels();
    if (Loading())
        RetextLoadPicture();
    // A chart behind the active one shows the new language at once; the
    // active one is drawn again by whoever changed the language.
    if (chartInactive_ && chartReady_)
        SetSE();
}

} // namespace chart
