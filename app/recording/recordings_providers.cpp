/*
 * Defines how the service client, the recordings library, the folders and the open folder are
 * created in the registry, the client being the part that follows the account.
 */
#include "recording/recordings_providers.h"

#include "account/account_providers.h"
#include "account/auth_providers.h"
#include "core/core_providers.h"

namespace wavelorn {

const Provider<std::shared_ptr<RecordingsApi>> recordingsApiProvider{
    QStringLiteral("recordingsApi"), [](Ref &ref) {
        // Watching the store rebuilds the client with the new token. The notifiers below only take
        // the registry and watch nothing here, so an account change does not recreate them.
        const VaultlineState store = ref.watch(storeProvider);
        auto api = std::make_shared<RecordingsApi>(ref.watch(serviceBaseUrlProvider), ref.watch(authClientProvider));
        api->setBearerToken(store.accessToken);
        return api;
    }};

const NotifierProvider<RecordingsLibraryNotifier> recordingsLibraryProvider{
    QStringLiteral("recordingsLibrary"),
    [](Ref &ref) { return std::make_unique<RecordingsLibraryNotifier>(ref.registry()); }};

const NotifierProvider<FoldersNotifier> foldersProvider{
    QStringLiteral("folders"), [](Ref &ref) { return std::make_unique<FoldersNotifier>(ref.registry()); }};

const StateProvider<std::optional<QString>> currentFolderProvider{
    QStringLiteral("currentFolder"), [](Ref &) { return std::optional<QString>(); }};

} // namespace wavelorn
