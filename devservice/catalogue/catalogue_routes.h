#pragma once

namespace wavelorn::devservice {

class CatalogueStore;
class Router;

// GET lists and places under /api/radio, one station, similar stations and click counting.
void addCatalogueRoutes(Router &router, CatalogueStore &store);

} // namespace wavelorn::devservice
