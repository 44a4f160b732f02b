/*
 * Connects the logger's device ID and serial boxes to the session through an event filter. Focus
 * and key events on the two boxes reach eventFilter, which routes them to the focus and Enter
 * handlers. When editing ends, by focus loss or Enter, a changed, nonblank ID is stored for the
 * shown serial. Offsets are passed on only while a logger is present.
 */
#include "logger/DeviceIdControl.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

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
    // Installing the filter here lets eventFilter see the boxes' events before the boxes do.
    control_.frameInfo->tDeviceID->installEventFilter(this);
    control_.frameInfo->tSerial->installEventFilter(this);
}

// ---------------------------------------------------------------- the person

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
    QLineEdit* box = control_.frameInfo->tDeviceID;
    const QString typed = box->text();
    // Both focus loss and Enter end up here, and this value is updated before anything is sent. So
    // an Enter followed by focus loss sends the ID only once.
    if (typed == lastDeviceID_)
        return;
    lastDeviceID_ = typed;
    if (!control_.LoggerPresent())
        return;
    const std::string newId = Trimmed(typed);
    // A blank entry is not stored; the box gets back the shown ID.
    if (newId.empty()) {
        box->setText(Q(control_.Shown().deviceId));
        return;
    }
    control_.Session().SetDeviceId(control_.CommandOptions().deviceIds, control_.Shown().serial, newId);
}

void DeviceIdControl::UpdateOffset(std::int16_t temp, std::int16_t humi)
{
    if (control_.LoggerPresent())
        control_.Session().SetOffsets(control_.CommandOptions().deviceIds, control_.Shown().serial, temp, humi);
}

// ---------------------------------------------------------------- the boxes

void DeviceIdControl::tDeviceID_GotFocus()
{
    QLineEdit* box = control_.frameInfo->tDeviceID;
    box->deselect();
    // Puts the cursor at the end, with nothing selected, and remembers the text to compare
    // against.
    box->setCursorPosition(static_cast<int>(box->text().size()));
    lastDeviceID_ = box->text();
}

void DeviceIdControl::tDeviceID_LostFocus()
{
    NewKennung();
}

bool DeviceIdControl::tDeviceID_KeyPress(int key)
{
    // Only Return and Enter are handled; true tells the filter to swallow the key.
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
    // All other events, and unhandled keys, go on to the box as usual.
    return QObject::eventFilter(watched, event);
}

} // namespace logger
