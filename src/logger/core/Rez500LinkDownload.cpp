// The REZ 500 download: every stored reading fetched block by block, copied
// into a measurement series and saved. A download is never lost for a
// folder that cannot be written: the files go to the program's "unsaved"
// folder, and when even that fails the person may try again or choose
// another folder; the logger keeps its readings until it is cleared.

#include <algorithm>
#include <cmath>

#include "logger/core/ActionLog.h"
#include "logger/core/Rez500Link.h"
#include "logger/core/SessionContext.h"
#include "platform/Text.h"

namespace logger {

namespace {

using shell::strStates::Item;

std::uint8_t HumidityByte(float humidity)
{
    const double rounded = std::nearbyint(static_cast<double>(humidity));  // halves to the even one
    return static_cast<std::uint8_t>(std::clamp(rounded, 0.0, 255.0));
}

data::ProgressSink ProgressTo(LoggerSession::Context& context)
{
    return [&context](std::size_t done, std::size_t total) {
        context.Progress(static_cast<std::int64_t>(total), static_cast<std::int64_t>(done));
    };
}

} // namespace

void Rez500Link::DownloadREZ500()
{
    if (!T5_ || !T5_->IsOpen())
        return;
    const LoggerState before = context_.State();
    connectedLogger_ = before;
    context_.Log(ActionLog::kDownload);
    context_.Update([](LoggerState& state) {
        state.downloading = true;
        state.line = StateLine::Of(Item::Downloading);
    });

    T5_->t5Status = [this] {
        const m_REZ500::DownloadBuffer& buffer = T5_->Buffer();
        context_.Progress(buffer.T5RecCount, buffer.T5RecNo);
    };
    const bool received = T5_->ReadData();
    T5_->t5Status = nullptr;
    if (received) {
        SaveData(CopyDownload());
    } else {
        context_.Progress(0, 0);
        context_.Beep();
        const bool hadReadings = T5_->Buffer().T5RecCount > 0;
        context_.Event([hadReadings](SessionEvents& events) { events.DownloadFailed(hadReadings); });
    }
    context_.Update([&](LoggerState& state) {
        state.downloading = false;
        state.line = before.line;
    });
}

// The readings into a series.
data::DownloadSeries Rez500Link::CopyDownload()
{
    context_.Progress(0, 0);
    context_.Line(StateLine::Of(Item::Calculating));
    const m_REZ500::DownloadBuffer& buffer = T5_->Buffer();
    const std::size_t count =
        static_cast<std::size_t>(std::clamp(std::min(T5_->Records(false), buffer.T5RecNo), 0, buffer.T5RecNo));
    data::DownloadSeries series;
    series.DatDate.reserve(count);
    series.DatTemp.reserve(count);
    series.DatHumi.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const m_REZ500::T5Record& record = buffer.T5Data[i];
        series.DatDate.push_back(record.Time);
        series.DatTemp.push_back(record.Temp);
        series.DatHumi.push_back(HumidityByte(record.Humi));
        context_.Progress(static_cast<std::int64_t>(count), static_cast<std::int64_t>(i + 1));
    }
    context_.Progress(0, 0);
    return series;
}

// Writes the files; when nothing could be written, the person decides: try
// again, another folder, or give up (the readings stay in the logger).
void Rez500Link::SaveData(const data::DownloadSeries& series)
{
    if (series.DatCount() == 0)
        return;
    context_.Line(StateLine::Of(Item::Writing));
    const LoggerState logger = context_.State();
    data::SaveDataRequest request = context_.Options().save;
    request.Serial = text::TrimBlanks(logger.serial);
    request.DeviceID = text::TrimBlanks(logger.deviceId);
    request.LoggerMode = logger.mode == 0 ? 2 : 3;
    request.TempOffset = logger.tempOffset;
    request.HumiOffset = logger.humiOffset;

    std::optional<data::SavedDownload> saved;
    for (;;) {
        context_.Update([&](LoggerState& state) { state.savingTo = data::DownloadFolder(request); });
        data::Result<data::SavedDownload> result = data::SaveData(series, request, context_.Region(), ProgressTo(context_));
        context_.Progress(0, 0);
        if (result) {
            saved = std::move(result.value());
            break;
        }
        const data::DataError error = result.error();
        const std::optional<SaveRetry> retry =
            context_.Ask<SaveRetry>([error](SessionEvents& events) { return events.AskSaveRetry(error); });
        if (!retry || retry->choice == SaveRetry::Choice::GiveUp)
            break;
        if (retry->choice == SaveRetry::Choice::OtherFolder)
            request.DataFolder = retry->folder;
    }
    context_.Update([](LoggerState& state) {
        state.savingTo.clear();
        state.line = StateLine{};
    });
    if (saved) {
        const SavedDownloadEvent event{*saved, series.DatCount()};
        context_.Event([event](SessionEvents& events) { events.DownloadSaved(event); });
    }
}

} // namespace logger
