/*
 * Turns the notifier's states and the account into what the tab shows. bind() subscribes first to
 * the list and then to the account, and copies what arrives into flags and m_all; updateRows()
 * filters that into the model, and body() derives the view on demand. Reloads go through the
 * notifier, so their results return by the list subscription.
 */
#include "mystations/my_stations_source.h"

#include "account/account_providers.h"
#include "catalogue/station_text.h"
#include "core/core_providers.h"
#include "mystations/my_stations_filter.h"
#include "mystations/my_stations_providers.h"

#include <QTimer>

namespace wavelorn {

MyStationsSource::MyStationsSource(QObject *parent) : RegistryBound(parent), m_model(new StationArrayModel(this)) {}

MyStationsSource::Body MyStationsSource::body() const
{
    if (!m_signedIn)
        return Body::SignedOut;
    if (!m_hasData)
        return m_error.isEmpty() ? Body::Progress : Body::Error;
    // The notifier starts out with an empty list as its value, so an empty list counts as Empty
    // only once no load is running.
    if (m_all.isEmpty())
        return m_loading ? Body::Progress : Body::Empty;
    return m_model->count() == 0 ? Body::NoMatches : Body::List;
}

QString MyStationsSource::message() const
{
    switch (body()) {
    case Body::SignedOut:
        return tr("Log in to manage your custom stations.");
    case Body::Error:
        return StationText::errorLine(m_error);
    case Body::Empty:
        return tr("No custom stations yet.") + QLatin1Char('\n') + tr("Tap + to add one.");
    case Body::NoMatches:
        return tr("No matches");
    case Body::Progress:
    case Body::List:
        break;
    }
    return QString();
}

void MyStationsSource::setFilterText(const QString &text)
{
    if (text == m_filterText)
        return;
    m_filterText = text;
    updateRows();
}

void MyStationsSource::updateRows()
{
    m_model->setList(myStationsFilter::apply(m_all, m_filterText));
    // Emitted after the model is filled, since body() looks at its row count.
    Q_EMIT changed();
}

void MyStationsSource::reload()
{
    if (!registry())
        return;
    // The task is not awaited: its outcome arrives as a state through m_list.
    registry()->read(myStationsProvider.notifier())->load();
}

void MyStationsSource::bind(Registry &registry)
{
    m_list = registry.listen(
        myStationsProvider,
        [this, &registry](const auto &, const MyStationsState &next) {
            m_loading = next.isLoading();
            // A state with neither value nor error leaves m_hasData alone, so rows stay visible
            // during a reload.
            if (next.hasValue()) {
                m_hasData = true;
                m_error.clear();
            } else if (next.hasError()) {
                m_error = next.errorMessage();
                // A failed reload shows its error in place of the list.
                m_hasData = false;
            }
            // Taken from known() because a loading state need not carry the list, while known()
            // still holds the last one.
            m_all = registry.read(myStationsProvider.notifier())->known();
            updateRows();
        },
        true);
    m_account = registry.listen(
        storeProvider,
        [this, &registry](const std::optional<VaultlineState> &previous, const VaultlineState &next) {
            const bool signedIn = next.isOidcAuthenticated(registry.read(schedulerProvider)->clock());
            const bool becameSignedIn = signedIn && !m_signedIn;
            m_signedIn = signedIn;
            Q_EMIT changed();
            if (!becameSignedIn)
                return;
            if (!previous) {
                reload(); // the tab opened signed in: no frame of "No custom stations yet."
                return;
            }
            // After the sign-in's own publication has reached everyone else.
            QTimer::singleShot(0, this, [this]() { reload(); });
        },
        true);
}

} // namespace wavelorn
