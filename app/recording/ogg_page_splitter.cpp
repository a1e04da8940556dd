#include "recording/ogg_page_splitter.h"

#include <QtEndian>

namespace wavelorn {

namespace {

constexpr qsizetype headerSize = 27;
constexpr char firstOfStream = 0x02;
constexpr QByteArrayView capture("OggS");

qint64 granuleOf(const QByteArray &page)
{
    return qFromLittleEndian<qint64>(page.constData() + 6);
}

// The whole length of a page whose header and segment table are at data.
qsizetype lengthFromTable(const unsigned char *data)
{
    const qsizetype segments = data[26];
    qsizetype length = headerSize + segments;
    for (qsizetype s = 0; s < segments; ++s)
        length += data[headerSize + s];
    return length;
}

// The length of the page starting at data[0], or -1 while its bytes are not all there.
qsizetype pageLength(const unsigned char *data, qsizetype available)
{
    if (available < headerSize || available < headerSize + data[26])
        return -1;
    const qsizetype length = lengthFromTable(data);
    return available < length ? -1 : length;
}

} // namespace

QList<OggPageSplitter::Page> OggPageSplitter::add(QByteArrayView chunk)
{
    QList<Page> pages;
    if (!m_input.isEmpty() && !completeHeldPage(chunk, pages))
        return pages;

    // Pages that lie whole in the chunk are copied out of it once; only a page cut by the end of
    // the chunk is held.
    const auto *data = reinterpret_cast<const unsigned char *>(chunk.data());
    const qsizetype n = chunk.size();
    qsizetype p = 0;
    for (;;) {
        const qsizetype i = chunk.indexOf(capture, p);
        if (i < 0) {
            // A capture pattern may straddle this chunk and the next.
            m_input = chunk.sliced(n - std::min<qsizetype>(3, n - p)).toByteArray();
            return pages;
        }
        const qsizetype length = pageLength(data + i, n - i);
        if (length < 0) {
            m_input = chunk.sliced(i).toByteArray();
            return pages;
        }
        emitPage(QByteArray(chunk.data() + i, length), pages);
        p = i + length;
    }
}

bool OggPageSplitter::completeHeldPage(QByteArrayView &chunk, QList<Page> &pages)
{
    if (!m_input.startsWith(capture)) {
        // Up to three bytes that may begin a capture pattern: look across the seam.
        const qsizetype held = m_input.size();
        const QByteArray probe = m_input + chunk.first(std::min<qsizetype>(3, chunk.size())).toByteArray();
        const qsizetype i = probe.indexOf(capture);
        if (i < 0 || i >= held) {
            if (chunk.size() <= 3) {
                m_input = probe.right(3);
                chunk = {};
                return false;
            }
            m_input.clear();
            return true;
        }
        m_input = m_input.mid(i);
    }
    // Only the bytes the held page still lacks are appended.
    auto fill = [&](qsizetype target) {
        const qsizetype take = std::min(target - m_input.size(), chunk.size());
        if (take > 0) {
            m_input.append(chunk.data(), take);
            chunk = chunk.sliced(take);
        }
        return m_input.size() >= target;
    };
    if (!fill(headerSize))
        return false;
    const qsizetype segments = static_cast<unsigned char>(m_input.at(26));
    if (!fill(headerSize + segments))
        return false;
    if (!fill(lengthFromTable(reinterpret_cast<const unsigned char *>(m_input.constData()))))
        return false;
    emitPage(std::exchange(m_input, QByteArray()), pages);
    return true;
}

void OggPageSplitter::emitPage(QByteArray bytes, QList<Page> &pages)
{
    Page page{std::move(bytes), false, false, {}};
    page.startsNewChain = notePage(page.bytes);
    page.headersComplete = m_headersComplete;
    page.headers = headerBytes();
    pages.append(std::move(page));
}

bool OggPageSplitter::notePage(const QByteArray &page)
{
    const bool first = (page.at(5) & firstOfStream) != 0;
    const bool positive = granuleOf(page) > 0;
    // A first-of-stream page after the headers (or after joining mid-stream) starts a chain,
    // whose headers replace the old ones. The first pages of a group arrive together.
    const bool newChain = first && m_headersComplete;
    if (newChain) {
        m_headers.clear();
        m_headersComplete = false;
    }
    if (!m_headersComplete) {
        if (!positive && (first || !m_headers.isEmpty()))
            m_headers.append(page);
        else
            m_headersComplete = true;
        // Real headers are kilobytes (with cover art, a few hundred); a stream of header pages
        // without end must not fill the memory: such headers are given up.
        if (m_headers.size() > maximumHeaderSize) {
            m_headers.clear();
            m_headersComplete = true;
        }
    }
    return newChain;
}

} // namespace wavelorn
