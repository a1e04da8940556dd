/*
 * Mirrors the overview provider into plain values for QML: each update replaces the loading flag,
 * error text, cards and snapshot together, then emits one changed signal.
 */
#include "admin/admin_home_model.h"

#include "admin/admin_overview.h"
#include "admin/admin_providers.h"
#include "core/core_providers.h"

#include <QCoreApplication>

namespace wavelorn {

void AdminHomeModel::bind(Registry &registry)
{
    m_subscription = registry.listen(
        adminOverviewProvider,
        [this, &registry](const auto &, const AsyncValue<QJsonObject> &next) {
            m_loading = next.isLoading();
            m_error = next.hasError()
                ? QCoreApplication::translate("Admin", "Could not load overview: %1").arg(next.errorMessage())
                : QString();
            // Cleared on every update, so nothing of an earlier overview stays when the new value
            // carries none.
            m_cards.clear();
            m_snapshot.clear();
            if (const QJsonObject *overview = next.valueOrNull()) {
                // One reading of the clock serves cards and snapshot, so their ages agree.
                const QDateTime now = registry.read(schedulerProvider)->clock().now();
                for (const OverviewCard &card : overviewCards(*overview, now))
                    m_cards.append(card.toVariant());
                m_snapshot = overviewSnapshot(*overview, now);
            }
            Q_EMIT changed();
        },
        true);
}

void AdminHomeModel::refresh()
{
    // Does nothing before a registry is set.
    if (registry())
        registry()->invalidate(adminOverviewProvider);
}

} // namespace wavelorn
