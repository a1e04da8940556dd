/*
 * Turns an Identity into the texts by which controllers find and read the speaker. A search
 * datagram goes through searchTarget, and the target it gives goes to searchAnswer, whose LOCATION
 * leads to the device description; that in turn names the control paths which HttpFront serves.
 * The functions keep no state between calls, so the texts agree as long as callers pass the same
 * Identity.
 */
#include "identity.h"

#include "soap.h"

#include <QList>

namespace wavelorn::devspeaker {

namespace {

// The description below spells this type out again as its deviceType; the two must match, or a
// search leads to a device of another type.
const QByteArray zonePlayerType = "urn:schemas-upnp-org:device:ZonePlayer:1";

// The one service element of a device description.
QString serviceElement(const char *type, const char *controlPath, const char *eventPath)
{
    const QString name = QLatin1String(type);
    // The SCPD path is joined by hand: a pattern holding %11.xml would be read as marker 11, not
    // as marker 1 and the digit 1. AVTransport gives /xml/AVTransport1.xml.
    return QStringLiteral("<service><serviceType>urn:schemas-upnp-org:service:%1:1</serviceType>"
                          "<serviceId>urn:upnp-org:serviceId:%1</serviceId>"
                          "<controlURL>%2</controlURL><eventSubURL>%3</eventSubURL><SCPDURL>")
               .arg(name, QLatin1String(controlPath), QLatin1String(eventPath))
        + QStringLiteral("/xml/") + name + QStringLiteral("1.xml</SCPDURL></service>");
}

} // namespace

QString Identity::location() const
{
    // The path must equal the one HttpFront registers, or the search answer and the group state
    // point to a 404.
    return QStringLiteral("http://%1:%2/xml/device_description.xml").arg(address).arg(port);
}

QByteArray deviceDescription(const Identity &identity)
{
    const QString name = escapeXml(identity.name);
    const QString uid = escapeXml(identity.uid);
    // An arg call with several strings fills its markers in one pass, so a %3 inside a room name
    // stays as it is. The inner MediaRenderer needs a UDN of its own, hence the _MR suffix.
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                           "<root xmlns=\"urn:schemas-upnp-org:device-1-0\">"
                           "<specVersion><major>1</major><minor>0</minor></specVersion>"
                           "<device><deviceType>urn:schemas-upnp-org:device:ZonePlayer:1</deviceType>"
                           "<friendlyName>%1 - %2</friendlyName>"
                           "<manufacturer>Wavelorn</manufacturer><modelNumber>DEV1</modelNumber>"
                           "<modelDescription>Wavelorn development speaker</modelDescription>"
                           "<modelName>wavelorn-devspeaker</modelName><softwareVersion>83.1-61210</softwareVersion>"
                           "<roomName>%2</roomName><displayName>%2</displayName>"
                           "<UDN>uuid:%3</UDN><serviceList>")
                .arg(identity.address, name, uid)
            + serviceElement("ZoneGroupTopology", "/ZoneGroupTopology/Control", "/ZoneGroupTopology/Event")
            + QStringLiteral("</serviceList><deviceList><device>"
                             "<deviceType>urn:schemas-upnp-org:device:MediaRenderer:1</deviceType>"
                             "<friendlyName>%1 - %2 - Media Renderer</friendlyName>"
                             "<manufacturer>Wavelorn</manufacturer><modelName>wavelorn-devspeaker</modelName>"
                             "<UDN>uuid:%3_MR</UDN><serviceList>")
                  .arg(identity.address, name, uid)
            + serviceElement("RenderingControl", "/MediaRenderer/RenderingControl/Control",
                             "/MediaRenderer/RenderingControl/Event")
            + serviceElement("AVTransport", "/MediaRenderer/AVTransport/Control", "/MediaRenderer/AVTransport/Event")
            + QStringLiteral("</serviceList></device></deviceList></device></root>\n"))
        .toUtf8();
}

QString zoneGroupState(const Identity &identity)
{
    const QString uid = escapeXml(identity.uid);
    // Coordinator must equal the UUID of a member: for uid RINCON_1 both are RINCON_1 and the
    // group ID is RINCON_1:1.
    return QStringLiteral("<ZoneGroupState><ZoneGroups><ZoneGroup Coordinator=\"%1\" ID=\"%1:1\">"
                          "<ZoneGroupMember UUID=\"%1\" Location=\"%2\" ZoneName=\"%3\" Icon=\"\" Configuration=\"1\""
                          " SoftwareVersion=\"83.1-61210\" BootSeq=\"%4\" MicEnabled=\"0\" VoiceConfigState=\"0\"/>"
                          "</ZoneGroup></ZoneGroups><VanishedDevices/></ZoneGroupState>")
        .arg(uid, escapeXml(identity.location()), escapeXml(identity.name), escapeXml(identity.bootSeq));
}

std::optional<QByteArray> searchTarget(const QByteArray &datagram, const Identity &identity)
{
    // koru ends its lines with a bare line feed; others send CRLF.
    const QList<QByteArray> lines = datagram.split('\n');
    if (lines.isEmpty() || lines.first().trimmed() != "M-SEARCH * HTTP/1.1")
        return std::nullopt;
    QByteArray man;
    QByteArray target;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        // Only the first colon splits, so "ST: ssdp:all" gives ST and ssdp:all. A line with no
        // colon, or with nothing before it, is skipped.
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        // Header names ignore case; of repeated headers the last one wins.
        const QByteArray name = line.left(colon).trimmed().toUpper();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "MAN")
            man = value;
        else if (name == "ST")
            target = value;
    }
    // The quotes are part of the value, and a datagram without MAN fails here too.
    if (man != "\"ssdp:discover\"")
        return std::nullopt;
    // A search for everything gets the ZonePlayer type alone, not one answer per device and
    // service.
    if (target == "ssdp:all")
        return zonePlayerType;
    if (target == zonePlayerType || target == "upnp:rootdevice" || target == "uuid:" + identity.uid.toUtf8())
        return target;
    return std::nullopt;
}

QByteArray searchAnswer(const Identity &identity, const QByteArray &target)
{
    QByteArray usn = "uuid:" + identity.uid.toUtf8();
    // A uuid target is already the whole USN; any other is appended, as in
    // uuid:RINCON_1::upnp:rootdevice.
    if (!target.startsWith("uuid:"))
        usn += "::" + target;
    // koru takes the first answer that mentions Sonos, as the speakers' SERVER line does.
    return "HTTP/1.1 200 OK\r\n"
           "CACHE-CONTROL: max-age = 1800\r\n"
           "EXT:\r\n"
           "LOCATION: "
           + identity.location().toUtf8()
           + "\r\n"
             "SERVER: Linux UPnP/1.0 Sonos/83.1-61210 (wavelorn-devspeaker)\r\n"
             "ST: "
           + target + "\r\nUSN: " + usn + "\r\nX-RINCON-BOOTSEQ: " + identity.bootSeq.toUtf8()
           + "\r\nX-RINCON-HOUSEHOLD: Sonos_wavelorn_dev\r\n\r\n";
}

} // namespace wavelorn::devspeaker
