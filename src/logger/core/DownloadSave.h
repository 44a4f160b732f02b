#pragma once
// Saving a downloaded series on the device thread, for either logger.

#include "data/SaveData.h"
#include "logger/core/LoggerSession.h"

namespace logger {

// Writes the files of a download into the data folder of the running
// command (the connected logger's serial, device ID and offsets in their
// header; loggerMode 2 temperature, 3 with humidity). When nothing could be
// written, the person decides: try again, another folder, or give up. True
// when the readings were saved (only then may a logger be started anew,
// which erases them); the window hears of the saved files.
bool SaveDownload(LoggerSession::Context& context, const data::DownloadSeries& series, int loggerMode);

} // namespace logger
