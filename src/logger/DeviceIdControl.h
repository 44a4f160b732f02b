#pragma once
// The device-ID list as the main window uses it: the look-up and the new
// entries the logger session makes when a logger connects (on its device
// thread, through Access()), asking the person for a device ID when the
// logger is new, renaming it from the `tDeviceID` box, and keeping its
// offsets, last start and stop, mode, interval and measured seconds per
// reading up to date. The connected logger is the session's.
//
// A list that cannot be written never stops the detection: the device ID
// stays shown for the session and the status line says what went wrong.

#include <QObject>
#include <cstdint>
#include <functional>
#include <string_view>

#include "logger/DeviceIdList.h"
#include "logger/core/LoggerSession.h"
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

    // The list for the session: the look-up converts the old text list once
    // and finds the serial's entry; a new logger gets a record. Safe to call
    // from the session's device thread (files only).
    DeviceIdAccess Access() const;
    // Asks the person for the device ID of a logger that is not in the list
    // (the serial when none is given).
    std::string AskForId(const std::string& serial) const;
    // Stores the text of `tDeviceID` as the connected logger's device ID
    // (when it changed since the box got the focus; an emptied box keeps
    // the stored ID).
    void NewKennung();
    // After a REZ 128 start: last start, no stop, mode and interval.
    void UpdateStart(vb::OleDate StartDate, std::uint8_t Mode, std::uint8_t Interval);
    // After a REZ 128 stop.
    void UpdateStop(vb::OleDate StopDate);
    // New offsets of the connected logger: the session's and the list's.
    void UpdateOffset(std::int16_t temp, std::int16_t humi);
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
    void UpdateConnected(const std::function<void(DeviceIDRecord&)>& change);
    void Report(const platform::IoResult& result);

    LoggerControl& control_;
    shell::MainHost& host_;
    QString lastDeviceID_;  // the box's text when it got the focus

public:
    // The REZ 128's end of recording was only estimated (its measured
    // seconds per reading are not stored then).
    bool EndEstimated = false;
};

} // namespace logger
