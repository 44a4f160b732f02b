// The REZ 500 download: every stored reading fetched block by block, copied
// into a measurement series and saved (DownloadSave.cpp).

#include <algorithm>
#include <cmath>

#include "logger/core/ActionLog.h"
#include "logger/core/DownloadSave.h"
#include "logger/core/Rez500Link.h"
#include "logger/core/SessionContext.h"

namespace logger {

namespace {

using shell::strStates::Item;

// Rounds to a whole number and clamps the result into 0..255 before the cast, so no reading can
// overflow the byte. For example, 47.5 becomes 48, -3.4 becomes -3 and then 0, and 300.6 becomes
// 301 and then 255.
std::uint8_t HumidityByte(float humidity)
{
    const double rounded = std::nearbyint(static_cast<double>(humidity));  // halves to the even one
    return static_cast<std::uint8_t>(std::clamp(rounded, 0.0, 255.0));
}

} // namespace

void Rez500Link::DownloadREZ500()
{
    if (!T5_ || !T5_->IsOpen())
        return;
    // Taken before the downloading flag is set. Its line is put back at the end, whatever the
    // outcome, and it is also the logger recorded as connectedLogger_.
    const LoggerState before = context_.State();
    connectedLogger_ = before;
    context_.Log(ActionLog::kDownload);
    context_.Update([](LoggerState& state) {
        state.downloading = true;
        state.line = StateLine::Of(Item::Downloading);
    });

    // While ReadData runs, each status call reports the buffer's T5RecCount as the total and
    // T5RecNo as the step, and Progress thins these out.
    T5_->t5Status = [this] {
        const m_REZ500::DownloadBuffer& buffer = T5_->Buffer();
        context_.Progress(buffer.T5RecCount, buffer.T5RecNo);
    };
    const bool received = T5_->ReadData([this] { return context_.Stopping(); });
    // Cleared right after the read, so the callback is not left set once this download is over.
    T5_->t5Status = nullptr;
    if (received) {
        // The last argument is read from the state after the read: 2 when mode is 0, otherwise 3.
        SaveDownload(context_, CopyDownload(), context_.State().mode == 0 ? 2 : 3);
    } else {
        context_.Progress(0, 0);
        context_.Beep();
        // A logger without readings is only beeped at; a download the
        // session's end stopped is nobody's failure.
        if (T5_->Buffer().T5RecCount > 0 && !context_.Stopping()) {
            // A logger still present when the read failed counts as Silent, and one that is gone
            // counts as PulledOut.
            const DownloadFailure failure = T5_->DevicePresent() ? DownloadFailure::Silent : DownloadFailure::PulledOut;
            context_.Event([failure](SessionEvents& events) { events.DownloadFailed(failure); });
        }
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
    // Takes the smaller of Records(false) and T5RecNo, clamped to 0..T5RecNo, so the loop never
    // reads past the received records. For example, Records 120 with RecNo 100 gives 100, and
    // Records -1 gives 0.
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
        // Called on every record. Most calls are dropped by the throttle, but the last one (i + 1
        // == count) always gets through because current reaches total.
        context_.Progress(static_cast<std::int64_t>(count), static_cast<std::int64_t>(i + 1));
    }
    context_.Progress(0, 0);
    return series;
}

} // namespace logger
