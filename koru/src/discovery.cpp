/*
 * Finds a speaker by sending an SSDP search from one UDP socket per local address and waiting for
 * the first fitting answer or the time limit. Both events wake the same Wakeup, and whether a
 * winner was recorded tells them apart. The sockets are closed before the winner is asked for its
 * visible zones. Failures on the way are logged or dropped, and the caller gets an empty optional.
 */
#include "discovery.h"

#include "exceptions.h"
#include "koru.h"
#include "koru_logging.h"
#include "wakeup.h"
#include "zone_group_state.h"

#include <QNetworkDatagram>
#include <QNetworkProxy>
#include <QNetworkInterface>
#include <QUdpSocket>
#include <QVariant>

#include <memory>
#include <vector>

namespace koru {

namespace {

// The readyRead handlers hold references to locals of the discover coroutine, so they are
// disconnected first and can't run during the delayed deletion.
struct SocketDeleter
{
    void operator()(QUdpSocket *socket) const
    {
        QObject::disconnect(socket, nullptr, nullptr, nullptr);
        socket->close();
        socket->deleteLater(); // may be inside this socket's own readyRead
    }
};
using SocketPtr = std::unique_ptr<QUdpSocket, SocketDeleter>;

// Sends from the interface that owns the address rather than the default multicast route.
void useInterfaceOf(QUdpSocket &socket, const QHostAddress &address)
{
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &interface : interfaces) {
        for (const QNetworkAddressEntry &entry : interface.addressEntries()) {
            if (entry.ip() == address) {
                socket.setMulticastInterface(interface);
                return;
            }
        }
    }
}

// Gives null when the address can't be bound, which costs the search that address only. Binding
// comes before the options because Qt applies multicast settings to a bound socket.
SocketPtr bindSocket(const QHostAddress &address)
{
    SocketPtr socket(new QUdpSocket);
    socket->setProxy(QNetworkProxy::NoProxy);
    if (!socket->bind(address, 0)) {
        qCWarning(lcKoru).noquote() << "Cannot bind a discovery socket to" << address.toString() << ":"
                                    << socket->errorString();
        return nullptr;
    }
    socket->setSocketOption(QAbstractSocket::MulticastLoopbackOption, 0);
    socket->setSocketOption(QAbstractSocket::MulticastTtlOption, 4);
    useInterfaceOf(*socket, address);
    return socket;
}

} // namespace

QByteArray ssdpSearchRequest()
{
    // MX asks devices to answer within one second, well inside the default limit of 5000 ms.
    return QByteArrayLiteral("M-SEARCH * HTTP/1.1\n"
                             "HOST: 239.255.255.250:1900\n"
                             "MAN: \"ssdp:discover\"\n"
                             "MX: 1\n"
                             "ST: urn:schemas-upnp-org:device:ZonePlayer:1\n"
                             "\n");
}

QCoro::Task<std::optional<QList<Koru *>>> discover(DiscoverOptions options)
{
    const QList<QHostAddress> addresses = findIpv4Addresses(options.interfaces);
    if (addresses.isEmpty()) {
        qCWarning(lcKoru) << "No interfaces available for discovery";
        co_return std::nullopt;
    }

    std::vector<SocketPtr> sockets;
    for (const QHostAddress &address : addresses) {
        if (SocketPtr socket = bindSocket(address))
            sockets.push_back(std::move(socket));
    }
    if (sockets.empty())
        co_return std::nullopt;

    const QByteArray request = ssdpSearchRequest();
    // UDP may lose datagrams, so the search is repeated. A socket that fails to send is dropped at
    // once, and it takes no part in later rounds or in the listening.
    for (int round = 0; round < 3; ++round) {
        for (auto it = sockets.begin(); it != sockets.end();) {
            if ((*it)->writeDatagram(request, options.destination, options.destinationPort) != request.size()) {
                qCWarning(lcKoru).noquote() << "Discovery search from" << (*it)->localAddress().toString()
                                            << "failed:" << (*it)->errorString();
                it = sockets.erase(it);
            } else {
                ++it;
            }
        }
    }
    if (sockets.empty())
        co_return std::nullopt;

    Wakeup done;
    std::optional<QHostAddress> winner;
    for (const SocketPtr &socket : sockets) {
        QUdpSocket *raw = socket.get();
        // Connecting after the sends loses nothing: control doesn't return to the event loop
        // before the co_await below, and answers that arrive earlier wait in the socket.
        QObject::connect(raw, &QUdpSocket::readyRead, raw, [raw, &winner, &done]() {
            // The winner check keeps the first answer: once one is recorded, datagrams on this or
            // another socket no longer replace it.
            while (raw->hasPendingDatagrams() && !winner) {
                const QNetworkDatagram datagram = raw->receiveDatagram();
                if (datagram.data().contains("Sonos")) {
                    winner = datagram.senderAddress();
                    done.wake();
                    return;
                }
                qCDebug(lcKoru).noquote() << "Discovery answer without Sonos from"
                                          << datagram.senderAddress().toString() << "ignored";
            }
        });
    }
    Deadline deadline(options.timeLimit, [&done]() { done.wake(); });
    co_await done;
    deadline.cancel();
    // From here on no handler can touch winner or done, and the zone query below runs without open
    // search sockets.
    sockets.clear();

    if (!winner) {
        qCDebug(lcKoru) << "No speaker answered the discovery search";
        co_return std::nullopt;
    }
    bool isIpv4 = false;
    const QString ip = QHostAddress(winner->toIPv4Address(&isIpv4)).toString();
    if (!isIpv4)
        co_return std::nullopt;
    try {
        Koru &speaker = Koru::forAddress(ip);
        QList<Koru *> zones = co_await speaker.visibleZones();
        co_return zones;
    } catch (const std::exception &error) {
        qCWarning(lcKoru).noquote() << "Speaker" << ip << "answered the search but not its zones:" << error.what();
    }
    co_return std::nullopt;
}

} // namespace koru
