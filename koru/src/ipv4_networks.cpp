/*
 * Turns IPv4 addresses into networks and lists of host addresses. Addresses are masked by
 * Ipv4Network::containing, so equal networks hold equal values and a plain comparison finds
 * duplicates. Interface addresses pass through findIpv4Addresses, and findIpv4Networks then
 * reduces them to the private networks around them. Inside, an address is a number whose top byte
 * is the first octet.
 */
#include "ipv4_networks.h"

#include <QNetworkInterface>
#include <QRegularExpression>

#include <algorithm>

namespace koru {

namespace {

// Length 0 has its own branch because shifting a 32-bit value by 32 is undefined. Length 24 shifts
// by 8 and gives 0xffffff00.
quint32 maskOf(int prefixLength)
{
    return prefixLength <= 0 ? 0u : ~quint32(0) << (32 - prefixLength);
}

} // namespace

Ipv4Network Ipv4Network::containing(quint32 address, int prefixLength)
{
    // Keeps the shifts in maskOf and hostCount within range, whatever length the caller passes.
    prefixLength = std::clamp(prefixLength, 0, 32);
    return {address & maskOf(prefixLength), prefixLength};
}

std::optional<Ipv4Network> Ipv4Network::parse(QStringView entry)
{
    // The digit limits keep toInt from overflowing, while the value ranges are checked below.
    // Leading zeros are accepted and read as decimal, so 010 means 10.
    static const QRegularExpression pattern(
        QStringLiteral("^([0-9]{1,3})\\.([0-9]{1,3})\\.([0-9]{1,3})\\.([0-9]{1,3})/([0-9]{1,2})$"));
    const auto match = pattern.match(entry.trimmed().toString());
    if (!match.hasMatch())
        return std::nullopt;
    quint32 address = 0;
    for (int i = 1; i <= 4; ++i) {
        const int octet = match.capturedView(i).toInt();
        if (octet > 255)
            return std::nullopt;
        address = address << 8 | quint32(octet);
    }
    const int prefixLength = match.capturedView(5).toInt();
    if (prefixLength > 32)
        return std::nullopt;
    return containing(address, prefixLength);
}

quint64 Ipv4Network::hostCount() const
{
    // Needs 64 bits, since a /0 has 2^32 addresses. A /24 gives 256 - 2 = 254, and a /32 has size
    // 1, where subtracting 2 would wrap around.
    const quint64 size = quint64(1) << (32 - prefixLength);
    return size >= 2 ? size - 2 : 0;
}

QString Ipv4Network::toString() const
{
    return QHostAddress(network).toString() + QLatin1Char('/') + QString::number(prefixLength);
}

bool isPrivateIpv4(quint32 address)
{
    const quint32 first = address >> 24;
    const quint32 second = (address >> 16) & 0xff;
    return first == 10 || (first == 172 && second >= 16 && second <= 31) || (first == 192 && second == 168);
}

QList<QHostAddress> generateIpRange(const QHostAddress &address, int prefixLength)
{
    bool ok = false;
    const quint32 ip = address.toIPv4Address(&ok);
    QList<QHostAddress> out;
    if (!ok)
        return out;
    const Ipv4Network network = Ipv4Network::containing(ip, prefixLength);
    const quint64 count = network.hostCount();
    // The cap limits only the memory reserved up front to 65536 entries; the loop still appends
    // the whole range.
    out.reserve(qsizetype(std::min<quint64>(count, 1 << 16)));
    for (quint64 i = 0; i < count; ++i)
        out.append(QHostAddress(network.host(i)));
    return out;
}

QList<QHostAddress> systemIpv4Addresses()
{
    QList<QHostAddress> out;
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &interface : interfaces) {
        if (!(interface.flags() & QNetworkInterface::IsUp))
            continue;
        for (const QNetworkAddressEntry &entry : interface.addressEntries()) {
            const QHostAddress ip = entry.ip();
            if (ip.protocol() != QAbstractSocket::IPv4Protocol || ip.isLoopback() || ip.isLinkLocal())
                continue;
            if (!out.contains(ip))
                out.append(ip);
        }
    }
    return out;
}

QList<QHostAddress> findIpv4Addresses(const std::optional<QList<QHostAddress>> &interfaces)
{
    // No list means asking the system, while a list that is present but empty gives an empty
    // result.
    if (!interfaces)
        return systemIpv4Addresses();
    QList<QHostAddress> out;
    for (const QHostAddress &address : *interfaces) {
        bool ok = false;
        const quint32 ip = address.toIPv4Address(&ok);
        // Rebuilding the address from its number gives IPv4-mapped IPv6 entries the plain IPv4
        // form, so they match their duplicates.
        if (ok && !out.contains(QHostAddress(ip)))
            out.append(QHostAddress(ip));
    }
    return out;
}

QList<Ipv4Network> findIpv4Networks(const QList<QHostAddress> &addresses, int minNetmask)
{
    QList<Ipv4Network> out;
    for (const QHostAddress &address : addresses) {
        bool ok = false;
        const quint32 ip = address.toIPv4Address(&ok);
        if (!ok || !isPrivateIpv4(ip))
            continue;
        const Ipv4Network network = Ipv4Network::containing(ip, minNetmask);
        if (!out.contains(network))
            out.append(network);
    }
    return out;
}

} // namespace koru
