#pragma once

#include "api/http_client.h"
#include "core/registry.h"

namespace wavelorn {

// The default HTTP client of the app; closed when dropped.
extern const Provider<std::shared_ptr<HttpClient>> httpClientProvider;

} // namespace wavelorn
