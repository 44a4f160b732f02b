// The main window's menus: built from the one table of the main window's
// controls, their ticks kept in the options model (radio groups are ticked
// from the model, never by Qt's own toggling), and the click handlers of the
// File, Chart, Logger, Timer, Options, Window and Help menus.

#include "mainwindow/frmMain.h"

#include <QAction>
#include <QActionGroup>
#include <QKeySequence>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QLineEdit>

#include "logger/LoggerControl.h"
#include "logger/Rez128Control.h"
#include "logger/Rez500Control.h"
#include "platform/Numbers.h"
#include "platform/qt/Ui.h"
#include "platform/qt/WindowServices.h"
#include "shell/ControlTexts.h"
#include "shell/FrameChartSeam.h"
#include "shell/StringTables.h"
#include "mainwindow/ChartArea.h"
#include "mainwindow/QuickBar.h"

namespace shell {

namespace {

using namespace menu;

QString Utf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Menus the program fills at run time (no language gives their captions):
// their captions come from the options model.
bool CaptionFromModel(std::string_view name)
{
    return name == mnLang || name == mnHour || name == mnRes || name == mnuMin || name == mnuMax;
}

struct UnitDefaults {
    std::int16_t min, max;
};
constexpr UnitDefaults kCelsius{-20, 100}, kFahrenheit{-10, 180};

} // namespace

// ------------------------------------------------------------------ building

void frmMain::BuildMenus()
{
    menuBar()->setObjectName(QStringLiteral("MenuBar"));
    for (const ControlText& control : MainWindowControls()) {
        if (control.kind != ControlKind::Menu)
            continue;
        const std::string object = ObjectName(control);
        const QString caption = Utf8(control.caption);
        QMenu* parent = control.parent.empty() ? nullptr : Menu(control.parent);
        QAction* action = nullptr;
        if (control.role == MenuRole::Bar || control.role == MenuRole::Submenu) {
            QMenu* menu = parent ? parent->addMenu(caption) : menuBar()->addMenu(caption);
            menu->setObjectName(QString::fromStdString(object));
            menus_.emplace_back(object, menu);
            action = menu->menuAction();
        } else if (control.role == MenuRole::Separator) {
            action = parent->addSeparator();
            action->setObjectName(QString::fromStdString(object));
        } else {
            action = parent->addAction(caption);
            action->setObjectName(QString::fromStdString(object));
            action->setCheckable(control.role == MenuRole::Toggle || control.role == MenuRole::Radio);
            if (control.role == MenuRole::Radio)
                RadioGroup(control.group)->addAction(action);
            if (!control.shortcut.empty())
                action->setShortcut(QKeySequence(Utf8(control.shortcut), QKeySequence::PortableText));
            const std::string name(control.name);
            const int index = control.index;
            connect(action, &QAction::triggered, this, [this, name, index] { MenuTriggered(name, index); });
        }
        actions_.emplace_back(object, action);
    }
    if (QMenu* window = Menu(mnuWindow))
        connect(window, &QMenu::aboutToShow, this, &frmMain::FillWindowMenu);
    AddCloseChartKey();
    SyncMenus();
}

// Ctrl+F4 closes the active chart wherever the focus is in the main window
// (the side bar's Start button after a download, the menu bar after a menu
// was dismissed), as File > Close does. Where a chart's own control has the
// focus, the chart claims the key first and closes itself, so it is never
// closed twice; a modal dialog is a window of its own and keeps the key.
void frmMain::AddCloseChartKey()
{
    auto* closeChart = new QAction(this);
    closeChart->setObjectName(QStringLiteral("closeChartKey"));
    closeChart->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F4));
    closeChart->setShortcutContext(Qt::WindowShortcut);
    addAction(closeChart);
    connect(closeChart, &QAction::triggered, this, [this] { mnFile_Click(1); });
}

// The group only gives a radio item its round mark; which item is ticked is
// decided by the options model (SyncMenus), never by the group.
QActionGroup* frmMain::RadioGroup(std::string_view group)
{
    const QString name = QStringLiteral("group_") + Utf8(group);
    auto* found = findChild<QActionGroup*>(name, Qt::FindDirectChildrenOnly);
    if (found)
        return found;
    auto* created = new QActionGroup(this);
    created->setObjectName(name);
    created->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    return created;
}

