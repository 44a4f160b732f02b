#pragma once
// Loading a chart's file off the window thread: a CSV file or a workbook is
// imported and its measurement file written (beside the source, or in a
// private temporary folder when the source's folder cannot take it), then
// the measurement file is read into chart data. The window hears of the
// progress and of the outcome as events on its own thread; progress comes
// only when the shown percentage grows, and at most about 30 times a
// second, which is all a person can see.
//
// Dropping the job cancels it: a workbook read or a CSV import stops at
// once, a reading at the end of its phase; nothing more is delivered, and a
// measurement file the job wrote (into the temporary folder, or beside its
// source, where none lay before) is deleted, by the worker or, when the
// outcome was already on its way, by the job's end.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "chart/model/ChartLoad.h"
#include "chart/model/ChartLoadGate.h"
#include "data/ChartData.h"
#include "data/CsvImport.h"
#include "data/DataError.h"
#include "platform/Dates.h"

namespace chart {

struct ChartLoadRequest {
    std::string file;  // the chosen file (file-name bytes)
    ChartFileKind kind = ChartFileKind::Rez;
    data::CsvSettings csv;
    vb::RegionalFormat region = vb::RegionalFormat::English();
    // Written into an import's measurement file (the connected logger's).
    std::int16_t tempOffset = 0;
    std::int16_t humiOffset = 0;
    // A test's gate, which the load passes at each step it reports; none in
    // the program.
    std::shared_ptr<ChartLoadGate> gate;
};

struct LoadProgress {
    LoadPhase phase = LoadPhase::Reading;
    std::size_t done = 0;
    std::size_t total = 0;
};

struct LoadOutcome {
    // The import (CSV and workbooks): its readings, or why it failed
    // (cancelled included); a failed write of its measurement file.
    std::size_t impCount = 0;
    std::optional<data::DataError> importError;
    std::optional<data::DataError> writeError;
    // Why no measurement file could be written beside the source (its file
    // is the source), when the import went to the temporary folder for that
    // reason (and not because the folder is not one this process may write
    // into).
    std::optional<data::DataError> notBesideSource;
    // The measurement file read, and the one written into the temporary
    // folder (empty when the import wrote beside its source).
    std::string rezFile;
    std::string tempRezFile;
    // The reading; nothing when it did not come to reading.
    std::optional<data::Result<data::ChartData>> read;
};

class ChartLoadJob {
public:
    using ProgressEvent = std::function<void(const LoadProgress&)>;
    using DoneEvent = std::function<void(LoadOutcome)>;

    // Starts loading at once; the events come on the calling thread's event
    // loop while the job lives.
    ChartLoadJob(ChartLoadRequest request, ProgressEvent progress, DoneEvent done);
    ~ChartLoadJob();
    ChartLoadJob(const ChartLoadJob&) = delete;
    ChartLoadJob& operator=(const ChartLoadJob&) = delete;

    struct Shared;

private:
    std::shared_ptr<Shared> shared_;
};

// The percentage a person sees and the pace of its events: true when the
// shown percentage of done/total grew and a thirtieth of a second has
// passed since the last event (the first and the last always pass).
class ProgressPace {
public:
    bool Due(std::size_t done, std::size_t total, std::int64_t nowMs);

private:
    int shown_ = -1;
    std::int64_t lastMs_ = 0;
};

} // namespace chart
