#pragma once

#include "catalogue/radio_station.h"
#include "mystations/stream_candidate.h"

namespace wavelorn {

// The texts of the station edit screen's fields, and the rules that turn them into a station.
struct StationEditForm
{
    QString website, name, streamUrl, favicon, tags, description, country, countryCode, codec, bitrate;

    // The fields of a station being edited; the bitrate stays empty when it is not above 0.
    static StationEditForm of(const RadioStation &station);

    bool nameMissing() const { return name.trimmed().isEmpty(); }
    bool streamUrlMissing() const { return streamUrl.trimmed().isEmpty(); }
    // The trimmed text as a whole number, 0 when it is none.
    int bitrateValue() const;

    // A new station from the trimmed fields: the given id, the stream address as url, and no
    // version (the service gives one).
    RadioStation newStation(const QString &stationuuid) const;
    // The station with the trimmed fields; url and url_resolved both become the stream address.
    RadioStation applyTo(const RadioStation &station) const;

    // Discovery's name and icon fill only fields that are still empty.
    void applyMetadata(const StreamDiscoveryResult &result);
    // A chosen stream: its address (kept when it has none), codec and bitrate when known.
    void applyCandidate(const StreamCandidate &candidate);

    friend bool operator==(const StationEditForm &, const StationEditForm &) = default;

private:
    // The trimmed fields as changes of a station (url_resolved untouched).
    RadioStation::Changes changes() const;
};

} // namespace wavelorn
