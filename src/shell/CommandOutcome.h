#pragma once
// How a REZ 128 command ended, as the logger session reports it and the
// read-out scheduler acts on it: only readings that exist and were not
// saved keep the logger from being started again, and the scheduler says
// only what the logger has confirmed.

namespace shell {

enum class DownloadOutcome {
    Saved,          // the readings were written to files
    NothingToSave,  // the logger holds fewer than 2 readings: nothing was read
    LoggerGone,     // the logger was pulled out: nothing was saved, it still holds its readings
    NotSaved,       // nothing was saved otherwise; the logger still holds its readings
};

enum class StopOutcome {
    Stopped,      // the logger acknowledged the stop, or showed stopped after it
    Unconfirmed,  // the stop may not have reached it: it may still be recording
};

enum class StartOutcome {
    Recording,   // the logger took the start and shows recording
    Refused,     // it answered the start with NAK: nothing started
    Unanswered,  // the start got no answer: the logger may have started
    NotStarted,  // it acknowledged the start, yet shows stopped
    NotSent,     // the logger was not there to start
};

} // namespace shell
