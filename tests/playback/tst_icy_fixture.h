#pragma once

// Builds ICY bodies byte by byte, for the demultiplexer and reader tests.

#include <QByteArray>
#include <QList>

namespace wavelorn::testing {

class IcyStreamFixture
{
public:
    explicit IcyStreamFixture(int metaint) : m_metaint(metaint) {}

    // One metaint of audio followed by a block holding text, zero-padded to whole 16 bytes
    // (empty text: a length byte of 0).
    IcyStreamFixture &interval(const QByteArray &text)
    {
        audio(m_metaint);
        const int length = int((text.size() + 15) / 16);
        m_bytes += char(length);
        if (length > 0) {
            QByteArray block = text;
            block.append(QByteArray(length * 16 - text.size(), '\0'));
            m_bytes += block;
            m_blocks.append(block);
        }
        return *this;
    }
    IcyStreamFixture &title(const QByteArray &title) { return interval("StreamTitle='" + title + "';StreamUrl='';"); }
    // Audio bytes that vary, so a misplaced slice shows.
    IcyStreamFixture &audio(int count)
    {
        for (int i = 0; i < count; ++i)
            m_audio += char('a' + (m_audio.size() % 26));
        m_bytes += m_audio.right(count);
        return *this;
    }
    // Raw bytes appended as they are (a length byte or a partial block).
    IcyStreamFixture &raw(const QByteArray &bytes)
    {
        m_bytes += bytes;
        return *this;
    }

    int metaint() const { return m_metaint; }
    const QByteArray &bytes() const { return m_bytes; }
    const QByteArray &audioBytes() const { return m_audio; }
    const QList<QByteArray> &blocks() const { return m_blocks; }

private:
    int m_metaint;
    QByteArray m_bytes;
    QByteArray m_audio;
    QList<QByteArray> m_blocks;
};

} // namespace wavelorn::testing
