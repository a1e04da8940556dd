#pragma once

#include "service.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace koru {

class MusicLibrary;
class ZoneGroup;
class ZoneGroupState;

// One speaker, by IPv4 address. There is exactly one object per address for the whole process
// (forAddress), so identity and equality of speakers are those of the object. Not thread-safe:
// use koru from one thread.
class Koru
{
public:
    static constexpr quint16 defaultPort = 1400;

    // The speaker at this address, created and registered on first use. Throws KoruException
    // "Not a valid IPv4 address string: {ip}" for anything but a dotted-quad IPv4 address.
    static Koru &forAddress(const QString &ip);
    // The registered speaker, or null.
    static Koru *existing(const QString &ip);
    static QList<Koru *> all();

    ~Koru();
    Koru(const Koru &) = delete;
    Koru &operator=(const Koru &) = delete;

    const QString &ipAddress() const { return m_ipAddress; }
    // "<Koru object at ip {ip}>"
    QString toString() const;
    // 1400 on a real speaker; another port only for local stand-ins.
    quint16 port() const { return m_port; }
    void setPort(quint16 port) { m_port = port; }
    // "http://{ip}:{port}"
    QString baseUrl() const;

    // UPnP services.
    AVTransport &avTransport() const { return *m_avTransport; }
    ContentDirectory &contentDirectory() const { return *m_contentDirectory; }
    DeviceProperties &deviceProperties() const { return *m_deviceProperties; }
    RenderingControl &renderingControl() const { return *m_renderingControl; }
    GroupRenderingControl &groupRenderingControl() const { return *m_groupRenderingControl; }
    ZoneGroupTopology &zoneGroupTopology() const { return *m_zoneGroupTopology; }
    AlarmClock &alarmClock() const { return *m_alarmClock; }
    SystemProperties &systemProperties() const { return *m_systemProperties; }
    MusicServices &musicServices() const { return *m_musicServices; }
    AudioIn &audioIn() const { return *m_audioIn; }
    MusicLibrary &musicLibrary() const { return *m_musicLibrary; }

    // Attributes taken from the zone-group state; they keep their value until the next payload
    // that carries them.
    const QString &uid() const { return m_uid; }
    void setUid(const QString &uid) { m_uid = uid; }
    const QString &playerNameAttribute() const { return m_playerName; }
    void setPlayerNameAttribute(const QString &name) { m_playerName = name; }
    const QString &bootSeqnum() const { return m_bootSeqnum; }
    void setBootSeqnum(const QString &value) { m_bootSeqnum = value; }
    const QString &channelMap() const { return m_channelMap; }
    void setChannelMap(const QString &value) { m_channelMap = value; }
    const QString &htSatChanMap() const { return m_htSatChanMap; }
    void setHtSatChanMap(const QString &value) { m_htSatChanMap = value; }
    const QString &micEnabled() const { return m_micEnabled; }
    void setMicEnabled(const QString &value) { m_micEnabled = value; }
    const QString &voiceConfigState() const { return m_voiceConfigState; }
    void setVoiceConfigState(const QString &value) { m_voiceConfigState = value; }
    const QString &channel() const { return m_channel; }
    void setChannel(const QString &value) { m_channel = value; }
    bool isCoordinator() const { return m_isCoordinator; }
    void setIsCoordinator(bool value) { m_isCoordinator = value; }
    bool isBridge() const { return m_isBridge; }
    void setIsBridge(bool value) { m_isBridge = value; }
    bool isSatellite() const { return m_isSatellite; }
    void setIsSatellite(bool value) { m_isSatellite = value; }
    Koru *satelliteParent() const { return m_satelliteParent; }
    void setSatelliteParent(Koru *parent) { m_satelliteParent = parent; }
    bool hasSatellites() const { return m_hasSatellites; }
    void setHasSatellites(bool value) { m_hasSatellites = value; }
    // No household ids here: every speaker shares the zone-group state "default".
    QString householdId() const { return QStringLiteral("default"); }

    // Grouping, from the household's zone-group state (zone_group_state.cpp). All but
    // zoneGroupState() poll first, so they throw when the speaker cannot be asked.
    ZoneGroupState &zoneGroupState() const;
    QCoro::Task<QList<Koru *>> visibleZones();
    QCoro::Task<bool> isVisible();
    QCoro::Task<QList<ZoneGroup>> allGroups();
    // The group that holds this speaker, or nothing.
    QCoro::Task<std::optional<ZoneGroup>> group();
    QCoro::Task<QString> playerName();

    // Speaker operations (InstanceID 0). Each throws on failure: TimeoutError, NetworkError,
    // HttpError, KoruUPnPException or UnknownKoruException.

    // Sets the URI (with DIDL-Lite metadata when a title is given) and plays it. With forceRadio
    // the scheme becomes x-rincon-mp3radio, so the speaker treats the address as a radio stream.
    QCoro::Task<bool> playUri(QString uri, bool forceRadio = false, QString title = {});
    QCoro::Task<> play();
    QCoro::Task<> pause();
    QCoro::Task<> stop();
    // timestamp "H:MM:SS" or "HH:MM:SS"; anything else throws KoruException before sending.
    QCoro::Task<> seek(QString timestamp);
    // Clamped to 0..100.
    QCoro::Task<> setVolume(int volume);
    // "current_transport_state", "current_transport_status", "current_transport_speed".
    QCoro::Task<Results> getCurrentTransportInfo();
    // "title", "artist", "album", "album_art", "position", "playlist_position", "duration",
    // "uri", "metadata".
    QCoro::Task<Results> getCurrentTrackInfo();

private:
    explicit Koru(QString ip);

    QString m_ipAddress;
    quint16 m_port = defaultPort;

    std::unique_ptr<AVTransport> m_avTransport;
    std::unique_ptr<ContentDirectory> m_contentDirectory;
    std::unique_ptr<DeviceProperties> m_deviceProperties;
    std::unique_ptr<RenderingControl> m_renderingControl;
    std::unique_ptr<GroupRenderingControl> m_groupRenderingControl;
    std::unique_ptr<ZoneGroupTopology> m_zoneGroupTopology;
    std::unique_ptr<AlarmClock> m_alarmClock;
    std::unique_ptr<SystemProperties> m_systemProperties;
    std::unique_ptr<MusicServices> m_musicServices;
    std::unique_ptr<AudioIn> m_audioIn;
    std::unique_ptr<MusicLibrary> m_musicLibrary;

    QString m_uid;
    QString m_playerName;
    QString m_bootSeqnum;
    QString m_channelMap;
    QString m_htSatChanMap;
    QString m_micEnabled;
    QString m_voiceConfigState;
    QString m_channel;
    bool m_isCoordinator = false;
    bool m_isBridge = false;
    bool m_isSatellite = false;
    Koru *m_satelliteParent = nullptr;
    bool m_hasSatellites = false;
};

// Is the text a dotted-quad IPv4 address (four decimal parts 0..255, no leading zeros)?
bool isIpv4Address(const QString &text);

} // namespace koru
