// The window side of saving a download: where the files went when the data
// folder could not take them, a CSV file that could not be written, the
// note for a single reading, the chart opened on the new file, a download
// that saved nothing (and why), and the question when nothing could be
// saved: try again, choose another folder, or leave the readings in the
// logger.

#include <QLineEdit>

#include "logger/LoggerControl.h"
#include "logger/WidgetColours.h"
#include "platform/qt/Ui.h"
#include "shell/ControlTexts.h"
#include "shell/MainHost.h"
#include "shell/MainOptions.h"
#include "shell/StringTables.h"

namespace logger {

namespace {

using namespace shell;

QString Title(MainHost& host, strMsg::Item item)
{
    return Q(AlertTitle(host.Texts(), item));
}

void TellFallback(MainHost& host, const data::SavedDownload& saved)
{
    const std::string text = MsgText(host.Texts(), strMsg::DataFolderNotWritten, {saved.DataFolderError, saved.Folder});
    platform::ui().MsgBox(Q(text), platform::MsgStyle::OkOnly | platform::MsgStyle::Exclamation,
                          Title(host, strMsg::Attention));
}

void TellCsvFailed(MainHost& host, const data::SavedDownload& saved)
{
    const std::string text = MsgText(host.Texts(), strMsg::CsvNotWritten, {saved.RezFile, saved.CsvError});
    platform::ui().MsgBox(Q(text), platform::MsgStyle::OkOnly | platform::MsgStyle::Exclamation,
                          Title(host, strMsg::Attention));
}

const QString kDownloadFailure = QStringLiteral("DownloadFailure");

} // namespace

void LoggerControl::DownloadSaved(const SavedDownloadEvent& event)
{
    // An earlier failure is over: its message goes.
    platform::CloseNoticeBox(kDownloadFailure, BoxOwner());
    const data::SavedDownload& saved = event.saved;
    if (saved.InFallbackFolder)
        TellFallback(host_, saved);
    if (!saved.CsvError.empty())
        TellCsvFailed(host_, saved);
    if (event.readings < 2) {
        const QString note = Q(MsgCL(host_.Texts()[strMsg::ChartsNeedValues]));
        platform::ui().MsgBox(QStringLiteral("  ") + note + QStringLiteral("  "),
                              platform::MsgStyle::Exclamation, Q(" " + host_.Texts()[strMsg::Note] + ":"));
        return;
    }
    if (host_.Options().menus.Checked(menu::mnLogger, 13)) {
        SetState(Q(host_.Texts()[strStates::LoadChart]));
        host_.OpenChart(Q(saved.RezFile), ChartOpenPolicy::Status);
        ShowStateLine(session_.State());
    }
}

// Nothing is saved. A logger that went away or fell silent may be plugged
// in again and read out while nobody is at the machine: its message does
// not hold the window and goes when a later download is saved.
void LoggerControl::DownloadFailed(DownloadFailure failure)
{
    host_.SetMousePointer(0);
    const StringLists& texts = host_.Texts();
    if (failure == DownloadFailure::NoReadings) {
        platform::ui().MsgBox(Q(MsgCL(texts[strMsg::NoReadingsToDownload])),
                              platform::MsgStyle::OkOnly | platform::MsgStyle::Exclamation,
                              Title(host_, strMsg::Attention));
        return;
    }
    const strMsg::Item item =
        failure == DownloadFailure::PulledOut ? strMsg::DownloadPulledOut : strMsg::DownloadSilent;
    platform::OpenNoticeBox(kDownloadFailure, Q(MsgCL(texts[item])),
                            platform::MsgStyle::OkOnly | platform::MsgStyle::Exclamation, Title(host_, strMsg::Error),
                            BoxOwner());
}

QWidget* LoggerControl::BoxOwner() const
{
    auto* sideBar = qobject_cast<QWidget*>(parent());
    return sideBar ? sideBar->window() : nullptr;
}

SaveRetry LoggerControl::AskSaveRetry(const data::DataError& error)
{
    const QString text = Q(MsgText(host_.Texts(), strMsg::ReadingsNotSaved, {error.detail}));
    for (;;) {
        const int answer = platform::ui().MsgBox(
            text, platform::MsgStyle::YesNoCancel | platform::MsgStyle::Critical, Title(host_, strMsg::Error));
        if (answer == platform::MsgResult::Yes)
            return {SaveRetry::Choice::Retry, {}};
        if (answer != platform::MsgResult::No)
            return {SaveRetry::Choice::GiveUp, {}};
        const QString folder =
            platform::ui().FolderName(Q(host_.Texts()[strLabels::SaveReadingsIn]), host_.DataFolder());
        if (!folder.isEmpty())
            return {SaveRetry::Choice::OtherFolder, folder.toStdString()};
    }
}

} // namespace logger
