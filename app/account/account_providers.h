#pragma once

#include "account/device_identity.h"
#include "account/session_credentials_service.h"
#include "account/storage_service.h"
#include "account/sync_api.h"
#include "account/vaultline_notifier.h"
#include "core/registry.h"

#include <memory>

namespace wavelorn {

extern const Provider<std::shared_ptr<StorageService>> storageServiceProvider;
// The account store. Built once from values that never change at run time, so the notifier and
// its tokens live for the whole run.
extern const NotifierProvider<VaultlineNotifier> storeProvider;
extern const Provider<ThemeMode> themeModeProvider;

extern const FutureProvider<DeviceIdentity> deviceIdentityProvider;
extern const Provider<std::shared_ptr<SessionCredentialsService>> sessionCredentialsProvider;
// One account client for the run, with its own plain HTTP client (no time limit). Never
// rebuilt: it carries the bearer token that sign-in and refresh give it.
extern const Provider<std::shared_ptr<SyncApi>> syncApiProvider;

} // namespace wavelorn
