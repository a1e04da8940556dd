/*
 * Keeps two single-row tables: the saved configuration document with its time and author, and the
 * newest client version seen. createSchema has to run before the other methods, which query those
 * tables. The methods take the database lock themselves, and versions are ranked by
 * compareVersions, not as text.
 */
#include "config/client_config_store.h"

#include "admin/admin_time.h"
#include "config/config_document_check.h"

#include <QJsonDocument>

namespace wavelorn::devservice {

void ClientConfigStore::createSchema()
{
    auto lock = m_db.lock();
    // The CHECK on id holds each table to one row, which the upserts below replace instead of
    // adding another.
    m_db.exec(R"(
        CREATE TABLE IF NOT EXISTS client_config(id INTEGER PRIMARY KEY CHECK(id = 1), document TEXT NOT NULL,
            updated_at INTEGER NOT NULL, updated_by TEXT NOT NULL);
        CREATE TABLE IF NOT EXISTS client_versions(id INTEGER PRIMARY KEY CHECK(id = 1), newest TEXT NOT NULL);
    )");
}

std::optional<QJsonObject> ClientConfigStore::document()
{
    auto lock = m_db.lock();
    auto st = m_db.prepare("SELECT document FROM client_config WHERE id = 1");
    if (!st.step())
        return std::nullopt;
    // Stored text that does not parse gives an empty object, not nullopt.
    return QJsonDocument::fromJson(QByteArray::fromStdString(st.text(0))).object();
}

std::optional<QJsonObject> ClientConfigStore::meta()
{
    auto lock = m_db.lock();
    auto st = m_db.prepare("SELECT updated_at, updated_by FROM client_config WHERE id = 1");
    if (!st.step())
        return std::nullopt;
    return QJsonObject{{QStringLiteral("updatedAt"), isoTime(st.integer(0))},
                       {QStringLiteral("updatedBy"), QString::fromStdString(st.text(1))}};
}

void ClientConfigStore::save(const QJsonObject &document, const std::string &by)
{
    auto lock = m_db.lock();
    auto st = m_db.prepare("INSERT INTO client_config(id, document, updated_at, updated_by) VALUES(1, ?1, ?2, ?3) "
                           "ON CONFLICT(id) DO UPDATE SET document = ?1, updated_at = ?2, updated_by = ?3");
    st.bind(1, QJsonDocument(document).toJson(QJsonDocument::Compact).toStdString()).bind(2, m_clock.nowSeconds()).bind(3, by);
    st.run();
}

void ClientConfigStore::noteClientVersion(const std::string &version)
{
    const QString text = QString::fromStdString(version);
    // The form is checked first because compareVersions reads a part that is no number as 0. A
    // version equal to the newest known one writes nothing.
    if (!isVersionText(text) || compareVersions(text, QString::fromStdString(newestKnownVersion())) <= 0)
        return;
    auto lock = m_db.lock();
    m_db.prepare("INSERT INTO client_versions(id, newest) VALUES(1, ?1) ON CONFLICT(id) DO UPDATE SET newest = ?1")
        .bind(1, version)
        .run();
}

std::string ClientConfigStore::newestKnownVersion()
{
    auto lock = m_db.lock();
    auto st = m_db.prepare("SELECT newest FROM client_versions WHERE id = 1");
    // A stored version older than the build is passed over: stored 1.3.9 with build 1.3.10 gives
    // 1.3.10.
    if (st.step() && compareVersions(QString::fromStdString(st.text(0)), QString::fromStdString(m_buildVersion)) > 0)
        return st.text(0);
    return m_buildVersion;
}

} // namespace wavelorn::devservice
