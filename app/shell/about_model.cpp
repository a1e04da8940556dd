/*
 * Fills the About screen's texts from the registry. bind listens to the version, tagline and
 * notice and calls update once for the first values; after that, a change to one of them makes
 * update read all three again and emit changed.
 */
#include "shell/about_model.h"

#include "config/config_bridge.h"
#include "config/config_providers.h"
#include "core/build_info.h"

namespace wavelorn {

void AboutModel::bind(Registry &registry)
{
    auto refresh = [this](const auto &, const auto &) { update(); };
    m_subscriptions.push_back(registry.listen(appVersionProvider, refresh));
    m_subscriptions.push_back(registry.listen(copyProvider(QStringLiteral("about.tagline")), refresh));
    m_subscriptions.push_back(registry.listen(copyProvider(QStringLiteral("about.notice")), refresh));
    update();
}

void AboutModel::update()
{
    const AsyncValue<QString> version = registry()->read(appVersionProvider);
    // A version still loading or failed becomes an empty string, which loading() reports as
    // loading.
    m_version = version.hasValue() ? *version.valueOrNull() : QString();
    m_tagline = registry()->read(copyProvider(QStringLiteral("about.tagline")));
    // Trimmed, so a notice of only spaces counts as empty.
    m_notice = registry()->read(copyProvider(QStringLiteral("about.notice"))).trimmed();
    Q_EMIT changed();
}

QString AboutModel::buildLine() const
{
    return tr("Build %1 · %2").arg(QString::fromUtf8(buildinfo::commit()), QString::fromUtf8(buildinfo::date()));
}

QUrl AboutModel::privacyUrl() const
{
    return QUrl(ConfigBridge::productSiteUrl() + QStringLiteral("/privacy.html"));
}

QUrl AboutModel::termsUrl() const
{
    return QUrl(ConfigBridge::productSiteUrl() + QStringLiteral("/terms.html"));
}

} // namespace wavelorn
