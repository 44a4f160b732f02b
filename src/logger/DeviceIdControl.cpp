#include "logger/DeviceIdControl.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <cstdio>

#include "logger/LoggerControl.h"
#include "platform/Text.h"
#include "platform/qt/Ui.h"
#include "shell/MainHost.h"
#include "shell/StringTables.h"
#include "platform/qt/QtText.h"

namespace logger {

namespace {

using platform::Q;

std::string Trimmed(const QString& text)
{
    return text::TrimBlanks(text.toStdString());
}

} // namespace

DeviceIdControl::DeviceIdControl(LoggerControl& control, shell::MainHost& host)
    : QObject(&control), control_(control), host_(host)
{
    setObjectName(QStringLiteral("DeviceIdControl"));
    control_.frameInfo->tDeviceID->installEventFilter(this);
    control_.frameInfo->tSerial->installEventFilter(this);
}

DeviceIdList DeviceIdControl::List() const
{
    const shell::FrameFiles& files = host_.Files();
    return DeviceIdList(files.DatFile.toStdString(), files.IdFile.toStdString());
}

std::string DeviceIdControl::Serial() const
{
    return control_.Shown().serial;
}

void DeviceIdControl::Report(const platform::IoResult& result)
{
    if (result)
        return;
    std::fprintf(stderr, "varomet: the device-ID list was not written: %s\n", result.error.c_str());
    host_.SetStatusLine(QStringLiteral("The device-ID list could not be written: ") + Q(result.error));
}

// ---------------------------------------------------------------- look-up

DeviceIdAccess DeviceIdControl::Access() const
{
    // The list's files are named at start-up, before the first command
    // runs; the session's thread takes the names each time it needs the list.
    const shell::MainHost* host = &host_;
    const auto open = [host] {
        const shell::FrameFiles& files = host->Files();
        return DeviceIdList(files.DatFile.toStdString(), files.IdFile.toStdString());
    };
    const auto report = [](const platform::IoResult& result) -> std::optional<std::string> {
        if (result)
            return std::nullopt;
        std::fprintf(stderr, "varomet: the device-ID list was not written: %s\n", result.error.c_str());
        return result.error;
    };
    DeviceIdAccess access;
    access.lookUp = [open, report](const std::string& serial) -> std::optional<DeviceIdEntry> {
        DeviceIdList list = open();
        report(list.ConvertOldList());
        if (!list.HasList())
            return std::nullopt;
        std::optional<DeviceIdEntry> found;
        for (const DeviceIDRecord& record : list.Records()) {
            if (record.Matches(serial))
                found = DeviceIdEntry{record.DeviceIdText(), record.TempOffset, record.HumiOffset};
        }
        list.RemoveOldList();
        return found;
    };
    access.add = [open, report](const std::string& serial, const DeviceIdEntry& entry) {
        DeviceIdList list = open();
        DeviceIDRecord record = DeviceIDRecord::Make(serial, entry.deviceId);
        record.TempOffset = entry.tempOffset;
        record.HumiOffset = entry.humiOffset;
        return report(list.Append(record));
    };
    access.updateStart = [open, report](const std::string& serial, vb::OleDate start, int mode,
                                                   int interval) {
        return report(open()
                          .UpdateStart(serial, start, static_cast<std::uint8_t>(mode), static_cast<std::uint8_t>(interval)));
    };
    access.updateStop = [open, report](const std::string& serial, vb::OleDate stop) {
        return report(open().UpdateStop(serial, stop));
    };
    access.updateInterval = [open, report](const std::string& serial, int interval, float secondsPerReading) {
        return report(
            open().UpdateInterval(serial, static_cast<std::uint8_t>(interval), secondsPerReading));
    };
    access.readInterval = [open](const std::string& serial, int interval) {
        return open().ReadInterval(serial, interval);
    };
    return access;
}

std::string DeviceIdControl::AskForId(const std::string& serial) const
{
    const shell::StringLists& texts = host_.Texts();
    const std::string prompt =
        text::Replace(text::Replace(texts[shell::strMsg::UnregisteredLogger], "#", serial), "_", "\r\n");
    const std::string title = " " + texts[shell::strLabels::DeviceIdPrompt];
    return Trimmed(platform::ui().InputBox(Q(prompt), Q(title), QString()));
}

// ---------------------------------------------------------------- updates

void DeviceIdControl::NewKennung()
{
    const QString typed = control_.frameInfo->tDeviceID->text();
    if (typed == lastDeviceID_)
        return;
    lastDeviceID_ = typed;
    const std::string newId = Trimmed(typed);
    std::string stored;
    UpdateConnected([&](DeviceIDRecord& record) {
        record.SetDeviceId(newId.empty() ? record.DeviceIdText() : newId);
        stored = record.DeviceIdText();
    });
    // An emptied box keeps the stored ID.
    control_.Session().SetDeviceId(newId.empty() ? stored : newId);
    if (newId.empty())
        control_.frameInfo->tDeviceID->setText(Q(stored));
}

void DeviceIdControl::UpdateConnected(const std::function<void(DeviceIDRecord&)>& change)
{
    DeviceIdList list = List();
    if (!list.HasList())
        return;
    Report(list.Update(Serial(), change));
}

void DeviceIdControl::UpdateStart(vb::OleDate StartDate, std::uint8_t Mode, std::uint8_t Interval)
{
    UpdateConnected([&](DeviceIDRecord& record) {
        record.LastStart = StartDate;
        record.LastStop = 0;
        record.Mode = Mode;
        record.Interval = Interval;
    });
}

void DeviceIdControl::UpdateStop(vb::OleDate StopDate)
{
    UpdateConnected([&](DeviceIDRecord& record) { record.LastStop = StopDate; });
}

void DeviceIdControl::UpdateOffset(std::int16_t temp, std::int16_t humi)
{
    if (!control_.LoggerPresent())
        return;
    control_.Session().SetOffsets(temp, humi);
    UpdateConnected([&](DeviceIDRecord& record) {
        record.TempOffset = temp;
        record.HumiOffset = humi;
    });
}

void DeviceIdControl::UpdateInterval(std::uint8_t Interval, float SecPerReading)
{
    if (EndEstimated)
        return;
    UpdateConnected([&](DeviceIDRecord& record) {
        if (Interval == 1)
            record.SecPerReading1 = SecPerReading;
        else if (Interval == 5)
            record.SecPerReading5 = SecPerReading;
        record.Interval = Interval;
    });
}

float DeviceIdControl::ReadInterval(int Interval)
{
    float seconds = 0;
    const DeviceIdList list = List();
    for (const DeviceIDRecord& record : list.Records()) {
        if (!record.Matches(Serial()))
            continue;
        if (Interval == 1)
            seconds = record.SecPerReading1;
        else if (Interval == 5)
            seconds = record.SecPerReading5;
    }
    return seconds == 0 ? 60.0F * static_cast<float>(Interval) : seconds;
}

// ---------------------------------------------------------------- the boxes

void DeviceIdControl::tDeviceID_GotFocus()
{
    QLineEdit* box = control_.frameInfo->tDeviceID;
    box->deselect();
    box->setCursorPosition(static_cast<int>(box->text().size()));
    lastDeviceID_ = box->text();
}

void DeviceIdControl::tDeviceID_LostFocus()
{
    NewKennung();
}

bool DeviceIdControl::tDeviceID_KeyPress(int key)
{
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    NewKennung();
    return true;
}

void DeviceIdControl::tSerial_GotFocus()
{
    control_.frameInfo->tSerial->selectAll();
}

bool DeviceIdControl::eventFilter(QObject* watched, QEvent* event)
{
    const bool idBox = watched == control_.frameInfo->tDeviceID;
    switch (event->type()) {
    case QEvent::FocusIn:
        // After the box's own handling, which may select all on a Tab focus.
        if (idBox)
            QTimer::singleShot(0, this, &DeviceIdControl::tDeviceID_GotFocus);
        else if (watched == control_.frameInfo->tSerial)
            QTimer::singleShot(0, this, &DeviceIdControl::tSerial_GotFocus);
        break;
    case QEvent::FocusOut:
        if (idBox)
            tDeviceID_LostFocus();
        break;
    case QEvent::KeyPress:
        if (idBox && tDeviceID_KeyPress(static_cast<QKeyEvent*>(event)->key()))
            return true;
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace logger
