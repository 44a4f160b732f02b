#pragma once
// How a REZ 128 download ended, as the logger session reports it and the
// read-out scheduler acts on it: only readings that exist and were not
// saved keep the logger from being started again.

namespace shell {

enum class DownloadOutcome {
    Saved,          // the readings were written to files
    NothingToSave,  // the logger holds fewer than 2 readings: nothing was read
    LoggerGone,     // the logger was pulled out: nothing was saved, it still holds its readings
    NotSaved,       // nothing was saved otherwise; the logger still holds its readings
};

} // namespace shell
