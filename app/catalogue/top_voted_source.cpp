/*
 * Follows the top voted provider and reduces its state to a body choice, an error text and a list
 * model. Once stations have arrived the list stays the body, even if a later load fails. One
 * changed signal covers all of this.
 */
#include "catalogue/top_voted_source.h"

#include "catalogue/radio_providers.h"

namespace wavelorn {

TopVotedSource::TopVotedSource(QObject *parent) : RegistryBound(parent), m_model(new StationArrayModel(this)) {}

TopVotedSource::Body TopVotedSource::body() const
{
    if (m_hasData)
        return Body::List;
    return m_error.isEmpty() ? Body::Progress : Body::Error;
}

QString TopVotedSource::emptyText() const
{
    return m_loading ? tr("Searching\u2026") : tr("No stations found");
}

// Does nothing before binding, when there is no registry yet.
void TopVotedSource::reload()
{
    if (registry())
        registry()->invalidate(topVotedProvider);
}

void TopVotedSource::bind(Registry &registry)
{
    m_subscription = registry.listen(
        topVotedProvider,
        [this](const auto &, const AsyncValue<QList<RadioStation>> &next) {
            m_loading = next.isLoading();
            // A value is checked first, so it wins over an error; a state with neither leaves the
            // earlier message in place.
            if (const auto *stations = next.valueOrNull()) {
                m_hasData = true;
                m_error.clear();
                m_model->setList(*stations);
            } else if (next.hasError()) {
                m_error = next.errorMessage();
            }
            Q_EMIT changed();
        },
        true);
}

} // namespace wavelorn
