/*
 * Serves D-Bus property reads from the session's stored state and turns D-Bus method calls into
 * signals of the session. No state is changed here: a command is only a request, and the values
 * clients read move when the session's publish or seeked stores new ones. A read straight after a
 * command can therefore still return the old value.
 */
#include "mpris/mpris_adaptors.h"

#include "mpris/mpris_media_session.h"

namespace wavelorn {

// Passing the session as parent makes it the owner, and it is also how QtDBus finds the adaptor
// when the session object is registered.
MprisRootAdaptor::MprisRootAdaptor(MprisMediaSession *session) : QDBusAbstractAdaptor(session), m_session(session) {}

QStringList MprisRootAdaptor::supportedMimeTypes() const
{
    return {QStringLiteral("audio/mpeg"), QStringLiteral("audio/aac"), QStringLiteral("audio/aacp"),
            QStringLiteral("audio/ogg"), QStringLiteral("audio/flac"), QStringLiteral("application/vnd.apple.mpegurl"),
            QStringLiteral("audio/x-mpegurl")};
}

void MprisRootAdaptor::Raise()
{
    Q_EMIT m_session->raiseRequested();
}

void MprisRootAdaptor::Quit()
{
    Q_EMIT m_session->quitRequested();
}

MprisPlayerAdaptor::MprisPlayerAdaptor(MprisMediaSession *session) : QDBusAbstractAdaptor(session), m_session(session)
{
}

QString MprisPlayerAdaptor::playbackStatus() const
{
    return MprisMediaSession::playbackStatusText(m_session->state().status);
}

double MprisPlayerAdaptor::rate() const
{
    return m_session->state().rate;
}

QVariantMap MprisPlayerAdaptor::metadata() const
{
    return m_session->metadata();
}

double MprisPlayerAdaptor::volume() const
{
    return m_session->state().volume;
}

void MprisPlayerAdaptor::setVolume(double volume)
{
    // Out-of-range requests are clamped, not refused: 1.4 asks for 1.0 and -0.2 for 0.0.
    Q_EMIT m_session->volumeRequested(qBound(0.0, volume, 1.0));
}

qlonglong MprisPlayerAdaptor::position() const
{
    // Microseconds, as last stored by publish or seeked; nothing is extrapolated from the time
    // passed since.
    return m_session->state().positionUs;
}

bool MprisPlayerAdaptor::canGoNext() const
{
    return m_session->state().canGoNext;
}

bool MprisPlayerAdaptor::canGoPrevious() const
{
    return m_session->state().canGoPrevious;
}

bool MprisPlayerAdaptor::canPlay() const
{
    return m_session->state().canPlay;
}

bool MprisPlayerAdaptor::canPause() const
{
    return m_session->state().canPause;
}

bool MprisPlayerAdaptor::canSeek() const
{
    return m_session->state().canSeek;
}

void MprisPlayerAdaptor::Next()
{
    if (canGoNext())
        Q_EMIT m_session->nextRequested();
}

void MprisPlayerAdaptor::Previous()
{
    if (canGoPrevious())
        Q_EMIT m_session->previousRequested();
}

void MprisPlayerAdaptor::Pause()
{
    Q_EMIT m_session->pauseRequested();
}

void MprisPlayerAdaptor::PlayPause()
{
    Q_EMIT m_session->playPauseRequested();
}

void MprisPlayerAdaptor::Stop()
{
    Q_EMIT m_session->stopRequested();
}

void MprisPlayerAdaptor::Play()
{
    Q_EMIT m_session->playRequested();
}

void MprisPlayerAdaptor::Seek(qlonglong offset)
{
    // The offset is relative and signed, so a negative value asks to go back.
    if (canSeek())
        Q_EMIT m_session->seekRequested(offset);
}

// The position is absolute, in microseconds, and negative ones are dropped. With no current track
// the stored id is empty while clients see the NoTrack path, so the ids differ and the call has no
// effect.
void MprisPlayerAdaptor::SetPosition(const QDBusObjectPath &trackId, qlonglong position)
{
    // Ignored when it names another track than the current one, as MPRIS says.
    if (canSeek() && trackId.path() == m_session->state().trackId && position >= 0)
        Q_EMIT m_session->setPositionRequested(position);
}

void MprisPlayerAdaptor::OpenUri(const QString &uri)
{
    // Only an http or https URL with a host gets through. A file URL, a relative path or malformed
    // text is dropped without an error to the caller. A scheme added here belongs in
    // supportedUriSchemes too.
    const QUrl url(uri, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")))
        Q_EMIT m_session->openUriRequested(url);
}

} // namespace wavelorn
