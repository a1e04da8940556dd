#pragma once

#include "config/config_api.h"
#include "config/remote_config_notifier.h"
#include "core/registry.h"
#include "theme/neu_tokens.h"

namespace wavelorn {

extern const NotifierProvider<RemoteConfigNotifier> remoteConfigProvider;
// The configuration client: the default HTTP client, no bearer token, 10 s limit.
extern const Provider<std::shared_ptr<ConfigApi>> configApiProvider;
// Whether a feature is on; dependants are rebuilt only when that flag changes.
extern const Family<Provider<bool>, QString> flagProvider;
extern const Family<Provider<QString>, QString> copyProvider;
extern const Provider<NavConfig> navConfigProvider;
// The built-in design tokens with the configuration's theme override applied.
extern const Provider<NeuTokens> neuTokensProvider;
// The application's version from the package information; an error when it has none.
extern const FutureProvider<QString> appVersionProvider;
// None while the application's version is unknown.
extern const Provider<UpdateSeverity> updateSeverityProvider;

} // namespace wavelorn
