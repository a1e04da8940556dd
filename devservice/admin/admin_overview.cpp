/*
 * Builds the admin snapshot by running aggregate queries over the station tables and adding the
 * summaries of the duplicate and candidate stores. Those two summaries are taken before the
 * database lock, the remaining counts under it. The helpers take no lock themselves and rely on
 * the caller holding it.
 */
#include "admin/admin_overview.h"

#include "admin/admin_time.h"

namespace wavelorn::devservice {

namespace {

// Expects a statement with its parameters already bound, a text in column 0 and a count in column
// 1. The order of the query's rows is kept in the array.
QJsonArray countsOf(Statement &st, const char *nameKey, const char *countKey)
{
    QJsonArray out;
    while (st.step())
        out.append(QJsonObject{{QLatin1String(nameKey), QString::fromStdString(st.text(0))},
                               {QLatin1String(countKey), qint64(st.integer(1))}});
    return out;
}

// The CASE takes the first match, so a station both hidden and merged counts once, as "hidden". A
// missing override row counts as not hidden, and a merged station is never counted by its health.
QJsonObject catalogCounts(Database &db)
{
    // SUM over an empty table is NULL, hence the COALESCE; the query still yields one row, so a
    // single step is enough.
    auto totals = db.prepare("SELECT COUNT(*), COALESCE(SUM(listed), 0) FROM stations");
    totals.step();
    QJsonArray sources;
    auto bySource = db.prepare("SELECT source, COUNT(*), SUM(listed) FROM stations GROUP BY source ORDER BY COUNT(*) DESC");
    while (bySource.step())
        sources.append(QJsonObject{{QStringLiteral("source"), QString::fromStdString(bySource.text(0))},
                                   {QStringLiteral("total"), qint64(bySource.integer(1))},
                                   {QStringLiteral("listed"), qint64(bySource.integer(2))}});
    // One reason per unlisted row, the strongest first.
    auto reasons = db.prepare(
        "SELECT CASE WHEN COALESCE(json_extract(o.record, '$.hidden'), 0) = 1 THEN 'hidden' "
        "WHEN s.merged_into != '' THEN 'merged' WHEN h.status IS NOT NULL AND h.status != 'ok' THEN 'health:' || h.status "
        "ELSE 'upstream:unknown' END AS reason, COUNT(*) FROM stations s "
        "LEFT JOIN station_overrides o ON o.stationuuid = s.stationuuid "
        "LEFT JOIN station_health h ON h.stationuuid = s.stationuuid WHERE s.listed = 0 GROUP BY reason ORDER BY 2 DESC");
    return QJsonObject{{QStringLiteral("total"), qint64(totals.integer(0))},
                       {QStringLiteral("listed"), qint64(totals.integer(1))},
                       {QStringLiteral("sources"), sources},
                       {QStringLiteral("unlisted_by"), countsOf(reasons, "reason", "count")}};
}

QJsonObject healthCounts(Database &db, std::int64_t now)
{
    auto byStatus = db.prepare("SELECT status, COUNT(*) FROM station_health GROUP BY status ORDER BY 2 DESC");
    const QJsonArray statuses = countsOf(byStatus, "status", "count");
    // A comparison gives 0 or 1, so SUM counts the matches. A listed station without a health row
    // has a NULL status and lands in "unknown"; one whose status is not "ok" lands in none of the
    // three, so they need not add up to the listed total. The status counts above also include
    // unlisted stations.
    auto icy = db.prepare("SELECT COALESCE(SUM(h.status = 'ok' AND h.icy_name != ''), 0), "
                          "COALESCE(SUM(h.status = 'ok' AND h.icy_name = ''), 0), COALESCE(SUM(h.status IS NULL), 0) "
                          "FROM stations s LEFT JOIN station_health h ON h.stationuuid = s.stationuuid WHERE s.listed = 1");
    icy.step();
    auto last = db.prepare("SELECT COALESCE(MAX(checked_at), 0), COALESCE(SUM(checked_at >= ?1), 0) FROM station_health");
    // A day in seconds: with now at 1000000, checks from 913600 on count, that second included.
    last.bind(1, now - 86400);
    last.step();
    return QJsonObject{{QStringLiteral("by_status"), statuses},
                       {QStringLiteral("icy"), QJsonObject{{QStringLiteral("yes"), qint64(icy.integer(0))},
                                                           {QStringLiteral("no"), qint64(icy.integer(1))},
                                                           {QStringLiteral("unknown"), qint64(icy.integer(2))}}},
                       {QStringLiteral("last_checked_at"), isoTime(last.integer(0))},
                       {QStringLiteral("checked_24h"), qint64(last.integer(1))}};
}

} // namespace

QJsonObject adminOverview(Database &db, CandidateStore &candidates, DupStore &dups, std::int64_t now)
{
    QJsonObject out{{QStringLiteral("generated_at"), isoTime(now)},
                    {QStringLiteral("dups"), dups.stats()},
                    {QStringLiteral("candidates"), candidates.summary()}};
    auto lock = db.lock();
    out.insert(QStringLiteral("catalog"), catalogCounts(db));
    // With no overrides the time falls back to 0, not NULL.
    auto overrides = db.prepare("SELECT COUNT(*), COALESCE(MAX(updated_at), 0) FROM station_overrides");
    overrides.step();
    out.insert(QStringLiteral("overrides"), QJsonObject{{QStringLiteral("count"), qint64(overrides.integer(0))},
                                                        {QStringLiteral("updated_at"), isoTime(overrides.integer(1))}});
    out.insert(QStringLiteral("health"), healthCounts(db, now));
    return out;
}

} // namespace wavelorn::devservice
