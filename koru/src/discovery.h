#pragma once

#include "ipv4_networks.h"
#include "timers.h"

#include <QCoro/QCoroTask>
#include <QHostAddress>
#include <QList>

#include <optional>

namespace koru {

class Koru;

struct DiscoverOptions
{
    // The local addresses to search from; none: this computer's (loopback and link-local left
    // out). A given list is used as it is, so a test can search from 127.0.0.1.
    std::optional<QList<QHostAddress>> interfaces;
    // Where the search goes: the SSDP multicast group, or a unicast stand-in in tests.
    QHostAddress destination = QHostAddress(QStringLiteral("239.255.255.250"));
    quint16 destinationPort = 1900;
    Milliseconds timeLimit = Milliseconds(5000);
};

// The SSDP search request for Sonos zone players, exactly as sent (120 bytes).
QByteArray ssdpSearchRequest();

// Searches the network: three rounds of the search request from every interface address; the
// first answer that mentions "Sonos" wins and gives that speaker's visible zones. Nothing when
// no interface is usable, no answer came within the time limit, or the winner could not be
// asked for its zones. Never throws for network problems.
QCoro::Task<std::optional<QList<Koru *>>> discover(DiscoverOptions options = {});

} // namespace koru
