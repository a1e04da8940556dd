/*
 * Wraps one SQLite connection and its prepared statements, and turns SQLite error codes into
 * std::runtime_error. open() has to come first; prepare() then hands out a Statement that owns its
 * handle, takes values through bind(), moves on with step() and is read by column. A Statement
 * keeps a pointer to its Database for error texts, so the Database must outlive it. The functions
 * here do not take the mutex themselves.
 */
#include "core/database.h"

#include <sqlite3.h>

#include <stdexcept>

namespace wavelorn::devservice {

Database::~Database()
{
    // sqlite3_close refuses while statements are still unfinalized, so Statements must be
    // destroyed before this runs.
    if (m_db)
        sqlite3_close(m_db);
}

void Database::open(const std::string &path)
{
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
    if (sqlite3_open_v2(path.c_str(), &m_db, flags, nullptr) != SQLITE_OK)
        fail("cannot open " + path);
    sqlite3_busy_timeout(m_db, 5000);
    // SQLite keeps the foreign_keys setting per connection, so it has to be set on each open.
    exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;");
}

void Database::exec(const std::string &sql)
{
    char *message = nullptr;
    if (sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        const std::string text = message ? message : "unknown error";
        sqlite3_free(message);
        throw std::runtime_error("SQLite: " + text);
    }
}

Statement Database::prepare(const std::string &sql)
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(m_db, sql.c_str(), int(sql.size()), &stmt, nullptr) != SQLITE_OK)
        fail("prepare");
    return Statement(*this, stmt);
}

std::int64_t Database::changes() const
{
    return sqlite3_changes(m_db);
}

void Database::fail(const std::string &what) const
{
    throw std::runtime_error("SQLite " + what + ": " + (m_db ? sqlite3_errmsg(m_db) : "no connection"));
}

Statement::Statement(Statement &&other) noexcept : m_db(other.m_db), m_stmt(other.m_stmt)
{
    // Emptying the source leaves one owner, so the handle is finalized once.
    other.m_stmt = nullptr;
}

Statement::~Statement()
{
    if (m_stmt)
        sqlite3_finalize(m_stmt);
}

Statement &Statement::bind(int index, const std::string &value)
{
    // SQLITE_TRANSIENT makes SQLite copy the text, so the caller may drop the string before
    // step().
    if (sqlite3_bind_text(m_stmt, index, value.data(), int(value.size()), SQLITE_TRANSIENT) != SQLITE_OK)
        m_db->fail("bind");
    return *this;
}

Statement &Statement::bind(int index, std::int64_t value)
{
    if (sqlite3_bind_int64(m_stmt, index, value) != SQLITE_OK)
        m_db->fail("bind");
    return *this;
}

bool Statement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    m_db->fail("step");
}

void Statement::reset()
{
    // sqlite3_reset keeps the bound values; clearing them turns a placeholder that is not bound
    // again into NULL.
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

std::string Statement::text(int column) const
{
    // The text is fetched before its size because the call may convert the value. SQL NULL comes
    // back as an empty string.
    const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    return data ? std::string(data, std::size_t(sqlite3_column_bytes(m_stmt, column))) : std::string();
}

std::int64_t Statement::integer(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

} // namespace wavelorn::devservice
