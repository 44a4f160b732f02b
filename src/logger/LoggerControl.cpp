/*
 * Turns the logger session's state and events into what the side bar shows, and gathers the
 * options each posted command needs. The constructor creates the panels and the three
 * sub-controls, then registers itself for the session's events, so every event finds the
 * sub-controls in place. `StateChanged` keeps a copy of the session's state in `shown_` and fans
 * it out: identity, state line, data folder, menus, the REZ 500 and REZ 128 panels and the
 * handles. The once-a-second poll reads `shown_` to choose between an automatic read-out and a
 * detection pass. `CommandStarted` takes a timer hold, and `CommandEnded` releases it.
 */
#include "logger/LoggerControl.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <cmath>
#include <utility>

#include "logger/DeviceIdControl.h"
#include "logger/Rez128Control.h"
#include "logger/Rez500Control.h"
#include "logger/SideBarWidgets.h"
#include "logger/WidgetColours.h"
#include "platform/Numbers.h"
#include "platform/Text.h"
#include "platform/qt/Regional.h"
#include "platform/qt/Ui.h"
#include "shell/MainHost.h"
#include "shell/MainOptions.h"
#include "shell/StringTables.h"

namespace logger {

namespace {

using namespace shell;

// Lamp colours, dark while idle.
constexpr std::uint32_t kLampInLit = 0x4080FF, kLampInDark = 0x204080;
constexpr std::uint32_t kLampOutLit = 0x40FF80, kLampOutDark = 0x208040;

// Only wraps the path in double quotes, so a name with blanks stands out in a message; quotes
// inside the path are not escaped.
std::string Quoted(const std::string& path)
{
    return "\"" + path + "\"";
}

// Why a device-ID list cannot be read, in the interface's language.
std::string UnreadableReason(const StringLists& texts, const ListUnreadable& list)
{
    // A list that is not a regular file wins over a broken link, and only when neither applies
    // does the system error give the reason.
    if (list.notRegular)
        return texts[strLabels::ReasonNotRegular];
    return list.brokenLink ? texts[strLabels::ReasonBrokenLink] : SystemReason(texts, list.error);
}

// A modal OK box; the caller waits until the person closes it.
void ShowAttention(const StringLists& texts, const std::string& text)
{
    platform::ui().MsgBox(Q(text), platform::MsgStyle::OkOnly | platform::MsgStyle::Exclamation,
                          Q(AlertTitle(texts, strMsg::Attention)));
}

} // namespace

// Derives the fill width as floor(scaleWidth * current / total), clamped before the cast to int.
// For example, scaleWidth 200, total 400 and current 150 give 75 pixels. With total below 1 the
// width stays 0 and the text stays empty.
PicBarStep PicBarCompute(int scaleWidth, std::int64_t total, std::int64_t current, int lastWidth)
{
    PicBarStep step;
    if (total >= 1) {
        const double width = std::floor(static_cast<double>(scaleWidth) * static_cast<double>(current) /
                                        static_cast<double>(total));
        step.width = static_cast<int>(std::clamp(width, -1.0e9, 1.0e9));
        const double percent = static_cast<double>(current * 100) / static_cast<double>(total);
        step.text = QString::fromStdString(vb::Format(percent, "#0")) + QLatin1Char('%');
    }
    // Only the width decides redraw; `PicBarPos` also compares the text.
    step.redraw = step.width != lastWidth;
    return step;
}

LoggerControl::LoggerControl(shell::MainHost& host, QWidget* sideBar, LoggerSession& session)
    : QObject(sideBar),
      frameInfo(new FrameInfo(sideBar)),
      frameData(new FrameData(sideBar)),
      frameControl(new FrameControl(sideBar)),
      frameControl5(new FrameControl5(sideBar)),
      frameDir(new FrameDir(sideBar)),
      frameBar(new FrameBar(sideBar)),
      host_(host),
      session_(session),
      region_(platform::SystemRegionalFormat())
{
    // Gives the object a name that can be looked up by that name.
    setObjectName(QStringLiteral("LoggerControl"));
    // The sub-controls receive this object and must exist before `SetEvents` and `ShowOptions`,
    // both of which reach them.
    deviceIds_ = new DeviceIdControl(*this, host_);
    rez128_ = new Rez128Control(*this, host_);
    rez500_ = new Rez500Control(*this, host_);
    // From here on, session events call into this object and use `rez128_` and `rez500_`.
    session_.SetEvents(this);
    ConnectDataFolder();
    ShowOptions();
}

// The data-folder controls edit the options; the folder's dialog and its
// opening are the main window's.
void LoggerControl::ConnectDataFolder()
{
    FrameDir& dir = *frameDir;
    // `textEdited` fires only for typing, not for `setText`, so `ShowDataFolder` writing the box
    // does not write the options back.
    connect(dir.tDir, &QLineEdit::textEdited, this,
            [this](const QString& text) { host_.Options().tDir = text.toStdString(); });
    connect(dir.ckDir, &QCheckBox::clicked, this, [this](bool ticked) { host_.Options().ckDir = ticked; });
    connect(dir.tDir, &DirField::doubleClicked, this, [this] { host_.OpenDataFolder(); });
    connect(dir.cbDir, &QPushButton::clicked, this, [this] { host_.ChooseDataFolder(); });
}

// Unhooks from the session first, so no event arrives while the sub-controls are being deleted.
LoggerControl::~LoggerControl()
{
    session_.SetEvents(nullptr);
    // Before the members they use are gone (Qt would delete them later).
    delete rez500_;
    delete rez128_;
    delete deviceIds_;
}

// Builds a fresh snapshot on each call, so a command sees the options as they are at the moment it
// is posted.
SessionOptions LoggerControl::CommandOptions() const
{
    const MainOptions& options = host_.Options();
    const StringLists& texts = host_.Texts();
    SessionOptions command;
    data::SaveDataRequest& save = command.save;
    save.DataFolder = host_.DataFolder().toStdString();
    save.DeviceFolder = options.ckDir;
    // The tick of item 21 of the logger menu decides the CSV export.
    save.ExportCsv = options.menus.Checked(menu::mnLogger, 21);
    save.Csv.CsvPreSuffix = options.PublicVar.CsvPreSuffix;
    save.Csv.CsvSeparator = options.PublicVar.CsvSeparator;
    save.Csv.CsvDecimalComma = options.PublicVar.CsvDecimalComma;
    // The CSV column titles in the interface's language: number, date, time, temperature,
    // humidity.
    save.Titles = {texts[strLabels::Number], texts[strLabels::Date], texts[strLabels::Time],
                   texts[strLabels::Temperature], texts[strLabels::Humidity]};
    save.FallbackFolder = host_.Files().ProgPath.toStdString() + "unsaved/";
    command.logPath = options.Ini.LogPath;
    command.issuanceFolder = options.Ini.IssuanceList;
    command.user = host_.CurrentUser().toStdString();
    command.deviceIds = {host_.Files().DatFile.toStdString(), host_.Files().IdFile.toStdString()};
    return command;
}

// ------------------------------------------------------- start-up and poll

void LoggerControl::ChkDRV()
{
    ChkREZ();
}

void LoggerControl::ChkREZ()
{
    // A pass or a command is under way: this second's pass is skipped.
    session_.ChkREZ(CommandOptions());
}

void LoggerControl::DetectionPass()
{
    // A read-out is considered only for a present REZ 128 whose automatic read-out is pending.
    // `AutoRead` may still decline, and then a detection pass runs instead.
    const bool due = shown_.kind == LoggerKind::Rez128 && shown_.present && shown_.autoReadPending;
    if (std::optional<AutoReadRequest> request = due ? rez128_->AutoRead() : std::nullopt) {
        request->leaveToScheduler = scheduler_.ReadoutFor();
        // The timers are held only when the session accepts the read-out. Either way, no detection
        // pass is posted this second.
        if (session_.ReadAuto(CommandOptions(), *request))
            CommandStarted();
        return;
    }
    ChkREZ();
}

void LoggerControl::CommandStarted()
{
    // The hold stays in force until `CommandEnded` releases it.
    commandHold_ = host_.HoldTimers();
}

void LoggerControl::ShowLoggerClock()
{
    FrameData& data = *frameData;
    // Only a connected REZ 500 shows a clock. Otherwise the labels are cleared only when they hold
    // text, which avoids touching them every second.
    if (!(shown_.kind == LoggerKind::Rez500 && shown_.connected)) {
        if (!data.lCurDate->text().isEmpty())
            data.lCurDate->clear();
        if (!data.lCurTime->text().isEmpty())
            data.lCurTime->clear();
        return;
    }
    const vb::OleDate clock = session_.LoggerClock();
    data.lCurDate->setText(SideBarDate(clock));
    data.lCurTime->setText(SideBarTime(clock));
}

QString LoggerControl::SavePointTip(const LoggerState& state) const
{
    return QStringLiteral(" ") + Q(host_.Texts()[strMsg::NextAvailable]) + QStringLiteral("  ") +
           SideBarDate(state.nextBlock) + QStringLiteral("  ") + SideBarTime(state.nextBlock) + QStringLiteral(" ");
}

void LoggerControl::SavePointTip()
{
    FrameData& data = *frameData;
    // The tip needs the save-point label to be visible and a logger to be present. Clearing looks
    // only at `lbSavePoint`'s tip, because all three labels always get the same tip.
    if (!data.lbSavePoint->isHidden() && shown_.present) {
        const QString tip = SavePointTip(shown_);
        for (QLabel* label : {data.lbSavePoint, data.lEndDate, data.lEndTime})
            label->setToolTip(tip);
    } else if (!data.lbSavePoint->toolTip().isEmpty()) {
        for (QLabel* label : {data.lbSavePoint, data.lEndDate, data.lEndTime})
            label->setToolTip({});
    }
}

void LoggerControl::CloseLoggers()
{
    session_.Stop();
}

// ---------------------------------------------------------------- the side bar

QString LoggerControl::SideBarDate(vb::OleDate date) const
{
    return QString::fromStdString(vb::FormatDate(date, host_.Texts()[shell::strFormat::DateFormat], region_));
}

QString LoggerControl::SideBarTime(vb::OleDate date) const
{
    return QString::fromStdString(vb::FormatDate(date, host_.Texts()[shell::strFormat::TimeFormat], region_));
}

void LoggerControl::SetState(const QString& text)
{
    frameData->lState->setText(text);
}

QString LoggerControl::State() const
{
    return frameData->lState->text();
}

void LoggerControl::ClearInfo()
{
    frameInfo->lManufacturer->clear();
    frameInfo->lDescription->clear();
    frameInfo->lDescription->setToolTip({});
    frameInfo->tSerial->clear();
    frameInfo->tDeviceID->clear();
    frameData->lCurDate->clear();
    frameData->lCurTime->clear();
    // Also darkens the transfer lamps, which does nothing while they are hidden.
    T5_OnComm(false, false);
}

void LoggerControl::ClearData()
{
    FrameData& data = *frameData;
    for (QLabel* label : {data.lStartDate, data.lStartTime, data.lEndDate, data.lEndTime, data.lCurDate,
                          data.lCurTime, data.lDays, data.lRecords, data.lPrz, data.lMode, data.lInterval})
        label->clear();
    data.lRecords->setToolTip({});
    data.lPrz->setToolTip({});
    // The bar's base takes the panel's window colour before it is emptied.
    QPalette bar = data.pPrz->palette();
    bar.setColor(QPalette::Base, data.palette().color(QPalette::Window));
    data.pPrz->setPalette(bar);
    data.pPrz->ClearBar();
    data.pPrz->setToolTip({});
    data.lDays->setToolTip({});
    data.lbRecords->setToolTip({});
    T5_OnComm(false, false);
}

void LoggerControl::PicBarInit()
{
    frameBar->PicBar->Init();
}

void LoggerControl::PicBarPos(std::int64_t total, std::int64_t current)
{
    const PicBarStep step = PicBarCompute(frameBar->PicBar->ScaleWidth(), total, current, PicBarLastPos);
    // An emptied bar also loses its text ("0%" of a download that failed).
    if (!step.redraw && step.text == PicBarLastText)
        return;
    frameBar->PicBar->Show(step.width, step.text);
    // Remembered for the next call's comparison.
    PicBarLastPos = step.width;
    PicBarLastText = step.text;
}

void LoggerControl::T5_OnComm(bool received, bool pending)
{
    // Hidden lamps keep their old colours; the next call after they are shown sets them.
    if (frameData->pData->isHidden())
        return;
    frameData->pBuf[0]->SetBackColor(ColorFromBgr(received ? kLampInLit : kLampInDark));
    frameData->pBuf[1]->SetBackColor(ColorFromBgr(pending ? kLampOutLit : kLampOutDark));
}

// ---------------------------------------------------------------- state

void LoggerControl::StateChanged(const LoggerState& state)
{
    // `shown_` is replaced before the helpers run, because they and the sub-controls read it.
    const bool wasPresent = shown_.present;
    shown_ = state;
    // Fields are cleared only when a logger went away, or when none is present and no serial is
    // known. Example: not present, not present before, serial "X": the fields are kept.
    if (!state.present && (wasPresent || state.serial.empty())) {
        ClearInfo();
        ClearData();
    }
    ShowIdentity(state);
    ShowStateLine(state);
    ShowDataFolder(state);
    ShowMenus(state);
    // The REZ 500 panel is updated only for a REZ 500; the REZ 128 panel gets every state.
    if (state.kind == LoggerKind::Rez500)
        rez500_->Show(state);
    rez128_->Show(state);
    // Before the first pass has looked, nothing is known about a logger.
    if (state.driversChecked || state.found || state.connected)
        ShowHandles(state.connected);
}

void LoggerControl::ShowIdentity(const LoggerState& state)
{
    FrameInfo& info = *frameInfo;
    // A found REZ 500 shows its identity even when it is not present; a REZ 128 must be present as
    // well.
    if (state.kind == LoggerKind::Rez500 && state.found) {
        info.lManufacturer->setText(Q(state.manufacturer));
        // A port that could not be opened has told nothing yet: no empty "()".
        QString description = Q(state.product);
        if (!state.portName.empty())
            description += QStringLiteral("  (") + Q(state.portName) + QStringLiteral(")");
        info.lDescription->setText(description);
        // A folded side bar keeps its panels folded away.
        ShowControlPanel(1, host_.QBshown());
        frameData->lbCurDate->show();
    }
    if (state.kind == LoggerKind::Rez128 && state.found && state.present) {
        info.lManufacturer->setText(Q(state.manufacturer));
        info.lDescription->setText(Q(state.product));
        ShowControlPanel(0, host_.QBshown());
        frameData->lbCurDate->hide();
        frameData->lbSavePoint->hide();
        frameData->lbEndDate->show();
    }
    // Each box is written only when its text differs, so unchanged text keeps its cursor.
    if (info.tSerial->text() != Q(state.serial))
        info.tSerial->setText(Q(state.serial));
    // The box the person types a new device ID into keeps what they type.
    if (!info.tDeviceID->hasFocus() && info.tDeviceID->text() != Q(state.deviceId))
        info.tDeviceID->setText(Q(state.deviceId));
    // The lamps panel appears only for a found REZ 500 that is connected or whose port is being
    // opened.
    frameData->pData->setVisible(state.kind == LoggerKind::Rez500 && state.found && (state.connected || state.line.item == strStates::Opening));
}

void LoggerControl::ShowStateLine(const LoggerState& state)
{
    if (!state.line.shown) {
        SetState({});
        return;
    }
    // Each '#' of the string-table text is replaced by the argument. Example: "Port #" with the
    // argument "COM3" becomes "Port COM3".
    SetState(Q(host_.Texts()[state.line.item]).replace(QLatin1Char('#'), Q(state.line.arg)));
}

void LoggerControl::ShowDataFolder(const LoggerState& state)
{
    FrameDir& dir = *frameDir;
    // During a save the box shows the folder actually being written to; otherwise it shows the
    // host's data folder.
    const QString shown = state.savingTo.empty() ? host_.DataFolder() : Q(state.savingTo);
    if (dir.tDir->text() != shown) {
        dir.tDir->setText(shown);
        // Puts the cursor at the start, so a long path shows its beginning.
        dir.tDir->home(false);
    }
    // While downloading, the folder controls cannot be changed.
    const bool idle = !state.downloading;
    dir.setEnabled(idle);
    dir.tDir->setEnabled(idle);
    dir.cbDir->setEnabled(idle);
    // The sub-folder option also needs a non-blank device ID and the option enabled.
    dir.ckDir->setEnabled(idle && !text::TrimBlanks(state.deviceId).empty() && host_.Options().ckDirEnabled);
}

void LoggerControl::ShowOptions()
{
    rez128_->ShowChoices();
    rez500_->ShowChoices();
    FrameDir& dir = *frameDir;
    const MainOptions& options = host_.Options();
    dir.ckDir->setChecked(options.ckDir);
    // A folder the INI file fixes is shown greyed.
    if (options.DataPathLocked) {
        QPalette grey = dir.tDir->palette();
        grey.setColor(QPalette::Base, grey.color(QPalette::Button));
        dir.tDir->setPalette(grey);
    }
    // Uses the last state shown, not the session's current one.
    ShowDataFolder(shown_);
}

// The read-out scheduler and the automatic read-out serve a connected
// REZ 128 only; the REZ 500's clock can be sent while it is connected. The
// tick of "Timer enabled" is kept between runs: it is hidden only when a
// detection pass has ended without a REZ 128 (not while the first one is
// still looking), and the schedule stays on meanwhile, so that a logger
// moved or a cable loose for a moment does not switch it off for good.
void LoggerControl::ShowMenus(const LoggerState& state)
{
    MenuModel& menus = host_.Options().menus;
    bool changed = false;
    // Writes only values that differ and records any change, so menus are synced once and only
    // when needed.
    const auto set = [&changed](bool& field, bool value) {
        if (field != value) {
            field = value;
            changed = true;
        }
    };
    const bool rez128 = state.kind == LoggerKind::Rez128 && state.connected;
    bool& tick = menus.Item(menu::mnTimer, 0).checked;
    bool& hidden = host_.Options().timerTickHidden;
    if (rez128) {
        set(menus.Item(menu::mnLogger, 41).enabled, false);
        set(tick, tick || std::exchange(hidden, false));
    } else if (state.passes > 0 && tick) {
        hidden = true;
        set(tick, false);
    }
    set(menus.Item(menu::mnuTimer).visible, rez128);
    set(menus.Item(menu::mnTimer, 0).enabled, rez128);
    set(menus.Item(menu::mnLogger, 11).enabled, rez128);
    set(menus.Item(menu::mnLogger, 12).enabled, rez128);
    if (changed)
        host_.SyncMenus();
    // The last logger type is 0 for a connected REZ 128 and 1 for a connected REZ 500, and is
    // written only when it differs.
    if (rez128 && host_.LastLoggerType() != 0)
        host_.SetLastLoggerType(0);
    if (state.kind == LoggerKind::Rez500 && state.connected && host_.LastLoggerType() != 1)
        host_.SetLastLoggerType(1);
}

// The handles of the side bar: with automatic hiding the bar itself shows
// whether a logger is connected, otherwise the handle does.
void LoggerControl::ShowHandles(bool connected)
{
    auto* sideBar = qobject_cast<QWidget*>(parent());
    // The handles are found by object name; a missing one is skipped.
    QWidget* idle = sideBar ? sideBar->findChild<QWidget*>(QStringLiteral("pQB_0")) : nullptr;
    QWidget* busy = sideBar ? sideBar->findChild<QWidget*>(QStringLiteral("pQB_1")) : nullptr;
    // With item 32 of the logger menu ticked, both handles hide and the side bar's shown flag
    // follows `connected`. `QBset` runs only when that flag changes.
    if (host_.Options().menus.Checked(menu::mnLogger, 32)) {
        for (QWidget* handle : {idle, busy})
            if (handle)
                handle->hide();
        if (host_.QBshown() != connected) {
            host_.SetQBshown(connected);
            host_.QBset();
        }
        return;
    }
    if (idle)
        idle->setVisible(!connected);
    if (busy)
        busy->setVisible(connected);
}

std::pair<std::int16_t, std::int16_t> LoggerControl::ImportOffsets() const
{
    if (!shown_.present)
        return {0, 0};
    return {shown_.tempOffset, shown_.humiOffset};
}

QString LoggerControl::ReplaceStateText(const QString& text)
{
    const QString before = State();
    SetState(text);
    return before;
}

void LoggerControl::EnableDownloadWith(bool state)
{
    // Example: `state` true while `cbStart` is disabled leaves the download disabled.
    frameControl->cbDownload->setEnabled(state && frameControl->cbStart->isEnabled());
}

void LoggerControl::RefreshStatus()
{
    // Redraws first, then shows the session's current state rather than `shown_`, so new texts
    // meet fresh data.
    rez128_->Redraw();
    StateChanged(session_.State());
}

// ---------------------------------------------------------------- events

void LoggerControl::Progress(std::int64_t total, std::int64_t current)
{
    PicBarPos(total, current);
}

void LoggerControl::Lamps(bool received, bool pending)
{
    T5_OnComm(received, pending);
}

void LoggerControl::Beep()
{
    platform::ui().Beep();
}

void LoggerControl::FileNotWritten(UnwrittenFile file, const std::string& reason)
{
    // Any file other than the device-ID list is reported as the issuance register.
    const strMsg::Item item =
        file == UnwrittenFile::DeviceIdList ? strMsg::DeviceIdListNotWritten : strMsg::IssuanceRegisterNotWritten;
    // A status-line note, not a box, so the work goes on without waiting.
    host_.SetStatusLine(Q(data::FillPlaceholders(host_.Texts()[item], {reason})));
}

void LoggerControl::ListDamaged(const std::string& list, const ListDamage& damage)
{
    // An empty error means the damaged list was kept as a copy: the message names the list, the
    // number kept and the copy. Otherwise it names the list and the error.
    const std::string text =
        damage.error.empty()
            ? MsgText(host_.Texts(), strMsg::DeviceIdListDamaged,
                      {Quoted(list), std::to_string(damage.kept), Quoted(damage.copy)})
            : MsgText(host_.Texts(), strMsg::DeviceIdListDamagedNotKept, {Quoted(list), damage.error});
    ShowAttention(host_.Texts(), text);
}

void LoggerControl::ListCannotBeRead(const ListUnreadable& list)
{
    const StringLists& texts = host_.Texts();
    ShowAttention(texts, MsgText(texts, strMsg::DeviceIdListUnreadable,
                                 {Quoted(list.file), UnreadableReason(texts, list)}));
}

void LoggerControl::ListNotChanged(const ListUnreadable& list)
{
    const StringLists& texts = host_.Texts();
    // Unlike `ListCannotBeRead`, this goes to the status line instead of a box.
    host_.SetStatusLine(Q(data::FillPlaceholders(texts[strMsg::DeviceIdListNotChanged],
                                                 {Quoted(list.file), UnreadableReason(texts, list)})));
}

void LoggerControl::CommandEnded()
{
    // Released on every end, even while a download is still running.
    commandHold_.Release();
    // While downloading, `DownloadSaved` and `DownloadFailed` finish the work.
    if (shown_.downloading)
        return;
    // Only a command that set the plot-busy flag gets its panel redrawn and the focus moved.
    if (host_.PlotBusy()) {
        host_.SetPlotBusy(false);
        host_.SetMousePointer(0);
        if (shown_.kind == LoggerKind::Rez128) {
            rez128_->Show(shown_);
            // Focus moves only while the window is in front, the side bar is shown and the button
            // is enabled.
            if (host_.IsForeground() && host_.QBshown() && frameControl->cbStart->isEnabled())
                frameControl->cbStart->setFocus();
            return;
        }
        // Any kind other than REZ 128 is redrawn as a REZ 500.
        rez500_->Show(shown_);
        if (host_.IsForeground() && frameControl5->cbDownload5->isEnabled())
            frameControl5->cbDownload5->setFocus();
    }
}

std::string LoggerControl::AskDeviceId(const std::string& serial)
{
    return deviceIds_->AskForId(serial);
}

std::optional<IssuanceData> LoggerControl::AskIssuance(const IssuanceData& preset)
{
    return rez128_->AskIssuance(preset);
}

void LoggerControl::Notice(Rez128Notice notice)
{
    rez128_->Tell(notice);
}

} // namespace logger
