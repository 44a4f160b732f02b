#pragma once
// The device-ID boxes of the side bar: asking the person for the device ID
// of a logger the session does not know, renaming the connected logger from
// the `tDeviceID` box and handing it new offsets. The device-ID list itself
// belongs to the logger session, which alone reads and writes it on its
// device thread; this side shows the session's copy and posts changes.

#include <QObject>
#include <cstdint>
#include <string>

namespace shell {
class MainHost;
}

namespace logger {

class LoggerControl;

class DeviceIdControl final : public QObject {
    Q_OBJECT
public:
    // Takes over the key and focus events of `tDeviceID` and `tSerial`.
    DeviceIdControl(LoggerControl& control, shell::MainHost& host);

    // Asks the person for the device ID of a logger that is not in the list
    // (the serial when none is given).
    std::string AskForId(const std::string& serial) const;
    // Gives the connected logger the text of `tDeviceID` as its device ID
    // (when it changed since the box got the focus; an emptied box shows
    // the ID the logger has).
    void NewKennung();
    // New offsets of the connected logger.
    void UpdateOffset(std::int16_t temp, std::int16_t humi);

    // The key and focus handlers of the two boxes.
    void tDeviceID_GotFocus();
    void tDeviceID_LostFocus();
    // Enter confirms the box (and is swallowed); true when it was Enter.
    bool tDeviceID_KeyPress(int key);
    void tSerial_GotFocus();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    LoggerControl& control_;
    shell::MainHost& host_;
    QString lastDeviceID_;  // the box's text when it got the focus
};

} // namespace logger
