/*
 * Feeds the shared search text into an inner StationListSource and passes on its model and change
 * signal. Kind and key are switched in one call, so each new text causes a single rebuild.
 */
#include "catalogue/station_search_source.h"

#include "catalogue/radio_providers.h"

namespace wavelorn {

StationSearchSource::StationSearchSource(QObject *parent) : RegistryBound(parent), m_list(new StationListSource(this))
{
    connect(m_list, &StationListSource::modelChanged, this, &StationSearchSource::modelChanged);
}

void StationSearchSource::bind(Registry &registry)
{
    // Bound before listening, because the inner list builds no model until it is bound.
    m_list->bindTo(registry);
    m_subscription = registry.listen(
        searchQueryProvider,
        [this](const auto &, const QString &query) {
            if (query == m_query)
                return;
            m_query = query;
            // Sent before the switch, so handlers of this signal still see the previous model.
            Q_EMIT queryChanged();
            // An empty query lists nothing (no request is sent for it).
            m_list->select(query.isEmpty() ? QString() : QStringLiteral("search"), query);
        },
        true);
}

} // namespace wavelorn
