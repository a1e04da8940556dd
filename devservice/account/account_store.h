#pragma once

#include "core/database.h"

#include <optional>
#include <string>

namespace wavelorn::devservice {

struct Account
{
    std::string userId;
    std::string subject;
    std::string username;
};

// The service's users, one per identity-provider subject.
class AccountStore
{
public:
    explicit AccountStore(Database &db) : m_db(db) {}

    void createSchema();
    std::optional<Account> find(const std::string &subject);
    // Creates the account; nullopt when the subject has one already.
    std::optional<Account> create(const std::string &subject, const std::string &username);
    bool remove(const std::string &subject);

private:
    Database &m_db;
};

} // namespace wavelorn::devservice
