/*
 * Stores administrators' overrides, merges and probe results for catalogue stations, and puts
 * together the views that show their effect. Every write to an override passes through one private
 * method, and both it and the health write end with refreshStation so that the derived catalogue
 * row follows the change. Reads combine the upstream record with the stored override and take the
 * listed flag from the stations table. The merge and existence checks are separate calls that
 * throw ApiError; the saving methods do not repeat them, so callers have to check first.
 */
#include "admin/station_curation.h"

#include "admin/admin_time.h"
#include "catalogue/effective_station.h"
#include "catalogue/station_override.h"
#include "http/api_error.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace wavelorn::devservice {

// Can run on each start, because an existing table is left alone. It creates promotions and
// nothing else: the stations, station_overrides and station_health tables must exist before the
// other methods run. The primary key allows one promotion per station, which the INSERT OR REPLACE
// in promoteUserStation depends on.
void StationCuration::createSchema()
{
    auto lock = m_db.lock();
    // Listeners' stations an administrator moved into the catalogue.
    m_db.exec(R"(
        CREATE TABLE IF NOT EXISTS promotions(stationuuid TEXT PRIMARY KEY, owner TEXT NOT NULL,
            promoted_at INTEGER NOT NULL, promoted_by TEXT NOT NULL);
    )");
}

void StationCuration::requireStation(const std::string &stationuuid)
{
    auto lock = m_db.lock();
    if (!upstreamRecord(m_db, stationuuid))
        throw ApiError(404, "no such station");
}

// Runs the cheap comparison first, then existence, then the hidden test, then the walk along the
// merge chain, and throws at the first failure. It changes nothing.
void StationCuration::checkMergeTarget(const std::string &stationuuid, const std::string &target, bool forMerge)
{
    if (target == stationuuid)
        throw ApiError(400, "'merged_into' cannot be the station itself");
    auto lock = m_db.lock();
    if (!upstreamRecord(m_db, target))
        throw ApiError(400, "'merged_into' is not a catalogue station: " + target);
    // A target without an override counts as an empty object, and a missing hidden key reads as
    // false, so just an explicit true refuses the merge. Without forMerge a hidden target is
    // accepted.
    if (forMerge && overrideOf(m_db, target).value_or(QJsonObject()).value(QLatin1String("hidden")).toBool())
        throw ApiError(409, "the canonical station " + target + " is hidden; a merge into it would hide its duplicates too");
    std::string next = target;
    // Follows merged_into from the target onwards. If B is merged into C and C into A, then
    // merging A into B visits C and then A, which is the station itself, and is refused. An
    // unmerged station or a missing row gives an empty string and ends the walk. The limit of 64
    // hops makes it finish even if the stored links already form a loop that does not contain this
    // station.
    for (int hop = 0; hop < 64 && !next.empty(); ++hop) {
        auto st = m_db.prepare("SELECT merged_into FROM stations WHERE stationuuid = ?1");
        st.bind(1, next);
        next = st.step() ? st.text(0) : std::string();
        if (next == stationuuid)
            throw ApiError(409, "merging into " + target + " would make a cycle: it already resolves to this station");
    }
}

// Takes no lock itself, so the caller must already hold it. setMergedInto needs this, because its
// read and this write have to happen under the same lock.
void StationCuration::writeOverride(const std::string &stationuuid, const QJsonObject &record, const std::string &by)
{
    // An override that says nothing is kept as no row at all, which keeps it out of the
    // "overrides" list. Deleting a row that does not exist is harmless.
    if (isEmptyOverride(record)) {
        m_db.prepare("DELETE FROM station_overrides WHERE stationuuid = ?1").bind(1, stationuuid).run();
    } else {
        // Inserts or replaces the whole record, so keys missing from the new one are gone. The
        // numbered parameters let the update part reuse the values bound for the insert.
        auto st = m_db.prepare("INSERT INTO station_overrides(stationuuid, record, updated_at, updated_by) "
                               "VALUES(?1, ?2, ?3, ?4) ON CONFLICT(stationuuid) DO UPDATE SET record = ?2, "
                               "updated_at = ?3, updated_by = ?4");
        st.bind(1, stationuuid).bind(2, QJsonDocument(record).toJson(QJsonDocument::Compact).toStdString());
        st.bind(3, m_clock.nowSeconds()).bind(4, by).run();
    }
    // Comes after both branches so that the refresh starts from the override as it now stands,
    // including when it was just deleted.
    refreshStation(m_db, stationuuid);
}

