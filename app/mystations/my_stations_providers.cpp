/*
 * Builds the stations client and the notifier that uses it, which reads the client provider again
 * for each request.
 */
#include "mystations/my_stations_providers.h"

#include "account/account_providers.h"
#include "account/auth_providers.h"
#include "core/core_providers.h"

namespace wavelorn {

const Provider<std::shared_ptr<MyStationsApi>> myStationsApiProvider{
    QStringLiteral("myStationsApi"), [](Ref &ref) {
        const VaultlineState store = ref.watch(storeProvider);
        auto api = std::make_shared<MyStationsApi>(ref.watch(serviceBaseUrlProvider), ref.watch(authClientProvider));
        api->setBearerToken(store.accessToken);
        return api;
    }};

// Watches nothing, so an account change does not rebuild the notifier; it listens to the store
// itself.
const NotifierProvider<MyStationsNotifier> myStationsProvider{
    QStringLiteral("myStations"), [](Ref &ref) { return std::make_unique<MyStationsNotifier>(ref.registry()); }};

} // namespace wavelorn
