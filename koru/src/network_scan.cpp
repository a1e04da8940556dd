/*
 * Finds speakers by trying a TCP connection to the addresses of one or more networks. The
 * addresses are treated as one numbered sequence and cut into chunks, with one coroutine walking
 * each chunk. The coroutines share a ScanRun, which collects the hits, carries the stop flag and
 * wakes the scan when the last chunk ends. An open port alone is not enough: the device must also
 * list itself among its visible zones. The scan then asks the speakers found for their zones and
 * merges the answers.
 */
#include "network_scan.h"

#include "koru.h"
#include "koru_logging.h"
#include "wakeup.h"
#include "zone_group_state.h"

#include <QNetworkProxy>
#include <QTcpSocket>

#include <memory>

namespace koru {

ScanAddresses::ScanAddresses(QList<Ipv4Network> networks) : m_networks(std::move(networks))
{
    // Sums over the member, because the parameter has been moved from.
    for (const Ipv4Network &network : m_networks)
        m_count += network.hostCount();
}

QHostAddress ScanAddresses::at(quint64 index) const
{
    // Skips whole networks until the index falls inside one. With host counts 2 and 5, index 3
    // passes the first network, becomes 1 and gives host(1) of the second. An index at or past
    // count() gives a null address.
    for (const Ipv4Network &network : m_networks) {
        if (index < network.hostCount())
            return QHostAddress(network.host(index));
        index -= network.hostCount();
    }
    return {};
}

ScanAddresses addressesToScan(const ScanOptions &options)
{
    // Named networks replace the interface networks altogether: if every entry turns out invalid,
    // the scan is empty and does not fall back to the interfaces.
    if (options.networksToScan.isEmpty())
        return ScanAddresses(findIpv4Networks(findIpv4Addresses(options.interfaces), options.minNetmask));
    QList<Ipv4Network> networks;
    for (const QString &entry : options.networksToScan) {
        if (const auto network = Ipv4Network::parse(entry))
            networks.append(*network);
        else
            qCWarning(lcKoru).noquote() << QStringLiteral("'%1' is not a valid IPv4 network").arg(entry.left(100));
    }
    return ScanAddresses(networks);
}

QList<ScanChunk> chunkAddresses(quint64 count, int threads)
{
    QList<ScanChunk> chunks;
    // Without this return, parts would be 0 and the division below would fail.
    if (count == 0)
        return chunks;
    // With count 10 and 4 threads, size is (10 + 3) / 4 = 3, giving [0,3), [3,6), [6,9) and
    // [9,10). Rounding up can also leave fewer chunks than threads: count 5 with 4 threads has
    // size 2 and three chunks.
    const quint64 parts = std::min<quint64>(quint64(std::max(threads, 1)), count);
    const quint64 size = (count + parts - 1) / parts;
    for (quint64 begin = 0; begin < count; begin += size)
        chunks.append({begin, std::min(begin + size, count)});
    return chunks;
}

QCoro::Task<bool> checkIpAndPort(QHostAddress ip, quint16 port, Milliseconds timeLimit)
{
    // The socket is declared before done and open, so it is released after them. Its signals must
    // be disconnected before abort(), or a late one would reach lambdas that refer to destroyed
    // locals.
    auto closeLater = [](QTcpSocket *socket) {
        QObject::disconnect(socket, nullptr, nullptr, nullptr);
        socket->abort();
        socket->deleteLater(); // may be inside one of its own signals
    };
    std::unique_ptr<QTcpSocket, decltype(closeLater)> socket(new QTcpSocket, closeLater);
    // Through a proxy, the result would tell about the proxy's connection and not about this
    // address.
    socket->setProxy(QNetworkProxy::NoProxy);
    Wakeup done;
    bool open = false;
    QObject::connect(socket.get(), &QTcpSocket::connected, [&open, &done]() {
        open = true;
        done.wake();
    });
    QObject::connect(socket.get(), &QTcpSocket::errorOccurred, [&done]() { done.wake(); });
    // Connection, error and deadline all wake the same wait; only the connected signal sets open,
    // so the other two end as false.
    Deadline deadline(timeLimit, [&done]() { done.wake(); });
    socket->connectToHost(ip, port);
    co_await done;
    co_return open;
}

QCoro::Task<bool> isSonos(QString ip)
{
    try {
        Koru &speaker = Koru::forAddress(ip);
        const QList<Koru *> zones = co_await speaker.visibleZones();
        // Compares pointers, so the zone list must hold the very object that forAddress()
        // returned. A speaker that answers but is not among the visible zones counts as false.
        co_return zones.contains(&speaker);
    } catch (const std::exception &error) {
        qCDebug(lcKoru).noquote() << ip << "has the speaker port open but is no speaker:" << error.what();
    }
    co_return false;
}

namespace {

// State shared by the chunk coroutines of one scan. Each holds it through a shared_ptr, and
// running counts the chunks that have not ended yet.
struct ScanRun
{
    explicit ScanRun(ScanAddresses a) : addresses(std::move(a)) {}
    ScanAddresses addresses;
    PortCheck check;
    Milliseconds timeLimit{1000};
    bool multiHousehold = false;
    bool stop = false;
    QStringList found;
    int running = 0;
    Wakeup allDone;
};

QCoro::Task<> scanIpChunk(std::shared_ptr<ScanRun> run, ScanChunk chunk)
{
    // The stop flag is read only between addresses, so a probe already under way in another chunk
    // is finished and may still add its speaker.
    for (quint64 index = chunk.begin; index < chunk.end && !run->stop; ++index) {
        const QHostAddress address = run->addresses.at(index);
        bool open = false;
        // A throwing check counts as a closed port. If the exception left the coroutine, running
        // would not reach 0 and the scan would wait forever.
        try {
            open = co_await run->check(address, run->timeLimit);
        } catch (const std::exception &error) {
            qCDebug(lcKoru).noquote() << "Probe of" << address.toString() << "failed:" << error.what();
        }
        if (!open)
            continue;
        const QString ip = address.toString();
        const bool speaker = co_await isSonos(ip);
        if (!speaker)
            continue;
        qCDebug(lcKoru).noquote() << "Found a speaker at" << ip;
        run->found.append(ip);
        if (!run->multiHousehold) {
            run->stop = true;
            break;
        }
    }
    if (--run->running == 0)
        run->allDone.wake();
}

QCoro::Task<bool> checkSpeakerPort(QHostAddress ip, Milliseconds timeLimit)
{
    return checkIpAndPort(std::move(ip), Koru::defaultPort, timeLimit);
}

} // namespace

QCoro::Task<std::optional<QList<Koru *>>> scanNetwork(int threads, double timeoutSeconds, ScanOptions options)
{
    auto run = std::make_shared<ScanRun>(addressesToScan(options));
    if (run->addresses.count() == 0) {
        qCWarning(lcKoru) << "No IP addresses to scan";
        co_return std::nullopt;
    }
    run->check = options.checkIpAndPort ? options.checkIpAndPort : PortCheck(checkSpeakerPort);
    // Negative timeouts become 0; 1.5 seconds becomes 1500 ms.
    run->timeLimit = Milliseconds(qRound64(std::max(timeoutSeconds, 0.0) * 1000));
    run->multiHousehold = options.multiHousehold;
    const QList<ScanChunk> chunks = chunkAddresses(run->addresses.count(), threads);
    qCDebug(lcKoru) << "Probing" << run->addresses.count() << "addresses in" << chunks.size() << "chunks";
    // Set in full before the first chunk starts, because a chunk runs at the call until it first
    // suspends. Counting up inside the loop would let a chunk that ends at once report the whole
    // scan done.
    run->running = int(chunks.size());
    for (const ScanChunk &chunk : chunks)
        scanIpChunk(run, chunk); // runs on; the last chunk to end wakes us
    co_await run->allDone;

    if (run->found.isEmpty()) {
        qCDebug(lcKoru) << "No Sonos zones discovered";
        co_return std::nullopt;
    }
    QList<Koru *> result;
    for (const QString &ip : std::as_const(run->found)) {
        try {
            Koru &speaker = Koru::forAddress(ip);
            const QList<Koru *> zones = co_await speaker.visibleZones();
            // Speakers of one household name the same zones, so each zone is added once, in the
            // order first seen.
            for (Koru *zone : zones) {
                if (!result.contains(zone))
                    result.append(zone);
            }
        } catch (const std::exception &error) {
            qCWarning(lcKoru).noquote() << "Speaker" << ip << "found but not asked for its zones:" << error.what();
        }
        // Even with a single household wanted, found can hold several addresses from probes that
        // were in flight when the stop flag was set.
        if (!options.multiHousehold)
            break;
    }
    co_return result;
}

} // namespace koru
