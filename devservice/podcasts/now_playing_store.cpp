/*
 * Keeps now-playing records in one SQLite table with a row per owner, the item stored as compact
 * JSON text. The table must be created before the other methods are used. Each method takes the
 * database lock first and holds it until it returns, so a statement and the reading of its result
 * are not split by another user of that lock.
 */
#include "podcasts/now_playing_store.h"

#include <QJsonDocument>

namespace wavelorn::devservice {

void NowPlayingStore::createSchema()
{
    auto lock = m_db.lock();
    m_db.exec(R"(
        CREATE TABLE IF NOT EXISTS podcast_now_playing(
            owner TEXT PRIMARY KEY, item TEXT NOT NULL, position_seconds INTEGER NOT NULL, is_playing INTEGER NOT NULL,
            device_id TEXT NOT NULL, device_name TEXT NOT NULL, updated_at INTEGER NOT NULL);
    )");
}

void NowPlayingStore::put(const std::string &owner, const NowPlayingRecord &r)
{
    auto lock = m_db.lock();
    // The owner is the primary key, so a second put replaces the whole row and nothing of the
    // earlier record survives.
    auto st = m_db.prepare("INSERT OR REPLACE INTO podcast_now_playing(owner, item, position_seconds, is_playing, device_id, "
                           "device_name, updated_at) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    st.bind(1, owner).bind(2, QJsonDocument(r.item).toJson(QJsonDocument::Compact).toStdString());
    st.bind(3, r.positionSeconds).bind(4, r.isPlaying ? 1 : 0).bind(5, r.deviceId).bind(6, r.deviceName).bind(7, r.updatedAt);
    st.run();
}

std::optional<NowPlayingRecord> NowPlayingStore::find(const std::string &owner)
{
    auto lock = m_db.lock();
    auto st = m_db.prepare("SELECT item, position_seconds, is_playing, device_id, device_name, updated_at "
                           "FROM podcast_now_playing WHERE owner = ?1");
    st.bind(1, owner);
    if (!st.step())
        return std::nullopt;
    NowPlayingRecord record;
    // Columns are read from 0 although parameters are bound from 1. Text that does not parse as
    // JSON gives an empty item.
    record.item = QJsonDocument::fromJson(QByteArray::fromStdString(st.text(0))).object();
    record.positionSeconds = st.integer(1);
    record.isPlaying = st.integer(2) != 0;
    record.deviceId = st.text(3);
    record.deviceName = st.text(4);
    record.updatedAt = st.integer(5);
    return record;
}

bool NowPlayingStore::clear(const std::string &owner)
{
    auto lock = m_db.lock();
    m_db.prepare("DELETE FROM podcast_now_playing WHERE owner = ?1").bind(1, owner).run();
    // The count belongs to the connection's latest change, so it has to be read under the same
    // lock as the DELETE.
    return m_db.changes() > 0;
}

} // namespace wavelorn::devservice
