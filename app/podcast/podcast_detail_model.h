#pragma once

#include "core/qml_registry.h"
#include "podcast/episode_list_model.h"
#include "podcast/podcast.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QQmlEngine>
#include <QVariant>

#include <memory>
#include <vector>

namespace wavelorn {

// The list models are made in C++; QML only reads them.
struct EpisodeListModelForeign
{
    Q_GADGET
    QML_FOREIGN(wavelorn::EpisodeListModel)
    QML_ANONYMOUS
};

// One show: its header with the subscription, its episodes with the listener's progress and
// the player's episode marked, and playing an episode with those loaded so far around it.
class PodcastDetailModel : public RegistryBound
{
    Q_OBJECT
    QML_ELEMENT
    // A Podcast.
    Q_PROPERTY(QVariant podcast READ podcastVariant WRITE setPodcastVariant NOTIFY podcastChanged)
    Q_PROPERTY(QString title READ title NOTIFY podcastChanged)
    Q_PROPERTY(QString author READ author NOTIFY podcastChanged)
    Q_PROPERTY(QString episodeCountText READ episodeCountText NOTIFY podcastChanged)
    Q_PROPERTY(QString description READ description NOTIFY podcastChanged)
    Q_PROPERTY(QString imageUrl READ imageUrl NOTIFY podcastChanged)
    Q_PROPERTY(wavelorn::EpisodeListModel *episodes READ episodes NOTIFY episodesChanged)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY changed)
    Q_PROPERTY(bool subscribed READ subscribed NOTIFY changed)
    // A change of the subscription is on its way.
    Q_PROPERTY(bool subscriptionBusy READ subscriptionBusy NOTIFY changed)

public:
    explicit PodcastDetailModel(QObject *parent = nullptr);
    ~PodcastDetailModel() override;

    QVariant podcastVariant() const { return QVariant::fromValue(m_podcast); }
    void setPodcastVariant(const QVariant &podcast);
    const Podcast &podcast() const { return m_podcast; }
    QString title() const { return m_podcast.title; }
    QString author() const { return m_podcast.author; }
    QString episodeCountText() const;
    QString description() const { return m_podcast.description; }
    QString imageUrl() const { return m_podcast.image_url; }
    EpisodeListModel *episodes() const { return m_episodes; }
    bool signedIn() const { return m_signedIn; }
    bool subscribed() const { return m_subscribed; }
    bool subscriptionBusy() const { return m_subscriptionBusy; }

    // Plays the episode of that row, with the episodes loaded so far as its neighbours.
    Q_INVOKABLE void play(int row);
    // Subscribes, or unsubscribes when subscribed.
    Q_INVOKABLE void toggleSubscription();

Q_SIGNALS:
    void podcastChanged();
    void episodesChanged();
    void changed();
    void notice(const QString &text);

protected:
    void bind(Registry &registry) override;

private:
    void followShow();
    void updateSubscribed();
    QCoro::Task<> changeSubscription(bool subscribe);

    Podcast m_podcast;
    QPointer<EpisodeListModel> m_episodes;
    bool m_signedIn = false;
    bool m_subscribed = false;
    bool m_subscriptionBusy = false;
    QString m_currentEpisodeId;
    Subscription m_progressSubscription;
    std::vector<Subscription> m_subscriptions;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace wavelorn
