#pragma once

#include "ipv4_networks.h"
#include "timers.h"

#include <QCoro/QCoroTask>
#include <QHostAddress>
#include <QList>
#include <QStringList>

#include <functional>
#include <optional>

namespace koru {

class Koru;

// Checks one address for an open speaker port within the time limit.
using PortCheck = std::function<QCoro::Task<bool>(QHostAddress, Milliseconds)>;

struct ScanOptions
{
    // Networks to probe instead of the private networks of the interfaces, as "10.0.0.0/30".
    QStringList networksToScan;
    // The prefix length the interfaces' networks are taken with.
    int minNetmask = 24;
    // Keep probing after the first speaker and gather the zones of every speaker found.
    bool multiHousehold = false;
    // The local addresses whose networks are probed; none: this computer's.
    std::optional<QList<QHostAddress>> interfaces;
    // none: a TCP connection to the speaker port (checkIpAndPort).
    PortCheck checkIpAndPort;
};

// The addresses of a scan in order, without listing them all up front (a /8 has 16 million).
class ScanAddresses
{
public:
    explicit ScanAddresses(QList<Ipv4Network> networks);
    quint64 count() const { return m_count; }
    QHostAddress at(quint64 index) const;
    const QList<Ipv4Network> &networks() const { return m_networks; }

private:
    QList<Ipv4Network> m_networks;
    quint64 m_count = 0;
};

// What the scan would probe with these options: the named networks, or else the private
// networks of the interface addresses.
ScanAddresses addressesToScan(const ScanOptions &options);

// A run of address indexes [begin, end).
struct ScanChunk
{
    quint64 begin = 0;
    quint64 end = 0;
    friend bool operator==(const ScanChunk &, const ScanChunk &) = default;
};

// count addresses, in order, in chunks of ceil(count / T) with T = min(threads, count): at most
// `threads` chunks, so at most that many probes at once.
QList<ScanChunk> chunkAddresses(quint64 count, int threads);

// Does the port accept a TCP connection within the time limit? The connection is closed at once.
QCoro::Task<bool> checkIpAndPort(QHostAddress ip, quint16 port, Milliseconds timeLimit);

// Does the speaker at this address list itself among its visible zones? False when it cannot be
// asked.
QCoro::Task<bool> isSonos(QString ip);

// The fallback of discover(): probes the speaker port of every address to scan, `threads` at a
// time, each within timeoutSeconds, and gives the visible zones of the first speaker found (of
// all found with multiHousehold). Nothing when there was nothing to probe or no speaker.
QCoro::Task<std::optional<QList<Koru *>>> scanNetwork(int threads = 64, double timeoutSeconds = 1.0,
                                                      ScanOptions options = {});

} // namespace koru
