#pragma once

#include "playback/icy_parser.h"
#include "recording/ogg_page_splitter.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace wavelorn {

// Where a capture's bytes go: one file per track.
class CaptureSink
{
public:
    virtual ~CaptureSink() = default;
    // Opens the next file, titled title, beginning with headers; then the previous one, if any,
    // is closed. ogg: the stream is Ogg by its content. False when no file could be opened.
    virtual bool beginFile(const QString &title, QByteArrayView headers, bool ogg) = 0;
    // Appends to the open file; false when the write failed.
    virtual bool write(QByteArrayView bytes) = 0;
};

// Cuts a received radio stream into files, one per track, without any I/O of its own: ICY
// metadata is taken out and read for titles; an Ogg stream is cut only between pages, and each
// file after the first starts with the header pages its decoder needs. A station that announces
// titles as new Ogg chains (without ICY metadata) gets a file per chain, titled from the chain's
// comment header.
class StreamCapture
{
public:
    // metaint: the ICY interval, none for a stream without metadata. ogg: known from the
    // response's type; the first bytes can still tell.
    StreamCapture(CaptureSink &sink, std::optional<qint64> metaint, bool ogg);

    // False once the sink failed; later bytes are ignored.
    bool feed(QByteArrayView chunk);
    // Writes the ICY audio still batched. Bytes the Ogg splitter holds (a partial page) are
    // dropped; so are the header pages of a chain whose audio never came.
    bool finish();

    // Stream bytes written to files; header pages repeated at the start of a file not counted.
    qint64 totalBytes() const { return m_totalBytes; }

    static constexpr qsizetype batchSize = 8192;
    static inline const QString firstTitle = QStringLiteral("stream");

private:
    void onAudio(QByteArrayView audio);
    void onTitle(const QString &title);
    bool flush();
    bool writeOut(QByteArrayView bytes);
    bool writePage(const OggPageSplitter::Page &page);
    bool writeCounted(QByteArrayView bytes);
    bool beginFile(const QString &title, QByteArrayView headers);
    bool fail();

    CaptureSink &m_sink;
    std::optional<IcyDemuxer> m_demuxer;
    OggPageSplitter m_splitter;
    QByteArray m_batch;
    bool m_ogg;
    bool m_started = false;
    bool m_fileOpen = false;
    bool m_failed = false;
    QString m_title = firstTitle;
    std::optional<QString> m_pendingTitle;
    // Pages of a new chain up to its complete headers, held for the chain's own file.
    bool m_awaitingChain = false;
    QByteArray m_chainHeaders;
    qint64 m_totalBytes = 0;
};

} // namespace wavelorn
