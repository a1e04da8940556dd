/*
 * Declares the context that the admin endpoints share and the functions that register them on a
 * router, one per area.
 */
#pragma once

#include <QString>

namespace wavelorn::devservice {

class AdminAccess;
class CandidateDesk;
class CandidateStore;
class CatalogueStore;
class ClientConfigStore;
class Database;
class DupStore;
class Router;
class ServiceClock;
class StationCuration;
class StreamProbe;

// Owns nothing but configPath. Handlers such as the configuration ones capture the context itself
// by reference, so it and the objects it refers to must live as long as the router can call them.
struct AdminContext
{
    AdminAccess &access;
    Database &db;
    CatalogueStore &catalogue;
    StationCuration &curation;
    CandidateStore &candidates;
    CandidateDesk &desk;
    DupStore &dups;
    StreamProbe &probe;
    ClientConfigStore &config;
    QString configPath;
    const ServiceClock &clock;
};

// /api/admin/*: the catalogue administration, for holders of the administrator role only.
void addAdminRoutes(Router &router, AdminContext &admin);

void addAdminStationRoutes(Router &router, AdminContext &admin);
void addCandidateRoutes(Router &router, AdminContext &admin);
void addDupRoutes(Router &router, AdminContext &admin);
void addAdminConfigRoutes(Router &router, AdminContext &admin);

} // namespace wavelorn::devservice