QAction* frmMain::MenuAction(std::string_view name, int index) const
{
    const std::string object = ObjectName(name, index);
    for (const auto& [objectName, action] : actions_)
        if (objectName == object)
            return action;
    return nullptr;
}

QMenu* frmMain::Menu(std::string_view objectName) const
{
    for (const auto& [name, menu] : menus_)
        if (name == objectName)
            return menu;
    return nullptr;
}

void frmMain::SyncMenus()
{
    for (const ControlText& control : MainWindowControls()) {
        if (control.kind != ControlKind::Menu)
            continue;
        QAction* action = MenuAction(control.name, control.index);
        if (!action || !options_.menus.Has(control.name, control.index))
            continue;
        const MenuItemState& state = options_.menus.Item(control.name, control.index);
        if (action->isCheckable())
            action->setChecked(state.checked);
        action->setEnabled(state.enabled);
        action->setVisible(state.visible);
        if (CaptionFromModel(control.name) && control.role != MenuRole::Separator)
            action->setText(QString::fromStdString(state.caption));
    }
}

void frmMain::SetMenuEnabled(std::string_view name, int index, bool enabled)
{
    options_.menus.Item(name, index).enabled = enabled;
    SyncMenus();
}

void frmMain::SetMenuVisible(std::string_view name, int index, bool visible)
{
    options_.menus.Item(name, index).visible = visible;
    SyncMenus();
}

void frmMain::MenuTriggered(std::string_view name, int index)
{
    if (name == mnFile)
        mnFile_Click(index);
    else if (name == mnRes)
        mnRes_Click(index);
    else if (name == mnLine)
        mnLine_Click(index);
    else if (name == mnChart)
        mnChart_Click(index);
    else if (name == mnuMin)
        mnuMin_Click(index);
    else if (name == mnuMax)
        mnuMax_Click(index);
    else if (name == mnLogger)
        mnLogger_Click(index);
    else if (name == mnTimer)
        mnTimer_Click(index);
    else if (name == mnHour)
        mnHour_Click(index);
    else if (name == mnOptions)
        mnOptions_Click(index);
    else if (name == mnLang)
        mnLang_Click(index);
    else if (name == mnWin)
        mnWin_Click(index);
    else if (name == mnHelp)
        mnHelp_Click(index);
    SyncMenus();  // Qt has flipped the tick of the clicked item; the model decides
}

void frmMain::RadioTick(std::string_view name, int index)
{
    options_.menus.UncheckAll(name);
    options_.menus.SetChecked(name, index, true);
    SyncMenus();
}

// ------------------------------------------------------------- File, Chart

void frmMain::mnFile_Click(int index)
{
    ChartCommands* chart = ActiveChartCommands();
    switch (index) {
    case 0: NewPlot(); break;
    case 1:
        if (QMdiSubWindow* active = ActiveChart())
            active->close();
        break;
    case 12: if (chart) chart->SaveImage(); break;
    case 13: if (chart) chart->CopyImage(); break;
    case 21: if (chart) chart->ChartPrint(); break;
    case 22:
    case 23: options_.menus.SetChecked(mnFile, index, !options_.menus.Checked(mnFile, index)); break;
    case 101: close(); break;
    default: break;
    }
}

void frmMain::mnRes_Click(int index)
{
    RadioTick(mnRes, index);
}

void frmMain::mnLine_Click(int index)
{
    RadioTick(mnLine, index);
}

void frmMain::ChartTick(int index)
{
    options_.menus.SetChecked(mnChart, index, !options_.menus.Checked(mnChart, index));
}

void frmMain::mnChart_Click(int index)
{
    switch (index) {
    case 1: case 22: case 23: case 25: case 26: case 27:
        ChartTick(index);
        SyncMenus();
        Redraw();
        break;
    case 11: SetUnit(false); break;
    case 12: SetUnit(true); break;
    case 35: ChartTick(index); break;
    case 81: if (hooks_.ShowOffsets) hooks_.ShowOffsets(); break;
    case 101: Redraw(); break;
    default: break;
    }
}

