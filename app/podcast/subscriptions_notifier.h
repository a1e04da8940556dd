#pragma once

#include "core/async_value.h"
#include "core/notifier.h"
#include "core/registry.h"
#include "core/single_flight.h"
#include "podcast/podcast.h"
#include "podcast/podcast_api.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>

#include <memory>
#include <optional>

namespace wavelorn {

using SubscriptionsState = AsyncValue<QList<Podcast>>;

// The shows the listener subscribed to, as the service keeps them. Every change is made on the
// service and followed by a reload. Signed out the list is empty, changes of the list do
// nothing and additions fail with "not signed in".
class SubscriptionsNotifier : public Notifier<SubscriptionsState>
{
    Q_OBJECT
public:
    explicit SubscriptionsNotifier(Registry &registry);

    // One load at a time: callers while one runs share its outcome. The list, or none when the
    // load failed (the error is then the published state).
    QCoro::Task<std::optional<QList<Podcast>>> load();
    // False while loading, after a failed load and when signed out.
    bool isSubscribed(const QString &showId) const;
    QCoro::Task<> subscribe(QString showId);
    QCoro::Task<> unsubscribe(QString showId);
    // source: "user" for an address the listener typed, "index" for a show the service found.
    QCoro::Task<Podcast> addFeed(QString feedUrl, QString source = QStringLiteral("user"));
    // The service's summary ({"added", "failed", "skipped", "shows"}).
    QCoro::Task<QJsonObject> importOpml(QString opml);

protected:
    void onDispose() override { m_account = {}; }

private:
    std::optional<QString> accessToken() const;
    QString requireToken() const;
    std::shared_ptr<PodcastApi> api() const;
    QCoro::Task<std::optional<QList<Podcast>>> runLoad();

    Registry &m_registry;
    SingleFlight<std::optional<QList<Podcast>>> m_load;
    Subscription m_account;
};

} // namespace wavelorn
