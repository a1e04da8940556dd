#pragma once

#include "core/database.h"

#include <QJsonObject>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace wavelorn::devservice {

// One of a listener's own stations: its checked fields (without stationuuid and version, which
// are the service's).
struct OwnStation
{
    std::string stationuuid;
    std::int64_t version = 0;
    QJsonObject fields;
};

// The stations listeners keep for themselves, per owner (the sign-in subject), in creation order.
// Ids are per owner: a listener's own copy of a catalogue station has that station's id, and two
// listeners may both keep one.
class MyStationsStore
{
public:
    // Enough for any real collection; one listener cannot fill the disk.
    static constexpr int kMaxPerOwner = 500;

    explicit MyStationsStore(Database &db) : m_db(db) {}

    void createSchema();
    std::vector<OwnStation> list(const std::string &owner);
    std::optional<OwnStation> find(const std::string &owner, const std::string &stationuuid);

    enum class PutResult { Created, Replaced, Full };
    // Creates the station at version 1, or replaces the owner's own one with the next version;
    // `stored` gets what was written.
    PutResult put(const std::string &owner, const std::string &stationuuid, const QJsonObject &fields, OwnStation &stored);
    // Replaces the owner's own station with the next version; nullopt when the owner has none of that id.
    std::optional<OwnStation> update(const std::string &owner, const std::string &stationuuid, const QJsonObject &fields);
    bool remove(const std::string &owner, const std::string &stationuuid);
    void removeAll(const std::string &owner);
    // Whether one of the owner's stations streams from exactly this address (url or url_resolved).
    bool streamsFrom(const std::string &owner, const std::string &url);

private:
    Database &m_db;
};

} // namespace wavelorn::devservice
