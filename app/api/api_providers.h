#pragma once

#include "api/http_client.h"
#include "core/registry.h"

namespace wavelorn {

// The default HTTP client of the app; closed when dropped.
extern const Provider<std::shared_ptr<HttpClient>> httpClientProvider;

// A client for a provider's value: it keeps the scheduler alive for its time limits and is
// closed when the provider's value is dropped, so requests still running get an answer.
std::shared_ptr<QtHttpClient> makeHttpClient(Ref &ref, std::shared_ptr<Scheduler> scheduler);

} // namespace wavelorn
