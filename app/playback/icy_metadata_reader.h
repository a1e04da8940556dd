#pragma once

#include "core/generation.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QUrl>

#include <memory>
#include <optional>

namespace wavelorn {

class HttpClient;
class HttpStream;

// Reads the stream titles of a live station over a connection of its own, for when a speaker
// fetches the audio itself and the app never sees the stream's in-band titles. Only the ICY
// metadata is used; the audio bytes are counted and dropped.
//
// Usage: connect to titleReceived (and ended), call titleStream(url); close() when done. The
// reader never reconnects: a server without ICY metadata, a bad "icy-metaint", a broken
// connection or the end of the body all end it with ended() and a log line.
class IcyMetadataReader : public QObject
{
    Q_OBJECT
public:
    // The client is this reader's own: close() shuts its connections down.
    explicit IcyMetadataReader(std::unique_ptr<HttpClient> client, QObject *parent = nullptr);
    ~IcyMetadataReader() override;

    // Closes any previous connection and starts reading the titles of url (not waited for).
    void titleStream(const QUrl &url);
    // Ends the connection. Nothing is emitted afterwards, not even ended(). Safe to call twice.
    void close();
    // A connection is being made or read.
    bool isActive() const { return m_stream != nullptr; }

Q_SIGNALS:
    // A new title, in stream order; a title equal to the one before is not sent again. It may be
    // empty (the station announced no title): subscribers that show titles skip those.
    void titleReceived(const QString &title);
    // The connection ended by itself (see above); not sent after close().
    void ended();

private:
    QCoro::Task<> run(QUrl url, GenerationCounter::Ticket ticket);
    void finish();

    std::unique_ptr<HttpClient> m_client;
    GenerationCounter m_generation;
    HttpStream *m_stream = nullptr; // owned by the running read
};

} // namespace wavelorn