void frmMain::SetUnit(bool fahrenheit)
{
    const int clicked = fahrenheit ? 12 : 11;
    const int other = fahrenheit ? 11 : 12;
    if (!options_.menus.Checked(mnChart, clicked)) {
        options_.menus.SetChecked(mnChart, clicked, true);
        options_.menus.SetChecked(mnChart, other, false);
    }
    const UnitDefaults limits = fahrenheit ? kFahrenheit : kCelsius;
    SetTempMnu(limits.min, limits.max);
    if (ChartCount() > 0) {
        if (ChartCommands* chart = ActiveChartCommands())
            fahrenheit ? chart->SetTempF(true) : chart->SetTempC(true);
    }
}

void frmMain::SetLimit(bool maximum, int index)
{
    const std::string_view name = maximum ? mnuMax : mnuMin;
    RadioTick(name, index);
    const std::int16_t value = vb::CInt(vb::Val(options_.menus.Item(name, index).caption));
    PublicVars& limits = options_.PublicVar;
    // An unchosen partner (below -99) takes the unit's default first: the
    // pick must leave a range, or both limits would read as unchosen and the
    // pick would be lost.
    const UnitDefaults unit = options_.menus.Checked(mnChart, 12) ? kFahrenheit : kCelsius;
    if (maximum) {
        if (limits.YMin < -99)
            limits.YMin = unit.min;
        limits.YMax = value;
        if (limits.YMax <= limits.YMin)
            limits.YMax = static_cast<std::int16_t>(limits.YMin + 10);
    } else {
        if (limits.YMax < -99)
            limits.YMax = unit.max;
        limits.YMin = value;
        if (limits.YMin >= limits.YMax)
            limits.YMin = static_cast<std::int16_t>(limits.YMax - 10);
    }
    if (ChartCount() > 0) {
        SetTempMnu(limits.YMin, limits.YMax);
        Redraw();
    }
}

void frmMain::mnuMin_Click(int index)
{
    SetLimit(false, index);
}

void frmMain::mnuMax_Click(int index)
{
    SetLimit(true, index);
}

void frmMain::SetTempMnu(std::int16_t min, std::int16_t max)
{
    shell::SetTempMnu(options_, min, max);
    SyncMenus();
}

// ----------------------------------------------------------------- Logger

void frmMain::mnLogger_Click(int index)
{
    MenuModel& menus = options_.menus;
    const auto toggle = [&menus](int item) { menus.SetChecked(mnLogger, item, !menus.Checked(mnLogger, item)); };
    switch (index) {
    case 11: case 13: case 21: toggle(index); break;
    case 12: {
        toggle(12);
        if (isVisible() && menus.Checked(mnLogger, 12)) {
            const StringLists& texts = Strings();
            const QString text = QString::fromStdString(MsgCL(texts[strMsg::ConfirmAutoStart])) + QStringLiteral("  ");
            const QString title = QString::fromStdString(AlertTitle(texts, strMsg::Attention));
            using namespace platform::MsgStyle;
            if (platform::ui().MsgBox(text, YesNo | Exclamation | DefaultButton2, title) == platform::MsgResult::No)
                menus.SetChecked(mnLogger, 12, false);
        }
        break;
    }
    case 22: if (hooks_.ShowCsvOptions) hooks_.ShowCsvOptions(); break;
    case 31:
        toggle(31);
        options_.QBshown = !menus.Checked(mnLogger, 31);
        SyncMenus();
        QBset();
        break;
    case 32:
        toggle(32);
        menus.Item(mnLogger, 31).enabled = !menus.Checked(mnLogger, 32);
        menus.SetChecked(mnLogger, 31, !options_.QBshown);
        quickBar_->pQB(0)->hide();
        quickBar_->pQB(1)->hide();
        SyncMenus();
        QBset();
        break;
    case 41: logger_->Rez500().mnLogger41_Click(); break;
    default: break;
    }
}

// ------------------------------------------------------------- Timer, hour

