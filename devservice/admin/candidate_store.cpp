/*
 * Keeps the candidates and their log in the database and fills them from the seed table. Reads
 * join each candidate with its linked station and turn the row into JSON by column position.
 * Writes go through update() or note(), which add a log entry under the same lock. createSchema()
 * has to run before the other methods, and seed() also reads and writes catalogue tables, so those
 * must exist by then. The log is more than a history: summary() counts its events to report the
 * last day.
 */
#include "admin/candidate_store.h"

#include "admin/admin_time.h"
#include "catalogue/effective_station.h"
#include "catalogue/seed_data.h"

#include <QJsonDocument>

#include <cstdio>

namespace wavelorn::devservice {

namespace {

// candidateJson reads these columns by number, 0 for c.fid to 26 for s.listed. A column added or
// moved here shifts the numbers there.
const char *kCandidateColumns =
    "c.fid, c.qid, c.callsign, c.band, c.frequency, c.owner, c.label, c.city, c.state, c.website, c.website_override, "
    "c.stream_url, c.codec, c.bitrate, c.icy_name, c.resolver, c.formats, c.notes, c.status, c.attempts, "
    "c.next_attempt_at, c.seeded_at, c.resolved_at, c.stationuuid, s.name, s.source, s.listed";

// A candidate with its linked station, then the given condition. Built by appending: GCC 12 at -O2
// reports a chain of string + string as out of bounds (a false alarm, but an error here).
std::string candidateQuery(const char *condition)
{
    std::string sql = "SELECT ";
    sql.append(kCandidateColumns);
    sql.append(" FROM candidates c LEFT JOIN stations s ON s.stationuuid = c.stationuuid ");
    sql.append(condition);
    return sql;
}

// Most text columns are NOT NULL and use an empty string for unknown; the JSON shows that as null.
QJsonValue textOrNull(const std::string &text)
{
    return text.empty() ? QJsonValue(QJsonValue::Null) : QJsonValue(QString::fromStdString(text));
}

// Expects a row from candidateQuery. Formats are stored as JSON text, and text that does not parse
// gives an empty array.
QJsonObject candidateJson(const Statement &st)
{
    // A stationuuid alone is not enough: the join must also have found a named station. Otherwise
    // the three station fields are null, which keeps "no station" apart from "station not listed".
    const bool linked = !st.text(23).empty() && !st.text(24).empty();
    return QJsonObject{
        {QStringLiteral("fcc_facility_id"), qint64(st.integer(0))},
        {QStringLiteral("wikidata_qid"), QString::fromStdString(st.text(1))},
        {QStringLiteral("callsign"), textOrNull(st.text(2))},
        {QStringLiteral("band"), textOrNull(st.text(3))},
        {QStringLiteral("frequency"), textOrNull(st.text(4))},
        {QStringLiteral("owner"), textOrNull(st.text(5))},
        {QStringLiteral("label"), QString::fromStdString(st.text(6))},
        {QStringLiteral("city"), textOrNull(st.text(7))},
        {QStringLiteral("state"), textOrNull(st.text(8))},
        {QStringLiteral("website"), textOrNull(st.text(9))},
        {QStringLiteral("website_override"), textOrNull(st.text(10))},
        {QStringLiteral("stream_url"), textOrNull(st.text(11))},
        {QStringLiteral("codec"), textOrNull(st.text(12))},
        {QStringLiteral("bitrate"), qint64(st.integer(13))},
        {QStringLiteral("icy_name"), textOrNull(st.text(14))},
        {QStringLiteral("resolver"), textOrNull(st.text(15))},
        {QStringLiteral("formats"), QJsonDocument::fromJson(QByteArray::fromStdString(st.text(16))).array()},
        {QStringLiteral("notes"), textOrNull(st.text(17))},
        {QStringLiteral("status"), QString::fromStdString(st.text(18))},
        {QStringLiteral("attempts"), qint64(st.integer(19))},
        {QStringLiteral("next_attempt_at"), isoTime(st.integer(20))},
        {QStringLiteral("seeded_at"), isoTime(st.integer(21))},
        {QStringLiteral("resolved_at"), isoTime(st.integer(22))},
        {QStringLiteral("stationuuid"), textOrNull(st.text(23))},
        {QStringLiteral("station_name"), linked ? textOrNull(st.text(24)) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("station_source"), linked ? textOrNull(st.text(25)) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("station_listed"), linked ? QJsonValue(st.integer(26) == 1) : QJsonValue(QJsonValue::Null)},
    };
}

// The seed table writes "-" for an empty cell. A short row is read the same way, so a missing
// column gives empty text instead of an access past the end.
std::string cell(const std::vector<std::string> &row, std::size_t i)
{
    return i < row.size() && row[i] != "-" ? row[i] : std::string();
}

// Makes a "contains" pattern in which the user's % and _ stand for themselves: "50%_a" becomes
// "%50\%\_a%". The query must name the backslash with ESCAPE for this to work.
std::string escapedLike(const std::string &text)
{
    std::string out = "%";
    for (char c : text) {
        if (c == '%' || c == '_' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + '%';
}

// A seeded candidate the resolver had added: its catalogue row, on this run's Icecast.
void writeSeededStation(Database &db, const std::string &id, const std::string &name, const std::string &stream,
                        const std::string &homepage, const std::string &city, const std::string &state,
                        const std::string &tags)
{
    Station s;
    s.stationuuid = id;
    s.name = name;
    s.url = stream;
    s.homepage = homepage;
    s.country = "The United States Of America";
    s.countrycode = "US";
    s.city = city;
    s.iso_3166_2 = "US-" + state;
    // The state name comes from the subdivisions table. An unknown code leaves the region unset
    // while the code itself is still written.
    auto sub = db.prepare("SELECT name FROM subdivisions WHERE code = ?1");
    sub.bind(1, s.iso_3166_2);
    if (sub.step())
        s.region = sub.text(0);
    s.tags = tags;
    s.codec = stream.find(".ogg") != std::string::npos ? "OGG" : "MP3";
    s.bitrate = 128;
    s.source = "us-seed";
    writeUpstream(db, s);
}

} // namespace

// Gives a candidate the same station id every time, so a second add or a new seed run meets the
// same row. The fid is padded to twelve digits: 1234 ends the id as 000000001234. With up to
// twelve digits the result is 36 characters and fits the buffer with its terminator.
std::string candidateStationId(std::int64_t fid)
{
    char text[40];
    std::snprintf(text, sizeof text, "5eed0000-0000-4000-8000-%012lld", static_cast<long long>(fid));
    return text;
}

// The one list of statuses, used for the filter check in the routes and for the counts. Its order
// is the order in which stats() reports.
const std::vector<std::string> &CandidateStore::statuses()
{
    static const std::vector<std::string> all{"resolved", "new", "unresolved", "promoted", "matched", "rejected"};
    return all;
}

// Every statement has IF NOT EXISTS, so this can run at each start. It does not alter a table that
// already exists, so a new column here would not reach an existing database.
void CandidateStore::createSchema()
{
    auto lock = m_db.lock();
    m_db.exec(R"(
        CREATE TABLE IF NOT EXISTS candidates(
            fid INTEGER PRIMARY KEY, qid TEXT NOT NULL, callsign TEXT NOT NULL, band TEXT NOT NULL,
            frequency TEXT NOT NULL, owner TEXT NOT NULL, label TEXT NOT NULL, city TEXT NOT NULL, state TEXT NOT NULL,
            website TEXT NOT NULL, website_override TEXT NOT NULL, stream_url TEXT NOT NULL, seed_mount TEXT NOT NULL,
            codec TEXT NOT NULL, bitrate INTEGER NOT NULL, icy_name TEXT NOT NULL, resolver TEXT NOT NULL,
            formats TEXT NOT NULL, notes TEXT NOT NULL, status TEXT NOT NULL, attempts INTEGER NOT NULL,
            next_attempt_at INTEGER NOT NULL, seeded_at INTEGER NOT NULL, resolved_at INTEGER NOT NULL,
            stationuuid TEXT NOT NULL);
        CREATE INDEX IF NOT EXISTS candidates_status ON candidates(status, fid);
        CREATE TABLE IF NOT EXISTS candidate_log(id INTEGER PRIMARY KEY AUTOINCREMENT, fid INTEGER NOT NULL,
            at INTEGER NOT NULL, event TEXT NOT NULL, actor TEXT NOT NULL, detail TEXT NOT NULL);
        CREATE INDEX IF NOT EXISTS candidate_log_fid ON candidate_log(fid, id);
    )");
}

// Takes no lock itself: the callers hold it, so that the log entry and the change it describes are
// written together. The caller also passes the time, which lets seed() write entries dated in the
// past.
void CandidateStore::addLog(std::int64_t fid, std::int64_t at, const std::string &event, const std::string &actor,
                            const std::string &detail)
{
    auto st = m_db.prepare("INSERT INTO candidate_log(fid, at, event, actor, detail) VALUES(?1, ?2, ?3, ?4, ?5)");
    st.bind(1, fid).bind(2, at).bind(3, event).bind(4, actor).bind(5, detail).run();
}

// Fills an empty table once, then on every start brings addresses and catalogue rows in line with
// the given Icecast address. All of it is one transaction, so a failure halfway leaves no partly
// filled table that the next start would take for complete.
void CandidateStore::seed(const std::string &icecastUrl)
{
    // The file is read before the lock is taken, so a read error leaves the database untouched and
    // other users do not wait for it.
    const auto rows = readTable("us_candidates.tsv", 13);
    auto lock = m_db.lock();
    m_db.exec("BEGIN IMMEDIATE");
    try {
        auto count = m_db.prepare("SELECT COUNT(*) FROM candidates");
        count.step();
        // Existing candidates are never inserted again, which keeps what admins have decided
        // since. Only the address updates further down run on later starts.
        if (count.integer(0) == 0) {
            const std::int64_t now = m_clock.nowSeconds();
            auto us = m_db.prepare("SELECT COUNT(*) FROM stations WHERE countrycode = 'US' AND source = 'radio-browser'");
            us.step();
            const std::int64_t usStations = us.integer(0);
            auto insert = m_db.prepare(
                "INSERT INTO candidates(fid, qid, callsign, band, frequency, owner, label, city, state, website, "
                "website_override, stream_url, seed_mount, codec, bitrate, icy_name, resolver, formats, notes, status, "
                "attempts, next_attempt_at, seeded_at, resolved_at, stationuuid) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, "
                "?9, ?10, '', ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, ?21, ?22, ?23, ?24)");
            // Counts the rows to spread times and attempts over them, so the same table gives the
            // same spread each time.
            int index = 0;
            for (const auto &row : rows) {
                const std::int64_t fid = std::stoll(row[0]);
                const std::string callsign = cell(row, 2), band = cell(row, 3), frequency = cell(row, 4);
                const std::string status = cell(row, 10), stream = cell(row, 9);
                std::string streamUrl, mount, stationuuid, codec, icyName, resolver;
                int bitrate = 0;
                if (stream.rfind("icecast:", 0) == 0) {
                    // Icecast ignores the query; it keeps the address apart from the demo station's.
                    mount = stream.substr(8) + "?candidate=" + std::to_string(fid);
                    // The mount is stored separately from the full address so that a later start
                    // can put another server in front of it.
                    streamUrl = icecastUrl + mount;
                } else if (stream == "catalogue" && usStations > 0) {
                    auto pick = m_db.prepare("SELECT stationuuid, url FROM stations WHERE countrycode = 'US' AND "
                                             "source = 'radio-browser' ORDER BY stationuuid LIMIT 1 OFFSET ?1");
                    // The fid picks the station, so the choice repeats as long as the catalogue is
                    // the same: fid 100 with 7 stations takes offset 2. The sort by stationuuid is
                    // what gives the offset a fixed meaning.
                    pick.bind(1, fid % usStations);
                    if (pick.step()) {
                        streamUrl = pick.text(1);
                        // Only a matched candidate is tied to the station. For another status the
                        // address is shared, but the link is left for resolve() to find.
                        if (status == "matched")
                            stationuuid = pick.text(0);
                    }
                }
                if (status == "resolved" || status == "promoted") {
                    codec = mount.find(".ogg") != std::string::npos ? "OGG" : "MP3";
                    bitrate = 128;
                    icyName = "Wavelorn Demo";
                    resolver = "callsign";
                }
                QJsonArray formats;
                for (const QString &f : QString::fromStdString(cell(row, 11)).split(QLatin1Char(','), Qt::SkipEmptyParts))
                    formats.append(f);
                // Joins call sign, frequency and city, as in "KQQQ 90.1 Tacoma"; without a
                // frequency just "KQQQ Tacoma".
                const std::string label = callsign + (frequency.empty() ? "" : " " + frequency) + " " + cell(row, 6);
                const std::int64_t seededAt = now - 30 * 86400;
                // Spread the resolver's work over the last two days, so the overview has a last day.
                const std::int64_t decidedAt = now - 3600 - std::int64_t(index % 47) * 3600;
                const bool decided = status != "new";
                // Unresolved rows cycle through one, two and three misses. Other decided rows show
                // a single attempt, while new and rejected ones show none.
                const int attempts = status == "unresolved" ? 1 + index % 3 : (decided && status != "rejected" ? 1 : 0);
                // Follows the same waits as update(), but from the number of misses already
                // counted. Row 4 has 1 + 4 % 3 = 2 attempts, so its next try is 90 days after its
                // decision; 0 means that no try is planned.
                const std::int64_t nextAttempt = status == "unresolved" ? decidedAt + (attempts == 1 ? 30 : attempts == 2 ? 90 : 180) * 86400 : 0;
                if (status == "promoted")
                    stationuuid = candidateStationId(fid);
                insert.bind(1, fid).bind(2, cell(row, 1)).bind(3, callsign).bind(4, band).bind(5, frequency);
                insert.bind(6, cell(row, 5)).bind(7, label).bind(8, cell(row, 6)).bind(9, cell(row, 7)).bind(10, cell(row, 8));
                insert.bind(11, streamUrl).bind(12, mount).bind(13, codec).bind(14, bitrate).bind(15, icyName);
                insert.bind(16, resolver).bind(17, QJsonDocument(formats).toJson(QJsonDocument::Compact).toStdString());
                insert.bind(18, cell(row, 12)).bind(19, status).bind(20, attempts).bind(21, nextAttempt);
                // An unresolved candidate has been tried but not settled, so like a new one it
                // gets 0 here, which the JSON shows as null.
                insert.bind(22, seededAt).bind(23, decided && status != "unresolved" ? decidedAt : 0).bind(24, stationuuid);
                insert.run();
                // The statement is reused for every row and must be reset before it can be bound
                // again.
                insert.reset();
                // Each candidate starts its log with this entry, dated before any decision.
                // summary() leaves "seeded" out when it looks for the last activity.
                addLog(fid, seededAt, "seeded", "resolver", "from Wikidata " + cell(row, 1));
                if (status == "rejected")
                    addLog(fid, decidedAt, "rejected", "admin", cell(row, 12));
                else if (decided)
                    addLog(fid, decidedAt, status, "resolver",
                           status == "resolved" ? "stream found; its name does not mention " + callsign : cell(row, 12));
                ++index;
            }
        }
        // The Icecast address may differ between starts, so the seeded addresses are rebuilt from
        // the stored mount. Streams set by an admin are kept, and rows without a mount have
        // nothing to rebuild.
        m_db.prepare("UPDATE candidates SET stream_url = ?1 || seed_mount WHERE seed_mount != '' AND resolver != 'admin'")
            .bind(1, icecastUrl)
            .run();
        // Runs after the address update, so the catalogue rows receive the current stream
        // addresses. The query goes by the present status and the candidate's own station id, so
        // one added by an admin since the first seed is included and one matched to another
        // station is not.
        auto added = m_db.prepare("SELECT fid, label, stream_url, website, city, state, formats FROM candidates "
                                  "WHERE status = 'promoted' AND seed_mount != '' AND stationuuid = ?1");
        for (const auto &row : rows) {
            const std::int64_t fid = std::stoll(row[0]);
            added.bind(1, candidateStationId(fid));
            if (added.step()) {
                std::string tags;
                // Formats and the closing "us" are joined as in CandidateDesk::link, though
                // without lowering their case.
                for (const QJsonValue &f : QJsonDocument::fromJson(QByteArray::fromStdString(added.text(6))).array())
                    tags += f.toString().toStdString() + ',';
                writeSeededStation(m_db, candidateStationId(fid), added.text(1), added.text(2), added.text(3),
                                   added.text(4), added.text(5), tags + "us");
            }
            added.reset();
        }
        m_db.exec("COMMIT");
    } catch (...) {
        // Undoes everything since BEGIN, then passes the error on, so the caller learns that the
        // seeding failed.
        m_db.exec("ROLLBACK");
        throw;
    }
}

// Filters by status and by text found anywhere in the joined fields. The fields are joined with
// spaces, so a search can run across two neighbours, such as city and state.
QJsonArray CandidateStore::list(const std::string &status, const std::string &q, int limit, int offset)
{
    auto lock = m_db.lock();
    auto st = m_db.prepare(candidateQuery("WHERE (?1 = 'all' OR c.status = ?1) AND (?2 = '' OR lower(c.callsign || ' ' || "
                                          "c.label || ' ' || c.city || ' ' || c.state || ' ' || c.website || ' ' || "
                                          "c.website_override || ' ' || c.stream_url) LIKE ?3 ESCAPE '\\') "
                                          "ORDER BY c.fid LIMIT ?4 OFFSET ?5"));
    // The needle is lowered because the SQL side is lowered too. A search of spaces alone trims to
    // empty, which switches the text condition off.
    const std::string needle = QString::fromStdString(q).trimmed().toLower().toStdString();
    st.bind(1, status).bind(2, needle).bind(3, escapedLike(needle)).bind(4, limit).bind(5, offset);
    QJsonArray out;
    while (st.step())
        out.append(candidateJson(st));
    return out;
}

// Asks once for each known status instead of grouping, so a status without candidates still
// appears, with a count of 0.
QJsonArray CandidateStore::stats()
{
    auto lock = m_db.lock();
    QJsonArray out;
    auto st = m_db.prepare("SELECT COUNT(*) FROM candidates WHERE status = ?1");
    for (const std::string &status : statuses()) {
        st.bind(1, status);
        st.step();
        out.append(QJsonObject{{QStringLiteral("status"), QString::fromStdString(status)},
                               {QStringLiteral("count"), qint64(st.integer(0))}});
        st.reset();
    }
    return out;
}

// Oldest entry first. Times are whole seconds, so the id decides between entries of the same
// second, such as "probed" and the "promoted" that follows it.
QJsonArray CandidateStore::log(std::int64_t fid)
{
    auto lock = m_db.lock();
    auto st = m_db.prepare("SELECT at, event, actor, detail FROM candidate_log WHERE fid = ?1 ORDER BY at, id");
    st.bind(1, fid);
    QJsonArray out;
    while (st.step())
        out.append(QJsonObject{{QStringLiteral("at"), isoTime(st.integer(0))},
                               {QStringLiteral("event"), QString::fromStdString(st.text(1))},
                               {QStringLiteral("actor"), QString::fromStdString(st.text(2))},
                               {QStringLiteral("detail"), textOrNull(st.text(3))}});
    return out;
}

std::optional<QJsonObject> CandidateStore::find(std::int64_t fid)
{
    auto lock = m_db.lock();
    auto st = m_db.prepare(candidateQuery("WHERE c.fid = ?1"));
    st.bind(1, fid);
    if (!st.step())
        return std::nullopt;
    return candidateJson(st);
}

// Applies the fields that are set in the change and logs the event. An unset field leaves its
// column alone, whereas an empty string is written and clears it. The callers look the fid up
// beforehand: for an unknown one the updates touch no row, but the log entry is still written.
void CandidateStore::update(std::int64_t fid, const CandidateChange &change, const std::string &event,
                            const std::string &actor, const std::string &detail)
{
    auto lock = m_db.lock();
    const std::int64_t now = m_clock.nowSeconds();
    // The column name becomes part of the SQL text, so it must be one of the fixed names below and
    // never come from input; the value itself is bound.
    auto text = [&](const char *column, const std::optional<std::string> &value) {
        if (value)
            m_db.prepare(std::string("UPDATE candidates SET ") + column + " = ?1 WHERE fid = ?2").bind(1, *value).bind(2, fid).run();
    };
    text("status", change.status);
    text("stream_url", change.streamUrl);
    text("website_override", change.websiteOverride);
    text("notes", change.notes);
    text("stationuuid", change.stationuuid);
    text("codec", change.codec);
    text("icy_name", change.icyName);
    text("resolver", change.resolver);
    if (change.bitrate)
        m_db.prepare("UPDATE candidates SET bitrate = ?1 WHERE fid = ?2").bind(1, *change.bitrate).bind(2, fid).run();
    // The right-hand sides see the row as it was before the update, so the CASE tests the old
    // count. A first miss finds attempts at 0, stores 1 and waits 30 days; a third finds 2, stores
    // 3 and waits 180.
    if (change.countAttempt) {
        // The next try waits 30 days after the first miss, then 90, then 180.
        m_db.prepare("UPDATE candidates SET attempts = attempts + 1, next_attempt_at = ?1 + 86400 * CASE "
                     "WHEN attempts = 0 THEN 30 WHEN attempts = 1 THEN 90 ELSE 180 END WHERE fid = ?2")
            .bind(1, now)
            .bind(2, fid)
            .run();
    }
    // A settled status stamps the time and cancels the planned try. Unresolved is left out because
    // it would erase the wait set just above, and new because nothing has been decided.
    if (change.status && *change.status != "unresolved" && *change.status != "new")
        m_db.prepare("UPDATE candidates SET resolved_at = ?1, next_attempt_at = 0 WHERE fid = ?2").bind(1, now).bind(2, fid).run();
    // Uses the same time as the updates above, so resolved_at and the log entry agree to the
    // second.
    addLog(fid, now, event, actor, detail);
}

// Logs an event that changes nothing on the candidate, such as a stream that an admin offered and
// the probe refused.
void CandidateStore::note(std::int64_t fid, const std::string &event, const std::string &actor, const std::string &detail)
{
    auto lock = m_db.lock();
    addLog(fid, m_clock.nowSeconds(), event, actor, detail);
}

// Combines the present counts with the log's last 24 hours. stats() takes the lock on its own, so
// it is called before this method takes it; a change in between can show in one part and not in
// the other.
QJsonObject CandidateStore::summary()
{
    QJsonObject out{{QStringLiteral("by_status"), stats()}};
    auto lock = m_db.lock();
    const std::int64_t since = m_clock.nowSeconds() - 86400;
    auto st = m_db.prepare("SELECT COUNT(*) FROM candidate_log WHERE event = ?1 AND at >= ?2");
    // Counts log entries rather than candidates, so one that was held twice within the day counts
    // twice. The key held_24h goes with the event "resolved", the status of a held candidate.
    for (const auto &[key, event] : {std::pair{"promoted_24h", "promoted"}, {"matched_24h", "matched"}, {"held_24h", "resolved"}}) {
        st.bind(1, std::string(event)).bind(2, since);
        st.step();
        out.insert(QLatin1String(key), qint64(st.integer(0)));
        st.reset();
    }
    // With no entry besides the seeding, MAX gives NULL, COALESCE turns it into 0, and isoTime
    // shows that as null.
    auto last = m_db.prepare("SELECT COALESCE(MAX(at), 0) FROM candidate_log WHERE event != 'seeded'");
    last.step();
    out.insert(QStringLiteral("last_activity_at"), isoTime(last.integer(0)));
    return out;
}

} // namespace wavelorn::devservice
