#pragma once
// The online update: once a day (or when the person ticks the option) the
// update server is asked whether a newer version exists. Over https the
// person may download and install it: the download must be whole, match its
// stated checksum and be a program for this machine before it replaces the
// executable. Over plain http the person is only told that a new version
// exists. Everything runs in the background; the window stays usable.

#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/Dates.h"
#include "platform/Seams.h"
#include "shell/ExecutableSwap.h"
#include "shell/HttpRequest.h"
#include "shell/UpdateInfo.h"

namespace shell {

class ShellSettings;

// The update endpoint. The host is ours to choose; the path "/updates" and
// the requests below it are fixed by the server.
inline constexpr char kUpdateBaseUrl[] = "https://updates.varomet.invalid/updates";

// What the update reaches outside itself, replaceable for tests.
struct UpdateEnvironment {
    std::string baseUrl = kUpdateBaseUrl;
    std::string exeFile;  // the executable to replace; empty: the running one
    std::chrono::milliseconds timeout{10'000};
    // Whatever the server does, the information request ends after
    // infoDeadline, and the download after downloadDeadline or, when longer,
    // the time its announced length takes at slowestBytesPerSecond (a slow
    // but real connection) while what arrives keeps that rate, and never
    // after downloadCeiling.
    std::chrono::milliseconds infoDeadline{30'000};
    std::chrono::milliseconds downloadDeadline{120'000};
    qint64 slowestBytesPerSecond = 8 * 1024;
    std::chrono::milliseconds downloadCeiling{30 * 60'000};
    // A download longer than this is refused as soon as it is.
    qint64 largestProgram = 256 * 1024 * 1024;
    std::optional<QList<QSslCertificate>> trustedCertificates;  // empty: the system's
    bool systemProxy = true;
    // Replaces this process with the given program and arguments; returns
    // only when that failed, with the reason.
    std::function<std::string(const std::string& exe, const std::vector<std::string>& arguments)> exec = ExecProgram;
};

// How a check ended.
enum class UpdateOutcome {
    NoUpdate,   // no answer, no valid answer, or nothing newer
    Declined,   // the person did not want the new version
    Reported,   // a new version exists; told, not installed (plain http)
    Failed,     // the download or the install failed; the program is unchanged
    Installed,  // the new program is in place of the old one
};

class OnlineUpdate final : public QObject {
    Q_OBJECT
public:
    struct Context {
        ShellSettings* settings = nullptr;
        platform::Clock* clock = nullptr;
        vb::RegionalFormat region;
        std::function<mUpdates::UpdateTexts()> texts;  // the string-table texts of the dialogue
        std::string currentVersion;
    };

    explicit OnlineUpdate(Context context, QObject* parent = nullptr);

    void SetEnvironment(UpdateEnvironment environment) { environment_ = std::move(environment); }
    const UpdateEnvironment& Environment() const { return environment_; }
    // A question waits until this says the program is ready for one (the
    // start-up has ended). Unset: always ready.
    void SetReadyToAsk(std::function<bool()> ready) { readyToAsk_ = std::move(ready); }

    // The daily gate: when a check is due, "Update.Last" becomes now and the
    // check starts in the background. True when it started.
    bool InstallUpdate();
    bool Busy() const { return busy_; }
    // The executable the update replaces.
    std::string ExeFile() const;

signals:
    // detail: the new version for Declined and Reported, why for Failed.
    void finished(shell::UpdateOutcome outcome, const QString& detail);

private:
    void OnInfo(const mHttpRequest::HttpResult& result);
    void Offer(const mUpdates::UpdInfo& info);
    void OnDownload(const mUpdates::UpdInfo& info, const mHttpRequest::HttpResult& result);
    void Install(const mUpdates::UpdInfo& info, const QByteArray& bytes);
    void Show(const QString& text, int style, const mUpdates::UpdInfo& info);
    mHttpRequest::HttpOptions InfoOptions() const;
    mHttpRequest::HttpOptions DownloadOptions() const;
    mHttpRequest::HttpOptions Options() const;
    bool OverHttps() const;
    void Finish(UpdateOutcome outcome, const QString& detail = {});

    Context context_;
    UpdateEnvironment environment_;
    std::function<bool()> readyToAsk_;
    mHttpRequest::HttpClient http_;
    mUpdates::UpdateTexts texts_;
    bool busy_ = false;
};

} // namespace shell

Q_DECLARE_METATYPE(shell::UpdateOutcome)
