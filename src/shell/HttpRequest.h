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
    // An answer that announces its length may take longer than the deadline:
    // the time that length takes at this rate, in bytes per second, but never
    // longer than longestDeadline, and only while the bytes that really
    // arrive keep this rate. 0: the deadline stays.
    qint64 slowestBytesPerSecond = 0;
    std::chrono::milliseconds longestDeadline{0};
    // A body longer than this is given up as soon as it is (no answer of
    // ours is that long); no more than this is ever held.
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
    enum class GivenUp { No, TooLarge, Deadline, TooSlow };

    void StartDeadline(const HttpOptions& options);
    void ExtendDeadline(const HttpOptions& options);
    void DeadlinePassed(const HttpOptions& options);
    void Receive(const HttpOptions& options);
    void GiveUp(GivenUp why);
    void Finish(const HttpOptions& options);
    QString Failure(const HttpOptions& options, QNetworkReply& reply) const;
    void ReleaseBody();
    void Deliver(HttpResult result);

    QNetworkAccessManager manager_;
    QPointer<QNetworkReply> reply_;
    Done done_;
    QTimer deadline_;
    QElapsedTimer started_;
    // The deadline in force, and the stretched one that the answer's
    // announced length allows while it keeps pace.
    std::chrono::milliseconds deadlineLength_{0};
    std::chrono::milliseconds stretchedLength_{0};
    GivenUp givenUp_ = GivenUp::No;
    QByteArray body_;  // what arrived so far
};

} // namespace mHttpRequest
