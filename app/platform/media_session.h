#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <optional>

namespace wavelorn {

// What the desktop's media controls show (media keys, panel widgets, playerctl).
struct MediaSessionState
{
    enum class Status { Stopped, Playing, Paused };

    Status status = Status::Stopped;
    QString trackId; // stable per item: a D-Bus object path such as "/org/wavelorn/track/..."
    QString title;
    QString artist;
    QUrl artUrl;
    std::optional<qint64> lengthUs;
    qint64 positionUs = 0;
    double volume = 0.33;
    double rate = 1.0;
    bool canPlay = false;
    bool canPause = false;
    bool canSeek = false;
    bool canGoNext = false;
    bool canGoPrevious = false;

    friend bool operator==(const MediaSessionState &, const MediaSessionState &) = default;
};

// The platform's media session. The app publishes its playback state and acts on the commands;
// the platform side speaks the desktop's protocol.
class MediaSession : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void publish(const MediaSessionState &state) = 0;
    // The position jumped (a seek the desktop or the app asked for).
    virtual void seeked(qint64 positionUs) { Q_UNUSED(positionUs); }

Q_SIGNALS:
    void playRequested();
    void pauseRequested();
    void playPauseRequested();
    void stopRequested();
    void nextRequested();
    void previousRequested();
    void seekRequested(qint64 offsetUs);
    void setPositionRequested(qint64 positionUs);
    void volumeRequested(double volume);
    void openUriRequested(const QUrl &uri);
    void raiseRequested();
    void quitRequested();
};

} // namespace wavelorn
