#pragma once

#include "core/database.h"

#include <string>
#include <vector>

namespace wavelorn::devservice {

// Which shows each listener (by sign-in subject) follows, in the order they subscribed.
class PodcastSubscriptionsStore
{
public:
    explicit PodcastSubscriptionsStore(Database &db) : m_db(db) {}

    void createSchema();
    // Subscribing again changes nothing.
    void subscribe(const std::string &owner, const std::string &showId);
    void unsubscribe(const std::string &owner, const std::string &showId);
    void removeAll(const std::string &owner);
    bool isSubscribed(const std::string &owner, const std::string &showId);
    std::vector<std::string> showIds(const std::string &owner);

private:
    Database &m_db;
};

} // namespace wavelorn::devservice
