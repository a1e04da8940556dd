#pragma once

#include "core/qml_registry.h"
#include "podcast/podcast.h"

#include <QCoro/QCoroTask>
#include <QQmlEngine>
#include <QVariant>

#include <memory>
#include <vector>

namespace wavelorn {

// What an episode row's menu does: marks the episode played or unplayed on the service (then
// the show's progress is asked for again) and copies its audio address. Nothing is downloaded:
// episodes always stream.
class EpisodeActions : public RegistryBound
{
    Q_OBJECT
    QML_ELEMENT
    // Marking needs a listener signed in.
    Q_PROPERTY(bool canMark READ canMark NOTIFY changed)

public:
    explicit EpisodeActions(QObject *parent = nullptr);
    ~EpisodeActions() override;

    bool canMark() const { return m_signedIn; }

    // episode: a PodcastEpisode; show: its Podcast.
    Q_INVOKABLE void markPlayed(const QVariant &episode, const QVariant &show);
    Q_INVOKABLE void markUnplayed(const QVariant &episode, const QVariant &show);
    Q_INVOKABLE void copyAudioLink(const QVariant &episode);

Q_SIGNALS:
    void changed();
    void notice(const QString &text);

protected:
    void bind(Registry &registry) override;

private:
    QCoro::Task<> mark(PodcastEpisode episode, QString showId, bool played);

    bool m_signedIn = false;
    std::vector<Subscription> m_subscriptions;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace wavelorn
