#pragma once

#include "core/database.h"
#include "core/service_clock.h"

#include <QJsonObject>

#include <optional>
#include <string>

namespace wavelorn::devservice {

// The configuration document an administrator saved; once there is one, GET /api/config serves it
// instead of the file. Also remembers the newest app version that fetched it, for the version gate.
class ClientConfigStore
{
public:
    ClientConfigStore(Database &db, const ServiceClock &clock, std::string buildVersion)
        : m_db(db), m_clock(clock), m_buildVersion(std::move(buildVersion))
    {
    }

    void createSchema();
    std::optional<QJsonObject> document();
    // {"updatedAt", "updatedBy"}; nullopt before the first save.
    std::optional<QJsonObject> meta();
    void save(const QJsonObject &document, const std::string &by);

    void noteClientVersion(const std::string &version);
    // The newer of this service's own version and every client's that asked for the document.
    std::string newestKnownVersion();

private:
    Database &m_db;
    const ServiceClock &m_clock;
    std::string m_buildVersion;
};

} // namespace wavelorn::devservice
