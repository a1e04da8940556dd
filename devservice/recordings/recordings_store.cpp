/*
 * Keeps recordings as SQLite rows with their audio in files, and creates the tables the folder
 * store works on as well. Methods that are called from outside take the database lock once and
 * hold it to the end; the helpers ending in Locked expect it to be held. Rows travel as whole
 * Recordings: a change reads the row, alters the copy and writes every column back under the same
 * lock. Files are put in place before the row is written and removed after it is gone, so that a
 * row does not name audio that is missing.
 */
#include "recordings/recordings_store.h"

#include "core/secrets.h"
#include "recordings/recording_files.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace wavelorn::devservice {

namespace {

// ended_at is NULL while unknown: read as a flag and a value, the helper binds no NULL.
const char *const kRecordingColumns =
    "id, owner, folder_id, station_name, stationuuid, track_title, artist, album, description, tags, codec, "
    "stream_content_type, bitrate, started_at, ended_at IS NOT NULL, COALESCE(ended_at, 0), file_size, source, "
    "original_filename, content_type";

// Tags share one column as a compact JSON array, such as ["rock","live"]; matching() runs its LIKE
// over that very text, quotes and commas included.
std::string tagsText(const std::vector<std::string> &tags)
{
    QJsonArray array;
    for (const std::string &tag : tags)
        array.append(QString::fromStdString(tag));
    return QJsonDocument(array).toJson(QJsonDocument::Compact).toStdString();
}

// Text that is no JSON array gives no tags instead of an error, and an element that is not a
// string becomes "".
std::vector<std::string> tagsFromText(const std::string &text)
{
    std::vector<std::string> tags;
    for (const QJsonValue &tag : QJsonDocument::fromJson(QByteArray::fromStdString(text)).array())
        tags.push_back(tag.toString().toStdString());
    return tags;
}

// The numbers are positions in kRecordingColumns: a column added or moved there has to be
// renumbered here. The statement must be standing on a row.
Recording recordingRow(const Statement &st)
{
    Recording r;
    r.id = st.text(0);
    r.owner = st.text(1);
    r.folderId = st.text(2);
    r.stationName = st.text(3);
    r.stationuuid = st.text(4);
    r.trackTitle = st.text(5);
    r.artist = st.text(6);
    r.album = st.text(7);
    r.description = st.text(8);
    r.tags = tagsFromText(st.text(9));
    r.codec = st.text(10);
    r.streamContentType = st.text(11);
    r.bitrate = st.integer(12);
    r.startedAtMs = st.integer(13);
    // Column 14 is the flag, 15 the value. Without the flag the 0 in column 15 is only filler and
    // endedAtMs stays unset, so an unknown end is not mistaken for time 0.
    if (st.integer(14) != 0)
        r.endedAtMs = st.integer(15);
    r.fileSize = st.integer(16);
    r.source = st.text(17);
    r.originalFilename = st.text(18);
    r.contentType = st.text(19);
    return r;
}

// The condition goes into the SQL as it is, so pass fixed text with ?n places and bind the values.
// It may carry ORDER BY and LIMIT too.
std::string selectRecordings(const std::string &where)
{
    return std::string("SELECT ") + kRecordingColumns + " FROM recordings WHERE " + where;
}

} // namespace

// IF NOT EXISTS lets this run again on a filled database, but also means that a column changed in
// this text does not reach a table already there.
void RecordingsStore::createSchema()
{
    auto lock = m_db.lock();
    // Folder ids are '' at the root: the statement helper binds no NULL.
    m_db.exec(R"(
        CREATE TABLE IF NOT EXISTS recordings(
            id TEXT PRIMARY KEY, owner TEXT NOT NULL, folder_id TEXT NOT NULL, station_name TEXT NOT NULL,
            stationuuid TEXT NOT NULL, track_title TEXT NOT NULL, artist TEXT NOT NULL, album TEXT NOT NULL,
            description TEXT NOT NULL, tags TEXT NOT NULL, codec TEXT NOT NULL, stream_content_type TEXT NOT NULL,
            bitrate INTEGER NOT NULL, started_at INTEGER NOT NULL, ended_at INTEGER, file_size INTEGER NOT NULL,
            source TEXT NOT NULL, original_filename TEXT NOT NULL, content_type TEXT NOT NULL);
        CREATE INDEX IF NOT EXISTS recordings_owner ON recordings(owner, started_at);
        CREATE INDEX IF NOT EXISTS recordings_folder ON recordings(owner, folder_id);
        CREATE TABLE IF NOT EXISTS recording_folders(
            id TEXT PRIMARY KEY, owner TEXT NOT NULL, name TEXT NOT NULL, parent_id TEXT NOT NULL,
            seq INTEGER NOT NULL);
        CREATE INDEX IF NOT EXISTS recording_folders_parent ON recording_folders(owner, parent_id);
        CREATE TABLE IF NOT EXISTS recording_settings(key TEXT PRIMARY KEY, value TEXT NOT NULL);
    )");
}

