#include "http_post.h"

#include "exceptions.h"

#include <QCoreApplication>
#include <QCoro/QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QScopeGuard>

namespace koru {

namespace {

QNetworkAccessManager &manager()
{
    // Lives with the application object; speakers are on the local network, never behind a proxy.
    static QPointer<QNetworkAccessManager> instance;
    if (!instance) {
        instance = new QNetworkAccessManager(QCoreApplication::instance());
        instance->setProxy(QNetworkProxy::NoProxy);
    }
    return *instance;
}

struct ReplyDeleter
{
    void operator()(QNetworkReply *reply) const
    {
        reply->disconnect();
        if (!reply->isFinished())
            reply->abort();
        reply->deleteLater();
    }
};

} // namespace

QCoro::Task<HttpReply> httpPost(QUrl url, HeaderList headers, QByteArray body, Milliseconds limit, qsizetype maxBytes)
{
    QNetworkRequest request(url);
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    // Our own Accept-Encoding keeps the client from inflating compressed bodies past the size cap.
    if (!request.hasRawHeader("Accept-Encoding"))
        request.setRawHeader("Accept-Encoding", "identity");
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);

    std::unique_ptr<QNetworkReply, ReplyDeleter> reply(manager().post(request, body));
    QNetworkReply *raw = reply.get();

    struct Flags
    {
        bool timedOut = false;
        bool tooLarge = false;
    };
    auto flags = std::make_shared<Flags>();
    Timers &clock = timers();
    QPointer<QNetworkReply> weak(raw);
    const TimerId limitTimer = clock.start(limit, [weak, flags]() {
        flags->timedOut = true;
        if (weak && !weak->isFinished())
            weak->abort();
    });
    auto cancelLimit = qScopeGuard([&clock, limitTimer]() { clock.cancel(limitTimer); });
    QObject::connect(raw, &QNetworkReply::downloadProgress, raw, [raw, flags, maxBytes](qint64 received, qint64 total) {
        if (!raw->isFinished() && (received > maxBytes || total > maxBytes)) {
            flags->tooLarge = true;
            raw->abort();
        }
    });

    co_await raw;

    const QString host = url.host();
    if (flags->timedOut)
        throw TimeoutError(QStringLiteral("%1 did not answer within %2 s").arg(host).arg(limit.count() / 1000.0));
    if (flags->tooLarge)
        throw KoruException(QStringLiteral("The reply from %1 is larger than %2 bytes").arg(host).arg(maxBytes));
    const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const auto error = raw->error();
    // Codes below 100 are transport failures (refused, reset, closed early); HTTP statuses
    // still come with their answer.
    if (!status.isValid() || (error != QNetworkReply::NoError && int(error) < 100))
        throw NetworkError(QStringLiteral("%1: %2").arg(host, raw->errorString()));

    HttpReply out;
    out.status = status.toInt();
    out.reasonPhrase = raw->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
    out.body = raw->readAll();
    if (out.body.size() > maxBytes)
        throw KoruException(QStringLiteral("The reply from %1 is larger than %2 bytes").arg(host).arg(maxBytes));
    co_return out;
}

} // namespace koru
