// The window side of saving a download: the status texts, the folder shown
// while the files are written, the progress, where the files went when the
// data folder could not take them, the note for a single reading and the
// chart opened on the new file. A download is never lost for a folder that
// cannot be written: the files go to the program's "unsaved" folder, and
// when even that fails the user may try again.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include "data/SaveData.h"
#include "logger/LoggerControl.h"
#include "logger/ProgressThrottle.h"
#include "logger/WidgetColours.h"
#include "platform/Text.h"
#include "platform/qt/Ui.h"
#include "shell/ControlTexts.h"
#include "shell/MainHost.h"
#include "shell/MainOptions.h"
#include "shell/StringTables.h"

namespace logger {

namespace {

using namespace shell;

// Shown in every language, as the program always has.
constexpr char kSingleReadingNote[] =
    "Diagramm kann nicht automatisch angezeigt werden.|Es m\u00fcssen mehr als 1 Messwerte vorhanden sein!";

data::SaveDataRequest BuildRequest(const LoggerControl& control, MainHost& host)
{
    const MainOptions& options = host.Options();
    const StringLists& texts = host.Texts();
    data::SaveDataRequest request;
    request.DataFolder = control.frameDir->tDir->text().toStdString();
    request.DeviceFolder = control.frameDir->ckDir->isChecked();
    request.Serial = text::TrimBlanks(control.frameInfo->tSerial->text().toStdString());
    request.DeviceID = text::TrimBlanks(control.frameInfo->tDeviceID->text().toStdString());
    request.LoggerMode = control.LoggerMode;
    request.TempOffset = control.TempOffset;
    request.HumiOffset = control.HumiOffset;
    request.ExportCsv = options.menus.Checked(menu::mnLogger, 21);
    request.Csv.CsvPreSuffix = options.PublicVar.CsvPreSuffix;
    request.Csv.CsvSeparator = options.PublicVar.CsvSeparator;
    request.Csv.CsvDecimalComma = options.PublicVar.CsvDecimalComma;
    request.Titles = {texts[strLabels::Number], texts[strLabels::Date], texts[strLabels::Time],
                      texts[strLabels::Temperature], texts[strLabels::Humidity]};
    request.FallbackFolder = host.Files().ProgPath.toStdString() + "unsaved/";
    return request;
}

QString Title(MainHost& host, strMsg::Item item)
{
    return Q(" " + host.Texts()[item] + " !!!");
}

// True when the user wants to try once more.
bool AskToRetry(MainHost& host, const data::DataError& error)
{
    const QString text = QStringLiteral("The downloaded readings could not be saved:\n\n") + Q(error.detail) +
                         QStringLiteral("\n\nThey are kept until you cancel. Free some space or choose "
                                        "another data folder, then try again.");
    return platform::ui().MsgBox(text, platform::MsgStyle::RetryCancel | platform::MsgStyle::Critical,
                                 Title(host, strMsg::Error)) == platform::MsgResult::Retry;
}

void TellFallback(MainHost& host, const data::SavedDownload& saved)
{
    const QString text = QStringLiteral("The data folder could not be written:\n") + Q(saved.DataFolderError) +
                         QStringLiteral("\n\nThe readings were saved in\n") + Q(saved.Folder);
    platform::ui().MsgBox(text, platform::MsgStyle::OkOnly | platform::MsgStyle::Exclamation,
                          Title(host, strMsg::Attention));
}

} // namespace

bool LoggerControl::SaveData(const data::DownloadSeries& series)
{
    if (series.DatCount() == 0)
        return false;
    SetState(Q(host_.Texts()[strStates::Writing]));
    const QString typedFolder = frameDir->tDir->text();
    const data::SaveDataRequest request = BuildRequest(*this, host_);
    frameDir->tDir->setText(Q(data::DownloadFolder(request)));
    frameDir->tDir->home(false);
    frameDir->tDir->repaint();

    std::optional<data::SavedDownload> saved;
    for (;;) {
        ProgressThrottle throttle(*host_.Time().clock);
        const auto progress = [&](std::size_t done, std::size_t total) {
            if (!throttle.Due())
                return;
            PicBarPos(static_cast<std::int64_t>(total), static_cast<std::int64_t>(done));
            host_.Time().pump->DoEvents();
        };
        data::Result<data::SavedDownload> result = data::SaveData(series, request, region_, progress);
        PicBarPos(0, 0);
        if (result) {
            saved = std::move(result.value());
            break;
        }
        if (!AskToRetry(host_, result.error()))
            break;
    }
    if (saved && saved->InFallbackFolder)
        TellFallback(host_, *saved);
    if (saved && series.DatCount() < 2) {
        platform::ui().MsgBox(QStringLiteral("  ") + Q(MsgCL(kSingleReadingNote)) + QStringLiteral("  "),
                              platform::MsgStyle::Exclamation, Q(" " + host_.Texts()[strMsg::Note] + ":"));
    } else if (saved) {
        SetState(Q(host_.Texts()[strStates::LoadChart]));
        if (host_.Options().menus.Checked(menu::mnLogger, 13))
            host_.OpenChart(Q(saved->RezFile), ChartOpenPolicy::Status);
    }
    frameDir->tDir->setText(typedFolder);
    frameDir->tDir->home(false);
    SetState({});
    return saved.has_value();
}

} // namespace logger
