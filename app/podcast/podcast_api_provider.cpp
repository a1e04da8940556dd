#include "podcast/podcast_api_provider.h"

#include "account/account_providers.h"
#include "account/auth_providers.h"
#include "core/core_providers.h"

namespace wavelorn {

const Provider<std::shared_ptr<PodcastApi>> podcastApiProvider{
    QStringLiteral("podcastApi"), [](Ref &ref) {
        // Only the token: other changes of the account store (settings, profile) keep the client,
        // and with it every list made over it.
        const std::optional<QString> token =
            ref.select(storeProvider, [](const VaultlineState &store) { return store.accessToken; });
        auto api = std::make_shared<PodcastApi>(ref.watch(serviceBaseUrlProvider), ref.watch(authClientProvider));
        api->setBearerToken(token);
        return api;
    }};

} // namespace wavelorn
