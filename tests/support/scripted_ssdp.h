#pragma once

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QUdpSocket>

#include <memory>
#include <vector>

namespace wavelorn::testing {

// Stands in for the devices of a network answering an SSDP search. Listens on a loopback
// address (multicast does not reach loopback here, so discovery is pointed at it directly),
// records every datagram byte for byte, and answers the first search with the scripted
// answers, in order, each sent from its own address so that it looks like another device.
class ScriptedSsdp : public QObject
{
    Q_OBJECT
public:
    explicit ScriptedSsdp(QObject *parent = nullptr);
    ~ScriptedSsdp() override;

    // Port 0 picks a free port.
    bool listen(const QHostAddress &address, quint16 port = 0);
    QHostAddress address() const { return m_socket.localAddress(); }
    quint16 port() const { return m_socket.localPort(); }

    // Sent to the searcher from `from` (a loopback address) when the first search arrives.
    bool addAnswer(const QHostAddress &from, const QByteArray &text);

    const QList<QByteArray> &requests() const { return m_requests; }

    // What a Sonos zone player answers.
    static QByteArray sonosAnswer(const QString &ip);
    // What some other UPnP device answers.
    static QByteArray otherAnswer(const QString &ip);

private:
    void onReadyRead();

    struct Answer
    {
        std::unique_ptr<QUdpSocket> socket;
        QByteArray text;
    };
    QUdpSocket m_socket;
    std::vector<Answer> m_answers;
    QList<QByteArray> m_requests;
    bool m_answered = false;
};

} // namespace wavelorn::testing
