/*
 * Keeps one row per listener and episode and lets a single SQL statement decide whether a new save
 * replaces the stored one. Every method takes the database lock before its statement, and the two
 * reading methods share one column list and one row reader.
 */
#include "podcasts/podcast_positions_store.h"

namespace wavelorn::devservice {

namespace {

// The order must match the column numbers in podcastPositionRow(), and each query using the list
// must alias the table as p.
const char *kPodcastPositionColumns = "p.episode_id, p.position_seconds, p.duration_seconds, p.completed, p.client_updated_ms, p.updated_at";

EpisodePosition podcastPositionRow(const Statement &st)
{
    EpisodePosition position;
    position.episodeId = st.text(0);
    position.positionSeconds = st.integer(1);
    // Empty text means no duration was saved. A saved 0 reads as "0" and is kept as a value.
    if (!st.text(2).empty())
        position.durationSeconds = st.integer(2);
    position.completed = st.integer(3) != 0;
    position.clientUpdatedMs = st.integer(4);
    position.updatedAt = st.integer(5);
    return position;
}

} // namespace

void PodcastPositionsStore::createSchema()
{
    auto lock = m_db.lock();
    m_db.exec(R"(
        CREATE TABLE IF NOT EXISTS podcast_positions(
            owner TEXT NOT NULL, episode_id TEXT NOT NULL, position_seconds INTEGER NOT NULL, duration_seconds INTEGER,
            completed INTEGER NOT NULL, client_updated_ms INTEGER NOT NULL, updated_at INTEGER NOT NULL,
            PRIMARY KEY(owner, episode_id));
    )");
}

void PodcastPositionsStore::removeAll(const std::string &owner)
{
    auto lock = m_db.lock();
    m_db.prepare("DELETE FROM podcast_positions WHERE owner = ?1").bind(1, owner).run();
}

// Comparing and writing happen in one statement, so no other save can come between them. With 2000
// stored, a save of 1500 fails the WHERE, changes no row and returns false; one of 2000 or 2500
// replaces the whole row, including a duration that is now absent.
bool PodcastPositionsStore::save(const std::string &owner, const EpisodePosition &p)
{
    auto lock = m_db.lock();
    // A save of the same client time again (a retry) applies; an older one does not.
    auto st = m_db.prepare(
        "INSERT INTO podcast_positions(owner, episode_id, position_seconds, duration_seconds, completed, client_updated_ms, "
        "updated_at) VALUES(?1, ?2, ?3, NULLIF(?4, ''), ?5, ?6, ?7) "
        "ON CONFLICT(owner, episode_id) DO UPDATE SET position_seconds = ?3, duration_seconds = NULLIF(?4, ''), "
        "completed = ?5, client_updated_ms = ?6, updated_at = ?7 WHERE ?6 >= podcast_positions.client_updated_ms");
    st.bind(1, owner).bind(2, p.episodeId).bind(3, p.positionSeconds);
    // A missing duration is bound as empty text, which NULLIF turns into NULL. A number travels as
    // text too, and the INTEGER column turns it back into a number.
    st.bind(4, p.durationSeconds ? std::to_string(*p.durationSeconds) : std::string());
    st.bind(5, p.completed ? 1 : 0).bind(6, p.clientUpdatedMs).bind(7, p.updatedAt);
    st.run();
    // Read while the lock is still held, so the count belongs to the statement just run.
    return m_db.changes() > 0;
}

std::optional<EpisodePosition> PodcastPositionsStore::find(const std::string &owner, const std::string &episodeId)
{
    auto lock = m_db.lock();
    auto st = m_db.prepare(std::string("SELECT ") + kPodcastPositionColumns
                           + " FROM podcast_positions p WHERE p.owner = ?1 AND p.episode_id = ?2");
    st.bind(1, owner).bind(2, episodeId);
    if (!st.step())
        return std::nullopt;
    return podcastPositionRow(st);
}

// Positions carry no show id, so the join finds the show through the episode; a position whose
// episode has no row in podcast_episodes is left out. Newest episodes come first, and the episode
// id keeps the order steady among equal dates.
std::vector<EpisodePosition> PodcastPositionsStore::forShow(const std::string &owner, const std::string &showId)
{
    auto lock = m_db.lock();
    auto st = m_db.prepare(std::string("SELECT ") + kPodcastPositionColumns
                           + " FROM podcast_positions p JOIN podcast_episodes e ON e.episode_id = p.episode_id "
                             "WHERE p.owner = ?1 AND e.show_id = ?2 ORDER BY e.published_at DESC, p.episode_id");
    st.bind(1, owner).bind(2, showId);
    std::vector<EpisodePosition> out;
    while (st.step())
        out.push_back(podcastPositionRow(st));
    return out;
}

} // namespace wavelorn::devservice
