/*
 * Probes and reads live audio streams and checks what they carry. readStream() passes each chunk
 * to a callback, which can feed an IcyReader; the audio and titles it gathers then suit
 * hasMp3Frame() and announced().
 */
#include "stream_checks.h"

#include <QDeadlineTimer>
#include <QRegularExpression>

namespace wavelorn::testing {

bool mountIsLive(DevService &service, const QUrl &url)
{
    HttpRequest request;
    request.url = url;
    request.timeLimit = std::chrono::seconds(5);
    // A live stream has no end, so the limit covers just the wait for the headers.
    request.timeLimitScope = HttpRequest::TimeLimitScope::UntilHeaders;
    std::unique_ptr<HttpStream> stream = service.client().open(request);
    try {
        blockOn(stream->waitForHeaders());
    } catch (const std::exception &) {
        return false;
    }
    const bool live = stream->status() == 200;
    stream->abort();
    return live;
}

bool readStream(DevService &service, const QUrl &url, const HttpHeaders &headers, HttpStream **opened,
                const std::function<bool(const QByteArray &)> &done)
{
    HttpRequest request;
    request.url = url;
    request.headers = headers;
    request.timeLimit = std::chrono::seconds(30);
    std::unique_ptr<HttpStream> stream = service.client().open(request);
    blockOn(stream->waitForHeaders());
    *opened = stream.get();
    // Checked between chunks only; it does not interrupt a read under way.
    const QDeadlineTimer deadline(30000);
    bool finished = false;
    while (!finished && !deadline.hasExpired()) {
        const QByteArray chunk = blockOn(stream->read());
        if (chunk.isEmpty())
            break;
        finished = done(chunk);
    }
    *opened = nullptr;
    stream->abort();
    return finished;
}

void IcyReader::feed(const QByteArray &bytes)
{
    m_pending += bytes;
    while (!m_pending.isEmpty()) {
        if (m_untilMeta > 0) {
            const int n = int(std::min<qsizetype>(m_untilMeta, m_pending.size()));
            // Tested before appending, so the last piece may take the audio past 64 KiB. Later
            // audio is still counted and removed to keep the metadata position right.
            if (audio.size() < 65536)
                audio += m_pending.left(n);
            m_pending.remove(0, n);
            m_untilMeta -= n;
            continue;
        }
        // The length byte counts units of 16: 2 means a 32-byte block, 0 an empty one. Unsigned,
        // because a plain char may turn values above 127 negative.
        const int length = static_cast<unsigned char>(m_pending.at(0)) * 16;
        // A block split between feeds stays pending, length byte included, until it is whole.
        if (m_pending.size() < length + 1)
            return;
        const QString block = QString::fromUtf8(m_pending.mid(1, length));
        // The lazy match ends at the first quote followed by a semicolon, so the apostrophe in
        // "Don't Stop" is kept.
        static const QRegularExpression title(QStringLiteral("StreamTitle='(.*?)';"));
        if (const auto m = title.match(block); m.hasMatch())
            titles << m.captured(1);
        m_pending.remove(0, length + 1);
        m_untilMeta = m_metaint;
    }
}

QSet<QString> announced(const QStringList &titles)
{
    QSet<QString> out;
    for (const QString &t : titles)
        if (!t.isEmpty() && t != QLatin1String("Unknown - Unknown"))
            out.insert(t);
    return out;
}

bool hasMp3Frame(const QByteArray &audio, int bitrateIndex)
{
    for (qsizetype i = 0; i + 2 < audio.size(); ++i) {
        const auto b = [&](qsizetype k) { return static_cast<unsigned char>(audio.at(i + k)); };
        // The mask ignores the lowest bit, which tells whether a checksum follows, so FF FA and FF
        // FB both match. In FF FB 90 the third byte's upper half gives index 9.
        if (b(0) == 0xFF && (b(1) & 0xFE) == 0xFA && (b(2) >> 4) == bitrateIndex)
            return true;
    }
    return false;
}

} // namespace wavelorn::testing
