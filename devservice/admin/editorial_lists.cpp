/*
 * Reads catalogue and listener stations out of the database as JSON arrays for administrators, by
 * named list or by search text. Arguments are checked before the lock is taken, so an unknown list
 * or too short a search throws without a query being run. The lock is then held while one
 * statement is prepared, bound and stepped, with a JSON object built from every row. Column
 * positions tie the SELECT texts to the code that reads them, so the two must change together.
 * Limit and offset go to SQL as the caller gave them.
 */
#include "admin/editorial_lists.h"

#include "admin/admin_time.h"
#include "http/api_error.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace wavelorn::devservice {

namespace {

QString q(const std::string &text)
{
    return QString::fromStdString(text);
}

// Makes "no value" visible to the client as null. An unmerged station, whose merged_into is '', is
// reported as null, while a uuid stays a string.
QJsonValue textOrNull(const std::string &text)
{
    return text.empty() ? QJsonValue(QJsonValue::Null) : QJsonValue(q(text));
}

// Never fails: text that does not parse, or whose top level is an array, gives an empty object,
// because QJsonDocument::object() returns an empty object for anything else.
QJsonObject recordOf(const std::string &text)
{
    return QJsonDocument::fromJson(QByteArray::fromStdString(text)).object();
}

// Needs a statement whose columns 0, 1 and 2 are stationuuid, name and url in that order. The
// callers' own columns therefore start at 3.
QJsonObject row(const Statement &st)
{
    return QJsonObject{{QStringLiteral("stationuuid"), q(st.text(0))},
                       {QStringLiteral("name"), q(st.text(1))},
                       {QStringLiteral("url"), q(st.text(2))}};
}

} // namespace

// The comparison is exact, case included. editorialList handles "promotable" in its final else, so
// a name added here without a branch of its own there would return the promotable rows.
bool isEditorialList(const std::string &name)
{
    return name == "overrides" || name == "hidden" || name == "merged" || name == "promoted" || name == "promotable";
}

QJsonArray editorialList(Database &db, const std::string &list, int limit, int offset)
{
    if (!isEditorialList(list))
        throw ApiError(404, "no such list: one of overrides, hidden, merged, promoted, promotable");
    // Held until the function returns, so the rows are read and converted under one lock.
    auto lock = db.lock();
    QJsonArray out;
    // "hidden" is the "overrides" query with one more condition, so both lists give the same
    // fields in the same order.
    if (list == "overrides" || list == "hidden") {
        // The inner join drops an override whose station has no row in stations, while the left
        // join keeps stations that were never probed. json_extract returns 1 for a JSON true,
        // which is what the hidden condition compares with. Times are whole seconds and can be
        // equal, so the uuid as second sort key keeps the pages from overlapping or skipping rows.
        auto st = db.prepare(std::string("SELECT s.stationuuid, s.name, s.url, o.record, o.updated_at, o.updated_by, s.listed, "
                                         "s.country, h.status FROM station_overrides o "
                                         "JOIN stations s ON s.stationuuid = o.stationuuid "
                                         "LEFT JOIN station_health h ON h.stationuuid = o.stationuuid ")
                             + (list == "hidden" ? "WHERE json_extract(o.record, '$.hidden') = 1 " : "")
                             + "ORDER BY o.updated_at DESC, o.stationuuid LIMIT ?1 OFFSET ?2");
        st.bind(1, limit).bind(2, offset);
        while (st.step()) {
            QJsonObject o = row(st);
            const QJsonObject record = recordOf(st.text(3));
            o.insert(QStringLiteral("override"), record);
            // notes is lifted out of the record for the list. A missing key gives an undefined
            // value and fails isString just as a number would, so either is reported as null.
            o.insert(QStringLiteral("notes"), record.value(QLatin1String("notes")).isString()
                                                  ? record.value(QLatin1String("notes"))
                                                  : QJsonValue(QJsonValue::Null));
            o.insert(QStringLiteral("updated_at"), isoTime(st.integer(4)));
            o.insert(QStringLiteral("updated_by"), q(st.text(5)));
            o.insert(QStringLiteral("listed"), st.integer(6) == 1);
            o.insert(QStringLiteral("country"), q(st.text(7)));
            o.insert(QStringLiteral("health_status"), textOrNull(st.text(8)));
            out.append(o);
        }
    } else if (list == "merged") {
        // stations is joined to itself to fetch the canonical station's name. Both joins are left
        // joins, so a merged station stays in the list even if its target or its override row is
        // gone. SQLite sorts NULL lowest, which puts rows without an updated_at last in this
        // descending order.
        auto st = db.prepare("SELECT s.stationuuid, s.name, s.url, s.merged_into, c.name, o.updated_at FROM stations s "
                             "LEFT JOIN stations c ON c.stationuuid = s.merged_into "
                             "LEFT JOIN station_overrides o ON o.stationuuid = s.stationuuid WHERE s.merged_into != '' "
                             "ORDER BY o.updated_at DESC, s.stationuuid LIMIT ?1 OFFSET ?2");
        st.bind(1, limit).bind(2, offset);
        while (st.step()) {
            QJsonObject o = row(st);
            o.insert(QStringLiteral("merged_into"), q(st.text(3)));
            o.insert(QStringLiteral("canonical_name"), q(st.text(4)));
            o.insert(QStringLiteral("updated_at"), isoTime(st.integer(5)));
            out.append(o);
        }
    } else if (list == "promoted") {
        // A promotion counts here only while stations still has a row for it, because of the inner
        // join. The user_id reported below is the owner stored at promotion time, not one looked
        // up in my_stations.
        auto st = db.prepare("SELECT s.stationuuid, s.name, s.url, p.promoted_at, p.owner, p.promoted_by, s.listed "
                             "FROM promotions p JOIN stations s ON s.stationuuid = p.stationuuid "
                             "ORDER BY p.promoted_at DESC, p.stationuuid LIMIT ?1 OFFSET ?2");
        st.bind(1, limit).bind(2, offset);
        while (st.step()) {
            QJsonObject o = row(st);
            o.insert(QStringLiteral("promoted_at"), isoTime(st.integer(3)));
            o.insert(QStringLiteral("user_id"), q(st.text(4)));
            o.insert(QStringLiteral("promoted_by"), q(st.text(5)));
            o.insert(QStringLiteral("listed"), st.integer(6) == 1);
            out.append(o);
        }
    } else {
        // Whether the catalogue holds a station is decided by station_raw. Rows are not grouped by
        // uuid, so a station kept by two owners appears twice, with a different user_id each time.
        auto st = db.prepare("SELECT m.stationuuid, json_extract(m.record, '$.name'), m.url, m.owner, m.version, m.record "
                             "FROM my_stations m WHERE NOT EXISTS (SELECT 1 FROM station_raw r WHERE "
                             "r.stationuuid = m.stationuuid) ORDER BY m.seq DESC LIMIT ?1 OFFSET ?2");
        st.bind(1, limit).bind(2, offset);
        while (st.step()) {
            // Starts from the listener's whole record instead of the three common fields. The
            // inserts below come afterwards so that the table columns win over keys of the same
            // name inside the record.
            QJsonObject o = recordOf(st.text(5));
            o.insert(QStringLiteral("stationuuid"), q(st.text(0)));
            o.insert(QStringLiteral("user_id"), q(st.text(3)));
            o.insert(QStringLiteral("version"), qint64(st.integer(4)));
            // Null in this list, and it replaces any updated_at the listener's record may carry.
            o.insert(QStringLiteral("updated_at"), QJsonValue(QJsonValue::Null));
            out.append(o);
        }
    }
    return out;
}

