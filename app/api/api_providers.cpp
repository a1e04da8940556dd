#include "api/api_providers.h"

#include "core/core_providers.h"

namespace wavelorn {

const Provider<std::shared_ptr<HttpClient>> httpClientProvider{
    QStringLiteral("httpClient"), [](Ref &ref) -> std::shared_ptr<HttpClient> {
        auto scheduler = ref.watch(schedulerProvider);
        // The client keeps the scheduler alive for its time limits.
        auto client = std::shared_ptr<QtHttpClient>(new QtHttpClient(*scheduler),
                                                    [scheduler](QtHttpClient *c) { delete c; });
        ref.onDispose([client]() { client->close(); });
        return client;
    }};

} // namespace wavelorn
