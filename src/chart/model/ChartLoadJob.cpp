#include "chart/model/ChartLoadJob.h"

#include <QCoreApplication>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

#include "data/ImportWriter.h"
#include "data/ReadRez.h"
#include "data/XlsImport.h"
#include "platform/ProgramPaths.h"
#include "shell/QueuedCall.h"
#include "shell/StringTables.h"

namespace chart {

namespace {

constexpr std::int64_t kProgressEveryMs = 33;

// Whether this process may create files in folder (its effective user, so
// a program run for another user answers for that user).
bool IsWritableFolder(const std::string& folder)
{
    return ::faccessat(AT_FDCWD, folder.empty() ? "." : folder.c_str(), W_OK, AT_EACCESS) == 0;
}

std::int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

bool ProgressPace::Due(std::size_t done, std::size_t total, std::int64_t nowMs)
{
    const int percent = total == 0 ? 0 : static_cast<int>(std::min<std::size_t>(done, total) * 100 / total);
    // Only forward: a stage that starts its count again (a file read a
    // second time) keeps its bar where it was.
    if (percent <= shown_)
        return false;
    const bool edge = shown_ < 0 || percent == 100;
    if (!edge && nowMs - lastMs_ < kProgressEveryMs)
        return false;
    shown_ = percent;
    lastMs_ = nowMs;
    return true;
}

// What the worker and the window share. `alive` and the events are only
// touched on the window thread; `cancelled` is the worker's signal to stop.
// A file the worker wrote is the worker's until the window takes the
// outcome: `unclaimed` names it meanwhile, so that whoever comes first, the
// worker finding the job cancelled or the job dropped after the outcome was
// posted, deletes it. The window thread may end without running the post.
struct ChartLoadJob::Shared {
    ChartLoadRequest request;
    ProgressEvent progress;
    DoneEvent done;
    bool alive = true;
    std::atomic<bool> cancelled{false};
    std::mutex mutex;
    std::optional<data::ImportTarget> unclaimed;  // guarded by mutex

    // True: the outcome may go to the window, which then owns `written`;
    // false: the job was cancelled and `written` is deleted.
    bool Hand(const std::optional<data::ImportTarget>& written)
    {
        {
            const std::lock_guard lock(mutex);
            if (!cancelled) {
                unclaimed = written;
                return true;
            }
        }
        Delete(written);
        return false;
    }
    void Claim()
    {
        const std::lock_guard lock(mutex);
        unclaimed.reset();
    }
    void Cancel()
    {
        std::optional<data::ImportTarget> written;
        {
            const std::lock_guard lock(mutex);
            cancelled = true;
            written.swap(unclaimed);
        }
        if (request.gate)
            request.gate->Wake();
        Delete(written);
    }
    static void Delete(const std::optional<data::ImportTarget>& written)
    {
        if (!written)
            return;
        if (written->temporary)
            DeleteTempImport(written->path);
        else
            std::remove(written->path.c_str());
    }

    void Post(std::function<void(Shared&)> event, std::shared_ptr<Shared> self)
    {
        shell::PostQueuedCall(QCoreApplication::instance(),
                              [self = std::move(self), event = std::move(event)] { event(*self); });
    }
};

class LoadWork {
public:
    explicit LoadWork(std::shared_ptr<ChartLoadJob::Shared> shared) : shared_(std::move(shared)) {}

    void Run()
    {
        LoadOutcome outcome;
        outcome.rezFile = shared_->request.file;
        if (shared_->request.kind == ChartFileKind::Csv || shared_->request.kind == ChartFileKind::Xls)
            Import(outcome);
        if (!outcome.importError && !outcome.writeError && !outcome.rezFile.empty() && !Cancelled())
            Read(outcome);
        Deliver(std::move(outcome));
    }

private:
    bool Cancelled() const { return shared_->cancelled.load(); }

    data::ProgressSink Sink(LoadPhase phase)
    {
        return [this, phase, pace = std::make_shared<ProgressPace>()](std::size_t done, std::size_t total) {
            if (pace->Due(done, total, NowMs()))
                Report({phase, done, total});
            // What the window hears of the step is on its way before a
            // test's gate holds the load there.
            if (shared_->request.gate)
                shared_->request.gate->Pass(phase, shared_->cancelled);
        };
    }

