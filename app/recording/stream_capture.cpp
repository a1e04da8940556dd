/*
 * Received bytes run from feed through the ICY demuxer, if there is one, into a batch and then
 * writeOut; without a demuxer they go to writeOut directly. There Ogg data is split into pages,
 * and other data goes straight on to writeCounted. Titles from metadata or from chain headers
 * decide when beginFile starts the next file. A sink failure sets m_failed, which stops all later
 * writing.
 */
#include "recording/stream_capture.h"

#include "recording/ogg_chain_tags.h"

namespace wavelorn {

StreamCapture::StreamCapture(CaptureSink &sink, std::optional<qint64> metaint, bool ogg) : m_sink(sink), m_ogg(ogg)
{
    if (metaint)
        m_demuxer.emplace(*metaint);
    m_batch.reserve(batchSize);
}

bool StreamCapture::feed(QByteArrayView chunk)
{
    if (m_failed)
        return false;
    if (!m_demuxer)
        return writeOut(chunk);
    // The callbacks return nothing, so a failure inside them reaches the caller through m_failed.
    m_demuxer->feed(
        chunk, [this](QByteArrayView audio) { onAudio(audio); },
        [this](QByteArrayView block) {
            if (m_failed)
                return;
            if (std::optional<QString> title = parseIcyTitle(block))
                onTitle(*title);
        });
    return !m_failed;
}

bool StreamCapture::finish()
{
    if (!flush())
        return false;
    m_awaitingChain = false;
    m_chainHeaders.clear();
    return true;
}

void StreamCapture::onAudio(QByteArrayView audio)
{
    while (!audio.isEmpty() && !m_failed) {
        // A run as large as a batch needs no batching.
        if (m_batch.isEmpty() && audio.size() >= batchSize) {
            writeOut(audio);
            return;
        }
        // With 8000 bytes batched and 500 arriving, 192 complete the batch and are flushed; the
        // other 308 start the next one.
        const qsizetype take = std::min(batchSize - m_batch.size(), audio.size());
        m_batch.append(audio.data(), take);
        audio = audio.sliced(take);
        if (m_batch.size() == batchSize)
            flush();
    }
}

void StreamCapture::onTitle(const QString &title)
{
    // A cut still waiting counts as the current title, so a repeated announcement changes nothing.
    if (title == (m_pendingTitle ? *m_pendingTitle : m_title))
        return;
    // The batched audio came before this title and belongs to the previous file.
    if (!flush())
        return;
    if (m_ogg) {
        // Cut at the next page boundary; a title back to the open file's cancels the cut.
        if (title == m_title)
            m_pendingTitle.reset();
        else
            m_pendingTitle = title;
        return;
    }
    // Only the name changes; writeCounted opens the file under it when the first bytes come.
    if (!m_fileOpen) {
        m_title = title;
        return;
    }
    beginFile(title, {});
}

bool StreamCapture::flush()
{
    if (m_failed)
        return false;
    if (m_batch.isEmpty())
        return true;
    const bool written = writeOut(m_batch);
    m_batch.resize(0); // keeps the capacity
    return written;
}

bool StreamCapture::writeOut(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return true;
    // The content is examined once, on the first bytes to be written.
    if (!m_started) {
        m_started = true;
        if (!m_ogg && bytes.size() > 3 && bytes.startsWith("OggS"))
            m_ogg = true;
    }
    if (!m_ogg)
        return writeCounted(bytes);
    const QList<OggPageSplitter::Page> pages = m_splitter.add(bytes);
    for (const OggPageSplitter::Page &page : pages) {
        if (!writePage(page))
            return false;
    }
    return true;
}

bool StreamCapture::writePage(const OggPageSplitter::Page &page)
{
    if (!m_demuxer) {
        // Without ICY metadata a new chain is the next track: its file begins with its own
        // header pages, and its title is in them.
        if (page.startsNewChain) {
            m_awaitingChain = true;
            m_chainHeaders.clear();
        }
        if (m_awaitingChain) {
            if (!page.headersComplete) {
                m_chainHeaders += page.bytes;
                return true;
            }
            m_awaitingChain = false;
            const QByteArray headers = std::exchange(m_chainHeaders, QByteArray());
            if (!beginFile(OggChainTags::fromHeaderPages(headers).displayTitle(), headers))
                return false;
            // These headers are new stream bytes and count, unlike the repeated ones handed over
            // for a title cut below.
            m_totalBytes += headers.size();
        }
    }
    // Header pages are never separated: the cut waits until they are complete, and the new file
    // then gets a copy of them.
    if (m_pendingTitle && page.headersComplete) {
        const QString title = *std::exchange(m_pendingTitle, std::nullopt);
        if (!beginFile(title, m_fileOpen ? QByteArrayView(page.headers) : QByteArrayView()))
            return false;
    }
    return writeCounted(page.bytes);
}

bool StreamCapture::writeCounted(QByteArrayView bytes)
{
    // Files open on the first bytes, so a stream without audio leaves no file.
    if (!m_fileOpen && !beginFile(m_title, {}))
        return false;
    if (!m_sink.write(bytes))
        return fail();
    m_totalBytes += bytes.size();
    return true;
}

bool StreamCapture::beginFile(const QString &title, QByteArrayView headers)
{
    if (!m_sink.beginFile(title, headers, m_ogg))
        return fail();
    m_fileOpen = true;
    m_title = title;
    return true;
}

bool StreamCapture::fail()
{
    m_failed = true;
    return false;
}

} // namespace wavelorn
