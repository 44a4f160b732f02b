/*
 * Checks a server for a newer version of the program and, when the person agrees, downloads it and
 * replaces the executable. InstallUpdate passes the daily gate, sets busy_ and requests the
 * information line. OnInfo parses the reply and hands a newer version to Offer, which either only
 * tells the person (plain http) or asks them and then starts the download. OnDownload rejects web
 * pages, wrong checksums and programs unfit for this machine before Install swaps the file. Each
 * of these outcomes goes through Finish, which clears busy_ and emits finished.
 */
#include "shell/OnlineUpdate.h"

#include <QTimer>
#include <cstdio>

#include "data/DataError.h"
#include "platform/ProgramPaths.h"
#include "platform/Text.h"
#include "platform/qt/Ui.h"
#include "shell/CRC32.h"
#include "shell/ExecutableCheck.h"
#include "shell/ExecutableSwap.h"
#include "shell/ShellSettings.h"
#include "shell/StringTables.h"
#include "platform/qt/QtText.h"

namespace shell {

namespace {

using namespace std::chrono_literals;

// The information reply is one short line.
constexpr qint64 kMaxInfoBytes = 64 * 1024;
// While readyToAsk_ says no, Offer tries again after this interval, so the question waits for
// start-up without blocking the event loop.
constexpr auto kAskAgain = 250ms;

using platform::Q;

// An update message with its "#" replaced by the reason and its "_" made
// line breaks.
QString WithReason(const std::string& text, const QString& reason)
{
    return Q(data::FillPlaceholders(MsgCL(text), {reason.toStdString()}));
}

std::span<const std::uint8_t> Bytes(const QByteArray& bytes)
{
    // A view over the QByteArray's own bytes; it stays valid only while that array lives and is
    // not changed.
    return {reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())};
}

// Empty, or markup after any blanks and byte order mark.
bool LooksLikeWebPage(const QByteArray& bytes)
{
    QByteArrayView rest(bytes);
    // A leading UTF-8 byte order mark is skipped, so a page that starts with one is still
    // recognised as markup.
    if (rest.startsWith("\xEF\xBB\xBF"))
        rest = rest.sliced(3);
    rest = rest.trimmed();
    // Fewer than two bytes counts as no program: an empty body, or one holding only a line break,
    // trims to size 0 and gives true.
    return rest.size() < 2 || rest.front() == '<';
}

} // namespace

OnlineUpdate::OnlineUpdate(Context context, QObject* parent)
    : QObject(parent), context_(std::move(context))
{
    // Lets UpdateOutcome travel as an argument of finished over queued connections.
    qRegisterMetaType<shell::UpdateOutcome>();
}

std::string OnlineUpdate::ExeFile() const
{
    // An empty exeFile in the environment selects the running program.
    return environment_.exeFile.empty() ? mExeName::ExeFile() : environment_.exeFile;
}

bool OnlineUpdate::InstallUpdate()
{
    // busy_ is cleared only in Finish, so a second call made while a reply is pending starts
    // nothing.
    if (busy_)
        return false;  // the check under way answers for this one too
    const vb::OleDate now = context_.clock->Now();
    if (!mUpdates::UpdateDue(*context_.settings, context_.region, now))
        return false;
    // Written first, so that a check that fails also counts for the day.
    if (const platform::IoResult saved = context_.settings->SaveUpdateLast(now); !saved)
        std::fprintf(stderr, "varomet: the date of the update check was not stored: %s\n", saved.error.c_str());
    // Set before the request goes out, so the gate above holds for the whole check.
    busy_ = true;
    // The texts are read once per check, so every dialogue of this check uses the same set;
    // without context_.texts, an empty UpdateTexts goes through WithDefaults.
    texts_ = mUpdates::WithDefaults(context_.texts ? context_.texts() : mUpdates::UpdateTexts{});
    http_.Get(Q(mUpdates::InfoUrl(environment_.baseUrl)), InfoOptions(),
              [this](const mHttpRequest::HttpResult& result) { OnInfo(result); });
    return true;
}

mHttpRequest::HttpOptions OnlineUpdate::InfoOptions() const
{
    mHttpRequest::HttpOptions options = Options();
    options.maxBytes = kMaxInfoBytes;
    options.deadline = environment_.infoDeadline;
    return options;
}

mHttpRequest::HttpOptions OnlineUpdate::DownloadOptions() const
{
    mHttpRequest::HttpOptions options = Options();
    options.maxBytes = environment_.largestProgram;
    options.deadline = environment_.downloadDeadline;
    options.slowestBytesPerSecond = environment_.slowestBytesPerSecond;
    options.longestDeadline = environment_.downloadCeiling;
    return options;
}

mHttpRequest::HttpOptions OnlineUpdate::Options() const
{
    mHttpRequest::HttpOptions options;
    // Timeout, certificates and proxy are shared by the information request and the download; each
    // then adds its own size cap and deadlines.
    options.timeout = environment_.timeout;
    options.trustedCertificates = environment_.trustedCertificates;
    options.systemProxy = environment_.systemProxy;
    return options;
}

bool OnlineUpdate::OverHttps() const
{
    // Only the scheme "https" counts; any other base URL takes the tell-only path in Offer.
    return QUrl(Q(environment_.baseUrl)).scheme() == QLatin1String("https");
}

