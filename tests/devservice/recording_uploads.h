#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace wavelorn::testing {

// One part of a multipart/form-data body (RFC 7578).
struct FormPart
{
    QByteArray name;
    std::optional<QByteArray> filename;
    QByteArray contentType;
    QByteArray content;
};

inline const QByteArray kTestBoundary = "wavelorn-test-7f3a9c";

// The body, built by hand; without the closing boundary when `closed` is false.
QByteArray multipartBody(const QList<FormPart> &parts, bool closed = true, const QByteArray &boundary = kTestBoundary);
QByteArray multipartType(const QByteArray &boundary = kTestBoundary);
// A "metadata" part with the JSON and an "audio" file part with the bytes.
QByteArray recordingBody(const QByteArray &metadataJson, const QByteArray &audio, const QByteArray &filename = "take.mp3");

// A short MP3 made by GStreamer (a sine tone); empty when gst-launch-1.0 failed.
QByteArray generatedMp3(int buffers);

struct RawResponse
{
    int status = 0;
    QByteArray head;
    QByteArray body;
};

// HTTP/1.1 over a plain socket to 127.0.0.1, for what a full client hides: a body held open, a
// declared length never sent, a chunked body, a refusal read while the body is still going out.
class RawConnection
{
public:
    explicit RawConnection(int port);
    ~RawConnection();
    RawConnection(const RawConnection &) = delete;
    RawConnection &operator=(const RawConnection &) = delete;

    bool isOpen() const { return m_fd >= 0; }
    // False once the service has closed its end.
    bool send(const QByteArray &bytes);
    // Sends the bytes as chunks of a chunked body, then its last chunk when `last` is set; stops
    // (false) when the service has closed its end.
    bool sendChunked(const QByteArray &bytes, bool last);
    // Reads one response: status line, headers and a body of its Content-Length (or up to the
    // close). Status 0 when none came.
    RawResponse read();
    // Reads whatever is left; whether the service then closed the connection (rather than
    // leaving it open until the socket timeout).
    bool closedByPeer();

private:
    bool fill();

    int m_fd = -1;
    QByteArray m_pending;
};

// The head of a PUT of a recording: with a Content-Length, or chunked when length is negative.
QByteArray uploadHead(const QString &id, const QByteArray &token, qint64 length, const QByteArray &contentType = multipartType());

} // namespace wavelorn::testing
