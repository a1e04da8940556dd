#pragma once

#include "core/database.h"

#include <QJsonObject>

#include <cstdint>
#include <optional>
#include <string>

namespace wavelorn::devservice {

// What a listener plays and on which device: one record per listener, the last device's.
struct NowPlayingRecord
{
    QJsonObject item; // as the client sent it
    std::int64_t positionSeconds = 0;
    bool isPlaying = false;
    std::string deviceId;
    std::string deviceName;
    std::int64_t updatedAt = 0; // service clock, seconds
};

class NowPlayingStore
{
public:
    explicit NowPlayingStore(Database &db) : m_db(db) {}

    void createSchema();
    void put(const std::string &owner, const NowPlayingRecord &record);
    std::optional<NowPlayingRecord> find(const std::string &owner);
    bool clear(const std::string &owner);

private:
    Database &m_db;
};

} // namespace wavelorn::devservice
