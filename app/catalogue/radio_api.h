#pragma once

#include "api/api_base.h"
#include "catalogue/catalogue_records.h"
#include "catalogue/place_ref.h"
#include "catalogue/radio_station.h"

#include <QCoro/QCoroTask>

namespace wavelorn {

// The service's radio catalogue under /api/radio. Every call raises the base's errors ("HTTP
// 404", a FormatError for a body of the wrong shape, time-outs and network errors), except
// registerClick, which never reports anything. The object must outlive the calls it started.
class RadioApi : public ApiBase
{
public:
    using ApiBase::ApiBase;

    QCoro::Task<QList<RadioCountry>> countries() const;
    QCoro::Task<QList<RadioTag>> tags() const;
    // At most 50; not paged.
    QCoro::Task<QList<RadioStation>> topVoted() const;
    QCoro::Task<QList<RadioStation>> stationsByCountry(QString country, int limit, int offset) const;
    QCoro::Task<QList<RadioStation>> stationsByTag(QString tag, int limit, int offset) const;
    QCoro::Task<QList<RadioStation>> stationsByPlace(PlaceRef place, int limit, int offset) const;
    // The token, when non-empty, goes in an Authorization header: signed-in listeners get
    // results ranked for them.
    QCoro::Task<QList<RadioStation>> searchStations(std::optional<QString> token, int limit, int offset,
                                                    QString query) const;
    QCoro::Task<QList<RadioStation>> similarStations(QString stationuuid, std::optional<QString> token, int limit,
                                                     int offset) const;
    // The node of a country, or of one of its regions when a region is given.
    QCoro::Task<PlaceNode> places(QString cc, std::optional<QString> region = std::nullopt) const;
    QCoro::Task<RadioStation> station(QString stationuuid) const;
    // Counts a listen; the answer is not looked at and failures are swallowed.
    QCoro::Task<> registerClick(QString stationuuid) const;

private:
    template<typename FromJson>
    QCoro::Task<QList<std::invoke_result_t<FromJson, const QJsonObject &>>>
    getList(QString path, FromJson fromJson, std::optional<QueryMap> query = std::nullopt,
            std::optional<QString> token = std::nullopt) const;
};

} // namespace wavelorn
