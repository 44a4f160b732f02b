#pragma once
// The REZ 500's side-bar panel: its status read-out, the memory bar, the
// enabled states and colours of its controls, the recording-time labels of
// the chosen options (Rez500Status.cpp), and its commands: interval, mode,
// clock, clearing the memory and the download (Rez500Commands.cpp). It shows
// the logger session's state and posts commands to it.

#include <QObject>
#include <cstdint>

#include "logger/core/LoggerState.h"

class QRadioButton;
class QWidget;

namespace shell {
class MainHost;
struct MainOptions;
}

namespace logger {

class LoggerControl;
struct Rez500Estimate;
class LoggerSession;

// The REZ 500's interval code (0, 1, 2) in seconds (10, 60, 300); 0 for
// any other code.
int Rez500IntervalSeconds(int code);
// The logger's interval and mode, as last read, become the options.
void TakeLoggersOptions(shell::MainOptions& options, const LoggerState& state);

class Rez500Control final : public QObject {
    Q_OBJECT
public:
    Rez500Control(LoggerControl& control, shell::MainHost& host);

    // --- status (Rez500Status.cpp) ---------------------------------------------
    // Shows the session's state of a REZ 500.
    void Show(const LoggerState& state);
    // Enables or disables the panel's controls (never the clear and the
    // settings while the logger records).
    void Enable5(bool state);
    // The interval and mode as the options model holds them (the logger's
    // own once it has been read), and the labels they give.
    void ShowChoices();
    // The recording-time and battery labels for the chosen options, while
    // a REZ 500 is connected; empty without one.
    void DauerRefresh5();

    // --- commands (Rez500Commands.cpp) ----------------------------------------
    void opInterval10_Click();
    void opInterval60_Click();
    void opInterval300_Click();
    void opMode5T_Click();
    void opMode5TH_Click();
    // The Logger menu's "Send current date/time": beeps while another
    // logger command runs.
    void mnLogger41_Click();
    // Clears the logger's memory after a question (not while it records).
    void cbClear5_Click();
    // Downloads the readings (after a question while the logger records).
    void cbDownload5_Click();

private:
    void ShowOptions(const LoggerState& state);
    void ShowDates(const LoggerState& state);
    // The end of the recording as lEndDate and lEndTime show it.
    QString EndDateText(const LoggerState& state) const;
    QString EndTimeText(const LoggerState& state) const;
    QString CalculatedEnd(const LoggerState& state);
    void ShowMemory(const LoggerState& state, const QString& endText);
    void NoLoggerDisplay();
    void ShowModeAndInterval(const LoggerState& logger, const Rez500Estimate& estimate);
    void EndDateColour(bool recording);
    void DownloadButton(const LoggerState& state, bool refreshed);
    void ColourDownloadButton(bool enabled);
    void OptionClicked(QWidget* frame, bool interval, std::int16_t value);
    QString RecordingWarning() const;
    void RestoreOptions();
    LoggerSession& Session();

    LoggerControl& control_;
    shell::MainHost& host_;
    LoggerState shown_;
};

} // namespace logger