    void Report(const LoadProgress& progress)
    {
        shared_->Post(
            [progress](ChartLoadJob::Shared& s) {
                // A copy: the window may drop the job from inside it.
                if (const ChartLoadJob::ProgressEvent event = s.alive ? s.progress : nullptr)
                    event(progress);
            },
            shared_);
    }

    void Import(LoadOutcome& outcome)
    {
        const ChartLoadRequest& request = shared_->request;
        const bool workbook = request.kind == ChartFileKind::Xls;
        data::Result<data::ImportedSeries> series =
            workbook ? data::ReadXLS(request.file, request.region, Sink(LoadPhase::Importing),
                                     [this] { return !Cancelled(); })
                     : data::ReadCSV(request.file, request.csv, request.region, Sink(LoadPhase::Importing),
                                     [this] { return !Cancelled(); });
        outcome.rezFile.clear();
        if (!series) {
            outcome.importError = series.error();
            return;
        }
        outcome.impCount = series->ImpCount();
        if (outcome.impCount == 0 || Cancelled())
            return;
        Write(outcome, series.value());
    }

    void Write(LoadOutcome& outcome, const data::ImportedSeries& series)
    {
        const ChartLoadRequest& request = shared_->request;
        data::ImportTarget target = data::ChooseImportTarget(request.file, MakeImportFolder);
        auto save = [&](const std::string& path) -> data::Result<std::string> {
            if (path.empty())
                return data::DataError{data::MessageList::strMsg, shell::strMsg::Error, request.file,
                                       "No private temporary folder could be made."};
            return data::SaveREZ(path, series, request.tempOffset, request.humiOffset);
        };
        data::Result<std::string> saved = save(target.path);
        std::optional<data::DataError> besideFailed;
        if (!saved && !target.temporary) {
            // The source's folder cannot be written (a read-only medium,
            // another user's folder, a full disk): a private temporary
            // folder takes it.
            besideFailed = saved.error();
            target = {MakeImportFolder(), true};
            if (!target.path.empty())
                target.path += mExtractFile::ExtractFile(data::ImportRezName(request.file));
            saved = save(target.path);
        }
        // A folder that is not ours to write is no surprise; a failure
        // where a file was expected (a full disk) is said.
        if (saved && besideFailed && IsWritableFolder(mExtractPath::ExtractPath(request.file))) {
            outcome.notBesideSource = besideFailed;
            outcome.notBesideSource->file = request.file;
        }
        if (!saved) {
            if (target.temporary)
                DeleteTempImport(target.path);
            outcome.writeError = saved.error();
            return;
        }
        outcome.rezFile = target.path;
        written_ = target;
        if (target.temporary)
            outcome.tempRezFile = target.path;
    }

    void Read(LoadOutcome& outcome)
    {
        const data::ReadRezProgress progress{Sink(LoadPhase::Reading), Sink(LoadPhase::Calculating)};
        outcome.read = data::ReadREZ(outcome.rezFile, shared_->request.region, progress);
    }

    // A cancelled load leaves nothing behind: the measurement file of its
    // import goes, the temporary one and one it wrote beside its source
    // (where none lay before) alike.
    void Deliver(LoadOutcome outcome)
    {
        if (!shared_->Hand(written_))
            return;
        auto box = std::make_shared<LoadOutcome>(std::move(outcome));
        shared_->Post(
            [box](ChartLoadJob::Shared& s) {
                // Not alive: the job's end deleted the file.
                if (const ChartLoadJob::DoneEvent event = s.alive ? s.done : nullptr) {
                    s.Claim();
                    event(std::move(*box));
                }
            },
            shared_);
    }

    std::shared_ptr<ChartLoadJob::Shared> shared_;
    std::optional<data::ImportTarget> written_;
};

ChartLoadJob::ChartLoadJob(ChartLoadRequest request, ProgressEvent progress, DoneEvent done)
    : shared_(std::make_shared<Shared>())
{
    shared_->request = std::move(request);
    shared_->progress = std::move(progress);
    shared_->done = std::move(done);
    shell::StartOnThreadPool([shared = shared_] { LoadWork(shared).Run(); });
}

ChartLoadJob::~ChartLoadJob()
{
    shared_->alive = false;
    shared_->Cancel();
    shared_->progress = nullptr;
    shared_->done = nullptr;
}

} // namespace chart
