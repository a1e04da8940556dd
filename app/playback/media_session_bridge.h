#pragma once

#include "core/registry.h"
#include "platform/media_session.h"
#include "playback/player_state.h"

#include <QCoro/QCoroTask>

#include <QObject>

#include <memory>

namespace wavelorn {

class AudioNotifier;

// Shows the player's state in the desktop's media controls and carries their commands to the
// playback controller.
class MediaSessionBridge : public QObject
{
    Q_OBJECT
public:
    MediaSessionBridge(Registry &registry, std::unique_ptr<MediaSession> session, QObject *parent = nullptr);
    ~MediaSessionBridge() override;

    static MediaSessionState sessionStateFor(const PlayerState &state, bool canGoNext, bool canGoPrevious);
    // A stream address the desktop asked us to open, as a station of its own.
    static RadioStation adHocStation(const QUrl &url);

    MediaSession *session() const { return m_session.get(); }

Q_SIGNALS:
    // The desktop asked to show the window, or to quit the app.
    void raiseRequested();
    void quitRequested();

private:
    AudioNotifier *notifier() const;
    void publish();
    // Within the live-rewind window, clamped to it.
    QCoro::Task<> seekTo(Duration target);

    Registry &m_registry;
    std::unique_ptr<MediaSession> m_session;
    Subscription m_subscription;
};

} // namespace wavelorn
