#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

namespace wavelorn {

// Cuts an Ogg byte stream, arriving in chunks of any size, into whole pages, and keeps the header
// pages of the current chain (from a first-of-stream page up to the first page with a positive
// granule position), which a file cut from the middle of the stream must start with.
//
// Only the capture pattern, the flags, the granule position and the segment table are read: no
// checksum. Bytes that are no page are skipped. A stream that starts a new chain (a first-of-stream
// page after the headers were complete, as a station that announces titles as chains does) starts
// a new header capture.
class OggPageSplitter
{
public:
    struct Page
    {
        QByteArray bytes;
        // The first page of a chain that follows another one.
        bool startsNewChain = false;
        // The splitter's header state right after this page: a chunk may hold the end of one
        // chain and the headers of the next, so the state after the whole chunk is not the
        // state at each of its pages.
        bool headersComplete = false;
        QByteArray headers;
    };

    // The complete pages the chunk finishes, in stream order.
    QList<Page> add(QByteArrayView chunk);

    bool headersComplete() const { return m_headersComplete; }
    // The current chain's header pages once complete; empty before, and when the stream was
    // joined after its first page.
    QByteArray headerBytes() const { return m_headersComplete ? m_headers : QByteArray(); }
    // Bytes held back for the next chunk (a partial page, or up to three bytes that may begin
    // one). Each page is copied once: out of the chunk, or into this buffer when cut.
    qsizetype pendingBytes() const { return m_input.size(); }

    // The largest page the format allows: 27 + 255 segments of 255 bytes.
    static constexpr qsizetype maximumPageSize = 27 + 255 + 255 * 255;
    static constexpr qsizetype maximumHeaderSize = 4 * 1024 * 1024;

private:
    // Completes the page held from earlier chunks with the bytes it lacks, taken from the front
    // of chunk; false while it is still incomplete (chunk is then used up).
    bool completeHeldPage(QByteArrayView &chunk, QList<Page> &pages);
    void emitPage(QByteArray bytes, QList<Page> &pages);
    // True when this page starts a new chain.
    bool notePage(const QByteArray &page);

    QByteArray m_input;
    QByteArray m_headers;
    bool m_headersComplete = false;
};

} // namespace wavelorn
