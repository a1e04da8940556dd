/*
 * Keeps two station lists in step, the listener's own and the top voted ones without those. Each
 * has its own subscription, and a change in either runs update(), which filters again and emits
 * changed. The unfiltered top list is kept so that a station no longer among the own ones can
 * reappear.
 */
#include "catalogue/station_picker_model.h"

#include "catalogue/radio_providers.h"
#include "mystations/my_stations_providers.h"

namespace wavelorn {

StationPickerModel::StationPickerModel(QObject *parent)
    : RegistryBound(parent), m_own(new StationArrayModel(this)), m_top(new StationArrayModel(this))
{
}

QList<RadioStation> StationPickerModel::withoutOwn(const QList<RadioStation> &topVoted, const QList<RadioStation> &own)
{
    QList<RadioStation> kept;
    for (const RadioStation &s : topVoted) {
        // Matching goes through operator==, so a station counts as own by id even when its other
        // fields differ.
        if (!own.contains(s))
            kept.append(s);
    }
    return kept;
}

void StationPickerModel::update()
{
    m_top->setList(withoutOwn(m_topVoted, m_own->list()));
    Q_EMIT changed();
}

void StationPickerModel::bind(Registry &registry)
{
    m_subscription = registry.listen(
        topVotedProvider,
        [this](const auto &, const AsyncValue<QList<RadioStation>> &next) {
            m_loading = next.isLoading();
            // Without a value, as on a first load or failure, the section becomes empty.
            m_topVoted = next.value().value_or(QList<RadioStation>());
            update();
        },
        true);
    m_ownSubscription = registry.listen(
        myStationsProvider,
        [this, &registry](const auto &, const auto &) {
            m_own->setList(registry.read(myStationsProvider.notifier())->known());
            update();
        },
        true);
}

} // namespace wavelorn
