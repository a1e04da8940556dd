#pragma once

#include "core/database.h"
#include "recordings/recording.h"

#include <optional>
#include <string>
#include <vector>

namespace wavelorn::devservice {

class RecordingFiles;

// The folders listeners sort their recordings into: a tree per owner (parent "" is the root).
// Lives in the tables RecordingsStore::createSchema() makes.
class RecordingFoldersStore
{
public:
    // Enough for any real collection; one listener cannot grow the tree without end.
    static constexpr int kMaxPerOwner = 1000;

    RecordingFoldersStore(Database &db, RecordingFiles &files) : m_db(db), m_files(files) {}

    // In creation order.
    std::vector<RecordingFolder> list(const std::string &owner);

    enum class Result { Done, NotFound, NoSuchParent, Cycle, Full };
    Result create(const std::string &owner, const std::string &name, const std::string &parentId, RecordingFolder &created);
    // name and parentId as given (nullopt: unchanged); a move below the folder itself is a Cycle.
    Result update(const std::string &owner, const std::string &id, const std::optional<std::string> &name,
                  const std::optional<std::string> &parentId, RecordingFolder &updated);

    enum class RemoveMode { DeleteContents, LiftContents };
    // The folder and, by mode, its recordings and subfolders with all theirs (files too), or
    // those moved up to the folder's parent. nullopt when the owner has no such folder;
    // otherwise how many recordings were deleted.
    std::optional<int> remove(const std::string &owner, const std::string &id, RemoveMode mode);

private:
    std::optional<RecordingFolder> findLocked(const std::string &owner, const std::string &id);
    // The folder and every folder below it.
    std::vector<std::string> subtreeLocked(const std::string &owner, const std::string &id);

    Database &m_db;
    RecordingFiles &m_files;
};

} // namespace wavelorn::devservice
