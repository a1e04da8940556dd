#pragma once

#include "core/async_value.h"
#include "core/qml_registry.h"
#include "podcast/podcast.h"

#include <QCoro/QCoroTask>
#include <QQmlEngine>
#include <QVariant>
#include <QVariantList>

#include <memory>
#include <vector>

namespace wavelorn {

// A show the listener has not subscribed to, as its feed reads now: its header, its episodes
// (not playable here) and subscribing to it.
class PodcastPreviewModel : public RegistryBound
{
    Q_OBJECT
    QML_ELEMENT
    Q_CLASSINFO("RegisterEnumClassesUnscoped", "false")
    // A Podcast: the show as found, until its feed is read.
    Q_PROPERTY(QVariant podcast READ podcastVariant WRITE setPodcastVariant NOTIFY changed)
    Q_PROPERTY(wavelorn::PodcastPreviewModel::Status status READ status NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString author READ author NOTIFY changed)
    Q_PROPERTY(QString episodeCountText READ episodeCountText NOTIFY changed)
    Q_PROPERTY(QString description READ description NOTIFY changed)
    Q_PROPERTY(QString imageUrl READ imageUrl NOTIFY changed)
    // Each: {episodeId, title, subtitle}
    Q_PROPERTY(QVariantList episodes READ episodes NOTIFY changed)
    // Subscribing is on its way.
    Q_PROPERTY(bool busy READ busy NOTIFY changed)

public:
    enum class Status { Loading, Failed, Ready };
    Q_ENUM(Status)

    explicit PodcastPreviewModel(QObject *parent = nullptr);
    ~PodcastPreviewModel() override;

    QVariant podcastVariant() const { return QVariant::fromValue(m_podcast); }
    void setPodcastVariant(const QVariant &podcast);
    Status status() const;
    // The feed's show once read, else the show as found.
    const Podcast &shown() const;
    QString title() const { return shown().title; }
    QString author() const { return shown().author; }
    QString episodeCountText() const;
    QString description() const { return shown().description; }
    QString imageUrl() const { return shown().image_url; }
    QVariantList episodes() const;
    bool busy() const { return m_busy; }

    // Reads the feed again after a failure.
    Q_INVOKABLE void retry();
    Q_INVOKABLE void subscribe();

Q_SIGNALS:
    void changed();
    void notice(const QString &text);
    // Subscribed: the screen gives way to the show's own screen.
    void subscribed(const QVariant &show);

protected:
    void bind(Registry &registry) override;

private:
    void followFeed();
    QCoro::Task<> runSubscribe();

    Podcast m_podcast;
    AsyncValue<PodcastPreview> m_preview = AsyncValue<PodcastPreview>::loading();
    bool m_signedIn = false;
    bool m_busy = false;
    Subscription m_previewSubscription;
    std::vector<Subscription> m_subscriptions;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace wavelorn
