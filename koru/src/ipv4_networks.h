#pragma once

#include <QHostAddress>
#include <QList>
#include <QString>

#include <optional>

namespace koru {

// An IPv4 network: an address masked to its first prefixLength bits.
struct Ipv4Network
{
    quint32 network = 0;
    int prefixLength = 32;

    // The network of this address taken with this prefix length (0..32).
    static Ipv4Network containing(quint32 address, int prefixLength);
    // "a.b.c.d/n" with host bits allowed (they are masked off); nothing for anything else.
    static std::optional<Ipv4Network> parse(QStringView entry);

    // Host addresses, network and broadcast left out: 254 for a /24, none for a /31 or /32.
    quint64 hostCount() const;
    // The index-th host address (0-based), index < hostCount().
    quint32 host(quint64 index) const { return network + 1 + quint32(index); }
    QString toString() const;

    friend bool operator==(const Ipv4Network &, const Ipv4Network &) = default;
};

// 10/8, 172.16/12 and 192.168/16.
bool isPrivateIpv4(quint32 address);

// Every host address of the address's network taken with the prefix length, in order.
QList<QHostAddress> generateIpRange(const QHostAddress &address, int prefixLength);

// The IPv4 addresses of this computer's interfaces that are up, loopback and link-local left
// out: where discovery looks unless the caller names other addresses.
QList<QHostAddress> systemIpv4Addresses();

// The IPv4 addresses of the list (or of this computer, when none is given).
QList<QHostAddress> findIpv4Addresses(const std::optional<QList<QHostAddress>> &interfaces);

// The networks to probe around the given interface addresses: only those in a private range,
// each taken with minNetmask, each network once.
QList<Ipv4Network> findIpv4Networks(const QList<QHostAddress> &addresses, int minNetmask);

} // namespace koru
