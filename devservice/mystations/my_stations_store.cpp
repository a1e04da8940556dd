/*
 * Keeps each owner's stations as rows holding the whole record as JSON, with both stream addresses
 * copied into columns for lookup. Writes fill the JSON and the columns from the same fields, so
 * the two stay in step. Every query is limited to one owner, and each method holds the database
 * lock for its full run, which makes its reads and writes one unit for other users of that lock.
 * createSchema has to run first.
 */
#include "mystations/my_stations_store.h"

#include <QJsonDocument>

namespace wavelorn::devservice {

namespace {

std::string recordText(const QJsonObject &fields)
{
    return QJsonDocument(fields).toJson(QJsonDocument::Compact).toStdString();
}

// A missing or non-string value becomes empty text, which streamsFrom has to allow for.
std::string addressField(const QJsonObject &fields, const char *key)
{
    return fields.value(QLatin1String(key)).toString().toStdString();
}

// Reads the current row by position, so the SELECT must list stationuuid, version and record in
// this order and step() must have returned true.
OwnStation ownStationRow(const Statement &st)
{
    return OwnStation{st.text(0), st.integer(1), QJsonDocument::fromJson(QByteArray::fromStdString(st.text(2))).object()};
}

} // namespace

// The UNIQUE pair lets two owners keep the same id but stops one owner from having it twice. seq
// records creation order for list.
void MyStationsStore::createSchema()
{
    auto lock = m_db.lock();
    // The addresses have columns of their own: the HLS and relay routes look them up.
    m_db.exec(R"(
        CREATE TABLE IF NOT EXISTS my_stations(
            seq INTEGER PRIMARY KEY AUTOINCREMENT, stationuuid TEXT NOT NULL, owner TEXT NOT NULL,
            version INTEGER NOT NULL, url TEXT NOT NULL, url_resolved TEXT NOT NULL, record TEXT NOT NULL,
            UNIQUE(owner, stationuuid));
        CREATE INDEX IF NOT EXISTS my_stations_owner ON my_stations(owner, seq);
    )");
}

// Replacing or updating a station leaves seq alone, so it keeps its place; one deleted and put
// again moves to the end.
std::vector<OwnStation> MyStationsStore::list(const std::string &owner)
{
    auto lock = m_db.lock();
    auto st = m_db.prepare("SELECT stationuuid, version, record FROM my_stations WHERE owner = ?1 ORDER BY seq");
    st.bind(1, owner);
    std::vector<OwnStation> out;
    while (st.step())
        out.push_back(ownStationRow(st));
    return out;
}

std::optional<OwnStation> MyStationsStore::find(const std::string &owner, const std::string &stationuuid)
{
    auto lock = m_db.lock();
    auto st = m_db.prepare("SELECT stationuuid, version, record FROM my_stations WHERE owner = ?1 AND stationuuid = ?2");
    st.bind(1, owner).bind(2, stationuuid);
    if (!st.step())
        return std::nullopt;
    return ownStationRow(st);
}

// The lookup, the count and the write share one lock, so two simultaneous puts can't both take the
// last free place.
MyStationsStore::PutResult MyStationsStore::put(const std::string &owner, const std::string &stationuuid,
                                                const QJsonObject &fields, OwnStation &stored)
{
    auto lock = m_db.lock();
    auto existing = m_db.prepare("SELECT version FROM my_stations WHERE stationuuid = ?1 AND owner = ?2");
    existing.bind(1, stationuuid).bind(2, owner);
    const bool exists = existing.step();
    // A station at version 3 is stored as 4, a new one as 1. This is filled in before the limit is
    // checked, so callers should use it only when the result isn't Full.
    stored = OwnStation{stationuuid, exists ? existing.integer(0) + 1 : 1, fields};
    if (exists) {
        auto st = m_db.prepare("UPDATE my_stations SET version = ?2, url = ?3, url_resolved = ?4, record = ?5 "
                               "WHERE stationuuid = ?1 AND owner = ?6");
        st.bind(1, stationuuid).bind(2, stored.version).bind(3, addressField(fields, "url"));
        st.bind(4, addressField(fields, "url_resolved")).bind(5, recordText(fields)).bind(6, owner).run();
        return PutResult::Replaced;
    }
    auto count = m_db.prepare("SELECT COUNT(*) FROM my_stations WHERE owner = ?1");
    count.bind(1, owner).step();
    // Reached only for new ids. With 499 stations one more is accepted; with 500 it is refused and
    // nothing is written.
    if (count.integer(0) >= kMaxPerOwner)
        return PutResult::Full;
    auto st = m_db.prepare("INSERT INTO my_stations(stationuuid, owner, version, url, url_resolved, record) "
                           "VALUES(?1, ?2, ?3, ?4, ?5, ?6)");
    st.bind(1, stationuuid).bind(2, owner).bind(3, stored.version).bind(4, addressField(fields, "url"));
    st.bind(5, addressField(fields, "url_resolved")).bind(6, recordText(fields)).run();
    return PutResult::Created;
}

// Raises the version inside the UPDATE itself, so no earlier read is needed and a missing station
// shows up as zero changed rows.
std::optional<OwnStation> MyStationsStore::update(const std::string &owner, const std::string &stationuuid,
                                                  const QJsonObject &fields)
{
    auto lock = m_db.lock();
    auto st = m_db.prepare("UPDATE my_stations SET version = version + 1, url = ?3, url_resolved = ?4, record = ?5 "
                           "WHERE stationuuid = ?1 AND owner = ?2");
    st.bind(1, stationuuid).bind(2, owner).bind(3, addressField(fields, "url"));
    st.bind(4, addressField(fields, "url_resolved")).bind(5, recordText(fields)).run();
    // The count belongs to the latest write on the connection, so it has to be read before the
    // lock is released or another write runs.
    if (m_db.changes() == 0)
        return std::nullopt;
    // Reads back the number the UPDATE produced; the lock is still held, so it is this update's
    // version.
    auto version = m_db.prepare("SELECT version FROM my_stations WHERE stationuuid = ?1 AND owner = ?2");
    version.bind(1, stationuuid).bind(2, owner).step();
    return OwnStation{stationuuid, version.integer(0), fields};
}

// Returns false when the owner has no such station. The version goes with the row, so putting the
// id again starts at 1.
bool MyStationsStore::remove(const std::string &owner, const std::string &stationuuid)
{
    auto lock = m_db.lock();
    m_db.prepare("DELETE FROM my_stations WHERE stationuuid = ?1 AND owner = ?2").bind(1, stationuuid).bind(2, owner).run();
    return m_db.changes() > 0;
}

// An owner without stations is no error; the statement then deletes nothing.
void MyStationsStore::removeAll(const std::string &owner)
{
    auto lock = m_db.lock();
    m_db.prepare("DELETE FROM my_stations WHERE owner = ?1").bind(1, owner).run();
}

bool MyStationsStore::streamsFrom(const std::string &owner, const std::string &url)
{
    // Stations without a resolved address store empty text there, so an empty url would match
    // them.
    if (url.empty())
        return false;
    auto lock = m_db.lock();
    auto st = m_db.prepare("SELECT 1 FROM my_stations WHERE owner = ?1 AND (url = ?2 OR url_resolved = ?2) LIMIT 1");
    st.bind(1, owner).bind(2, url);
    return st.step();
}

} // namespace wavelorn::devservice
