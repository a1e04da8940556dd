#pragma once

#include "core/database.h"
#include "recordings/recording.h"
#include "recordings/recording_fields.h"

#include <exception>
#include <optional>
#include <string>
#include <vector>

namespace wavelorn::devservice {

class PartialFile;
class RecordingFiles;

// Listeners' recordings: rows in the database, audio in RecordingFiles. A row and its file change
// together under the database lock, so a listing never names a file that is not in place.
class RecordingsStore
{
public:
    RecordingsStore(Database &db, RecordingFiles &files) : m_db(db), m_files(files) {}

    // The recordings, folders and settings tables.
    void createSchema();
    // The key signed audio addresses are made with; made once, kept across runs.
    std::string signingSecret();

    // Newest first.
    std::vector<Recording> list(const std::string &owner);
    std::optional<Recording> find(const std::string &owner, const std::string &id);
    // Whoever owns it: for signed addresses, which carry no sign-in.
    std::optional<Recording> findAny(const std::string &id);
    bool takenByAnother(const std::string &owner, const std::string &id);
    bool folderExists(const std::string &owner, const std::string &folderId);

    enum class PutResult { Stored, IdTaken, NoSuchFolder, FileFailed };
    // Moves the audio into place and stores the row, replacing the owner's recording of that id.
    PutResult put(const Recording &recording, PartialFile &audio);

    enum class UpdateResult { Updated, NotFound, NoSuchFolder };
    UpdateResult update(const std::string &owner, const std::string &id, const RecordingPatch &patch, Recording &updated);
    bool remove(const std::string &owner, const std::string &id);
    // How many of the ids were the owner's recordings and went, or changed; ids of no recording
    // of the owner's count for nothing. changeMany: nullopt for a folder the owner lacks.
    int removeMany(const std::string &owner, const std::vector<std::string> &ids);
    std::optional<int> changeMany(const std::string &owner, const BulkChange &change);
    // Recordings where a text field holds the LIKE pattern (newest first, at most `limit`).
    std::vector<Recording> matching(const std::string &owner, const std::string &likePattern, int limit);
    // Every recording and folder of the owner, files too.
    void removeAll(const std::string &owner);

private:
    std::optional<Recording> findLocked(const std::string &owner, const std::string &id);
    bool folderExistsLocked(const std::string &owner, const std::string &folderId);
    void writeLocked(const Recording &recording);

    Database &m_db;
    RecordingFiles &m_files;
};

// Runs statements as one transaction: rolled back unless commit() was reached.
class RecordingsTransaction
{
public:
    explicit RecordingsTransaction(Database &db) : m_db(db) { m_db.exec("BEGIN IMMEDIATE"); }
    ~RecordingsTransaction()
    {
        if (m_done)
            return;
        try {
            m_db.exec("ROLLBACK");
        } catch (const std::exception &) {
            // SQLite has rolled back already when a statement failed that way.
        }
    }
    RecordingsTransaction(const RecordingsTransaction &) = delete;
    RecordingsTransaction &operator=(const RecordingsTransaction &) = delete;
    void commit()
    {
        m_db.exec("COMMIT");
        m_done = true;
    }

private:
    Database &m_db;
    bool m_done = false;
};

} // namespace wavelorn::devservice
