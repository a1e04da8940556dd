/*
 * Keeps shows, their episodes and a seed marker in SQLite tables and turns rows back into records.
 * A settled feed goes in through store, which writes the show and its episodes in one transaction
 * and then reads the show back; the show queries share queryShows and differ only in their
 * condition, order and bound texts. Searches run on lower-case key columns filled when a show is
 * stored, so callers pass text that is already lower-case. The schema has to exist before any
 * other method is used.
 */
#include "podcasts/podcast_catalogue_store.h"

#include <QString>

namespace wavelorn::devservice {

namespace {

// podcastShowRow reads these by position, 0 to 10, so a change here needs the same change there.
// Episode count and latest date are worked out per query rather than stored, so they follow the
// episode rows; MAX skips NULL dates and is itself NULL when no episode has one.
const char *kPodcastShowColumns =
    "s.show_id, s.feed_url, s.title, s.author, s.description, s.image_url, s.homepage, s.categories, s.popularity, "
    "(SELECT COUNT(*) FROM podcast_episodes e WHERE e.show_id = s.show_id), "
    "(SELECT MAX(e.published_at) FROM podcast_episodes e WHERE e.show_id = s.show_id)";

// Same order as the indexes in podcastEpisodeRow, 0 to 10.
const char *kPodcastEpisodeColumns =
    "episode_id, show_id, dedupe_key, title, description, audio_url, audio_type, image_url, duration_seconds, "
    "published_at, transcripts";

// NULL comes back as an empty text.
std::optional<std::int64_t> podcastNullableInteger(const Statement &st, int column)
{
    // Testing the text keeps a real zero apart from NULL: a stored 0 reads as "0" and comes back
    // as 0, not as nullopt.
    if (st.text(column).empty())
        return std::nullopt;
    return st.integer(column);
}

// Bound as text and turned into NULL or a number by the statement (NULLIF(?, '')).
std::string podcastNullableText(const std::optional<std::int64_t> &value)
{
    // A duration of 1800 is bound as "1800" and the column's INTEGER affinity stores it as a
    // number; a missing one is bound as empty text, which NULLIF makes NULL.
    return value ? std::to_string(*value) : std::string();
}

PodcastShow podcastShowRow(const Statement &st)
{
    PodcastShow show;
    show.showId = st.text(0);
    show.feedUrl = st.text(1);
    show.title = st.text(2);
    show.author = st.text(3);
    show.description = st.text(4);
    show.imageUrl = st.text(5);
    show.homepage = st.text(6);
    show.categories = splitPodcastCategories(st.text(7));
    show.popularity = st.integer(8);
    show.episodeCount = st.integer(9);
    show.lastPublishedAt = podcastNullableInteger(st, 10);
    return show;
}

PodcastEpisode podcastEpisodeRow(const Statement &st)
{
    PodcastEpisode episode;
    episode.episodeId = st.text(0);
    episode.showId = st.text(1);
    episode.dedupeKey = st.text(2);
    episode.title = st.text(3);
    episode.description = st.text(4);
    episode.audioUrl = st.text(5);
    episode.audioType = st.text(6);
    episode.imageUrl = st.text(7);
    episode.durationSeconds = podcastNullableInteger(st, 8);
    episode.publishedAt = podcastNullableInteger(st, 9);
    episode.transcripts = transcriptsFromText(st.text(10));
    return episode;
}

// Runs inside store's transaction, with the lock held and the show row already written, since
// show_id refers to it. On a conflict show_id and dedupe_key are left alone: the episode id is
// derived from exactly those two, so the same id means the same pair.
void storePodcastEpisode(Database &db, const PodcastEpisode &e)
{
    auto st = db.prepare(
        "INSERT INTO podcast_episodes(episode_id, show_id, dedupe_key, title, description, audio_url, audio_type, "
        "image_url, duration_seconds, published_at, transcripts) "
        "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, NULLIF(?9, ''), NULLIF(?10, ''), ?11) "
        "ON CONFLICT(episode_id) DO UPDATE SET title = ?4, description = ?5, audio_url = ?6, audio_type = ?7, "
        "image_url = ?8, duration_seconds = NULLIF(?9, ''), published_at = NULLIF(?10, ''), transcripts = ?11");
    st.bind(1, e.episodeId).bind(2, e.showId).bind(3, e.dedupeKey).bind(4, e.title).bind(5, e.description);
    st.bind(6, e.audioUrl).bind(7, e.audioType).bind(8, e.imageUrl).bind(9, podcastNullableText(e.durationSeconds));
    st.bind(10, podcastNullableText(e.publishedAt)).bind(11, transcriptsText(e.transcripts));
    st.run();
}

// ",technology,science," so that a category is found whole.
std::string podcastCategoryKey(const std::vector<std::string> &categories)
{
    // The commas on both sides of each name make whole-name matching possible: Science and True
    // Crime give ",science,true crime,". A show without categories gets a lone ",", which charts
    // relies on when no category is asked for.
    std::string key = ",";
    for (const std::string &category : categories)
        key += podcastSearchKey(category) + ',';
    return key;
}

} // namespace

// Goes through QString because lower-casing byte by byte would miss letters that take several
// bytes in UTF-8, such as É.
std::string podcastSearchKey(const std::string &text)
{
    return QString::fromStdString(text).toLower().toStdString();
}

void PodcastCatalogueStore::createSchema()
{
    auto lock = m_db.lock();
    // Each statement says IF NOT EXISTS, so this can run on every start. For the same reason a
    // column added here does not reach a table that already exists.
    m_db.exec(R"(
        CREATE TABLE IF NOT EXISTS podcast_shows(
            show_id TEXT PRIMARY KEY, feed_url TEXT NOT NULL UNIQUE, title TEXT NOT NULL, author TEXT NOT NULL,
            description TEXT NOT NULL, image_url TEXT NOT NULL, homepage TEXT NOT NULL, categories TEXT NOT NULL,
            popularity INTEGER NOT NULL, source TEXT NOT NULL, title_key TEXT NOT NULL, name_key TEXT NOT NULL,
            about_key TEXT NOT NULL, category_key TEXT NOT NULL);
        CREATE INDEX IF NOT EXISTS podcast_shows_title ON podcast_shows(title_key, show_id);
        CREATE TABLE IF NOT EXISTS podcast_episodes(
            episode_id TEXT PRIMARY KEY, show_id TEXT NOT NULL REFERENCES podcast_shows(show_id), dedupe_key TEXT NOT NULL,
            title TEXT NOT NULL, description TEXT NOT NULL, audio_url TEXT NOT NULL, audio_type TEXT NOT NULL,
            image_url TEXT NOT NULL, duration_seconds INTEGER, published_at INTEGER, transcripts TEXT NOT NULL);
        CREATE INDEX IF NOT EXISTS podcast_episodes_show ON podcast_episodes(show_id, published_at);
        CREATE TABLE IF NOT EXISTS podcast_meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);
    )");
}

