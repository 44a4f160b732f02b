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

// Whether an acknowledged start took shows at the next detection pass, which
// reads the logger's status (a logger needs a moment after its start).
enum class StartOutcome {
    Acknowledged,  // the logger acknowledged the start
    Refused,       // it answered the start with NAK: nothing started
    Unanswered,    // the start got no answer: the logger may have started
    NotSent,       // the logger was not there to start
};

} // namespace shell
