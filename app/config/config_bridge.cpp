/*
 * Relays configuration changes to QML. The constructor forwards the notifier's stateChanged as
 * changed and listens to the severity provider separately, so update prompts have their own
 * signal. The getters read the notifier's state at the moment of the call.
 */
#include "config/config_bridge.h"

#include "config/config_providers.h"
#include "platform/platform_name.h"
#include "core/qml_registry.h"

#include <QCoro/QCoroTask>

namespace wavelorn {

ConfigBridge::ConfigBridge(Registry &registry, QObject *parent)
    : QObject(parent), m_notifier(registry.read(remoteConfigProvider.notifier()))
{
    connect(m_notifier, &RemoteConfigNotifier::stateChanged, this, &ConfigBridge::changed);
    m_severitySubscription = registry.listen(
        updateSeverityProvider,
        [this](const std::optional<UpdateSeverity> &, const UpdateSeverity &next) {
            // The member starts as None, so a first None emits nothing; only a real change reaches
            // QML.
            if (next == m_severity)
                return;
            m_severity = next;
            Q_EMIT severityChanged();
        },
        true);
}

ConfigBridge *ConfigBridge::create(QQmlEngine *, QJSEngine *jsEngine)
{
    return new ConfigBridge(requireRegistry(jsEngine));
}

QVariantList ConfigBridge::browseSections() const
{
    QVariantList list;
    for (const BrowseSection &section : config().nav.browseSections)
        list.append(QVariant::fromValue(section));
    return list;
}

QString ConfigBridge::storeUrl() const
{
    return config().version.storeUrlFor(runningPlatformName()).value_or(QString());
}

QString ConfigBridge::productSiteUrl()
{
    return QStringLiteral(WAVELORN_PRODUCT_SITE_URL);
}

void ConfigBridge::refresh()
{
    if (!m_notifier || m_notifier->isRefreshing())
        return;
    // The pointers are parameters, not captures: a coroutine keeps its parameters in its frame,
    // while captures would end with the lambda object.
    auto run = [](QPointer<ConfigBridge> self, QPointer<RemoteConfigNotifier> notifier) -> QCoro::Task<> {
        Q_EMIT self->refreshingChanged();
        co_await notifier->refresh();
        if (self)
            Q_EMIT self->refreshingChanged();
    };
    run(this, m_notifier);
}

} // namespace wavelorn
