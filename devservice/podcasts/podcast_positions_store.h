#pragma once

#include "core/database.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace wavelorn::devservice {

struct EpisodePosition
{
    std::string episodeId;
    std::int64_t positionSeconds = 0;
    std::optional<std::int64_t> durationSeconds;
    bool completed = false;
    std::int64_t clientUpdatedMs = 0; // when the client saved it, by its clock
    std::int64_t updatedAt = 0;       // when the service stored it, by the service clock
};

// Where each listener is in each episode. Saves arrive out of order (a queue flushed late,
// two devices): the client's own time of saving decides which one stands.
class PodcastPositionsStore
{
public:
    explicit PodcastPositionsStore(Database &db) : m_db(db) {}

    void createSchema();
    // Stores the position unless the stored one was saved later by its client; whether it did.
    bool save(const std::string &owner, const EpisodePosition &position);
    void removeAll(const std::string &owner);
    std::optional<EpisodePosition> find(const std::string &owner, const std::string &episodeId);
    std::vector<EpisodePosition> forShow(const std::string &owner, const std::string &showId);

private:
    Database &m_db;
};

} // namespace wavelorn::devservice
