/*
 * Tells the registry how to build the account store and the services around it. The dependencies
 * are taken with read, so a later change of one does not rebuild an object that holds session
 * state. The theme mode is the exception: it is selected from the store and follows it.
 */
#include "account/account_providers.h"

#include "api/api_providers.h"
#include "core/core_providers.h"
#include "platform/platform_providers.h"

namespace wavelorn {

namespace {

// The scheduler's clock, kept alive together with its scheduler.
std::shared_ptr<const Clock> clockOf(const std::shared_ptr<Scheduler> &scheduler)
{
    // The aliasing constructor points at the clock but counts references to the scheduler, so the
    // clock is never deleted on its own.
    return std::shared_ptr<const Clock>(scheduler, &scheduler->clock());
}

} // namespace

const Provider<std::shared_ptr<StorageService>> storageServiceProvider{
    QStringLiteral("storageService"), [](Ref &ref) {
        return std::make_shared<StorageService>(ref.read(secureStorageProvider), ref.read(preferencesProvider),
                                                ref.read(serviceBaseUrlProvider));
    }};

const NotifierProvider<VaultlineNotifier> storeProvider{
    QStringLiteral("store"), [](Ref &ref) {
        // Read, not watched: a rebuilt store would drop the signed-in session.
        return std::make_unique<VaultlineNotifier>(ref.read(storageServiceProvider),
                                                   clockOf(ref.read(schedulerProvider)));
    }};

const Provider<ThemeMode> themeModeProvider{
    QStringLiteral("themeMode"), [](Ref &ref) {
        return ref.select(storeProvider, [](const VaultlineState &state) { return state.settings.themeMode; });
    }};

const FutureProvider<DeviceIdentity> deviceIdentityProvider{
    QStringLiteral("deviceIdentity"), [](Ref &ref) -> QCoro::Task<DeviceIdentity> {
        // A local is enough here, as load() does not suspend. If it raises for want of a
        // preferences store, the error ends up in the returned task.
        const DeviceIdentityService service(ref.read(preferencesProvider));
        co_return service.load();
    }};

const Provider<std::shared_ptr<SessionCredentialsService>> sessionCredentialsProvider{
    QStringLiteral("sessionCredentials"), [](Ref &ref) {
        return std::make_shared<SessionCredentialsService>(ref.read(secureStorageProvider),
                                                           clockOf(ref.read(schedulerProvider)));
    }};

const Provider<std::shared_ptr<SyncApi>> syncApiProvider{
    QStringLiteral("syncApi"), [](Ref &ref) {
        // AuthService sets and removes the bearer token on this shared object, so callers must go
        // through the provider; a SyncApi made elsewhere would not have the token.
        return std::make_shared<SyncApi>(ref.read(serviceBaseUrlProvider),
                                         makeHttpClient(ref, ref.read(schedulerProvider)));
    }};

} // namespace wavelorn
