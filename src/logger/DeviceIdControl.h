#pragma once
// The device-ID list as the main window uses it: looking up the logger in
// the side bar (its serial in `tSerial`), asking for a device ID when the
// logger is new, renaming it from the `tDeviceID` box, and keeping its
// offsets, last start and stop, mode, interval and measured seconds per
// reading up to date. The connected logger's offsets come from here.
//
// A list that cannot be written never stops the detection: the device ID
// stays shown for the session and the status line says what went wrong.

#include <QObject>
#include <cstdint>
#include <functional>
#include <string_view>

#include "logger/DeviceIdList.h"
#include "platform/Dates.h"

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

    // Converts the old text list once, looks the connected serial up, shows
    // its device ID and takes its offsets; a logger not in the list gets an
    // ID from the user (the serial when none is given) and a new record.
    void ChkDeviceID();
    // Stores the text of `tDeviceID` as the connected logger's device ID
    // (when it changed since the box got the focus; an emptied box keeps
    // the stored ID).
    void NewKennung();
    // After a REZ 128 start: last start, no stop, mode and interval.
    void UpdateStart(vb::OleDate StartDate, std::uint8_t Mode, std::uint8_t Interval);
    // After a REZ 128 stop.
    void UpdateStop(vb::OleDate StopDate);
    // The main window's offsets, while a logger is connected.
    void UpdateOffset();
    // After a REZ 128 download: the measured seconds per reading of the
    // interval (unless the end of the recording was only estimated).
    void UpdateInterval(std::uint8_t Interval, float SecPerReading);
    // Seconds per reading to assume for an interval in minutes: the last
    // measured value, else 60 times the interval.
    float ReadInterval(int Interval);

    // The key and focus handlers of the two boxes.
    void tDeviceID_GotFocus();
    void tDeviceID_LostFocus();
    // Enter confirms the box (and is swallowed); true when it was Enter.
    bool tDeviceID_KeyPress(int key);
    void tSerial_GotFocus();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DeviceIdList List() const;
    std::string Serial() const;
    std::string AskForId() const;
    void UpdateConnected(const std::function<void(DeviceIDRecord&)>& change);
    void Report(const platform::IoResult& result);

    LoggerControl& control_;
    shell::MainHost& host_;
};

} // namespace logger
