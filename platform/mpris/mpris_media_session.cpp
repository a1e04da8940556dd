/*
 * Publishes the player's state on D-Bus under the MPRIS name and tells listeners what changed.
 * create() attaches the adaptors, registers the object and then the name, and gives up with null
 * if a step fails. After that, publish() compares each new state with the stored one and sends
 * just the differing properties, while seeked() reports jumps in position. The stored state is
 * what metadata() and state() answer from.
 */
#include "mpris/mpris_media_session.h"

#include "core/logging.h"
#include "core/timing_trace.h"
#include "mpris/mpris_adaptors.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>

namespace wavelorn {

std::unique_ptr<MprisMediaSession> MprisMediaSession::create(QDBusConnection bus)
{
    if (!bus.isConnected()) {
        qCInfo(lcPlatform) << "no session bus: media keys and desktop controls are unavailable";
        return nullptr;
    }
    // The constructor is private, so std::make_unique cannot be used here. Both adaptors are
    // attached before registerObject, whose default options export an object's adaptors and not
    // its own slots or properties.
    std::unique_ptr<MprisMediaSession> session(new MprisMediaSession(bus));
    new MprisRootAdaptor(session.get());
    new MprisPlayerAdaptor(session.get());
    if (!bus.registerObject(QString::fromLatin1(objectPath), session.get())) {
        qCWarning(lcPlatform) << "could not publish the media session object";
        return nullptr;
    }
    // The name comes last: clients watch for it, and once it appears the object must already
    // answer.
    if (!bus.registerService(QString::fromLatin1(busName))) {
        const QString why = bus.lastError().message();
        qCWarning(lcPlatform).noquote() << "the media session name is taken (another instance runs); desktop controls steer that one"
                                        << (why.isEmpty() ? QString() : QStringLiteral("(%1)").arg(why));
        bus.unregisterObject(QString::fromLatin1(objectPath));
        return nullptr;
    }
    traceTiming("mpris");
    return session;
}

MprisMediaSession::MprisMediaSession(QDBusConnection bus) : m_bus(std::move(bus)) {}

MprisMediaSession::~MprisMediaSession()
{
    m_bus.unregisterService(QString::fromLatin1(busName));
    m_bus.unregisterObject(QString::fromLatin1(objectPath));
}

QString MprisMediaSession::playbackStatusText(MediaSessionState::Status status)
{
    // Without a default label the compiler can warn when a status is added; until it is handled,
    // it reads as Stopped.
    switch (status) {
    case MediaSessionState::Status::Playing:
        return QStringLiteral("Playing");
    case MediaSessionState::Status::Paused:
        return QStringLiteral("Paused");
    case MediaSessionState::Status::Stopped:
        break;
    }
    return QStringLiteral("Stopped");
}

QVariantMap MprisMediaSession::metadata() const
{
    QVariantMap map;
    // A D-Bus object path may not be empty, so a state without a track id uses the path MPRIS
    // reserves for "no track".
    const QString trackId = m_state.trackId.isEmpty() ? QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack")
                                                      : m_state.trackId;
    map.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(trackId)));
    if (!m_state.title.isEmpty())
        map.insert(QStringLiteral("xesam:title"), m_state.title);
    // MPRIS defines the artist as a list of strings, so even a single name is wrapped in one.
    if (!m_state.artist.isEmpty())
        map.insert(QStringLiteral("xesam:artist"), QStringList{m_state.artist});
    if (m_state.artUrl.isValid() && !m_state.artUrl.isEmpty())
        map.insert(QStringLiteral("mpris:artUrl"), m_state.artUrl.toString());
    // The length is a signed 64-bit number of microseconds in MPRIS; an unknown length leaves the
    // key out instead of sending 0.
    if (m_state.lengthUs)
        map.insert(QStringLiteral("mpris:length"), qlonglong(*m_state.lengthUs));
    return map;
}

void MprisMediaSession::publish(const MediaSessionState &next)
{
    // The new state is stored first because metadata() below reads m_state; swapped later, it
    // would announce the old track.
    const MediaSessionState previous = std::exchange(m_state, next);
    QVariantMap changed;
    if (previous.status != next.status)
        changed.insert(QStringLiteral("PlaybackStatus"), playbackStatusText(next.status));
    // Metadata is a single property, so one changed field resends the whole map. A changed
    // positionUs announces nothing here: MPRIS clients work out the position themselves, and jumps
    // go through seeked().
    if (previous.trackId != next.trackId || previous.title != next.title || previous.artist != next.artist
        || previous.artUrl != next.artUrl || previous.lengthUs != next.lengthUs)
        changed.insert(QStringLiteral("Metadata"), metadata());
    if (previous.volume != next.volume)
        changed.insert(QStringLiteral("Volume"), next.volume);
    if (previous.rate != next.rate)
        changed.insert(QStringLiteral("Rate"), next.rate);
    // The flags and the values below are matched by index, so both lists must keep the same order
    // and length.
    const std::pair<const char *, bool> flags[] = {
        {"CanGoNext", previous.canGoNext != next.canGoNext},     {"CanGoPrevious", previous.canGoPrevious != next.canGoPrevious},
        {"CanPlay", previous.canPlay != next.canPlay},           {"CanPause", previous.canPause != next.canPause},
        {"CanSeek", previous.canSeek != next.canSeek},
    };
    const bool values[] = {next.canGoNext, next.canGoPrevious, next.canPlay, next.canPause, next.canSeek};
    for (size_t i = 0; i < std::size(flags); ++i)
        if (flags[i].second)
            changed.insert(QString::fromLatin1(flags[i].first), values[i]);
    if (!changed.isEmpty())
        emitPropertiesChanged(changed);
}

void MprisMediaSession::seeked(qint64 positionUs)
{
    // Stored before the signal goes out, so state() already holds the new position when a listener
    // reacts.
    m_state.positionUs = positionUs;
    QDBusMessage signal = QDBusMessage::createSignal(QString::fromLatin1(objectPath),
                                                     QStringLiteral("org.mpris.MediaPlayer2.Player"),
                                                     QStringLiteral("Seeked"));
    signal << qlonglong(positionUs);
    m_bus.send(signal);
}

void MprisMediaSession::emitPropertiesChanged(const QVariantMap &changed)
{
    // Built by hand because Qt's adaptors do not send PropertiesChanged on their own.
    QDBusMessage signal = QDBusMessage::createSignal(QString::fromLatin1(objectPath),
                                                     QStringLiteral("org.freedesktop.DBus.Properties"),
                                                     QStringLiteral("PropertiesChanged"));
    // The last argument lists properties whose new value must be fetched; it stays empty since the
    // values are sent along.
    signal << QStringLiteral("org.mpris.MediaPlayer2.Player") << changed << QStringList();
    m_bus.send(signal);
}

} // namespace wavelorn