std::string PodcastCatalogueStore::seedKey()
{
    auto lock = m_db.lock();
    auto st = m_db.prepare("SELECT value FROM podcast_meta WHERE key = 'seed'");
    // Empty text means the catalogue has not been seeded yet.
    return st.step() ? st.text(0) : std::string();
}

void PodcastCatalogueStore::setSeedKey(const std::string &key)
{
    auto lock = m_db.lock();
    m_db.prepare("INSERT OR REPLACE INTO podcast_meta(key, value) VALUES('seed', ?1)").bind(1, key).run();
}

PodcastShow PodcastCatalogueStore::store(const ParsedFeed &feed, const std::string &source, std::int64_t popularity)
{
    const PodcastShow &s = feed.show;
    {
        auto lock = m_db.lock();
        // The write lock is taken up front, and outside the try: if BEGIN itself fails there is no
        // transaction to roll back.
        m_db.exec("BEGIN IMMEDIATE");
        try {
            // feed_url and source are missing from the update list, so a show keeps the source it
            // first came with: one seeded as "demo" stays "demo" when someone adds its feed later.
            // Popularity and the search keys are overwritten, so the keys always follow the new
            // title, author, description and categories.
            auto st = m_db.prepare(
                "INSERT INTO podcast_shows(show_id, feed_url, title, author, description, image_url, homepage, categories, "
                "popularity, source, title_key, name_key, about_key, category_key) "
                "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14) "
                "ON CONFLICT(show_id) DO UPDATE SET title = ?3, author = ?4, description = ?5, image_url = ?6, "
                "homepage = ?7, categories = ?8, popularity = ?9, title_key = ?11, name_key = ?12, about_key = ?13, "
                "category_key = ?14");
            st.bind(1, s.showId).bind(2, s.feedUrl).bind(3, s.title).bind(4, s.author).bind(5, s.description);
            st.bind(6, s.imageUrl).bind(7, s.homepage).bind(8, joinPodcastCategories(s.categories)).bind(9, popularity);
            // The line break between title and author stops a one-line query from matching the end
            // of one joined to the start of the other.
            st.bind(10, source).bind(11, podcastSearchKey(s.title)).bind(12, podcastSearchKey(s.title + '\n' + s.author));
            st.bind(13, podcastSearchKey(s.title + '\n' + s.author + '\n' + s.description)).bind(14, podcastCategoryKey(s.categories));
            st.run();
            // Episodes are only inserted or updated here, so those missing from this feed keep
            // their rows.
            for (const PodcastEpisode &episode : feed.episodes)
                storePodcastEpisode(m_db, episode);
            m_db.exec("COMMIT");
        } catch (...) {
            // A failure in any episode undoes the show's row as well, and the caller gets the
            // original exception.
            m_db.exec("ROLLBACK");
            throw;
        }
    }
    // Read back after the lock's scope has ended, because show takes the lock itself. The stored
    // count covers episodes from earlier refreshes too, while the one in the feed covers only what
    // it lists now.
    return show(s.showId).value_or(s);
}

