#pragma once

#include "api/api_base.h"
#include "core/registry.h"

#include <QCoro/QCoroTask>

namespace wavelorn {

// A station packaged as HLS by the service.
struct HlsSession
{
    QString stationKey;
    QString playlistUrl;
    std::optional<QString> nowPlayingUrl;

    static HlsSession fromJson(const QJsonObject &json);
};

// The service's live transports for signed-in listeners: HLS packaging of a station and the
// relay of a plain-HTTP station. Every call raises on a status outside 200..299.
class ProxyApi : public ApiBase
{
public:
    using ApiBase::ApiBase;

    static constexpr Duration hlsStartLimit = 40s;
    static constexpr Duration prefetchLimit = 12s;

    QCoro::Task<HlsSession> hlsStart(QString token, QString url) const;
    QCoro::Task<> hlsKeepalive(QString token, QString stationKey) const;
    // Sends nothing for an empty list.
    QCoro::Task<> hlsPrefetch(QString token, QStringList urls) const;
    QCoro::Task<> relayKeepalive(QString token, QString sid) const;
    // The address the engine fetches the relayed station from: it carries the token in its
    // query because the engine sends no request headers.
    QString relayUrl(const QString &token, const QString &url, const std::optional<QString> &sid) const;
};

// Rebuilt when the account's token changes; its client is the authenticated one.
extern const Provider<std::shared_ptr<ProxyApi>> proxyApiProvider;

} // namespace wavelorn
