/*
 * Answers an SSDP search over plain UDP, with one bound socket per scripted answer so that each
 * reply comes from its own address. addAnswer queues the answers, and the first datagram read from
 * the listening socket, whatever it holds, sends them all back to its sender. Answers must be
 * queued before that datagram is read; later ones are never sent.
 */
#include "scripted_ssdp.h"

#include <QNetworkDatagram>

namespace wavelorn::testing {

ScriptedSsdp::ScriptedSsdp(QObject *parent) : QObject(parent)
{
    connect(&m_socket, &QUdpSocket::readyRead, this, &ScriptedSsdp::onReadyRead);
}

ScriptedSsdp::~ScriptedSsdp() = default;

bool ScriptedSsdp::listen(const QHostAddress &address, quint16 port)
{
    return m_socket.bind(address, port);
}

bool ScriptedSsdp::addAnswer(const QHostAddress &from, const QByteArray &text)
{
    auto socket = std::make_unique<QUdpSocket>();
    // Port 0 takes a free port; a failed bind leaves the queue unchanged.
    if (!socket->bind(from, 0))
        return false;
    m_answers.push_back({std::move(socket), text});
    return true;
}

void ScriptedSsdp::onReadyRead()
{
    // Read until empty, because readyRead is not emitted again while a datagram stays unread.
    while (m_socket.hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_socket.receiveDatagram();
        m_requests.append(datagram.data());
        if (m_answered)
            continue;
        m_answered = true;
        for (const Answer &answer : m_answers)
            answer.socket->writeDatagram(answer.text, datagram.senderAddress(), quint16(datagram.senderPort()));
    }
}

QByteArray ScriptedSsdp::sonosAnswer(const QString &ip)
{
    return "HTTP/1.1 200 OK\r\n"
           "CACHE-CONTROL: max-age = 1800\r\n"
           "EXT:\r\n"
           "LOCATION: http://"
           + ip.toUtf8()
           + ":1400/xml/device_description.xml\r\n"
             "SERVER: Linux UPnP/1.0 Sonos/83.1-61210 (ZPS33)\r\n"
             "ST: urn:schemas-upnp-org:device:ZonePlayer:1\r\n"
             "USN: uuid:RINCON_000E58A0000201400::urn:schemas-upnp-org:device:ZonePlayer:1\r\n"
             "\r\n";
}

// Carries the same ST as sonosAnswer, so a searcher needs other fields to tell them apart.
QByteArray ScriptedSsdp::otherAnswer(const QString &ip)
{
    return "HTTP/1.1 200 OK\r\n"
           "CACHE-CONTROL: max-age = 1800\r\n"
           "LOCATION: http://"
           + ip.toUtf8()
           + ":49152/description.xml\r\n"
             "SERVER: Linux/5.10 UPnP/1.0 MiniUPnPd/2.2\r\n"
             "ST: urn:schemas-upnp-org:device:ZonePlayer:1\r\n"
             "\r\n";
}

} // namespace wavelorn::testing