// The first call stores a new secret and later calls return that same one: INSERT OR IGNORE leaves
// an existing row alone, and the SELECT reads back whichever value is stored. Replacing the row
// would change the key that signed addresses depend on.
std::string RecordingsStore::signingSecret()
{
    auto lock = m_db.lock();
    m_db.prepare("INSERT OR IGNORE INTO recording_settings(key, value) VALUES('audio-url-key', ?1)")
        .bind(1, randomToken(32))
        .run();
    auto st = m_db.prepare("SELECT value FROM recording_settings WHERE key = 'audio-url-key'");
    st.step();
    return st.text(0);
}

std::vector<Recording> RecordingsStore::list(const std::string &owner)
{
    auto lock = m_db.lock();
    // Newest first; the id settles the order of recordings that started at the same moment.
    auto st = m_db.prepare(selectRecordings("owner = ?1 ORDER BY started_at DESC, id"));
    st.bind(1, owner);
    std::vector<Recording> out;
    while (st.step())
        out.push_back(recordingRow(st));
    return out;
}

std::optional<Recording> RecordingsStore::find(const std::string &owner, const std::string &id)
{
    auto lock = m_db.lock();
    return findLocked(owner, id);
}

std::optional<Recording> RecordingsStore::findLocked(const std::string &owner, const std::string &id)
{
    auto st = m_db.prepare(selectRecordings("id = ?1 AND owner = ?2"));
    st.bind(1, id).bind(2, owner);
    if (!st.step())
        return std::nullopt;
    return recordingRow(st);
}

// Asks for no owner, so the row may be anyone's: the caller has to decide by other means whether
// it may be used.
std::optional<Recording> RecordingsStore::findAny(const std::string &id)
{
    auto lock = m_db.lock();
    auto st = m_db.prepare(selectRecordings("id = ?1"));
    st.bind(1, id);
    if (!st.step())
        return std::nullopt;
    return recordingRow(st);
}

// False for a free id and also for one of the owner's own, which an upload may replace. The answer
// holds only until the lock is released.
bool RecordingsStore::takenByAnother(const std::string &owner, const std::string &id)
{
    auto lock = m_db.lock();
    auto st = m_db.prepare("SELECT 1 FROM recordings WHERE id = ?1 AND owner != ?2");
    st.bind(1, id).bind(2, owner);
    return st.step();
}

bool RecordingsStore::folderExists(const std::string &owner, const std::string &folderId)
{
    auto lock = m_db.lock();
    return folderExistsLocked(owner, folderId);
}

bool RecordingsStore::folderExistsLocked(const std::string &owner, const std::string &folderId)
{
    // The root has no row but is a valid place for a recording.
    if (folderId.empty())
        return true;
    auto st = m_db.prepare("SELECT 1 FROM recording_folders WHERE id = ?1 AND owner = ?2");
    st.bind(1, folderId).bind(2, owner);
    return st.step();
}

// Replaces the row with the same id whoever owns it, so callers must have checked the owner first.
// All columns are written, so r has to be complete.
void RecordingsStore::writeLocked(const Recording &r)
{
    auto st = m_db.prepare(
        "INSERT OR REPLACE INTO recordings(id, owner, folder_id, station_name, stationuuid, track_title, artist, album, "
        "description, tags, codec, stream_content_type, bitrate, started_at, ended_at, file_size, source, "
        "original_filename, content_type) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, "
        "CASE WHEN ?20 THEN ?15 ELSE NULL END, ?16, ?17, ?18, ?19)");
    st.bind(1, r.id).bind(2, r.owner).bind(3, r.folderId).bind(4, r.stationName).bind(5, r.stationuuid);
    st.bind(6, r.trackTitle).bind(7, r.artist).bind(8, r.album).bind(9, r.description).bind(10, tagsText(r.tags));
    st.bind(11, r.codec).bind(12, r.streamContentType).bind(13, r.bitrate).bind(14, r.startedAtMs);
    // ?20 says whether there is an end. When it is 0, the CASE stores NULL and the 0 bound to ?15
    // is ignored.
    st.bind(15, r.endedAtMs.value_or(0)).bind(16, r.fileSize).bind(17, r.source).bind(18, r.originalFilename);
    st.bind(19, r.contentType).bind(20, r.endedAtMs ? 1 : 0);
    st.run();
}

RecordingsStore::PutResult RecordingsStore::put(const Recording &recording, PartialFile &audio)
{
    auto lock = m_db.lock();
    auto owner = m_db.prepare("SELECT owner FROM recordings WHERE id = ?1");
    owner.bind(1, recording.id);
    // No row, or a row of the same owner, passes. This must happen under the lock that also covers
    // the write, since writeLocked() would overwrite another owner's row.
    if (owner.step() && owner.text(0) != recording.owner)
        return PutResult::IdTaken;
    if (!folderExistsLocked(recording.owner, recording.folderId))
        return PutResult::NoSuchFolder;
    // Comes after both checks, so a refused upload puts no file in place, and before the row, so a
    // failure here leaves the table untouched.
    if (!audio.placeInto(m_files.pathOf(recording.owner, recording.id)))
        return PutResult::FileFailed;
    writeLocked(recording);
    return PutResult::Stored;
}