void StationCuration::saveOverride(const std::string &stationuuid, const QJsonObject &record, const std::string &by)
{
    auto lock = m_db.lock();
    writeOverride(stationuuid, record, by);
}

// The empty object leads writeOverride to its delete branch, so the empty name passed here is not
// stored.
void StationCuration::clearOverride(const std::string &stationuuid)
{
    auto lock = m_db.lock();
    writeOverride(stationuuid, QJsonObject(), std::string());
}

// Reads, edits and writes back under one lock, so another change cannot slip in between. With an
// empty target, {"notes":"x","merged_into":"B"} becomes {"notes":"x"}, while {"merged_into":"B"}
// becomes empty and its row is deleted. The target is not checked here; checkMergeTarget does
// that.
void StationCuration::setMergedInto(const std::string &stationuuid, const std::string &target, const std::string &by)
{
    auto lock = m_db.lock();
    QJsonObject record = overrideOf(m_db, stationuuid).value_or(QJsonObject());
    if (target.empty())
        record.remove(QStringLiteral("merged_into"));
    else
        record.insert(QStringLiteral("merged_into"), QString::fromStdString(target));
    writeOverride(stationuuid, record, by);
}

std::optional<QJsonObject> StationCuration::overrideRecord(const std::string &stationuuid)
{
    auto lock = m_db.lock();
    return overrideOf(m_db, stationuuid);
}

// Keeps one row per station with the latest result and two values that carry history. A success at
// 100 gives last_ok_at 100 and fail_count 0; failures at 200 and 300 leave last_ok_at at 100 and
// raise fail_count to 1 and then 2; a success at 400 sets 400 and 0. Any status other than "ok"
// counts as a failure, "refused" included. A first probe that fails stores NULL for last_ok_at,
// since that CASE has no ELSE.
void StationCuration::recordHealth(const std::string &stationuuid, const ProbeResult &probe)
{
    auto lock = m_db.lock();
    const std::int64_t now = m_clock.nowSeconds();
    auto st = m_db.prepare(
        "INSERT INTO station_health(stationuuid, status, http_status, detail, icy_name, checked_at, last_ok_at, fail_count) "
        "VALUES(?1, ?2, ?3, ?4, ?5, ?6, CASE WHEN ?2 = 'ok' THEN ?6 END, CASE WHEN ?2 = 'ok' THEN 0 ELSE 1 END) "
        "ON CONFLICT(stationuuid) DO UPDATE SET status = ?2, http_status = ?3, detail = ?4, icy_name = ?5, checked_at = ?6, "
        "last_ok_at = CASE WHEN ?2 = 'ok' THEN ?6 ELSE last_ok_at END, "
        "fail_count = CASE WHEN ?2 = 'ok' THEN 0 ELSE fail_count + 1 END");
    st.bind(1, stationuuid).bind(2, probe.status).bind(3, probe.httpStatus).bind(4, probe.detail);
    st.bind(5, probe.icyName).bind(6, now).run();
    // Must follow the write, so that the refresh works from the new result. promoteUserStation
    // reads the listed flag right after this call.
    refreshStation(m_db, stationuuid);
}

