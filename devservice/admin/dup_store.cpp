/*
 * Groups stations that share a stream or nearly a name, and carries out the decisions made on
 * those groups. detect() writes pending rows to dup_groups, so createSchema() has to run first.
 * confirm() merges members through m_curation and saves their ids in the row's merged list, which
 * undo() later reads to know what to take back. confirm(), reject() and undo() load the group with
 * require(), test its status, save the new one and answer with groupJson().
 */
#include "admin/dup_store.h"

#include "admin/admin_time.h"
#include "http/api_error.h"

#include <QJsonDocument>

#include <algorithm>
#include <map>
#include <set>

namespace wavelorn::devservice {

namespace {

std::string jsonList(const std::vector<std::string> &items)
{
    QJsonArray array;
    for (const std::string &item : items)
        array.append(QString::fromStdString(item));
    return QJsonDocument(array).toJson(QJsonDocument::Compact).toStdString();
}

// Reverses jsonList() and keeps the order. Text that does not parse as a JSON array gives an empty
// list.
std::vector<std::string> listOf(const std::string &text)
{
    std::vector<std::string> out;
    for (const QJsonValue &v : QJsonDocument::fromJson(QByteArray::fromStdString(text)).array())
        out.push_back(v.toString().toStdString());
    return out;
}

// One station as detect() compares it: stream holds the normalised form, not the address as
// recorded.
struct RawStation
{
    std::string id;
    std::string name;
    std::string stream;
    std::string country;
    std::int64_t votes = 0;
};

// Keeps only letters and digits in lower case, so "Radio-X 1!" and "radio x1" both become
// "radiox1". A name made of punctuation alone gives an empty key, which detect() skips.
std::string nearKey(const std::string &name)
{
    std::string out;
    for (const QChar c : QString::fromStdString(name).toLower())
        if (c.isLetterOrNumber())
            out += QString(c).toStdString();
    return out;
}

} // namespace

bool DupStore::isClass(const std::string &cls)
{
    return cls == "exact_url" || cls == "exact_url_named" || cls == "near_name";
}

// The UNIQUE group_key lets detect() run again without doubling groups. members, excluded and
// merged hold JSON arrays as text, and list() searches members with json_each, so they must stay
// valid JSON.
void DupStore::createSchema()
{
    auto lock = m_db.lock();
    m_db.exec(R"(
        CREATE TABLE IF NOT EXISTS dup_groups(id INTEGER PRIMARY KEY AUTOINCREMENT, group_key TEXT NOT NULL UNIQUE,
            class TEXT NOT NULL, canonical TEXT NOT NULL, status TEXT NOT NULL, decided_at INTEGER NOT NULL,
            notes TEXT NOT NULL, members TEXT NOT NULL, excluded TEXT NOT NULL, merged TEXT NOT NULL);
    )");
}

void DupStore::detect()
{
    auto lock = m_db.lock();
    std::vector<RawStation> stations;
    {
        // Name and stream come from the raw record, country and votes from stations. The join
        // leaves out stations that lack a raw record.
        auto st = m_db.prepare("SELECT s.stationuuid, json_extract(r.record, '$.name'), json_extract(r.record, '$.url'), "
                               "json_extract(r.record, '$.url_resolved'), s.countrycode, s.votes FROM station_raw r "
                               "JOIN stations s ON s.stationuuid = r.stationuuid");
        while (st.step()) {
            // The resolved address wins over the plain one. Trimming, lower case and dropping
            // trailing slashes make "Host/Live//" and "host/live" the same stream.
            std::string stream = st.text(3).empty() ? st.text(2) : st.text(3);
            stream = QString::fromStdString(stream).trimmed().toLower().toStdString();
            while (!stream.empty() && stream.back() == '/')
                stream.pop_back();
            stations.push_back(RawStation{st.text(0), st.text(1), stream, st.text(4), st.integer(5)});
        }
    }
    // The maps point into stations, so that vector must not grow or move once they are being
    // filled.
    std::map<std::string, std::vector<const RawStation *>> byStream, byName;
    for (const RawStation &s : stations) {
        if (!s.stream.empty())
            byStream[s.stream].push_back(&s);
        // The country is part of the key, so equal names in two countries never meet in one group.
        if (const std::string key = nearKey(s.name); !key.empty())
            byName[s.country + '/' + key].push_back(&s);
    }
    // OR IGNORE leaves a row whose key already exists untouched, with its status, notes and
    // decisions.
    auto insert = m_db.prepare("INSERT OR IGNORE INTO dup_groups(group_key, class, canonical, status, decided_at, notes, "
                               "members, excluded, merged) VALUES(?1, ?2, ?3, 'pending', 0, '', ?4, '[]', '[]')");
    // Takes the members by value because it reorders them.
    auto add = [&](const std::string &cls, std::vector<const RawStation *> members) {
        // Most votes first, ties by id: a with 5 votes, c with 9 and b with 9 give b, c, a. The
        // first one becomes the proposed canonical.
        std::sort(members.begin(), members.end(), [](const RawStation *a, const RawStation *b) {
            return a->votes != b->votes ? a->votes > b->votes : a->id < b->id;
        });
        std::vector<std::string> ids;
        for (const RawStation *m : members)
            ids.push_back(m->id);
        // The key uses the ids in id order, not vote order, so shifting votes do not turn a known
        // group into a new one. Members b, c, a of class near_name give "near_name:a:b:c". A
        // different set of members gives a different key and so a row of its own.
        std::vector<std::string> sorted = ids;
        std::sort(sorted.begin(), sorted.end());
        std::string key = cls;
        for (const std::string &id : sorted)
            key += ':' + id;
        insert.bind(1, key).bind(2, cls).bind(3, ids.front()).bind(4, jsonList(ids)).run();
        insert.reset();
    };
    // One transaction for the whole run: a failure on the way rolls back every group it added and
    // passes the exception on.
    m_db.exec("BEGIN IMMEDIATE");
    try {
        for (const auto &[stream, members] : byStream) {
            if (members.size() < 2)
                continue;
            // Names are compared here only trimmed and in lower case, more strictly than by
            // nearKey(): "Rock FM" and "Rock-FM" count as two and make the group exact_url_named.
            std::set<std::string> names;
            for (const RawStation *m : members)
                names.insert(QString::fromStdString(m->name).trimmed().toLower().toStdString());
            add(names.size() == 1 ? "exact_url" : "exact_url_named", members);
        }
        for (const auto &[name, members] : byName) {
            // Every member must have a stream of its own. Three members on streams x, x and y give
            // two distinct streams, so no near_name group is made. An empty stream counts as one
            // value too.
            std::set<std::string> streams;
            for (const RawStation *m : members)
                streams.insert(m->stream);
            if (members.size() >= 2 && streams.size() == members.size())
                add("near_name", members);
        }
        m_db.exec("COMMIT");
    } catch (...) {
        m_db.exec("ROLLBACK");
        throw;
    }
}

QJsonObject DupStore::groupJson(std::int64_t id)
{
    auto lock = m_db.lock();
    auto st = m_db.prepare("SELECT id, class, canonical, status, decided_at, notes, members, excluded, merged "
                           "FROM dup_groups WHERE id = ?1");
    st.bind(1, id);
    if (!st.step())
        throw ApiError(404, "no such duplicate group");
    QJsonArray members;
    auto member = m_db.prepare("SELECT name, votes, bitrate, CASE WHEN url_resolved != '' THEN url_resolved ELSE url END "
                               "FROM stations WHERE stationuuid = ?1");
    // A member no longer in stations is still listed, with empty texts and zeros, so the output
    // matches the stored list.
    for (const std::string &uuid : listOf(st.text(6))) {
        member.bind(1, uuid);
        const bool known = member.step();
        members.append(QJsonObject{{QStringLiteral("stationuuid"), QString::fromStdString(uuid)},
                                   {QStringLiteral("name"), known ? QString::fromStdString(member.text(0)) : QString()},
                                   {QStringLiteral("votes"), known ? qint64(member.integer(1)) : 0},
                                   {QStringLiteral("bitrate"), known ? qint64(member.integer(2)) : 0},
                                   {QStringLiteral("url"), known ? QString::fromStdString(member.text(3)) : QString()}});
        member.reset();
    }
    return QJsonObject{{QStringLiteral("id"), qint64(st.integer(0))},
                       {QStringLiteral("class"), QString::fromStdString(st.text(1))},
                       {QStringLiteral("canonical"), QString::fromStdString(st.text(2))},
                       {QStringLiteral("status"), QString::fromStdString(st.text(3))},
                       {QStringLiteral("decided_at"), isoTime(st.integer(4))},
                       {QStringLiteral("notes"), st.text(5).empty() ? QJsonValue(QJsonValue::Null) : QJsonValue(QString::fromStdString(st.text(5)))},
                       {QStringLiteral("members"), members},
                       {QStringLiteral("excluded"), QJsonDocument::fromJson(QByteArray::fromStdString(st.text(7))).array()},
                       {QStringLiteral("merged"), QJsonDocument::fromJson(QByteArray::fromStdString(st.text(8))).array()}};
}

// A group matches q when at least one of its members does. Ordering by id keeps the pages
// consistent with each other.
QJsonArray DupStore::list(const std::string &cls, const std::string &status, const std::string &q, int limit, int offset)
{
    std::vector<std::int64_t> ids;
    {
        auto lock = m_db.lock();
        std::string needle = "%";
        for (char c : QString::fromStdString(q).trimmed().toLower().toStdString()) {
            // Escapes the LIKE wildcards so they are searched literally: "50%" becomes "%50\%%". A
            // blank q leaves "%%", which the query takes as no search.
            if (c == '%' || c == '_' || c == '\\')
                needle += '\\';
            needle += c;
        }
        needle += '%';
        auto st = m_db.prepare(
            "SELECT g.id FROM dup_groups g WHERE (?1 = '' OR g.class = ?1) AND (?2 = 'all' OR g.status = ?2) AND "
            "(?3 = '%%' OR EXISTS (SELECT 1 FROM json_each(g.members) m JOIN stations s ON s.stationuuid = m.value "
            "WHERE lower(s.name || ' ' || s.url || ' ' || s.url_resolved) LIKE ?3 ESCAPE '\\')) "
            "ORDER BY g.id LIMIT ?4 OFFSET ?5");
        st.bind(1, cls).bind(2, status).bind(3, needle).bind(4, limit).bind(5, offset);
        while (st.step())
            ids.push_back(st.integer(0));
    }
    // The block above has released its lock and statement by now; groupJson() takes the lock
    // itself for each id.
    QJsonArray out;
    for (std::int64_t id : ids)
        out.append(groupJson(id));
    return out;
}

// Combinations of class and status without groups do not appear, rather than appearing with zero.
QJsonArray DupStore::stats()
{
    auto lock = m_db.lock();
    auto st = m_db.prepare("SELECT class, status, COUNT(*) FROM dup_groups GROUP BY class, status ORDER BY class, status");
    QJsonArray out;
    while (st.step())
        out.append(QJsonObject{{QStringLiteral("class"), QString::fromStdString(st.text(0))},
                               {QStringLiteral("status"), QString::fromStdString(st.text(1))},
                               {QStringLiteral("groups"), qint64(st.integer(2))}});
    return out;
}

// Returns a copy with its lists decoded, usable after the lock is released. An unknown id ends in
// a 404.
DupStore::Group DupStore::require(std::int64_t id)
{
    auto lock = m_db.lock();
    auto st = m_db.prepare("SELECT id, class, canonical, status, members, merged FROM dup_groups WHERE id = ?1");
    st.bind(1, id);
    if (!st.step())
        throw ApiError(404, "no such duplicate group");
    return Group{st.integer(0), st.text(1), st.text(2), st.text(3), listOf(st.text(4)), listOf(st.text(5))};
}

QJsonArray DupStore::members(std::int64_t id)
{
    const Group group = require(id);
    QJsonArray out;
    for (const std::string &uuid : group.members) {
        // A station without an effective record is reduced to its uuid. It then has no name, so
        // the inspector is not asked and health_status becomes null.
        QJsonObject record = m_curation.effective(uuid).value_or(
            QJsonObject{{QStringLiteral("stationuuid"), QString::fromStdString(uuid)}});
        const QJsonObject inspector = record.contains(QLatin1String("name")) ? m_curation.inspector(uuid) : QJsonObject();
        record.insert(QStringLiteral("health_status"), inspector.value(QLatin1String("health"))[QLatin1String("status")].isString()
                                                           ? inspector.value(QLatin1String("health"))[QLatin1String("status")]
                                                           : QJsonValue(QJsonValue::Null));
        const QJsonValue lat = record.value(QLatin1String("geo_lat"));
        // Both numbers are written with six significant digits: 37.7749 and -122.4194 give
        // "37.7749,-122.419". Without a numeric latitude geo is null.
        record.insert(QStringLiteral("geo"), lat.isDouble() ? QJsonValue(QString::number(lat.toDouble()) + QLatin1Char(',')
                                                                           + QString::number(record.value(QLatin1String("geo_long")).toDouble()))
                                                            : QJsonValue(QJsonValue::Null));
        out.append(record);
    }
    return out;
}

QJsonObject DupStore::confirm(std::int64_t id, const std::optional<std::string> &canonicalChoice,
                              const std::vector<std::string> &exclude, const std::string &by)
{
    const Group group = require(id);
    // Rejected and undone groups may be confirmed too, so those decisions are not final. A group
    // already merged must be undone first.
    if (group.status != "pending" && group.status != "rejected" && group.status != "undone")
        throw ApiError(409, "a " + group.status + " group cannot be confirmed");
    const std::string canonical = canonicalChoice.value_or(group.canonical);
    auto isMember = [&group](const std::string &uuid) {
        return std::find(group.members.begin(), group.members.end(), uuid) != group.members.end();
    };
    if (!isMember(canonical))
        throw ApiError(400, "'canonical' is not a member of the group");
    for (const std::string &uuid : exclude) {
        if (!isMember(uuid))
            throw ApiError(400, "'exclude' names a station outside the group: " + uuid);
        if (uuid == canonical)
            throw ApiError(400, "the canonical station cannot be excluded");
    }
    // Whoever is neither canonical nor excluded gets merged: members a, b, c with canonical b and
    // c excluded leave a.
    std::vector<std::string> losers;
    for (const std::string &uuid : group.members)
        if (uuid != canonical && std::find(exclude.begin(), exclude.end(), uuid) == exclude.end())
            losers.push_back(uuid);
    if (losers.empty())
        throw ApiError(400, "nothing to merge: every other member is excluded");
    // All losers are checked before the first merge is written, so a check that throws leaves no
    // group half merged.
    for (const std::string &loser : losers)
        m_curation.checkMergeTarget(loser, canonical, true);
    for (const std::string &loser : losers)
        m_curation.setMergedInto(loser, canonical, by);
    {
        auto lock = m_db.lock();
        // undo() depends on both values saved here: the list of losers, and the canonical actually
        // used, which replaces the proposed one.
        auto st = m_db.prepare("UPDATE dup_groups SET status = 'confirmed', canonical = ?1, decided_at = ?2, excluded = ?3, "
                               "merged = ?4 WHERE id = ?5");
        st.bind(1, canonical).bind(2, m_clock.nowSeconds()).bind(3, jsonList(exclude)).bind(4, jsonList(losers)).bind(5, id);
        st.run();
    }
    return groupJson(id);
}

// The row stays in the table, so detect() does not propose the same members in this class again as
// pending.
QJsonObject DupStore::reject(std::int64_t id, const std::string &notes)
{
    const Group group = require(id);
    if (group.status != "pending")
        throw ApiError(409, "only a pending group can be rejected; this one is " + group.status);
    {
        auto lock = m_db.lock();
        auto st = m_db.prepare("UPDATE dup_groups SET status = 'rejected', decided_at = ?1, notes = ?2 WHERE id = ?3");
        st.bind(1, m_clock.nowSeconds()).bind(2, notes).bind(3, id).run();
    }
    return groupJson(id);
}

QJsonObject DupStore::undo(std::int64_t id, const std::string &by)
{
    const Group group = require(id);
    if (group.status != "confirmed" && group.status != "auto_merged")
        throw ApiError(409, "only a merged group can be undone; this one is " + group.status);
    for (const std::string &loser : group.merged) {
        // Reads the loser's present override, as it may have changed since the confirmation.
        const auto record = m_curation.overrideRecord(loser);
        // A merge set by hand since then is the administrator's, not this group's.
        if (record && record->value(QLatin1String("merged_into")).toString().toStdString() == group.canonical)
            m_curation.setMergedInto(loser, std::string(), by);
    }
    {
        auto lock = m_db.lock();
        // Emptying merged matches the merges just taken back. canonical and excluded stay, so a
        // later confirm() without a choice starts from the last canonical.
        auto st = m_db.prepare("UPDATE dup_groups SET status = 'undone', decided_at = ?1, merged = '[]' WHERE id = ?2");
        st.bind(1, m_clock.nowSeconds()).bind(2, id).run();
    }
    return groupJson(id);
}

} // namespace wavelorn::devservice