RecordingsStore::UpdateResult RecordingsStore::update(const std::string &owner, const std::string &id,
                                                      const RecordingPatch &patch, Recording &updated)
{
    auto lock = m_db.lock();
    std::optional<Recording> current = findLocked(owner, id);
    if (!current)
        return UpdateResult::NotFound;
    // nullopt means the patch does not move the recording; "" moves it to the root and passes the
    // check.
    if (patch.folderId && !folderExistsLocked(owner, *patch.folderId))
        return UpdateResult::NoSuchFolder;
    // The patch goes onto the row just read because writeLocked() needs a full recording.
    applyPatch(*current, patch);
    writeLocked(*current);
    updated = *current;
    return UpdateResult::Updated;
}

bool RecordingsStore::remove(const std::string &owner, const std::string &id)
{
    auto lock = m_db.lock();
    m_db.prepare("DELETE FROM recordings WHERE id = ?1 AND owner = ?2").bind(1, id).bind(2, owner).run();
    // Speaks of the DELETE just run, as the lock keeps other statements out. 0 means the id is
    // unknown or not this owner's, and no file is touched.
    if (m_db.changes() == 0)
        return false;
    m_files.remove(owner, id);
    return true;
}

int RecordingsStore::removeMany(const std::string &owner, const std::vector<std::string> &ids)
{
    auto lock = m_db.lock();
    RecordingsTransaction transaction(m_db);
    std::vector<std::string> removed;
    auto st = m_db.prepare("DELETE FROM recordings WHERE id = ?1 AND owner = ?2");
    for (const std::string &id : ids) {
        st.reset();
        st.bind(1, id).bind(2, owner).run();
        // Only ids that really lost a row are kept. One given twice counts once, as its second
        // DELETE changes nothing.
        if (m_db.changes() > 0)
            removed.push_back(id);
    }
    // Files cannot be brought back by a rollback, so they go after the commit.
    transaction.commit();
    for (const std::string &id : removed)
        m_files.remove(owner, id);
    return int(removed.size());
}

std::optional<int> RecordingsStore::changeMany(const std::string &owner, const BulkChange &change)
{
    auto lock = m_db.lock();
    // Checked once for the whole batch before anything is written, so nullopt means no recording
    // was changed.
    if (change.folderId && !folderExistsLocked(owner, *change.folderId))
        return std::nullopt;
    RecordingsTransaction transaction(m_db);
    int changed = 0;
    for (const std::string &id : change.ids) {
        std::optional<Recording> r = findLocked(owner, id);
        if (!r)
            continue;
        // Without a folderId the recording stays where it is; "" moves it to the root.
        const std::string folder = change.folderId.value_or(r->folderId);
        std::vector<std::string> tags = mergedTags(r->tags, change.addTags);
        // Nothing to write, and not counted: of three recordings, one of them already in the
        // folder with all the tags, the result is 2.
        if (folder == r->folderId && tags == r->tags)
            continue;
        r->folderId = folder;
        r->tags = std::move(tags);
        writeLocked(*r);
        ++changed;
    }
    transaction.commit();
    return changed;
}

// likePattern has to come escaped, as containsPattern() makes it. The doubled backslash in the C++
// text is a single one in the SQL.
std::vector<Recording> RecordingsStore::matching(const std::string &owner, const std::string &likePattern, int limit)
{
    auto lock = m_db.lock();
    // The limit applies after sorting, so the newest matching rows are the ones kept.
    auto st = m_db.prepare(selectRecordings(
        "owner = ?1 AND (track_title LIKE ?2 ESCAPE '\\' OR artist LIKE ?2 ESCAPE '\\' OR album LIKE ?2 ESCAPE '\\' "
        "OR tags LIKE ?2 ESCAPE '\\' OR description LIKE ?2 ESCAPE '\\' OR station_name LIKE ?2 ESCAPE '\\') "
        "ORDER BY started_at DESC, id LIMIT ?3"));
    st.bind(1, owner).bind(2, likePattern).bind(3, limit);
    std::vector<Recording> out;
    while (st.step())
        out.push_back(recordingRow(st));
    return out;
}

void RecordingsStore::removeAll(const std::string &owner)
{
    auto lock = m_db.lock();
    // Recordings and folders go in one transaction, so neither is left behind without the other.
    RecordingsTransaction transaction(m_db);
    m_db.prepare("DELETE FROM recordings WHERE owner = ?1").bind(1, owner).run();
    m_db.prepare("DELETE FROM recording_folders WHERE owner = ?1").bind(1, owner).run();
    transaction.commit();
    // Clears the files by owner, so no ids need collecting; again only once the rows are gone.
    m_files.removeOwner(owner);
}

} // namespace wavelorn::devservice