QJsonArray searchAllStations(Database &db, const std::string &text, int limit, int offset)
{
    // Lowered because the query compares it with lower() of each column. Trimming comes before the
    // length check, so " a " shrinks to one character and is refused.
    const std::string needle = QString::fromStdString(text).trimmed().toLower().toStdString();
    if (needle.size() < 2)
        throw ApiError(400, "'q' must hold at least 2 characters");
    std::string like = "%";
    // Puts a backslash before the LIKE wildcards and before the backslash itself, so that they
    // match literally. The needle 50% becomes %50\%%, where just the outer two percent signs are
    // wildcards. The ESCAPE clauses in the query must name the same character.
    for (char c : needle) {
        if (c == '%' || c == '_' || c == '\\')
            like += '\\';
        like += c;
    }
    like += '%';
    auto lock = db.lock();
    // Parameter ?1 is the pattern, bound once and used for four columns. The uuid is compared for
    // equality with the plain needle in ?2, so part of a uuid finds nothing through that
    // condition. COALESCE gives 0 for stations with no override, or with one that does not mention
    // hidden. Sorting by votes puts the best known matches on the first page, and the uuid settles
    // ties.
    auto st = db.prepare("SELECT s.stationuuid, s.name, s.url, s.url_resolved, s.homepage, s.country, s.countrycode, "
                         "s.listed, s.merged_into, s.source, COALESCE(json_extract(o.record, '$.hidden'), 0), s.votes "
                         "FROM stations s LEFT JOIN station_overrides o ON o.stationuuid = s.stationuuid "
                         "WHERE lower(s.name) LIKE ?1 ESCAPE '\\' OR lower(s.url) LIKE ?1 ESCAPE '\\' "
                         "OR lower(s.url_resolved) LIKE ?1 ESCAPE '\\' OR lower(s.homepage) LIKE ?1 ESCAPE '\\' "
                         "OR lower(s.stationuuid) = ?2 ORDER BY s.votes DESC, s.stationuuid LIMIT ?3 OFFSET ?4");
    st.bind(1, like).bind(2, needle).bind(3, limit).bind(4, offset);
    QJsonArray out;
    while (st.step()) {
        QJsonObject o = row(st);
        o.insert(QStringLiteral("url_resolved"), q(st.text(3)));
        o.insert(QStringLiteral("homepage"), q(st.text(4)));
        o.insert(QStringLiteral("country"), q(st.text(5)));
        o.insert(QStringLiteral("countrycode"), q(st.text(6)));
        o.insert(QStringLiteral("listed"), st.integer(7) == 1);
        o.insert(QStringLiteral("merged_into"), textOrNull(st.text(8)));
        o.insert(QStringLiteral("source"), q(st.text(9)));
        o.insert(QStringLiteral("hidden"), st.integer(10) == 1);
        o.insert(QStringLiteral("votes"), qint64(st.integer(11)));
        out.append(o);
    }
    return out;
}

} // namespace wavelorn::devservice
