/*
 * Creates the app's HTTP client and ties its lifetime to the provider that asked for it.
 */
#include "api/api_providers.h"

#include "core/core_providers.h"

namespace wavelorn {

std::shared_ptr<QtHttpClient> makeHttpClient(Ref &ref, std::shared_ptr<Scheduler> scheduler)
{
    Scheduler &timers = *scheduler;
    // The client holds the scheduler by reference only. The deleter's copy of the pointer keeps
    // the scheduler alive until the client is gone.
    auto client = std::shared_ptr<QtHttpClient>(new QtHttpClient(timers), [scheduler](QtHttpClient *c) { delete c; });
    // The callback owns a share of the client, so it still exists when close runs.
    ref.onDispose([client]() { client->close(); });
    return client;
}

const Provider<std::shared_ptr<HttpClient>> httpClientProvider{
    QStringLiteral("httpClient"),
    [](Ref &ref) -> std::shared_ptr<HttpClient> { return makeHttpClient(ref, ref.watch(schedulerProvider)); }};

} // namespace wavelorn
