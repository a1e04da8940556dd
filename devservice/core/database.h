#pragma once

#include <cstdint>
#include <mutex>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace wavelorn::devservice {

class Statement;

// One SQLite connection shared by every handler thread; callers hold lock() for the span of
// their statements (and transactions).
class Database
{
public:
    Database() = default;
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Opens (creating) the file; throws std::runtime_error on failure.
    void open(const std::string &path);
    void exec(const std::string &sql);
    Statement prepare(const std::string &sql);
    std::unique_lock<std::mutex> lock() { return std::unique_lock<std::mutex>(m_mutex); }
    std::int64_t changes() const;

private:
    friend class Statement;
    [[noreturn]] void fail(const std::string &what) const;

    sqlite3 *m_db = nullptr;
    std::mutex m_mutex;
};

class Statement
{
public:
    Statement(Database &db, sqlite3_stmt *stmt) : m_db(&db), m_stmt(stmt) {}
    Statement(Statement &&other) noexcept;
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;
    ~Statement();

    // Placeholders are numbered from 1.
    Statement &bind(int index, const std::string &value);
    Statement &bind(int index, std::int64_t value);
    Statement &bind(int index, int value) { return bind(index, std::int64_t(value)); }
    // One more row? Throws on errors.
    bool step();
    void run() { step(); }
    void reset();
    std::string text(int column) const;
    std::int64_t integer(int column) const;

private:
    Database *m_db;
    sqlite3_stmt *m_stmt;
};

} // namespace wavelorn::devservice
