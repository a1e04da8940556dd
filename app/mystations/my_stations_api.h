#pragma once

#include "api/api_base.h"
#include "catalogue/radio_station.h"
#include "mystations/stream_candidate.h"

#include <QCoro/QCoroTask>

namespace wavelorn {

// The listener's own stations under /api/my-stations, and stream discovery. Every call acts for
// the signed-in listener (token) and raises the base's errors ("HTTP 409", time-outs...).
class MyStationsApi : public ApiBase
{
public:
    // A stalled service must not keep a save spinning for ever.
    static constexpr Duration requestLimit = std::chrono::seconds(30);
    // Discovery fetches the site and its playlists first.
    static constexpr Duration discoveryLimit = std::chrono::seconds(60);

    MyStationsApi(QString baseUrl, std::shared_ptr<HttpClient> client);

    QCoro::Task<QList<RadioStation>> list(QString token) const;
    // PUT for a new station, POST for a change; both addressed by the station's stationuuid.
    QCoro::Task<RadioStation> create(QString token, RadioStation station) const;
    QCoro::Task<RadioStation> update(QString token, RadioStation station) const;
    QCoro::Task<> remove(QString token, QString stationuuid) const;
    QCoro::Task<StreamDiscoveryResult> discoverStream(QString token, QString url) const;

private:
    QCoro::Task<RadioStation> store(const char *method, QString token, RadioStation station) const;
    QUrl stationUrl(const QString &token, const QString &stationuuid) const;
};

} // namespace wavelorn
