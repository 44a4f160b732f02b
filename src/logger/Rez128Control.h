#pragma once
// The REZ 128's side-bar panel: its three states (recording: only Stop;
// stopped: Start, Download and the options; busy), the status read-out of a
// stopped logger, and the recording time of the chosen interval and mode
// (Rez128Status.cpp); its commands: start after a question, stop (not while
// the read-out scheduler is on), download, and the issuance dialog and the
// messages the session asks for (Rez128Commands.cpp). It shows the logger
// session's state and posts commands to it.

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

#include "logger/core/LoggerSession.h"
#include "shell/MainOptions.h"

namespace shell {
class MainHost;
}

namespace logger {

class LoggerControl;

// The name of the message that a start got no answer: it holds nothing, and
// goes once the logger shows that the start did not take.
inline const QString kStartUnansweredNotice = QStringLiteral("StartUnansweredNotice");

class Rez128Control final : public QObject {
    Q_OBJECT
public:
    Rez128Control(LoggerControl& control, shell::MainHost& host);

    // --- status (Rez128Status.cpp) ---------------------------------------------
    // Shows the session's state (the panel is busy unless a REZ 128 is there).
    void Show(const LoggerState& state);
    void StartREZset();
    void StopREZset();
    void DisableREZ();
    // The interval and mode of the next start as the options model holds
    // them, and the recording time they allow.
    void ShowChoices();
    // The recording-time label for the chosen interval and mode.
    void DauerRefresh();
    // The next Show draws everything anew (the texts of a new language).
    void Redraw();

    // --- commands (Rez128Commands.cpp) ----------------------------------------
    // Starts a recording after a question (none while a scheduled read-out
    // restarts the logger or "Start automatically" is ticked).
    void cbStart_Click();
    // Stops it, unless the read-out scheduler is on.
    void cbStop_Click();
    void cbDownload_Click();
    // The commands without questions (the scheduler's); false when not
    // posted. done(outcome) follows a posted command; after a download it
    // says alone why nothing was saved.
    bool PostStart(bool byScheduler = false, std::function<void(StartOutcome outcome)> done = {});
    bool PostStop(std::function<void(StopOutcome outcome)> done = {});
    bool PostDownload(std::function<void(DownloadOutcome outcome)> done = {});
    // What the automatic read-out of a new logger may do, as the menus say
    // now; nothing when "Automatically download and save data" is unticked.
    std::optional<AutoReadRequest> AutoRead() const;
    // True while the panel offers Start (a stopped REZ 128, nothing under way).
    bool StartOffered() const { return panel_ == Rez128Panel::Stopped; }

    // The session's questions and messages.
    std::optional<IssuanceData> AskIssuance(const IssuanceData& preset);
    void Tell(Rez128Notice notice);

    // The frame's: a scheduled read-out is restarting the logger (the start
    // asks nothing then). Unset: never.
    std::function<bool()> SchedulerReadout;
    // The frame's: the person has stopped the logger of that serial.
    std::function<void(const std::string& serial)> StoppedByHand;
    // The issuance dialog; unset: frmIss over the main window (tests answer
    // it here).
    std::function<std::optional<IssuanceData>(const IssuanceData& preset)> IssuanceDialog;

private:
    void ApplyPanel(Rez128Panel panel, bool withInfo);
    void FocusFor(Rez128Panel panel);
    void ShowStopped(const LoggerState& state);
    void ShowOptions(const LoggerState& state);
    Rez128StartRequest StartRequest() const;
    LoggerSession& Session();

    LoggerControl& control_;
    shell::MainHost& host_;
    LoggerState shown_;
    std::optional<Rez128Panel> panel_;  // the state the controls are in
};

} // namespace logger
