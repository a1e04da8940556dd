/*
 * Keeps one Koru object per address in a process-wide map and turns speaker operations into UPnP
 * commands. forAddress checks the text, then finds or creates the object, which owns its service
 * objects. An operation builds a named argument list and awaits sendCommand on the AVTransport or
 * RenderingControl service. Exceptions from there pass straight to the caller, and the query
 * operations pick their results out of the reply by name.
 */
#include "koru.h"

#include "didl.h"
#include "exceptions.h"
#include "koru_logging.h"
#include "music_library.h"
#include "track_info.h"

#include <QRegularExpression>

#include <map>

namespace koru {

namespace {

// Speakers live as long as the process: their identity is their object.
std::map<QString, std::unique_ptr<Koru>> &registry()
{
    static std::map<QString, std::unique_ptr<Koru>> speakers;
    return speakers;
}

} // namespace

bool isIpv4Address(const QString &text)
{
    // Empty parts are kept by split, so "1..2.3" still has four parts and is refused by the
    // isEmpty check below.
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    for (const QString &part : parts) {
        if (part.isEmpty() || part.size() > 3 || (part.size() > 1 && part.startsWith(QLatin1Char('0'))))
            return false;
        // Refuses signs and spaces, which toInt would accept, as in "+1".
        for (const QChar c : part)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
        if (part.toInt() > 255)
            return false;
    }
    return true;
}

Koru &Koru::forAddress(const QString &ip)
{
    if (!isIpv4Address(ip))
        throw KoruException(QStringLiteral("Not a valid IPv4 address string: %1").arg(ip));
    auto &speakers = registry();
    auto it = speakers.find(ip);
    if (it == speakers.end()) {
        // The constructor is private, so std::make_unique cannot call it. The map owns the object
        // through a pointer, so the returned reference stays valid as more speakers are added.
        it = speakers.emplace(ip, std::unique_ptr<Koru>(new Koru(ip))).first;
        qCDebug(lcKoru).noquote() << QStringLiteral("Created Koru instance for ip: %1").arg(ip);
    }
    return *it->second;
}

// Neither validates nor creates: malformed text is simply not found. The registry keeps ownership
// of the result.
Koru *Koru::existing(const QString &ip)
{
    auto &speakers = registry();
    auto it = speakers.find(ip);
    return it == speakers.end() ? nullptr : it->second.get();
}

QList<Koru *> Koru::all()
{
    QList<Koru *> out;
    for (const auto &[ip, speaker] : registry())
        out.append(speaker.get());
    return out;
}

// Members are initialised in declaration order, so the address and port are set before the
// services receive a reference to this speaker. That reference holds because a Koru cannot be
// copied or moved.
Koru::Koru(QString ip)
    : m_ipAddress(std::move(ip)), m_avTransport(std::make_unique<AVTransport>(*this)),
      m_contentDirectory(std::make_unique<ContentDirectory>(*this)),
      m_deviceProperties(std::make_unique<DeviceProperties>(*this)),
      m_renderingControl(std::make_unique<RenderingControl>(*this)),
      m_groupRenderingControl(std::make_unique<GroupRenderingControl>(*this)),
      m_zoneGroupTopology(std::make_unique<ZoneGroupTopology>(*this)),
      m_alarmClock(std::make_unique<AlarmClock>(*this)),
      m_systemProperties(std::make_unique<SystemProperties>(*this)),
      m_musicServices(std::make_unique<MusicServices>(*this)), m_audioIn(std::make_unique<AudioIn>(*this)),
      m_musicLibrary(std::make_unique<MusicLibrary>(*this))
{
}

// Defined here because destroying the unique_ptr to MusicLibrary needs the complete type, which
// the header only forward-declares.
Koru::~Koru() = default;

QString Koru::toString() const
{
    return QStringLiteral("<Koru object at ip %1>").arg(m_ipAddress);
}

QString Koru::baseUrl() const
{
    // Built anew on each call, so a later setPort takes effect at once.
    return QStringLiteral("http://%1:%2").arg(m_ipAddress).arg(m_port);
}

namespace {

const QString instanceId = QStringLiteral("InstanceID");
const QString zero = QStringLiteral("0");

} // namespace

// The URI must be set before playback starts. If setting it throws, play() is not reached. The
// parameters are taken by value so that they live in the coroutine frame across suspensions.
QCoro::Task<bool> Koru::playUri(QString uri, bool forceRadio, QString title)
{
    // Without a title the metadata argument is still sent, as an empty string.
    const QString metadata = title.isEmpty() ? QString() : toDidlString({DidlAudioBroadcast(title)});
    if (forceRadio) {
        const qsizetype colon = uri.indexOf(QLatin1Char(':'));
        // Text with no colon, or with one at the very start, has no scheme to replace and stays as
        // it is. Otherwise the colon and the rest are kept: "http:rest" becomes
        // "x-rincon-mp3radio:rest".
        if (colon > 0)
            uri = QStringLiteral("x-rincon-mp3radio") + uri.mid(colon);
    }
    const QString action = QStringLiteral("SetAVTransportURI");
    const Arguments args{{instanceId, zero}, {QStringLiteral("CurrentURI"), uri},
                         {QStringLiteral("CurrentURIMetaData"), metadata}};
    co_await m_avTransport->sendCommand(action, args);
    co_await play();
    co_return true;
}

QCoro::Task<> Koru::play()
{
    const QString action = QStringLiteral("Play");
    const Arguments args{{instanceId, zero}, {QStringLiteral("Speed"), QStringLiteral("1")}};
    co_await m_avTransport->sendCommand(action, args);
}

// Sends the same arguments as play(), Speed included; the action name alone tells them apart.
QCoro::Task<> Koru::pause()
{
    const QString action = QStringLiteral("Pause");
    const Arguments args{{instanceId, zero}, {QStringLiteral("Speed"), QStringLiteral("1")}};
    co_await m_avTransport->sendCommand(action, args);
}

QCoro::Task<> Koru::stop()
{
    const QString action = QStringLiteral("Stop");
    const Arguments args{{instanceId, zero}, {QStringLiteral("Speed"), QStringLiteral("1")}};
    co_await m_avTransport->sendCommand(action, args);
}

QCoro::Task<> Koru::seek(QString timestamp)
{
    // Compiled once and shared by later calls. It checks the shape, not the ranges: "0:75:00"
    // passes, while "1:2:03" does not.
    static const QRegularExpression format(QStringLiteral("^[0-9][0-9]?:[0-9][0-9]:[0-9][0-9]$"));
    // QRegularExpression's $ also matches before a final newline; a timestamp has none.
    if (!format.match(timestamp).hasMatch() || timestamp.endsWith(QLatin1Char('\n')))
        throw KoruException(QStringLiteral("invalid timestamp, use HH:MM:SS format"));
    const QString action = QStringLiteral("Seek");
    const Arguments args{{instanceId, zero}, {QStringLiteral("Unit"), QStringLiteral("REL_TIME")},
                         {QStringLiteral("Target"), timestamp}};
    co_await m_avTransport->sendCommand(action, args);
}

QCoro::Task<> Koru::setVolume(int volume)
{
    const QString action = QStringLiteral("SetVolume");
    // An out-of-range volume is adjusted rather than refused: 130 is sent as 100 and -5 as 0.
    const Arguments args{{instanceId, zero}, {QStringLiteral("Channel"), QStringLiteral("Master")},
                         {QStringLiteral("DesiredVolume"), QString::number(std::clamp(volume, 0, 100))}};
    co_await m_renderingControl->sendCommand(action, args);
}

QCoro::Task<Results> Koru::getCurrentTransportInfo()
{
    const QString action = QStringLiteral("GetTransportInfo");
    const Arguments args{{instanceId, zero}};
    const Results reply = co_await m_avTransport->sendCommand(action, args);
    // Translates the reply's names into this library's keys; the speed comes from CurrentSpeed,
    // which lacks the Transport part of the other two.
    co_return Results{
        {QStringLiteral("current_transport_state"), reply.value(QStringLiteral("CurrentTransportState"))},
        {QStringLiteral("current_transport_status"), reply.value(QStringLiteral("CurrentTransportStatus"))},
        {QStringLiteral("current_transport_speed"), reply.value(QStringLiteral("CurrentSpeed"))},
    };
}

QCoro::Task<Results> Koru::getCurrentTrackInfo()
{
    const QString action = QStringLiteral("GetPositionInfo");
    const Arguments args{{instanceId, zero}};
    const Results reply = co_await m_avTransport->sendCommand(action, args);
    co_return trackInfoFromPositionInfo(reply, baseUrl());
}

} // namespace koru
