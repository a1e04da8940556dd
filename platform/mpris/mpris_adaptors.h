/*
 * Declares the two D-Bus interfaces of the media session as Qt adaptors, one for the application
 * and one for playback. Qt's meta-object data defines what the bus sees: the class info names the
 * interface, the properties become D-Bus properties and the public slots become methods. Both
 * adaptors hang on one MprisMediaSession, which they read for current values and through which
 * they send requests.
 */
#pragma once

#include "core/app_identity.h"

#include <QDBusAbstractAdaptor>
#include <QDBusObjectPath>
#include <QStringList>
#include <QVariantMap>

namespace wavelorn {

class MprisMediaSession;

// org.mpris.MediaPlayer2: who we are.
class MprisRootAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ canQuit)
    Q_PROPERTY(bool CanRaise READ canRaise)
    Q_PROPERTY(bool HasTrackList READ hasTrackList)
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QString DesktopEntry READ desktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ supportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ supportedMimeTypes)
public:
    explicit MprisRootAdaptor(MprisMediaSession *session);

    bool canQuit() const { return true; }
    bool canRaise() const { return true; }
    // False tells clients not to look for the optional TrackList interface.
    bool hasTrackList() const { return false; }
    QString identity() const { return QStringLiteral("Wavelorn"); }
    // Clients use this name to find the application's desktop file, and with it the icon.
    QString desktopEntry() const { return QString::fromLatin1(appId); }
    // These are the two schemes OpenUri accepts, so the lists have to change together.
    QStringList supportedUriSchemes() const { return {QStringLiteral("http"), QStringLiteral("https")}; }
    QStringList supportedMimeTypes() const;

public Q_SLOTS:
    // Slot names are the D-Bus method names, which is why they start with a capital; renaming one
    // breaks the clients that call it.
    void Raise();
    void Quit();

private:
    // Not owned: the session is this adaptor's parent and deletes it.
    MprisMediaSession *m_session;
};

// org.mpris.MediaPlayer2.Player: what plays and the controls.
class MprisPlayerAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(double Rate READ rate WRITE setRate)
    Q_PROPERTY(double MinimumRate READ minimumRate)
    Q_PROPERTY(double MaximumRate READ maximumRate)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(double Volume READ volume WRITE setVolume)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(bool CanGoNext READ canGoNext)
    Q_PROPERTY(bool CanGoPrevious READ canGoPrevious)
    Q_PROPERTY(bool CanPlay READ canPlay)
    Q_PROPERTY(bool CanPause READ canPause)
    Q_PROPERTY(bool CanSeek READ canSeek)
    Q_PROPERTY(bool CanControl READ canControl)
public:
    explicit MprisPlayerAdaptor(MprisMediaSession *session);

    QString playbackStatus() const;
    double rate() const;
    void setRate(double) {}
    double minimumRate() const { return 0.25; }
    double maximumRate() const { return 3.0; }
    QVariantMap metadata() const;
    double volume() const;
    void setVolume(double volume);
    // MPRIS sends no change notice for Position, and publish leaves it out as well. Clients read
    // it on demand and correct their own clock when Seeked arrives.
    qlonglong position() const;
    bool canGoNext() const;
    bool canGoPrevious() const;
    bool canPlay() const;
    bool canPause() const;
    bool canSeek() const;
    bool canControl() const { return true; }

public Q_SLOTS:
    void Next();
    void Previous();
    void Pause();
    void PlayPause();
    void Stop();
    void Play();
    // Relative, in microseconds, whereas SetPosition takes an absolute position and the track it
    // is meant for.
    void Seek(qlonglong offset);
    void SetPosition(const QDBusObjectPath &trackId, qlonglong position);
    void OpenUri(const QString &uri);

Q_SIGNALS:
    // The declaration puts the signal into the interface description; MprisMediaSession::seeked
    // builds and sends the message itself.
    void Seeked(qlonglong position);

private:
    MprisMediaSession *m_session;
};

} // namespace wavelorn
