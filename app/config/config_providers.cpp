/*
 * Wires the configuration into the registry. A single notifier holds the document, and the flag,
 * copy, navigation, theme and severity providers each select one part of it. The severity provider
 * joins the version gate with the application's version, which is loaded asynchronously.
 */
#include "config/config_providers.h"

#include "api/api_providers.h"
#include "platform/platform_name.h"
#include "core/core_providers.h"
#include "platform/platform_providers.h"

namespace wavelorn {

const NotifierProvider<RemoteConfigNotifier> remoteConfigProvider{
    QStringLiteral("remoteConfig"), [](Ref &ref) {
        // Read, not watched: rebuilding the notifier would throw away the configuration in force.
        Registry &registry = ref.registry();
        RemoteConfigNotifier::Dependencies deps;
        deps.scheduler = ref.read(schedulerProvider);
        deps.preferences = ref.read(preferencesProvider);
        // The client and the version are looked up when a fetch asks for them, so a client rebuilt
        // for another base URL is picked up while the notifier and its state stay.
        deps.api = [&registry]() { return registry.read(configApiProvider); };
        deps.appVersion = [&registry]() { return registry.future(appVersionProvider); };
        deps.platform = runningPlatformName();
        return std::make_unique<RemoteConfigNotifier>(std::move(deps));
    }};

const Provider<std::shared_ptr<ConfigApi>> configApiProvider{
    QStringLiteral("configApi"), [](Ref &ref) {
        // Both inputs are watched, so a new base URL or HTTP client leads to a new ConfigApi.
        return std::make_shared<ConfigApi>(ref.watch(serviceBaseUrlProvider), ref.watch(httpClientProvider),
                                           Duration(10s));
    }};

const Family<Provider<bool>, QString> flagProvider{
    QStringLiteral("flag"), [](Ref &ref, const QString &name) {
        // The name is captured by value because the selector can run again after this function has
        // returned.
        return ref.select(remoteConfigProvider, [name](const RemoteConfig &config) { return config.flag(name); });
    }};

const Family<Provider<QString>, QString> copyProvider{
    QStringLiteral("copy"), [](Ref &ref, const QString &key) {
        return ref.select(remoteConfigProvider, [key](const RemoteConfig &config) { return config.text(key); });
    }};

const Provider<NavConfig> navConfigProvider{QStringLiteral("navConfig"), [](Ref &ref) {
                                                return ref.select(remoteConfigProvider,
                                                                  [](const RemoteConfig &config) { return config.nav; });
                                            }};

const Provider<NeuTokens> neuTokensProvider{
    QStringLiteral("neuTokens"), [](Ref &ref) {
        const ThemeOverride theme =
            ref.select(remoteConfigProvider, [](const RemoteConfig &config) { return config.theme; });
        // The override is applied to fresh defaults on every build, so a token dropped from the
        // configuration goes back to its built-in value.
        return theme.applyTo(NeuTokens{});
    }};

const FutureProvider<QString> appVersionProvider{
    QStringLiteral("appVersion"), [](Ref &ref) -> QCoro::Task<QString> {
        const QString version = ref.watch(packageInfoProvider).version;
        // Raising here has two effects: the notifier skips its fetch, and the update severity
        // stays None.
        if (version.isEmpty())
            throw AppError(QStringLiteral("the package information has no version"));
        co_return version;
    }};

const Provider<UpdateSeverity> updateSeverityProvider{
    QStringLiteral("updateSeverity"), [](Ref &ref) {
        const AsyncValue<QString> appVersion = ref.watch(appVersionProvider);
        // Selected before the early return below, so the gate is a dependency even while the
        // version is still loading.
        const VersionGate gate =
            ref.select(remoteConfigProvider, [](const RemoteConfig &config) { return config.version; });
        if (!appVersion.hasValue())
            return UpdateSeverity::None;
        return updateSeverity(gate, *appVersion.valueOrNull());
    }};

} // namespace wavelorn
