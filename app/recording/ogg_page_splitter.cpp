#include "recording/ogg_page_splitter.h"

#include <QtEndian>

namespace wavelorn {

namespace {

constexpr qsizetype headerSize = 27;
constexpr char firstOfStream = 0x02;

qsizetype indexOfCapture(const QByteArray &bytes, qsizetype from)
{
    return bytes.indexOf("OggS", from);
}

qint64 granuleOf(const QByteArray &page)
{
    return qFromLittleEndian<qint64>(page.constData() + 6);
}

} // namespace

QList<OggPageSplitter::Page> OggPageSplitter::add(QByteArrayView chunk)
{
    m_input.append(chunk.data(), chunk.size());
    QList<Page> pages;
    qsizetype p = 0;
    const qsizetype n = m_input.size();
    for (;;) {
        const qsizetype i = indexOfCapture(m_input, p);
        if (i < 0) {
            // A capture pattern may straddle this chunk and the next.
            m_input = m_input.right(std::min<qsizetype>(3, n - p));
            return pages;
        }
        const auto *data = reinterpret_cast<const unsigned char *>(m_input.constData());
        qsizetype length = headerSize;
        bool complete = n - i >= headerSize;
        if (complete) {
            const qsizetype segments = data[i + 26];
            length += segments;
            complete = n - i >= length;
            if (complete) {
                for (qsizetype s = 0; s < segments; ++s)
                    length += data[i + headerSize + s];
                complete = n - i >= length;
            }
        }
        if (!complete) {
            m_input = m_input.mid(i);
            return pages;
        }
        Page page{m_input.mid(i, length), false, false, {}};
        page.startsNewChain = notePage(page.bytes);
        page.headersComplete = m_headersComplete;
        page.headers = headerBytes();
        pages.append(std::move(page));
        p = i + length;
    }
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
