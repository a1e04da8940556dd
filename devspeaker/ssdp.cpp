/*
 * Binds two UDP sockets, one on the speaker's own address and one on the SSDP group, and feeds
 * both into the same handler. start() has to succeed before anything is answered: a failed unicast
 * bind ends it, while a multicast problem is only written into the state string. Each datagram
 * goes through searchTarget(), and one that yields a target gets an answer built from the
 * identity.
 */
#include "ssdp.h"

#include "log.h"

#include <QNetworkDatagram>
#include <QNetworkInterface>

namespace wavelorn::devspeaker {

namespace {

const QHostAddress ssdpGroup(QStringLiteral("239.255.255.250"));

// The interface whose network holds the address (lo for all of 127/8).
std::optional<QNetworkInterface> interfaceWith(const QHostAddress &address)
{
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &interface : interfaces)
        for (const QNetworkAddressEntry &entry : interface.addressEntries())
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol
                && address.isInSubnet(entry.ip(), entry.prefixLength()))
                return interface;
    return std::nullopt;
}

} // namespace

SsdpResponder::SsdpResponder(Identity identity, QObject *parent) : QObject(parent), m_identity(std::move(identity))
{
    connect(&m_unicast, &QUdpSocket::readyRead, this, [this]() { onReadyRead(&m_unicast); });
    connect(&m_multicast, &QUdpSocket::readyRead, this, [this]() { onReadyRead(&m_multicast); });
}

bool SsdpResponder::start(quint16 port, bool multicast, QString &error)
{
    const QHostAddress address(m_identity.address);
    // Replies to both kinds of search leave through this socket, so without it there is nothing to
    // run.
    if (!m_unicast.bind(address, port)) {
        error = QStringLiteral("cannot bind SSDP on %1:%2: %3").arg(m_identity.address).arg(port).arg(m_unicast.errorString());
        return false;
    }
    const auto interface = interfaceWith(address);
    if (!multicast) {
        m_multicastState = QStringLiteral("multicast off (--no-multicast)");
    } else if (!interface) {
        m_multicastState = QStringLiteral("multicast off (no interface holds %1)").arg(m_identity.address);
    } else if (!m_multicast.bind(ssdpGroup, 1900, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint)) {
        m_multicastState = QStringLiteral("multicast off (%1)").arg(m_multicast.errorString());
    } else if (!m_multicast.joinMulticastGroup(ssdpGroup, *interface)) {
        m_multicastState = QStringLiteral("multicast off (cannot join on %1: %2)")
                               .arg(interface->name(), m_multicast.errorString());
        // The bind has already succeeded here, so the socket would otherwise stay open on port
        // 1900. The state text is built first because close() resets the error string.
        m_multicast.close();
    } else {
        m_multicastState = QStringLiteral("multicast 239.255.255.250:1900 on %1").arg(interface->name());
    }
    return true;
}

void SsdpResponder::onReadyRead(QUdpSocket *socket)
{
    // readyRead is not emitted again while a datagram is left unread, so one signal drains the
    // whole queue.
    while (socket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = socket->receiveDatagram(8192);
        const auto target = searchTarget(datagram.data(), m_identity);
        if (!target)
            continue;
        // Always from the unicast socket: the searcher takes the sender's address for the speaker's.
        const QByteArray answer = searchAnswer(m_identity, *target);
        m_unicast.writeDatagram(answer, datagram.senderAddress(), quint16(datagram.senderPort()));
        logLine(QStringLiteral("SSDP search for %1 from %2:%3 answered")
                    .arg(QString::fromUtf8(*target), datagram.senderAddress().toString())
                    .arg(datagram.senderPort()));
    }
}

} // namespace wavelorn::devspeaker