void frmMain::mnTimer_Click(int index)
{
    MenuModel& menus = options_.menus;
    if (index == 11 || index == 12 || index == 13) {
        for (int period : {11, 12, 13})
            menus.SetChecked(mnTimer, period, period == index);
        SyncMenus();
        if (index == 13) {
            // A monthly read-out needs the 5-minute interval to last a month.
            options_.interval128 = 5;
            logger_->Rez128().ShowChoices();
        }
        scheduler_->SetTimerNext();
    } else if (index == 0) {
        const bool ticked = !TimerOn(options_);
        options_.timerTickHidden = false;
        menus.SetChecked(mnTimer, 0, ticked);
        SyncMenus();
        if (!ticked)
            return;
        // The next date always comes from the choice made now: a date stored
        // long ago would read a recording logger out at once.
        scheduler_->SetTimerNext();
        logger::Rez128Control& rez128 = logger_->Rez128();
        // While a read-out is under way or its restart pending, the
        // scheduler starts the logger itself.
        if (rez128.StartOffered() && !scheduler_->Busy()) {
            rez128.cbStart_Click();
            if (rez128.StartOffered())  // the logger was not started
                menus.SetChecked(mnTimer, 0, false);
        }
    }
}

void frmMain::mnHour_Click(int index)
{
    RadioTick(mnHour, index);
    ShowTimerHour();
    scheduler_->SetTimerNext();
}

// -------------------------------------------------- Options, Window, Help

void frmMain::mnOptions_Click(int index)
{
    MenuModel& menus = options_.menus;
    if (index == 5) {
        const bool modern = !menus.Checked(mnOptions, 5);
        menus.SetChecked(mnOptions, 5, modern);
        if (const platform::IoResult saved = settings_.Save("WinGUIstyles", modern ? "1" : "0"); !saved)
            std::fprintf(stderr, "varomet: the window style was not stored: %s\n", saved.error.c_str());
        mCommonControls::SetVisualStyles(modern, true);
    } else if (index == 10) {
        const bool check = !menus.Checked(mnOptions, 10);
        menus.SetChecked(mnOptions, 10, check);
        if (check) {
            settings_.Save(setting::UpdateLast, "0");
            if (hooks_.CheckForUpdate)
                hooks_.CheckForUpdate();
        }
    }
}

void frmMain::mnLang_Click(int index)
{
    options_.menus.UncheckAll(mnLang);
    languages_.SetLang(options_.menus.Item(mnLang, index).caption);
    SyncMenus();
    // Captions of another length: the side bar takes the width they need.
    MeasureSideBar();
    QBset();
    // The connected logger's texts are shown again in the new language.
    logger_->RefreshStatus();
    // Every open chart takes the new texts; the active one is redrawn.
    for (QMdiSubWindow* window : chartArea_->subWindowList())
        if (auto* chart = dynamic_cast<ChartCommands*>(window->widget()))
            chart->Relabel();
    Redraw();
    ShowPcClock(time_.clock->Now());
}

void frmMain::mnWin_Click(int index)
{
    if (index == 0)
        chartArea_->CascadeInside();
}

void frmMain::mnHelp_Click(int index)
{
    if (index == 100 && hooks_.ShowAbout)
        hooks_.ShowAbout();
}

void frmMain::UpdateWindowMenu()
{
    SetMenuEnabled(mnuWindow, kNoIndex, ChartCount() > 0);
    SetMenuEnabled(mnFile, 1, ChartCount() > 0);  // Close
}

void frmMain::FillWindowMenu()
{
    QMenu* window = Menu(mnuWindow);
    for (QAction* old : windowListActions_) {
        window->removeAction(old);
        old->deleteLater();
    }
    windowListActions_.clear();
    const QList<QMdiSubWindow*> charts = chartArea_->subWindowList();
    if (charts.isEmpty())
        return;
    windowListActions_ << window->addSeparator();
    int number = 1;
    for (QMdiSubWindow* chart : charts) {
        QAction* item = window->addAction(QStringLiteral("&%1 %2").arg(number++).arg(chart->windowTitle()));
        item->setCheckable(true);
        item->setChecked(chart == chartArea_->currentSubWindow());
        connect(item, &QAction::triggered, this, [this, chart = QPointer<QMdiSubWindow>(chart)] {
            if (chart)
                chartArea_->setActiveSubWindow(chart);
        });
        windowListActions_ << item;
    }
}

} // namespace shell
