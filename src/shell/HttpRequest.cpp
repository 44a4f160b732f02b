#include "shell/HttpRequest.h"

#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <utility>

namespace mHttpRequest {

namespace {

class SystemProxies final : public QNetworkProxyFactory {
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override
    {
        return systemProxyForQuery(query);
    }
};

QNetworkRequest BuildRequest(const QUrl& url, const HttpOptions& options)
{
    QNetworkRequest request(url);
    // The server and any cache on the way must answer afresh.
    request.setRawHeader("Cache-Control", "no-cache");
    request.setRawHeader("Pragma", "no-cache");
    request.setRawHeader("Expires", "Thu, 01 Dec 1994 16:00:00 GMT");
    request.setRawHeader("Connection", "close");
    request.setRawHeader("User-Agent", UserAgent().toLatin1());
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(static_cast<int>(options.timeout.count()));
    if (options.trustedCertificates) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setCaCertificates(*options.trustedCertificates);
        request.setSslConfiguration(tls);
    }
    return request;
}

QString TimeoutText(std::chrono::milliseconds limit)
{
    const auto seconds = std::chrono::duration_cast<std::chrono::duration<double>>(limit).count();
    return QStringLiteral("Timeout (%1 Seconds)").arg(seconds);
}

} // namespace

QString UserAgent()
{
    QString agent = QStringLiteral("Mozilla/5.0 (Windows NT 6.1");
    if (!qEnvironmentVariableIsEmpty("PROCESSOR_ARCHITEW6432"))
        agent += QStringLiteral("; WOW64");
    return agent + QStringLiteral(") QtNetwork-HttpRequest/1.1");
}

QString UrlProblem(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return QStringLiteral("not a valid address");
    if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))
        return QStringLiteral("not an http or https address");
    if (!url.userInfo().isEmpty())
        return QStringLiteral("an address with a user name or password is not used");
    return {};
}

QUrl RequestUrl(const QString& text)
{
    QString address = text.trimmed();
    if (!address.contains(QLatin1String("://")))
        address.prepend(QLatin1String("http://"));
    return QUrl(address);
}

HttpClient::HttpClient(QObject* parent) : QObject(parent)
{
    deadline_.setSingleShot(true);
    connect(&deadline_, &QTimer::timeout, this, &HttpClient::DeadlinePassed);
}

HttpClient::~HttpClient()
{
    Abort();
}

void HttpClient::Get(const QString& text, const HttpOptions& options, Done done)
{
    Abort();
    done_ = std::move(done);
    const QUrl url = RequestUrl(text);
    QString problem = text.trimmed().isEmpty() ? QStringLiteral("No URL specified!") : QString();
    if (problem.isEmpty() && !UrlProblem(url).isEmpty())
        problem = QStringLiteral("Error! ") + UrlProblem(url);
    if (!problem.isEmpty()) {
        HttpResult refused;
        refused.message = problem;
        refused.url = url;
        QTimer::singleShot(0, this, [this, refused] { Deliver(refused); });
        return;
    }
    if (options.systemProxy)
        manager_.setProxyFactory(new SystemProxies);
    else
        manager_.setProxy(QNetworkProxy::NoProxy);
    reply_ = manager_.get(BuildRequest(url, options));
    QNetworkReply* reply = reply_;
    auto tooLarge = std::make_shared<bool>(false);
    connect(reply, &QNetworkReply::downloadProgress, this, [reply, tooLarge, options](qint64 received, qint64 total) {
        if (received > options.maxBytes || total > options.maxBytes) {
            *tooLarge = true;
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, options] { ExtendDeadline(options); });
    connect(reply, &QNetworkReply::finished, this, [this, options, tooLarge] { Finish(options, *tooLarge); });
    StartDeadline(options);
}

// The transfer time-out ends a silent server, not one that trickles a byte
// now and then: the deadline bounds the whole request.
void HttpClient::StartDeadline(const HttpOptions& options)
{
    deadlinePassed_ = false;
    deadlineLength_ = options.deadline;
    if (deadlineLength_.count() <= 0)
        return;
    started_.start();
    deadline_.start(deadlineLength_);
}

void HttpClient::ExtendDeadline(const HttpOptions& options)
{
    if (!deadline_.isActive() || options.slowestBytesPerSecond <= 0 || !reply_)
        return;
    const QVariant announced = reply_->header(QNetworkRequest::ContentLengthHeader);
    if (!announced.isValid() || announced.toLongLong() <= 0)
        return;
    // Longer than allowed is refused anyway; the limit keeps the sum in range.
    const qint64 length = std::min(announced.toLongLong(), options.maxBytes);
    const std::chrono::milliseconds needed{length * 1000 / options.slowestBytesPerSecond};
    if (needed <= deadlineLength_)
        return;
    deadlineLength_ = needed;
    deadline_.start(std::max(std::chrono::milliseconds{0}, needed - std::chrono::milliseconds{started_.elapsed()}));
}

void HttpClient::DeadlinePassed()
{
    if (!reply_)
        return;
    deadlinePassed_ = true;
    reply_->abort();
}

void HttpClient::Abort()
{
    done_ = nullptr;
    deadline_.stop();
    if (QNetworkReply* reply = reply_) {
        reply_ = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

void HttpClient::Finish(const HttpOptions& options, bool tooLarge)
{
    QNetworkReply* reply = reply_;
    reply_ = nullptr;
    deadline_.stop();
    if (!reply)
        return;
    reply->deleteLater();
    HttpResult result;
    result.url = reply->url();
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QNetworkReply::NetworkError error = reply->error();
    if (tooLarge) {
        result.message = QStringLiteral("Error! The answer is longer than %1 bytes.").arg(options.maxBytes);
    } else if (deadlinePassed_) {
        result.message = TimeoutText(deadlineLength_);
    } else if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError) {
        result.message = TimeoutText(options.timeout);  // only the transfer time-out cancels
    } else if (result.status != 0 && result.status != 200) {
        result.message = QStringLiteral("Http-Error %1: %2")
                             .arg(result.status)
                             .arg(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
    } else if (error != QNetworkReply::NoError) {
        result.message = QStringLiteral("Error! ") + reply->errorString();
    } else if (!UrlProblem(result.url).isEmpty()) {
        result.message = QStringLiteral("Error! The answer came from elsewhere: ") + UrlProblem(result.url);
    } else {
        result.body = reply->readAll();
        const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
        if (announced.isValid() && announced.toLongLong() != result.body.size()) {
            result.message = QStringLiteral("Error! %1 of %2 bytes arrived.")
                                 .arg(result.body.size())
                                 .arg(announced.toLongLong());
            result.body.clear();
        } else {
            result.ok = true;
            result.message = QStringLiteral("OK");
        }
    }
    Deliver(std::move(result));
}

void HttpClient::Deliver(HttpResult result)
{
    if (Done done = std::exchange(done_, nullptr))
        done(std::move(result));
}

} // namespace mHttpRequest