void OnlineUpdate::OnInfo(const mHttpRequest::HttpResult& result)
{
    // No network, no server, no valid answer: nothing to tell anyone.
    if (!result.ok)
        return Finish(UpdateOutcome::NoUpdate, result.message);
    // The body is converted from Windows-1252 to UTF-8 before parsing; an unparsable reply and a
    // version that is not newer both end as NoUpdate with no detail.
    const std::optional<mUpdates::UpdInfo> info = mUpdates::ParseUpdInfo(text::Cp1252ToUtf8(result.body.toStdString()));
    if (!info || !mUpdates::IsNewer(info->NV, context_.currentVersion))
        return Finish(UpdateOutcome::NoUpdate);
    Offer(*info);
}

void OnlineUpdate::Offer(const mUpdates::UpdInfo& info)
{
    if (readyToAsk_ && !readyToAsk_()) {
        // info is captured by value because the reference may not outlive the timer; with this as
        // the context object, the retry is dropped if the object goes first.
        QTimer::singleShot(kAskAgain, this, [this, info] { Offer(info); });
        return;
    }
    platform::Ui& ui = platform::ui();
    ui.Beep();
    const QString title = Q(mUpdates::DialogTitle(info));
    if (!OverHttps()) {
        // Over plain http nobody can tell whether the program came from us:
        // say that there is a new version, and install nothing.
        const std::string text = mUpdates::FillQuestion(texts_.onlyOverHttps, info, context_.currentVersion);
        ui.MsgBox(Q(text), platform::MsgStyle::OkOnly | platform::MsgStyle::Information, title);
        return Finish(UpdateOutcome::Reported, Q(info.NV));
    }
    const std::string question = mUpdates::FillQuestion(texts_.ask, info, context_.currentVersion);
    if (ui.MsgBox(Q(question), platform::MsgStyle::YesNo | platform::MsgStyle::Question, title) !=
        platform::MsgResult::Yes)
        return Finish(UpdateOutcome::Declined, Q(info.NV));
    // info is captured by value so that OnDownload still has the version, file and checksum when
    // the reply arrives.
    http_.Get(Q(mUpdates::DownloadUrl(environment_.baseUrl, info.file)), DownloadOptions(),
              [this, info](const mHttpRequest::HttpResult& result) { OnDownload(info, result); });
}

void OnlineUpdate::OnDownload(const mUpdates::UpdInfo& info, const mHttpRequest::HttpResult& result)
{
    if (!result.ok) {
        Show(WithReason(texts_.notDownloaded, result.message), platform::MsgStyle::Critical, info);
        return Finish(UpdateOutcome::Failed, result.message);
    }
    const QByteArray& bytes = result.body;
    // An error page of the server, a network's sign-in page, or nothing at
    // all: no program came, and the person who said yes is told why.
    if (LooksLikeWebPage(bytes)) {
        Show(Q(texts_.notProgram), platform::MsgStyle::Critical, info);
        return Finish(UpdateOutcome::Failed, QStringLiteral("no program in the answer"));
    }
    // A stated checksum of 0 skips the comparison; any other value must equal the CRC-32 of the
    // whole body.
    if (info.crc != 0 && CRC32::CRC32Calc(Bytes(bytes)) != info.crc) {
        Show(Q(texts_.crcError), platform::MsgStyle::Critical, info);
        return Finish(UpdateOutcome::Failed, QStringLiteral("checksum wrong"));
    }
    // ExecutableProblem gives an empty string when the bytes suit this machine; otherwise its text
    // is both shown and passed as the Failed detail.
    if (const std::string problem = ExecutableProblem(Bytes(bytes), ThisMachineElfHeader()); !problem.empty()) {
        Show(WithReason(texts_.notForThisComputer, Q(problem)), platform::MsgStyle::Critical, info);
        return Finish(UpdateOutcome::Failed, Q(problem));
    }
    Install(info, bytes);
}

void OnlineUpdate::Install(const mUpdates::UpdInfo& info, const QByteArray& bytes)
{
    const std::string exe = ExeFile();
    // Only bytes that passed every check above reach this point; a failed swap keeps the old
    // program and reports the swap's error.
    const SwapResult swapped = ReplaceExecutable(exe, Bytes(bytes));
    if (!swapped.ok) {
        Show(WithReason(texts_.notInstalled, Q(swapped.error)), platform::MsgStyle::Critical, info);
        return Finish(UpdateOutcome::Failed, Q(swapped.error));
    }
    Show(Q(texts_.done), platform::MsgStyle::Exclamation, info);
    Finish(UpdateOutcome::Installed, Q(info.NV));
}

void OnlineUpdate::Show(const QString& text, int style, const mUpdates::UpdInfo& info)
{
    platform::ui().MsgBox(text, platform::MsgStyle::OkOnly | style, Q(mUpdates::DialogTitle(info)));
}

void OnlineUpdate::Finish(UpdateOutcome outcome, const QString& detail)
{
    // Cleared before the signal, so a slot connected to finished may start a new check at once.
    busy_ = false;
    emit finished(outcome, detail);
}

} // namespace shell
