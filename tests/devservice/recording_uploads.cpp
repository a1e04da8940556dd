/*
 * Builds multipart upload requests by hand and exchanges them with a local server over a raw
 * socket, so a test decides exactly which bytes go out and when. A test sends the head from
 * uploadHead(), then a body whole or in chunks, and may read the answer at any point in between.
 * Received bytes gather in m_pending through fill(); read() takes one response off its front and
 * leaves the rest for the next call.
 */
#include "recording_uploads.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cerrno>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace wavelorn::testing {

namespace {

// Only a safety net, so that a service that never answers fails the test instead of hanging it.
constexpr int kSocketTimeoutSeconds = 30;

} // namespace

// Names, filenames and content go in as they are, with no escaping, so none of them may hold the
// boundary, and the quoted ones no quote or line break.
QByteArray multipartBody(const QList<FormPart> &parts, bool closed, const QByteArray &boundary)
{
    QByteArray body;
    for (const FormPart &part : parts) {
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + part.name + '"';
        // An unset filename leaves the attribute out; an empty one is still written, as
        // filename="".
        if (part.filename)
            body += "; filename=\"" + *part.filename + '"';
        body += "\r\n";
        if (!part.contentType.isEmpty())
            body += "Content-Type: " + part.contentType + "\r\n";
        body += "\r\n" + part.content + "\r\n";
    }
    if (closed)
        body += "--" + boundary + "--\r\n";
    return body;
}

QByteArray multipartType(const QByteArray &boundary)
{
    return "multipart/form-data; boundary=" + boundary;
}

QByteArray recordingBody(const QByteArray &metadataJson, const QByteArray &audio, const QByteArray &filename)
{
    return multipartBody({FormPart{"metadata", std::nullopt, "application/json", metadataJson},
                          FormPart{"audio", filename, "application/octet-stream", audio}});
}

// Also empty when the run takes over 60 seconds or its file cannot be opened. The file goes with
// the temporary folder on return, so its bytes are read into memory first.
QByteArray generatedMp3(int buffers)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tone.mp3"));
    QProcess gst;
    gst.start(QStringLiteral("gst-launch-1.0"),
              {QStringLiteral("-q"), QStringLiteral("audiotestsrc"), QStringLiteral("num-buffers=%1").arg(buffers),
               QStringLiteral("!"), QStringLiteral("audioconvert"), QStringLiteral("!"), QStringLiteral("lamemp3enc"),
               QStringLiteral("!"), QStringLiteral("filesink"), QStringLiteral("location=") + path});
    if (!gst.waitForFinished(60000) || gst.exitCode() != 0)
        return {};
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

RawConnection::RawConnection(int port)
{
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    timeval timeout{kSocketTimeoutSeconds, 0};
    ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
    ::setsockopt(m_fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof(timeout));
    if (::connect(m_fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) != 0) {
        ::close(m_fd);
        // From here on -1 means no connection: isOpen(), send(), fill() and the destructor all
        // test for it.
        m_fd = -1;
    }
}

RawConnection::~RawConnection()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool RawConnection::send(const QByteArray &bytes)
{
    qsizetype at = 0;
    while (m_fd >= 0 && at < bytes.size()) {
        // One call may take only part of the bytes, hence the loop. Without MSG_NOSIGNAL, writing
        // to a closed connection would raise SIGPIPE and end the test process.
        const ssize_t sent = ::send(m_fd, bytes.constData() + at, std::size_t(bytes.size() - at), MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        at += sent;
    }
    return m_fd >= 0;
}

bool RawConnection::sendChunked(const QByteArray &bytes, bool last)
{
    constexpr qsizetype kChunk = 64 * 1024;
    for (qsizetype at = 0; at < bytes.size(); at += kChunk) {
        const QByteArray chunk = bytes.mid(at, kChunk);
        if (!send(QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n"))
            return false;
    }
    return !last || send("0\r\n\r\n");
}

bool RawConnection::fill()
{
    char buffer[16 * 1024];
    // An orderly close makes recv return 0 without setting errno, so an old value must be cleared
    // for closedByPeer() to judge by.
    errno = 0;
    const ssize_t got = m_fd >= 0 ? ::recv(m_fd, buffer, sizeof(buffer), 0) : -1;
    if (got <= 0)
        return false;
    m_pending.append(buffer, got);
    return true;
}

RawResponse RawConnection::read()
{
    RawResponse response;
    qsizetype headEnd = m_pending.indexOf("\r\n\r\n");
    while (headEnd < 0) {
        if (!fill())
            return response;
        headEnd = m_pending.indexOf("\r\n\r\n");
    }
    response.head = m_pending.left(headEnd);
    m_pending.remove(0, headEnd + 4);
    // Splitting at the line feed leaves a carriage return on the lines, which trimmed() drops from
    // the length. From "HTTP/1.1 200 OK" the second word gives 200.
    const QList<QByteArray> lines = response.head.split('\n');
    response.status = lines.value(0).split(' ').value(1).toInt();
    qsizetype length = -1;
    for (const QByteArray &line : lines)
        if (line.toLower().startsWith("content-length:"))
            length = line.mid(15).trimmed().toLongLong();
    // With 100 bytes declared and 40 pending, this reads until 100 are there. A close or timeout
    // before that ends the loop too, and the body is then shorter than declared.
    while (length < 0 ? fill() : m_pending.size() < length && fill()) {
    }
    response.body = length < 0 ? m_pending : m_pending.left(length);
    m_pending.remove(0, response.body.size());
    return response;
}

bool RawConnection::closedByPeer()
{
    while (fill()) {
    }
    // A receive timeout reports EAGAIN or EWOULDBLOCK; an orderly close leaves 0 and a reset sets
    // another error, so both count as closed.
    return errno != EAGAIN && errno != EWOULDBLOCK;
}

// The length is only declared here, so a test can announce more than it sends. The closing blank
// line ends the headers, and body bytes may follow directly.
QByteArray uploadHead(const QString &id, const QByteArray &token, qint64 length, const QByteArray &contentType)
{
    QByteArray head = "PUT /api/recordings/" + id.toLatin1() + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    if (!token.isEmpty())
        head += "Authorization: Bearer " + token + "\r\n";
    head += "Content-Type: " + contentType + "\r\n";
    head += length < 0 ? QByteArray("Transfer-Encoding: chunked\r\n") : "Content-Length: " + QByteArray::number(length) + "\r\n";
    return head + "\r\n";
}

} // namespace wavelorn::testing
