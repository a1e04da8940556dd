#pragma once

#include "platform/media_session.h"

#include <QDBusConnection>
#include <QVariantMap>

#include <memory>

namespace wavelorn {

// The media session as MPRIS2 on the session bus (org.mpris.MediaPlayer2.wavelorn), so media
// keys, desktop widgets and playerctl reach the player.
class MprisMediaSession final : public MediaSession
{
    Q_OBJECT
public:
    static constexpr const char *busName = "org.mpris.MediaPlayer2.wavelorn";
    static constexpr const char *objectPath = "/org/mpris/MediaPlayer2";

    // Null when there is no session bus or the name is taken (another instance runs).
    static std::unique_ptr<MprisMediaSession> create(QDBusConnection bus = QDBusConnection::sessionBus());
    ~MprisMediaSession() override;

    void publish(const MediaSessionState &state) override;
    void seeked(qint64 positionUs) override;
    const MediaSessionState &state() const { return m_state; }

    QVariantMap metadata() const;
    static QString playbackStatusText(MediaSessionState::Status status);

private:
    explicit MprisMediaSession(QDBusConnection bus);
    void emitPropertiesChanged(const QVariantMap &changed);

    QDBusConnection m_bus;
    MediaSessionState m_state;
};

} // namespace wavelorn
