// The ICY demultiplexer and block parser on arbitrary bodies, cut into arbitrary chunks. The
// demultiplexer must agree byte for byte with a plain per-byte reading of the protocol, and the
// title parser with the regular expression it stands for.
#include "playback/icy_parser.h"

#include <QRegularExpression>

#include <cstdint>
#include <cstdlib>

using namespace wavelorn;

namespace {

// Holds the result of either side; audioLeft and inBlock are filled in only by referenceSplit().
struct Split
{
    QByteArray audio;
    QList<QByteArray> blocks;
    qint64 audioLeft = 0;
    bool inBlock = false;
};

// After metaint audio bytes comes one length byte counting units of 16: a 2 announces a 32-byte
// block, and a 0 goes straight back to audio.
Split referenceSplit(qint64 metaint, QByteArrayView body)
{
    Split out;
    qint64 audioCount = 0;
    qsizetype blockLength = 0;
    QByteArray block;
    for (const char byte : body) {
        if (out.inBlock) {
            block += byte;
            if (block.size() == blockLength) {
                out.blocks.append(block);
                out.inBlock = false;
            }
        } else if (audioCount < metaint) {
            out.audio += byte;
            ++audioCount;
        } else {
            blockLength = qsizetype(static_cast<unsigned char>(byte)) * 16;
            audioCount = 0;
            if (blockLength > 0) {
                out.inBlock = true;
                block.clear();
            }
        }
    }
    // The count was reset at the length byte, so inside a block this is the full metaint. It is 0
    // when a length byte is due next.
    out.audioLeft = metaint - audioCount;
    return out;
}

std::optional<QString> referenceTitle(QByteArrayView block)
{
    // Blocks are padded with zero bytes; one that holds nothing else has no title, which differs
    // from an empty title.
    while (!block.isEmpty() && block.back() == '\0')
        block.chop(1);
    if (block.isEmpty())
        return std::nullopt;
    // The match ends at the first "';", so a lone apostrophe survives: "StreamTitle='It's on';"
    // gives "It's on".
    static const QRegularExpression pattern(QStringLiteral("StreamTitle='([^\\n\\r\\x{2028}\\x{2029}]*?)';"));
    const QRegularExpressionMatch match = pattern.match(QString::fromUtf8(block));
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

void check(bool ok)
{
    if (!ok)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    // Ranges from 1 to 48, so even short inputs cross several block boundaries.
    const qint64 metaint = data[0] % 48 + 1;
    quint32 cutSeed = data[1] | 1u;
    const QByteArrayView body(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));

    IcyDemuxer demuxer(metaint);
    Split got;
    for (qsizetype at = 0; at < body.size();) {
        cutSeed = cutSeed * 1103515245u + 12345u;
        // Pieces are 1 to 64 bytes, limited to what is left, so the loop always advances and ends
        // exactly at the body's end.
        const qsizetype piece = std::min<qsizetype>(qsizetype(cutSeed >> 16) % 64 + 1, body.size() - at);
        demuxer.feed(
            body.sliced(at, piece), [&](QByteArrayView audio) { got.audio += audio.toByteArray(); },
            [&](QByteArrayView block) { got.blocks.append(block.toByteArray()); });
        at += piece;
    }
    const Split expected = referenceSplit(metaint, body);
    check(got.audio == expected.audio);
    check(got.blocks == expected.blocks);
    // Comparing the end state also covers bodies that stop in the middle of a block.
    check(demuxer.audioLeft() == expected.audioLeft && demuxer.inBlock() == expected.inBlock);

    for (const QByteArray &block : std::as_const(got.blocks))
        check(parseIcyTitle(block) == referenceTitle(block));
    // The raw body serves as a block too, which tries lengths that are not multiples of 16.
    check(parseIcyTitle(body) == referenceTitle(body));
    (void)parseIcyMetaint(body);
    return 0;
}
