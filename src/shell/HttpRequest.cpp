#include "shell/HttpRequest.h"

#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTimer>
#include <algorithm>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <memory>
#include <utility>

namespace mHttpRequest {

namespace {

using namespace std::chrono_literals;

// How much of an answer Qt holds for us before we take it, and how often a
// stretched deadline looks whether the answer keeps pace.
constexpr qint64 kReadBufferBytes = 1024 * 1024;
constexpr std::chrono::milliseconds kPaceCheck = 1s;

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

// The network's own words. A compressed answer that cannot be unpacked (a
// damaged one, or a "bomb" that would unpack to far more than it holds) is
// said as such: the network layer gives no reason for a bomb.
QString ErrorText(const QNetworkReply& reply)
{
    QString text = reply.errorString().trimmed();
    const QByteArray encoding = reply.rawHeader("Content-Encoding").trimmed().toLower();
    if (encoding.isEmpty() || encoding == "identity")
        return text;
    if (text.endsWith(QLatin1Char(':')))
        text.chop(1);
    return text + QStringLiteral(": the answer came compressed (%1) and could not be unpacked; it is damaged, "
                                 "or it would unpack to far more than it holds.")
                      .arg(QString::fromLatin1(encoding));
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
    deadline_.setTimerType(Qt::PreciseTimer);  // a coarse timer may fire early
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
    givenUp_ = GivenUp::No;
    ReleaseBody();
    reply_ = manager_.get(BuildRequest(url, options));
    QNetworkReply* reply = reply_;
    // Qt keeps no more than this of the answer for us: the body is taken
    // as it comes, into one buffer that never passes the limit.
    reply->setReadBufferSize(kReadBufferBytes);
    connect(reply, &QNetworkReply::readyRead, this, [this, options] { Receive(options); });
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, options] { ExtendDeadline(options); });
    connect(reply, &QNetworkReply::finished, this, [this, options] { Finish(options); });
    disconnect(&deadline_, nullptr, this, nullptr);
    connect(&deadline_, &QTimer::timeout, this, [this, options] { DeadlinePassed(options); });
    StartDeadline(options);
}

// The transfer time-out ends a silent server, not one that trickles a byte
// now and then: the deadline bounds the whole request.
void HttpClient::StartDeadline(const HttpOptions& options)
{
    deadlineLength_ = stretchedLength_ = options.deadline;
    if (deadlineLength_.count() <= 0)
        return;
    started_.start();
    deadline_.start(deadlineLength_);
}

// An answer longer than allowed is refused at once; one that announces a
// length within it gets its buffer whole and, when that length takes longer
// than the deadline at the slowest rate, a longer deadline up to the
// ceiling, which the server cannot move.
void HttpClient::ExtendDeadline(const HttpOptions& options)
{
    if (!reply_)
        return;
    const QVariant announced = reply_->header(QNetworkRequest::ContentLengthHeader);
    if (!announced.isValid() || announced.toLongLong() <= 0)
        return;
    const qint64 length = announced.toLongLong();
    if (length > options.maxBytes)
        return GiveUp(GivenUp::TooLarge);
    body_.reserve(length);
    if (!deadline_.isActive() || options.slowestBytesPerSecond <= 0)
        return;
    const std::chrono::milliseconds needed{length * 1000 / options.slowestBytesPerSecond};
    stretchedLength_ = std::max(deadlineLength_, std::min(needed, options.longestDeadline));
}

// Past the first deadline a request goes on only towards its stretched
// deadline, and only while the bytes that have arrived keep the slowest
// rate: a server that announces a huge length and trickles is given up.
void HttpClient::DeadlinePassed(const HttpOptions& options)
{
    if (!reply_)
        return;
    const std::chrono::milliseconds elapsed{started_.elapsed()};
    if (elapsed >= stretchedLength_) {
        deadlineLength_ = stretchedLength_;
        return GiveUp(GivenUp::Deadline);
    }
    deadlineLength_ = elapsed;  // said when the answer falls behind
    if (body_.size() * 1000 < options.slowestBytesPerSecond * elapsed.count())
        return GiveUp(GivenUp::TooSlow);
    deadline_.start(std::min(kPaceCheck, stretchedLength_ - elapsed));
}

void HttpClient::Receive(const HttpOptions& options)
{
    if (!reply_ || !reply_->isOpen() || givenUp_ != GivenUp::No)
        return;
    const qint64 available = reply_->bytesAvailable();
    if (body_.size() + available > options.maxBytes)
        return GiveUp(GivenUp::TooLarge);
    if (body_.capacity() < body_.size() + available)
        body_.reserve(std::min(options.maxBytes, std::max<qint64>(2 * body_.size(), body_.size() + available)));
    body_ += reply_->read(available);
}

void HttpClient::GiveUp(GivenUp why)
{
    if (givenUp_ != GivenUp::No || !reply_)
        return;
    givenUp_ = why;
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
    ReleaseBody();
}

// A refused body can be hundreds of megabytes: the memory goes back to the
// system, not only to the allocator.
void HttpClient::ReleaseBody()
{
    const bool large = body_.capacity() >= kReadBufferBytes;
    body_ = QByteArray();
#ifdef __GLIBC__
    if (large)
        ::malloc_trim(0);
#else
    (void)large;
#endif
}

void HttpClient::Finish(const HttpOptions& options)
{
    QNetworkReply* reply = reply_;
    if (!reply)
        return;
    if (givenUp_ == GivenUp::No)
        Receive(options);  // what came with the end
    reply_ = nullptr;
    deadline_.stop();
    reply->deleteLater();
    HttpResult result;
    result.url = reply->url();
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.message = Failure(options, *reply);
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    if (result.message.isEmpty() && announced.isValid() && announced.toLongLong() != body_.size())
        result.message = QStringLiteral("Error! %1 of %2 bytes arrived.").arg(body_.size()).arg(announced.toLongLong());
    if (result.message.isEmpty()) {
        result.ok = true;
        result.message = QStringLiteral("OK");
        result.body = std::exchange(body_, QByteArray());
    }
    ReleaseBody();
    Deliver(std::move(result));
}

// Why the request failed; empty when it did not.
QString HttpClient::Failure(const HttpOptions& options, QNetworkReply& reply) const
{
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QNetworkReply::NetworkError error = reply.error();
    switch (givenUp_) {
    case GivenUp::TooLarge:
        return QStringLiteral("Error! The answer is longer than %1 bytes.").arg(options.maxBytes);
    case GivenUp::Deadline:
        return TimeoutText(deadlineLength_);
    case GivenUp::TooSlow:
        return QStringLiteral("Error! Only %1 bytes arrived in %2 seconds, fewer than %3 bytes per second.")
            .arg(body_.size())
            .arg(deadlineLength_.count() / 1000)
            .arg(options.slowestBytesPerSecond);
    case GivenUp::No:
        break;
    }
    if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError)
        return TimeoutText(options.timeout);  // only the transfer time-out cancels
    if (status != 0 && status != 200)
        return QStringLiteral("Http-Error %1: %2")
            .arg(status)
            .arg(reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
    if (error != QNetworkReply::NoError)
        return QStringLiteral("Error! ") + ErrorText(reply);
    if (!UrlProblem(reply.url()).isEmpty())
        return QStringLiteral("Error! The answer came from elsewhere: ") + UrlProblem(reply.url());
    return {};
}

void HttpClient::Deliver(HttpResult result)
{
    if (Done done = std::exchange(done_, nullptr))
        done(std::move(result));
}

} // namespace mHttpRequest
