/*
 * Keeps the folder trees as rows that name their parent by id, with "" for the root. The public
 * methods take the database lock first and hold it through checks and writes; the helpers ending
 * in Locked rely on that and take none. Checks come before the first write, so a refusal leaves
 * the tree as it was. Removing a folder also changes the recordings table, in one transaction, and
 * audio files go only after its commit.
 */
#include "recordings/recording_folders_store.h"

#include "core/secrets.h"
#include "recordings/recording_files.h"
#include "recordings/recordings_store.h"

#include <algorithm>

namespace wavelorn::devservice {

std::vector<RecordingFolder> RecordingFoldersStore::list(const std::string &owner)
{
    auto lock = m_db.lock();
    auto st = m_db.prepare("SELECT id, name, parent_id FROM recording_folders WHERE owner = ?1 ORDER BY seq, id");
    st.bind(1, owner);
    std::vector<RecordingFolder> out;
    while (st.step())
        out.push_back(RecordingFolder{st.text(0), st.text(1), st.text(2)});
    return out;
}

// Matching the owner as well as the id makes another owner's folder look just like a missing one.
std::optional<RecordingFolder> RecordingFoldersStore::findLocked(const std::string &owner, const std::string &id)
{
    // The root has no row, so "" finds nothing; callers that accept the root test for it
    // beforehand.
    if (id.empty())
        return std::nullopt;
    auto st = m_db.prepare("SELECT id, name, parent_id FROM recording_folders WHERE id = ?1 AND owner = ?2");
    st.bind(1, id).bind(2, owner);
    if (!st.step())
        return std::nullopt;
    return RecordingFolder{st.text(0), st.text(1), st.text(2)};
}

// Begins with the id itself and adds children until no new one turns up: for A holding B holding C
// it gives A, B and C. The starting id is in the result even without a row, so callers look it up
// with findLocked() first.
std::vector<std::string> RecordingFoldersStore::subtreeLocked(const std::string &owner, const std::string &id)
{
    // UNION (not UNION ALL) stops at a folder seen before, so even a damaged tree ends.
    auto st = m_db.prepare(R"(
        WITH RECURSIVE tree(id) AS (
            SELECT ?2 UNION SELECT f.id FROM recording_folders f JOIN tree ON f.parent_id = tree.id WHERE f.owner = ?1)
        SELECT id FROM tree)");
    st.bind(1, owner).bind(2, id);
    std::vector<std::string> ids;
    while (st.step())
        ids.push_back(st.text(0));
    return ids;
}

RecordingFoldersStore::Result RecordingFoldersStore::create(const std::string &owner, const std::string &name,
                                                            const std::string &parentId, RecordingFolder &created)
{
    auto lock = m_db.lock();
    if (!parentId.empty() && !findLocked(owner, parentId))
        return Result::NoSuchParent;
    // An aggregate gives one row even for an owner without folders: 0 and 0, so the first folder
    // gets seq 1.
    auto count = m_db.prepare("SELECT COUNT(*), COALESCE(MAX(seq), 0) FROM recording_folders WHERE owner = ?1");
    count.bind(1, owner).step();
    // Count and insert share one lock, so two requests cannot both take the last place: at 999 one
    // gets in and the next sees 1000.
    if (count.integer(0) >= kMaxPerOwner)
        return Result::Full;
    created = RecordingFolder{randomUuid(), name, parentId};
    m_db.prepare("INSERT INTO recording_folders(id, owner, name, parent_id, seq) VALUES(?1, ?2, ?3, ?4, ?5)")
        .bind(1, created.id)
        .bind(2, owner)
        .bind(3, name)
        .bind(4, parentId)
        .bind(5, count.integer(1) + 1)
        .run();
    return Result::Done;
}

RecordingFoldersStore::Result RecordingFoldersStore::update(const std::string &owner, const std::string &id,
                                                            const std::optional<std::string> &name,
                                                            const std::optional<std::string> &parentId,
                                                            RecordingFolder &updated)
{
    auto lock = m_db.lock();
    std::optional<RecordingFolder> folder = findLocked(owner, id);
    if (!folder)
        return Result::NotFound;
    if (parentId && !parentId->empty()) {
        if (!findLocked(owner, *parentId))
            return Result::NoSuchParent;
        // The folder itself is in this list too. With A > B > C, moving A into C finds C in it and
        // is a Cycle, while moving C into A passes. A move to the root skips this, as it cannot
        // close a loop.
        const std::vector<std::string> below = subtreeLocked(owner, id);
        if (std::find(below.begin(), below.end(), *parentId) != below.end())
            return Result::Cycle;
    }
    // Values not given stay as just read, so one UPDATE can write both columns.
    if (name)
        folder->name = *name;
    if (parentId)
        folder->parentId = *parentId;
    m_db.prepare("UPDATE recording_folders SET name = ?3, parent_id = ?4 WHERE id = ?1 AND owner = ?2")
        .bind(1, id)
        .bind(2, owner)
        .bind(3, folder->name)
        .bind(4, folder->parentId)
        .run();
    updated = *folder;
    return Result::Done;
}

std::optional<int> RecordingFoldersStore::remove(const std::string &owner, const std::string &id, RemoveMode mode)
{
    auto lock = m_db.lock();
    const std::optional<RecordingFolder> folder = findLocked(owner, id);
    if (!folder)
        return std::nullopt;
    // The steps belong together: a folder gone without its contents moved would leave rows naming
    // a missing parent.
    RecordingsTransaction transaction(m_db);
    std::vector<std::string> deleted;
    if (mode == RemoveMode::LiftContents) {
        // A top-level folder has parent "", so its contents land at the root.
        m_db.prepare("UPDATE recordings SET folder_id = ?3 WHERE owner = ?1 AND folder_id = ?2")
            .bind(1, owner)
            .bind(2, id)
            .bind(3, folder->parentId)
            .run();
        m_db.prepare("UPDATE recording_folders SET parent_id = ?3 WHERE owner = ?1 AND parent_id = ?2")
            .bind(1, owner)
            .bind(2, id)
            .bind(3, folder->parentId)
            .run();
        m_db.prepare("DELETE FROM recording_folders WHERE owner = ?1 AND id = ?2").bind(1, owner).bind(2, id).run();
    } else {
        auto inFolder = m_db.prepare("SELECT id FROM recordings WHERE owner = ?1 AND folder_id = ?2");
        auto dropRecordings = m_db.prepare("DELETE FROM recordings WHERE owner = ?1 AND folder_id = ?2");
        auto dropFolder = m_db.prepare("DELETE FROM recording_folders WHERE owner = ?1 AND id = ?2");
        // The list is complete before the first DELETE, so dropping folders does not disturb the
        // walk down the tree.
        for (const std::string &folderId : subtreeLocked(owner, id)) {
            inFolder.reset();
            inFolder.bind(1, owner).bind(2, folderId);
            // Ids are gathered before the rows go; afterwards nothing would tell which files to
            // remove.
            while (inFolder.step())
                deleted.push_back(inFolder.text(0));
            dropRecordings.reset();
            dropRecordings.bind(1, owner).bind(2, folderId).run();
            dropFolder.reset();
            dropFolder.bind(1, owner).bind(2, folderId).run();
        }
    }
    transaction.commit();
    // Deleting files cannot be rolled back, so it waits for the commit. After a lift the list is
    // empty and the result is 0.
    for (const std::string &recording : deleted)
        m_files.remove(owner, recording);
    return int(deleted.size());
}

} // namespace wavelorn::devservice
