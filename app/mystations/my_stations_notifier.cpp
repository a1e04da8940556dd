/*
 * Keeps the listener's stations in step with the account and the service. A change goes to the
 * service first and is followed by load(), which runs fetch() through a SingleFlight and publishes
 * the result; the account listener empties the list or starts a load. fetch() and the three
 * changes hold their own client and a QPointer, since the notifier may be destroyed during a wait.
 */
#include "mystations/my_stations_notifier.h"

#include "account/account_providers.h"
#include "mystations/my_stations_providers.h"

#include <QPointer>
#include <QTimer>

namespace wavelorn {

MyStationsNotifier::MyStationsNotifier(Registry &registry)
    : Notifier(MyStationsState::data({})), m_registry(registry)
{
    m_signedIn = accessToken().has_value();
    // Whoever asks first (a detail screen, the picker, the star) finds the list on its way.
    if (m_signedIn)
        QTimer::singleShot(0, this, [this]() { load(); });
    m_account = registry.listen(storeProvider, [this](const auto &, const VaultlineState &next) {
        // Only a switch between having a token and having none counts: replacing one token by
        // another starts no load.
        const bool signedIn = next.accessToken.has_value();
        if (m_signedIn && !signedIn)
            publishList({});
        else if (!m_signedIn && signedIn)
            QTimer::singleShot(0, this, [this]() { load(); });
        m_signedIn = signedIn;
    });
}

void MyStationsNotifier::onDispose()
{
    m_account = {};
}

std::optional<QString> MyStationsNotifier::accessToken() const
{
    return m_registry.read(storeProvider).accessToken;
}

QString MyStationsNotifier::requireToken() const
{
    // The callers are coroutines, so the exception is stored in their task and reaches whoever
    // awaits it.
    const std::optional<QString> token = accessToken();
    if (!token)
        throw AppError(tr("Not signed in"));
    return *token;
}

std::shared_ptr<MyStationsApi> MyStationsNotifier::api() const
{
    return m_registry.read(myStationsApiProvider);
}

QCoro::Task<> MyStationsNotifier::load()
{
    // The flight's slot is shared with the coroutine that clears it, so a load may land after this
    // notifier is gone.
    co_await m_load.run([this]() { return fetch(); });
}

QCoro::Task<> MyStationsNotifier::fetch()
{
    const std::optional<QString> token = accessToken();
    if (!token) {
        publishList({});
        co_return;
    }
    setState(MyStationsState::loading());
    // The client is held by this frame: a rebuild of the provider while the list is on its way
    // must not free it.
    const std::shared_ptr<MyStationsApi> client = api();
    QPointer<MyStationsNotifier> self(this);
    try {
        QList<RadioStation> stations = co_await client->list(*token);
        // A list of the listener who was signed in when it was asked for, or of nobody.
        if (self && self->accessToken() == token)
            self->publishList(std::move(stations));
    } catch (...) {
        // A failed list() becomes state and is not rethrown, so a failed reload does not make a
        // finished add(), update() or remove() look failed.
        if (self && self->accessToken() == token)
            self->setState(MyStationsState::error(std::current_exception()));
    }
}

QCoro::Task<> MyStationsNotifier::add(RadioStation station)
{
    const QString token = requireToken();
    const std::shared_ptr<MyStationsApi> client = api();
    QPointer<MyStationsNotifier> self(this);
    co_await client->create(token, station);
    // The change stands even if the notifier is gone; only the reload is left out.
    if (self)
        co_await self->load();
}

QCoro::Task<> MyStationsNotifier::update(RadioStation station)
{
    const QString token = requireToken();
    const std::shared_ptr<MyStationsApi> client = api();
    QPointer<MyStationsNotifier> self(this);
    co_await client->update(token, station);
    if (self)
        co_await self->load();
}

QCoro::Task<> MyStationsNotifier::remove(QString stationuuid)
{
    const QString token = requireToken();
    const std::shared_ptr<MyStationsApi> client = api();
    QPointer<MyStationsNotifier> self(this);
    co_await client->remove(token, stationuuid);
    if (self)
        co_await self->load();
}

void MyStationsNotifier::publishList(QList<RadioStation> stations)
{
    // Set before the state goes out, because listeners such as OwnStation call find() or known()
    // from their callbacks and would otherwise read the previous list.
    m_known = stations;
    setState(MyStationsState::data(std::move(stations)));
}

std::optional<RadioStation> MyStationsNotifier::find(const QString &stationuuid) const
{
    for (const RadioStation &station : m_known)
        if (station.stationuuid == stationuuid)
            return station;
    return std::nullopt;
}

} // namespace wavelorn
