#pragma once
// One HTTP GET with the headers and time-out the update server is asked
// with, over QNetworkAccessManager. Requests run in the background; the
// answer comes to a callback from the event loop, never from inside Get.

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <functional>
#include <optional>

class QNetworkReply;

namespace mHttpRequest {

struct HttpOptions {
    // A transfer that moves no byte for this long is given up.
    std::chrono::milliseconds timeout{10'000};
    // The whole request is given up when it has not ended this long after it
    // started, however steadily bytes arrive (0: no such limit).
    std::chrono::milliseconds deadline{0};
    // An answer that announces its length gets at least the time that length
    // takes at this rate, in bytes per second (0: the deadline stays).
    qint64 slowestBytesPerSecond = 0;
    // A body longer than this is given up (no answer of ours is that long).
    qint64 maxBytes = 64 * 1024;
    // The certificates trusted for https instead of the system's (tests).
    // Certificates are always checked.
    std::optional<QList<QSslCertificate>> trustedCertificates;
    // Whether the desktop's proxy settings apply.
    bool systemProxy = true;
};

struct HttpResult {
    bool ok = false;  // status 200 and the whole body arrived
    int status = 0;   // the HTTP status; 0 when none came
    QByteArray body;
    // "OK", "Http-Error 404: Not Found", "Timeout (10 Seconds)" (the
    // transfer's limit or the deadline), or "Error! " and what went wrong.
    QString message;
    QUrl url;  // where the answer came from (after redirects)
};

// "Mozilla/5.0 (Windows NT 6.1) QtNetwork-HttpRequest/1.1", with "; WOW64"
// before the ")" when PROCESSOR_ARCHITEW6432 is set: the agent the update
// server knows.
QString UserAgent();

// Why the address is not asked, or an empty text. Only http and https
// addresses with a host are asked, and never one that carries a user name
// or password.
QString UrlProblem(const QUrl& url);

// The address as requested: trimmed, "http://" in front when it names no
// scheme.
QUrl RequestUrl(const QString& text);

class HttpClient final : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(HttpResult)>;

    explicit HttpClient(QObject* parent = nullptr);
    ~HttpClient() override;

    // Starts a GET of url; done gets the answer once, later.
    void Get(const QString& url, const HttpOptions& options, Done done);
    // Gives up the running request; its callback is not called.
    void Abort();
    bool Busy() const { return !reply_.isNull(); }

private:
    void StartDeadline(const HttpOptions& options);
    void ExtendDeadline(const HttpOptions& options);
    void DeadlinePassed();
    void Finish(const HttpOptions& options, bool tooLarge);
    void Deliver(HttpResult result);

    QNetworkAccessManager manager_;
    QPointer<QNetworkReply> reply_;
    Done done_;
    QTimer deadline_;
    QElapsedTimer started_;
    std::chrono::milliseconds deadlineLength_{0};
    bool deadlinePassed_ = false;
};

} // namespace mHttpRequest
