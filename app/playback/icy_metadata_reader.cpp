/*
 * Requests a stream with ICY metadata switched on, feeds the body through IcyDemuxer and emits the
 * titles found in the metadata blocks. titleStream() starts run() as a coroutine whose frame owns
 * the stream, while m_stream is a borrowed pointer that lets close() abort it. The generation
 * ticket ties the two together: close() makes it stale, and run() checks it after each wait and
 * each emitted title before going on.
 */
#include "playback/icy_metadata_reader.h"

#include "api/http_client.h"
#include "core/errors.h"
#include "core/logging.h"
#include "playback/icy_parser.h"

namespace wavelorn {

IcyMetadataReader::IcyMetadataReader(std::unique_ptr<HttpClient> client, QObject *parent)
    : QObject(parent), m_client(std::move(client))
{
}

IcyMetadataReader::~IcyMetadataReader()
{
    close();
}

void IcyMetadataReader::titleStream(const QUrl &url)
{
    close();
    run(url, m_generation.start());
}

void IcyMetadataReader::close()
{
    // The read in progress wakes up superseded and ends without a word.
    m_generation.bump();
    // The generation was bumped first, so a read woken by abort() already finds its ticket stale
    // and does not report the abort as a broken connection.
    if (HttpStream *stream = std::exchange(m_stream, nullptr)) {
        stream->abort();
        m_client->close();
    }
}

// m_stream is cleared before the signal, so a subscriber to ended() sees isActive() false and can
// call titleStream() from its handler. Callers return right after this without touching members,
// since a new read may have begun by then.
void IcyMetadataReader::finish()
{
    m_stream = nullptr;
    m_client->close();
    Q_EMIT ended();
}

QCoro::Task<> IcyMetadataReader::run(QUrl url, GenerationCounter::Ticket ticket)
{
    HttpRequest request;
    request.url = url;
    request.headers.set("Icy-MetaData", "1");
    std::unique_ptr<HttpStream> stream = m_client->open(request);
    m_stream = stream.get();

    std::exception_ptr failure;
    try {
        co_await stream->waitForHeaders();
    } catch (...) {
        failure = std::current_exception();
    }
    // A superseded read leaves m_stream alone, because it may already point to a newer read's
    // stream. Its own stream is freed with the coroutine frame.
    if (ticket.superseded())
        co_return;

    std::optional<qint64> metaint;
    if (!failure) {
        const std::optional<QByteArray> header = stream->headers().value("icy-metaint");
        if (!header) {
            qCInfo(lcPlayback).noquote() << "IcyMetadataReader: server does not support ICY metadata";
            stream.reset();
            finish();
            co_return;
        }
        metaint = parseIcyMetaint(*header);
        if (!metaint)
            failure = std::make_exception_ptr(
                FormatError(QStringLiteral("bad icy-metaint value \"%1\"").arg(QString::fromLatin1(*header))));
    }
    if (failure) {
        qCInfo(lcPlayback).noquote() << "IcyMetadataReader: connect error:" << errorText(failure);
        stream.reset();
        finish();
        co_return;
    }

    // metaint has a value here: a missing header returned above, and an unusable one became a
    // failure.
    IcyDemuxer demuxer(*metaint);
    std::optional<QString> lastTitle;
    QList<QString> titles;
    while (true) {
        QByteArray chunk;
        try {
            chunk = co_await stream->read();
        } catch (...) {
            failure = std::current_exception();
        }
        if (ticket.superseded())
            co_return;
        if (failure)
            qCInfo(lcPlayback).noquote() << "IcyMetadataReader: stream error:" << errorText(failure);
        // An empty chunk is the end of the body and ends the reader just as a read error does.
        if (failure || chunk.isEmpty()) {
            stream.reset();
            finish();
            co_return;
        }

        // Titles go out after the chunk is demultiplexed: a subscriber may close the reader.
        titles.clear();
        demuxer.feed(
            chunk, [](QByteArrayView) {},
            [&titles](QByteArrayView block) {
                if (std::optional<QString> title = parseIcyTitle(block))
                    titles.append(std::move(*title));
            });
        // lastTitle lives across chunks, so blocks carrying A, A, B send A and B even when they
        // arrive in separate chunks. It starts unset rather than empty, so a first title that is
        // empty is still sent.
        for (const QString &title : std::as_const(titles)) {
            if (title == lastTitle)
                continue;
            lastTitle = title;
            Q_EMIT titleReceived(title);
            if (ticket.superseded())
                co_return;
        }
    }
}

} // namespace wavelorn