// Applies the override to the upstream record on every call instead of reading the merged fields
// from stations. An empty result means the catalogue has no upstream record for the uuid.
std::optional<QJsonObject> StationCuration::effective(const std::string &stationuuid)
{
    auto lock = m_db.lock();
    const auto raw = upstreamRecord(m_db, stationuuid);
    if (!raw)
        return std::nullopt;
    QJsonObject out = applyOverride(*raw, overrideOf(m_db, stationuuid).value_or(QJsonObject()));
    auto st = m_db.prepare("SELECT listed FROM stations WHERE stationuuid = ?1");
    st.bind(1, stationuuid);
    // The column is read only if a row was found, so a station without a row in stations is
    // reported as not listed.
    out.insert(QStringLiteral("listed"), st.step() && st.integer(0) == 1);
    return out;
}

QJsonObject StationCuration::inspector(const std::string &stationuuid)
{
    // Called before this method takes the lock, because effective takes and releases its own. It
    // also serves as the existence check.
    const auto effectiveRecord = effective(stationuuid);
    if (!effectiveRecord)
        throw ApiError(404, "no such station");
    auto lock = m_db.lock();
    QJsonObject out{{QStringLiteral("stationuuid"), QString::fromStdString(stationuuid)},
                    {QStringLiteral("raw"), *upstreamRecord(m_db, stationuuid)},
                    {QStringLiteral("effective"), *effectiveRecord}};
    {
        // Queries the table directly because overrideRecord does not return the time and author.
        // The three override keys are left out when there is no row, and health and my_station
        // below work the same way.
        auto st = m_db.prepare("SELECT record, updated_at, updated_by FROM station_overrides WHERE stationuuid = ?1");
        st.bind(1, stationuuid);
        if (st.step()) {
            out.insert(QStringLiteral("override"), QJsonDocument::fromJson(QByteArray::fromStdString(st.text(0))).object());
            out.insert(QStringLiteral("override_updated_at"), isoTime(st.integer(1)));
            out.insert(QStringLiteral("override_updated_by"), QString::fromStdString(st.text(2)));
        }
    }
    {
        auto st = m_db.prepare("SELECT status, http_status, detail, checked_at, last_ok_at, fail_count, icy_name "
                               "FROM station_health WHERE stationuuid = ?1");
        st.bind(1, stationuuid);
        if (st.step())
            out.insert(QStringLiteral("health"),
                       QJsonObject{{QStringLiteral("status"), QString::fromStdString(st.text(0))},
                                   {QStringLiteral("http_status"), qint64(st.integer(1))},
                                   {QStringLiteral("detail"), QString::fromStdString(st.text(2))},
                                   {QStringLiteral("checked_at"), isoTime(st.integer(3))},
                                   {QStringLiteral("last_ok_at"), isoTime(st.integer(4))},
                                   {QStringLiteral("fail_count"), qint64(st.integer(5))},
                                   {QStringLiteral("icy_name"), QString::fromStdString(st.text(6))}});
    }
    {
        // Promotion keeps the listener's uuid, so stationuuid and promoted_to are the same value
        // here.
        auto st = m_db.prepare("SELECT owner, promoted_at FROM promotions WHERE stationuuid = ?1");
        st.bind(1, stationuuid);
        if (st.step())
            out.insert(QStringLiteral("my_station"),
                       QJsonObject{{QStringLiteral("user_id"), QString::fromStdString(st.text(0))},
                                   {QStringLiteral("stationuuid"), QString::fromStdString(stationuuid)},
                                   {QStringLiteral("promoted_to"), QString::fromStdString(stationuuid)},
                                   {QStringLiteral("promoted_at"), isoTime(st.integer(1))}});
    }
    // Present even when empty, unlike the optional parts above. It holds the stations whose
    // merged_into names this one, in uuid order.
    QJsonArray merged;
    auto st = m_db.prepare("SELECT stationuuid FROM stations WHERE merged_into = ?1 ORDER BY stationuuid");
    st.bind(1, stationuuid);
    while (st.step())
        merged.append(QString::fromStdString(st.text(0)));
    out.insert(QStringLiteral("merged_duplicates"), merged);
    return out;
}

} // namespace wavelorn::devservice
