/*
 * Keeps which listener follows which show, one row per pair. The UNIQUE constraint carries that
 * rule, so following or leaving a show twice changes nothing more. Each method holds the database
 * lock while its statement runs.
 */
#include "podcasts/podcast_subscriptions_store.h"

namespace wavelorn::devservice {

// AUTOINCREMENT never hands out a used seq again, so a show left and followed anew moves to the
// end of showIds().
void PodcastSubscriptionsStore::createSchema()
{
    auto lock = m_db.lock();
    m_db.exec(R"(
        CREATE TABLE IF NOT EXISTS podcast_subscriptions(
            seq INTEGER PRIMARY KEY AUTOINCREMENT, owner TEXT NOT NULL, show_id TEXT NOT NULL, UNIQUE(owner, show_id));
    )");
}

void PodcastSubscriptionsStore::subscribe(const std::string &owner, const std::string &showId)
{
    auto lock = m_db.lock();
    // A pair already there is ignored and keeps its seq, and with it its place in the list.
    m_db.prepare("INSERT OR IGNORE INTO podcast_subscriptions(owner, show_id) VALUES(?1, ?2)").bind(1, owner).bind(2, showId).run();
}

void PodcastSubscriptionsStore::unsubscribe(const std::string &owner, const std::string &showId)
{
    auto lock = m_db.lock();
    m_db.prepare("DELETE FROM podcast_subscriptions WHERE owner = ?1 AND show_id = ?2").bind(1, owner).bind(2, showId).run();
}

void PodcastSubscriptionsStore::removeAll(const std::string &owner)
{
    auto lock = m_db.lock();
    m_db.prepare("DELETE FROM podcast_subscriptions WHERE owner = ?1").bind(1, owner).run();
}

bool PodcastSubscriptionsStore::isSubscribed(const std::string &owner, const std::string &showId)
{
    auto lock = m_db.lock();
    auto st = m_db.prepare("SELECT 1 FROM podcast_subscriptions WHERE owner = ?1 AND show_id = ?2");
    st.bind(1, owner).bind(2, showId);
    // One step is enough: it tells whether a row exists, and UNIQUE allows no second.
    return st.step();
}

std::vector<std::string> PodcastSubscriptionsStore::showIds(const std::string &owner)
{
    auto lock = m_db.lock();
    auto st = m_db.prepare("SELECT show_id FROM podcast_subscriptions WHERE owner = ?1 ORDER BY seq");
    st.bind(1, owner);
    std::vector<std::string> out;
    while (st.step())
        out.push_back(st.text(0));
    return out;
}

} // namespace wavelorn::devservice
