/*
 * Keeps one row per subject in the users table and reads it back as an Account. Each method holds
 * the database lock for its whole body, and createSchema() has to run before the others can find
 * their table.
 */
#include "account/account_store.h"

#include "core/secrets.h"

#include <chrono>

namespace wavelorn::devservice {

void AccountStore::createSchema()
{
    auto lock = m_db.lock();
    m_db.exec("CREATE TABLE IF NOT EXISTS users(user_id TEXT PRIMARY KEY, subject TEXT NOT NULL UNIQUE, "
              "username TEXT NOT NULL, created_at INTEGER NOT NULL)");
}

std::optional<Account> AccountStore::find(const std::string &subject)
{
    auto lock = m_db.lock();
    auto st = m_db.prepare("SELECT user_id, subject, username FROM users WHERE subject = ?1");
    st.bind(1, subject);
    if (!st.step())
        return std::nullopt;
    return Account{st.text(0), st.text(1), st.text(2)};
}

std::optional<Account> AccountStore::create(const std::string &subject, const std::string &username)
{
    auto lock = m_db.lock();
    // The new id is simply discarded when the subject turns out to be registered.
    const Account account{randomUuid(), subject, username};
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
    auto st = m_db.prepare("INSERT OR IGNORE INTO users(user_id, subject, username, created_at) VALUES(?1, ?2, ?3, ?4)");
    st.bind(1, account.userId).bind(2, subject).bind(3, username).bind(4, std::int64_t(now.count())).run();
    // INSERT OR IGNORE skips a conflicting row without an error, so a change count of 0 is the
    // only sign of it.
    if (m_db.changes() == 0)
        return std::nullopt;
    return account;
}

bool AccountStore::remove(const std::string &subject)
{
    auto lock = m_db.lock();
    m_db.prepare("DELETE FROM users WHERE subject = ?1").bind(1, subject).run();
    // Still under the lock, so the count belongs to this DELETE.
    return m_db.changes() > 0;
}

} // namespace wavelorn::devservice
