#include "podcast/podcast_api_provider.h"

#include "account/account_providers.h"
#include "account/auth_providers.h"
#include "core/core_providers.h"

namespace wavelorn {

const Provider<std::shared_ptr<PodcastApi>> podcastApiProvider{
    QStringLiteral("podcastApi"), [](Ref &ref) {
        const VaultlineState store = ref.watch(storeProvider);
        auto api = std::make_shared<PodcastApi>(ref.watch(serviceBaseUrlProvider), ref.watch(authClientProvider));
        api->setBearerToken(store.accessToken);
        return api;
    }};

} // namespace wavelorn
