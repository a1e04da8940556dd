/*
 * Writes feedback entries to one SQL table and reads them back. createSchema() has to run before
 * the other two methods, which need the table. Each method takes the database lock first and holds
 * it until its statement is finished.
 */
#include "feedback/feedback_store.h"

#include <chrono>

namespace wavelorn::devservice {

void FeedbackStore::createSchema()
{
    auto lock = m_db.lock();
    m_db.exec("CREATE TABLE IF NOT EXISTS feedback(id INTEGER PRIMARY KEY AUTOINCREMENT, created_at INTEGER NOT NULL, "
              "subject TEXT NOT NULL, message TEXT NOT NULL, contact TEXT NOT NULL, app_version TEXT NOT NULL, "
              "platform TEXT NOT NULL, device_info TEXT NOT NULL)");
}

std::int64_t FeedbackStore::add(const FeedbackEntry &entry)
{
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
    auto lock = m_db.lock();
    // RETURNING hands the new id back as a result row, so the one step() both inserts and makes
    // the id readable. The id and createdAt in the passed entry are ignored.
    auto st = m_db.prepare("INSERT INTO feedback(created_at, subject, message, contact, app_version, platform, device_info) "
                           "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7) RETURNING id");
    st.bind(1, std::int64_t(now.count()))
        .bind(2, entry.subject)
        .bind(3, entry.message)
        .bind(4, entry.contact)
        .bind(5, entry.appVersion)
        .bind(6, entry.platform)
        .bind(7, entry.deviceInfo);
    st.step();
    return st.integer(0);
}

std::vector<FeedbackEntry> FeedbackStore::recent(int limit)
{
    auto lock = m_db.lock();
    // Ordering by id keeps entries from the same second in order. The columns must follow
    // FeedbackEntry's field order, because the rows fill it by position.
    auto st = m_db.prepare("SELECT id, created_at, subject, message, contact, app_version, platform, device_info "
                           "FROM feedback ORDER BY id DESC LIMIT ?1");
    st.bind(1, limit);
    std::vector<FeedbackEntry> out;
    while (st.step())
        out.push_back(FeedbackEntry{st.integer(0), st.integer(1), st.text(2), st.text(3), st.text(4), st.text(5),
                                    st.text(6), st.text(7)});
    return out;
}

} // namespace wavelorn::devservice
