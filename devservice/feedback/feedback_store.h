#pragma once

#include "core/database.h"

#include <cstdint>
#include <string>
#include <vector>

namespace wavelorn::devservice {

struct FeedbackEntry
{
    std::int64_t id = 0;
    std::int64_t createdAt = 0; // seconds since the epoch
    std::string subject;        // the sender's sign-in subject; empty when sent signed out
    std::string message;
    std::string contact;
    std::string appVersion;
    std::string platform;
    std::string deviceInfo;
};

// Feedback from the app's form, kept in the service's database.
class FeedbackStore
{
public:
    explicit FeedbackStore(Database &db) : m_db(db) {}

    void createSchema();
    // Stores the entry (its id and time are set here); the new id.
    std::int64_t add(const FeedbackEntry &entry);
    // Newest first.
    std::vector<FeedbackEntry> recent(int limit);

private:
    Database &m_db;
};

} // namespace wavelorn::devservice