// The condition and order are pasted into the SQL, so they must be fixed text from this file;
// anything a caller supplies goes through texts and is bound.
std::vector<PodcastShow> PodcastCatalogueStore::queryShows(const std::string &where, const std::string &order,
                                                           const std::vector<std::string> &texts, int limit, int offset)
{
    auto lock = m_db.lock();
    auto st = m_db.prepare(std::string("SELECT ") + kPodcastShowColumns + " FROM podcast_shows s WHERE " + where + " ORDER BY " + order
                           + " LIMIT ?1 OFFSET ?2");
    st.bind(1, limit).bind(2, offset);
    // Parameters 1 and 2 are the limit and offset, so texts[0] is ?3 in the conditions.
    for (std::size_t i = 0; i < texts.size(); ++i)
        st.bind(int(i) + 3, texts[i]);
    std::vector<PodcastShow> out;
    while (st.step())
        out.push_back(podcastShowRow(st));
    return out;
}

std::optional<PodcastShow> PodcastCatalogueStore::show(const std::string &showId)
{
    const auto found = queryShows("s.show_id = ?3", "s.show_id", {showId}, 1, 0);
    if (found.empty())
        return std::nullopt;
    return found.front();
}

std::vector<PodcastShow> PodcastCatalogueStore::shows(int limit, int offset, const std::string &lowerQuery)
{
    // instr finds an empty query at position 1, so it lets every show through, and it takes % and
    // _ literally where LIKE would not. The show id breaks ties between equal titles, which keeps
    // pages from overlapping.
    return queryShows("instr(s.name_key, ?3) > 0", "s.title_key, s.show_id", {lowerQuery}, limit, offset);
}

std::vector<PodcastShow> PodcastCatalogueStore::matching(const std::string &lowerQuery, int limit)
{
    return queryShows("instr(s.about_key, ?3) > 0", "s.popularity DESC, s.title_key, s.show_id", {lowerQuery}, limit, 0);
}

std::vector<PodcastShow> PodcastCatalogueStore::charts(const std::string &lowerCategory, int limit)
{
    // "technology" becomes ",technology," and matches only the whole name, so "tech" finds
    // nothing. With no category the needle is ",", which every key contains.
    const std::string wanted = lowerCategory.empty() ? std::string(",") : ',' + lowerCategory + ',';
    return queryShows("instr(s.category_key, ?3) > 0", "s.popularity DESC, s.title_key, s.show_id", {wanted}, limit, 0);
}

std::vector<PodcastEpisode> PodcastCatalogueStore::episodes(const std::string &showId, int limit, int offset)
{
    auto lock = m_db.lock();
    // The first sort term is 0 for dated episodes and 1 for undated ones, which puts the undated
    // last. The id settles equal dates so that paging stays stable.
    auto st = m_db.prepare(std::string("SELECT ") + kPodcastEpisodeColumns
                           + " FROM podcast_episodes WHERE show_id = ?1 "
                             "ORDER BY published_at IS NULL, published_at DESC, episode_id LIMIT ?2 OFFSET ?3");
    st.bind(1, showId).bind(2, limit).bind(3, offset);
    std::vector<PodcastEpisode> out;
    while (st.step())
        out.push_back(podcastEpisodeRow(st));
    return out;
}

std::optional<PodcastEpisode> PodcastCatalogueStore::episode(const std::string &episodeId)
{
    auto lock = m_db.lock();
    auto st = m_db.prepare(std::string("SELECT ") + kPodcastEpisodeColumns + " FROM podcast_episodes WHERE episode_id = ?1");
    st.bind(1, episodeId);
    if (!st.step())
        return std::nullopt;
    return podcastEpisodeRow(st);
}

} // namespace wavelorn::devservice
