#pragma once

// ICY in-band metadata without any I/O, shared by the stream-title reader and the recorder.
//
// An ICY stream interleaves audio with metadata: after every `metaint` audio bytes comes one
// length byte L, then L × 16 bytes of text such as "StreamTitle='Artist - Title';StreamUrl='';"
// padded with zero bytes (L = 0: no block this time).

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <algorithm>
#include <optional>

namespace wavelorn {

// The title of one metadata block: trailing zero bytes removed (nothing left: none), decoded as
// UTF-8 with malformed sequences replaced, then the first "StreamTitle='(.*?)';" on one line
// (case-sensitive). The title may be empty; none without a match.
std::optional<QString> parseIcyTitle(QByteArrayView block);

// The metaint header value: a whole positive number, none for anything else.
std::optional<qint64> parseIcyMetaint(QByteArrayView value);

// Splits an ICY body, fed in chunks of any size and boundaries, into audio and metadata blocks.
// Audio is handed on as slices of the fed chunk (never copied); a block is a slice of the chunk
// too unless it straddles chunks, in which case it is gathered in a buffer first.
class IcyDemuxer
{
public:
    explicit IcyDemuxer(qint64 metaint) : m_metaint(metaint), m_audioLeft(metaint) {}

    // onAudio(QByteArrayView) gets each run of audio bytes; onBlock(QByteArrayView) each whole,
    // non-empty metadata block. Views are valid only during the call. Neither callback may feed
    // this demuxer again or destroy it.
    template<typename OnAudio, typename OnBlock>
    void feed(QByteArrayView chunk, OnAudio &&onAudio, OnBlock &&onBlock);

    qint64 metaint() const { return m_metaint; }
    // Audio bytes still due before the next length byte.
    qint64 audioLeft() const { return m_audioLeft; }
    bool inBlock() const { return m_blockLength > 0; }

private:
    qint64 m_metaint;
    qint64 m_audioLeft;
    qsizetype m_blockLength = 0; // 0 outside a block
    QByteArray m_block;          // a block split across chunks, gathered so far
};

template<typename OnAudio, typename OnBlock>
void IcyDemuxer::feed(QByteArrayView chunk, OnAudio &&onAudio, OnBlock &&onBlock)
{
    const char *data = chunk.data();
    const qsizetype size = chunk.size();
    qsizetype pos = 0;
    while (pos < size) {
        const qsizetype remaining = size - pos;
        if (m_blockLength > 0) {
            const qsizetype need = m_blockLength - m_block.size();
            if (need <= remaining && m_block.isEmpty()) {
                m_blockLength = 0;
                onBlock(QByteArrayView(data + pos, need));
                pos += need;
                continue;
            }
            const qsizetype take = std::min(need, remaining);
            m_block.append(data + pos, take);
            pos += take;
            if (m_block.size() == m_blockLength) {
                m_blockLength = 0;
                onBlock(QByteArrayView(m_block));
                m_block.resize(0); // keeps the capacity for the next split block
            }
        } else if (m_audioLeft > 0) {
            const qsizetype take = qsizetype(std::min<qint64>(m_audioLeft, remaining));
            onAudio(QByteArrayView(data + pos, take));
            pos += take;
            m_audioLeft -= take;
        } else {
            m_blockLength = qsizetype(static_cast<unsigned char>(data[pos])) * 16;
            m_audioLeft = m_metaint;
            ++pos;
        }
    }
}

} // namespace wavelorn
