/*
 * Keeps the listener's subscribed shows as published state and carries changes to the service. A
 * change takes the token and the client first, waits for the service, then calls load(), which
 * publishes the new list. Overlapping loads go through m_load and share one runLoad(). The
 * coroutines watch the notifier through a QPointer, since it can be destroyed while they wait.
 */
#include "podcast/subscriptions_notifier.h"

#include "account/account_providers.h"
#include "podcast/podcast_api_provider.h"
#include "podcast/podcast_logging.h"

#include <QPointer>

#include <algorithm>

namespace wavelorn {

// Starts as an empty list rather than as loading; nothing is fetched until load() is called.
SubscriptionsNotifier::SubscriptionsNotifier(Registry &registry)
    : Notifier(SubscriptionsState::data({})), m_registry(registry)
{
    m_account = registry.listen(storeProvider, [this](const std::optional<VaultlineState> &previous,
                                                      const VaultlineState &next) {
        // Nobody else's shows stay on screen once the listener signs out.
        if (previous && previous->accessToken && !next.accessToken)
            setState(SubscriptionsState::data({}));
    });
}

std::optional<QString> SubscriptionsNotifier::accessToken() const
{
    return m_registry.read(storeProvider).accessToken;
}

QString SubscriptionsNotifier::requireToken() const
{
    const std::optional<QString> token = accessToken();
    // Thrown before a request is made; addFeed() and importOpml() pass it on to whoever awaits
    // them.
    if (!token)
        throw AppError(QStringLiteral("not signed in"));
    return *token;
}

std::shared_ptr<PodcastApi> SubscriptionsNotifier::api() const
{
    return m_registry.read(podcastApiProvider);
}

QCoro::Task<std::optional<QList<Podcast>>> SubscriptionsNotifier::load()
{
    co_return co_await m_load.run([this]() { return runLoad(); });
}

QCoro::Task<std::optional<QList<Podcast>>> SubscriptionsNotifier::runLoad()
{
    const std::optional<QString> token = accessToken();
    if (!token) {
        setState(SubscriptionsState::data({}));
        co_return QList<Podcast>();
    }
    setState(SubscriptionsState::loading());
    // Held by this frame: a rebuild of the provider while the list is on its way must not free it.
    const std::shared_ptr<PodcastApi> client = api();
    // Kept for comparison after the wait: a sign-out or another token in between means the answer
    // belongs to an earlier session.
    const QString sentToken = *token;
    QPointer<SubscriptionsNotifier> self(this);
    std::optional<SubscriptionsState> outcome;
    std::optional<QList<Podcast>> shows;
    try {
        shows = co_await client->subscriptions(sentToken);
        outcome = SubscriptionsState::data(*shows);
    } catch (...) {
        qCWarning(lcPodcast).noquote()
            << QStringLiteral("Could not load subscriptions: %1").arg(errorText(std::current_exception()));
        // Taken inside the handler, as std::current_exception() is null outside it.
        outcome = SubscriptionsState::error(std::current_exception());
    }
    // A list asked for by a listener who has signed out since is nobody's to show.
    if (self && self->accessToken() == sentToken)
        self->setState(std::move(*outcome));
    // The caller gets the list even when it was not published; after a failure this is empty.
    co_return shows;
}

bool SubscriptionsNotifier::isSubscribed(const QString &showId) const
{
    if (!accessToken())
        return false;
    const QList<Podcast> *shows = state().valueOrNull();
    if (!shows)
        return false;
    return std::any_of(shows->cbegin(), shows->cend(), [&](const Podcast &show) { return show.show_id == showId; });
}

QCoro::Task<> SubscriptionsNotifier::subscribe(QString showId)
{
    const std::optional<QString> token = accessToken();
    if (!token)
        co_return;
    const std::shared_ptr<PodcastApi> client = api();
    QPointer<SubscriptionsNotifier> self(this);
    co_await client->subscribe(showId, *token);
    // A refused request throws from the wait above, so the reload follows only a change that
    // succeeded.
    if (self)
        co_await self->load();
}

QCoro::Task<> SubscriptionsNotifier::unsubscribe(QString showId)
{
    const std::optional<QString> token = accessToken();
    if (!token)
        co_return;
    const std::shared_ptr<PodcastApi> client = api();
    QPointer<SubscriptionsNotifier> self(this);
    co_await client->unsubscribe(showId, *token);
    if (self)
        co_await self->load();
}

QCoro::Task<Podcast> SubscriptionsNotifier::addFeed(QString feedUrl, QString source)
{
    const QString token = requireToken();
    const std::shared_ptr<PodcastApi> client = api();
    QPointer<SubscriptionsNotifier> self(this);
    Podcast added = co_await client->addFeed(feedUrl, token, source);
    // A failed reload does not lose the added show: runLoad() catches the request's error and
    // publishes it as state, and the show is still returned.
    if (self)
        co_await self->load();
    co_return added;
}

QCoro::Task<QJsonObject> SubscriptionsNotifier::importOpml(QString opml)
{
    const QString token = requireToken();
    const std::shared_ptr<PodcastApi> client = api();
    QPointer<SubscriptionsNotifier> self(this);
    QJsonObject summary = co_await client->importOpml(opml, token);
    // The reload finishes before the summary is returned, so the caller's message comes after the
    // list has been refreshed or has failed.
    if (self)
        co_await self->load();
    co_return summary;
}

} // namespace wavelorn
