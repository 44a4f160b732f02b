// Saving a download, the same for both loggers. A download is never lost
// for a folder that cannot be written: the files go to the program's
// "unsaved" folder, and when even that fails the person may try again or
// choose another folder; the logger keeps its readings until it is
// cleared or started anew.

#include "logger/core/DownloadSave.h"

#include "logger/core/SessionContext.h"
#include "platform/Text.h"

namespace logger {

namespace {

using shell::strStates::Item;

data::ProgressSink ProgressTo(LoggerSession::Context& context)
{
    return [&context](std::size_t done, std::size_t total) {
        context.Progress(static_cast<std::int64_t>(total), static_cast<std::int64_t>(done));
    };
}

} // namespace

// Writes the files; when nothing could be written, the person decides: try
// again, another folder, or give up (the readings stay in the logger).
bool SaveDownload(LoggerSession::Context& context, const data::DownloadSeries& series, int loggerMode)
{
    if (series.DatCount() == 0)
        return false;
    context.Line(StateLine::Of(Item::Writing));
    const LoggerState logger = context.State();
    data::SaveDataRequest request = context.Options().save;
    request.Serial = text::TrimBlanks(logger.serial);
    request.DeviceID = text::TrimBlanks(logger.deviceId);
    request.LoggerMode = loggerMode;
    request.TempOffset = logger.tempOffset;
    request.HumiOffset = logger.humiOffset;

    std::optional<data::SavedDownload> saved;
    for (;;) {
        context.Update([&](LoggerState& state) { state.savingTo = data::DownloadFolder(request); });
        data::Result<data::SavedDownload> result = data::SaveData(series, request, context.Region(), ProgressTo(context));
        context.Progress(0, 0);
        if (result) {
            saved = std::move(result.value());
            break;
        }
        const data::DataError error = result.error();
        const std::optional<SaveRetry> retry =
            context.Ask<SaveRetry>([error](SessionEvents& events) { return events.AskSaveRetry(error); });
        if (!retry || retry->choice == SaveRetry::Choice::GiveUp)
            break;
        if (retry->choice == SaveRetry::Choice::OtherFolder)
            request.DataFolder = retry->folder;
    }
    context.Update([](LoggerState& state) {
        state.savingTo.clear();
        state.line = StateLine{};
    });
    if (!saved)
        return false;
    const SavedDownloadEvent event{*saved, series.DatCount()};
    context.Event([event](SessionEvents& events) { events.DownloadSaved(event); });
    return true;
}

} // namespace logger
