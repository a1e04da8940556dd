#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

namespace koru {

class Koru;

// In-arguments in wire order: (name, value).
using Arguments = QList<QPair<QString, QString>>;
// Out-arguments by name.
using Results = QMap<QString, QString>;
using HeaderList = QList<QPair<QByteArray, QByteArray>>;

// One UPnP service of a speaker: builds SOAP requests, sends them to the control URL and
// decodes results and faults.
class Service
{
public:
    // An empty controlUrl means "/{serviceType}/Control".
    Service(Koru &koru, QString serviceType, QString controlUrl = {}, HeaderList extraHeaders = {});
    virtual ~Service() = default;
    Service(const Service &) = delete;
    Service &operator=(const Service &) = delete;

    Koru &koru() const { return m_koru; }
    const QString &serviceType() const { return m_serviceType; }
    int version() const { return 1; }
    QString baseUrl() const;
    const QString &controlUrl() const { return m_controlUrl; }
    const HeaderList &extraHeaders() const { return m_extraHeaders; }

    struct Command
    {
        HeaderList headers;
        QByteArray body;
    };
    Command buildCommand(const QString &action, const Arguments &args = {}) const;

    // Throws TimeoutError (20 s), NetworkError, HttpError, KoruUPnPException or
    // UnknownKoruException.
    QCoro::Task<Results> sendCommand(QString action, Arguments args = {}) const;

    // The response element's children by local name. Throws UnknownKoruException when the
    // reply is not a SOAP envelope with a body.
    static Results unwrapArguments(const QByteArray &xml);
    // Always throws: KoruUPnPException for a UPnP fault, UnknownKoruException otherwise.
    [[noreturn]] static void handleUpnpError(const QByteArray &xml);
    // The standard UPnP error texts by code.
    static const QHash<int, QString> &upnpErrors();

    static constexpr int timeLimitMs = 20000;
    // Larger replies are refused; a busy household's zone-group state is well under 1 MiB.
    static constexpr qsizetype maxReplyBytes = 8 * 1024 * 1024;

private:
    Koru &m_koru;
    QString m_serviceType;
    QString m_controlUrl;
    HeaderList m_extraHeaders;
};

class AVTransport final : public Service
{
public:
    explicit AVTransport(Koru &koru)
        : Service(koru, QStringLiteral("AVTransport"), QStringLiteral("/MediaRenderer/AVTransport/Control"))
    {
    }
};

class RenderingControl final : public Service
{
public:
    explicit RenderingControl(Koru &koru)
        : Service(koru, QStringLiteral("RenderingControl"), QStringLiteral("/MediaRenderer/RenderingControl/Control"))
    {
    }
};

class GroupRenderingControl final : public Service
{
public:
    explicit GroupRenderingControl(Koru &koru)
        : Service(koru, QStringLiteral("GroupRenderingControl"),
                  QStringLiteral("/MediaRenderer/GroupRenderingControl/Control"))
    {
    }
};

class ContentDirectory final : public Service
{
public:
    explicit ContentDirectory(Koru &koru)
        : Service(koru, QStringLiteral("ContentDirectory"), QStringLiteral("/MediaServer/ContentDirectory/Control"),
                  {{QByteArrayLiteral("USER-AGENT"), QByteArrayLiteral("Sonos/83.1-61210")}})
    {
    }
};

#define KORU_DEFAULT_SERVICE(Name)                                                                           \
    class Name final : public Service                                                                        \
    {                                                                                                        \
    public:                                                                                                  \
        explicit Name(Koru &koru) : Service(koru, QStringLiteral(#Name)) {}                                  \
    };
KORU_DEFAULT_SERVICE(DeviceProperties)
KORU_DEFAULT_SERVICE(ZoneGroupTopology)
KORU_DEFAULT_SERVICE(AlarmClock)
KORU_DEFAULT_SERVICE(SystemProperties)
KORU_DEFAULT_SERVICE(MusicServices)
KORU_DEFAULT_SERVICE(AudioIn)
#undef KORU_DEFAULT_SERVICE

} // namespace koru
