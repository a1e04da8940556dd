/*
 * Reads artist and title from the raw header pages of an Ogg stream. firstPackets() rebuilds the
 * first two packets, fromHeaderPages() recognises the codec by the start of the second, and
 * readComments() walks the length-prefixed entries behind that prefix. Lengths come from the data
 * itself, so they are compared with the bytes left before use.
 */
#include "recording/ogg_chain_tags.h"

#include <QList>
#include <QtEndian>

#include <optional>

namespace wavelorn {

namespace {

// The first two packets of the first logical stream in the pages, put back together across pages.
QList<QByteArray> firstPackets(const QByteArray &pages, int wanted)
{
    QList<QByteArray> packets;
    QByteArray current;
    std::optional<quint32> serial;
    const auto *data = reinterpret_cast<const unsigned char *>(pages.constData());
    qsizetype at = 0;
    // A page has 27 fixed bytes, the last being the segment count, then one size byte per segment,
    // then the body. Segments of 255 and 40 give a body at offset 29 and a page of 27 + 2 + 295 =
    // 324 bytes.
    while (at + 27 <= pages.size() && packets.size() < wanted) {
        if (pages.mid(at, 4) != "OggS")
            break;
        const qsizetype segments = data[at + 26];
        if (at + 27 + segments > pages.size())
            break;
        qsizetype body = at + 27 + segments;
        qsizetype length = 27 + segments;
        for (qsizetype s = 0; s < segments; ++s)
            length += data[at + 27 + s];
        if (at + length > pages.size())
            break;
        const quint32 pageSerial = qFromLittleEndian<quint32>(data + at + 14);
        // The first page chooses the stream; pages with another serial are stepped over.
        if (!serial)
            serial = pageSerial;
        if (pageSerial == *serial) {
            for (qsizetype s = 0; s < segments && packets.size() < wanted; ++s) {
                const int lacing = data[at + 27 + s];
                current.append(pages.constData() + body, lacing);
                body += lacing;
                // A size below 255 ends the packet: 600 bytes are stored as 255, 255, 90, and 510
                // as 255, 255, 0. After a 255 the packet goes on, possibly in the next page, so
                // current outlives the page loop.
                if (lacing < 255) {
                    packets.append(current);
                    current.clear();
                }
            }
        }
        at += length;
    }
    return packets;
}

// Vorbis comments after the given prefix: vendor, then "KEY=value" entries, lengths little-endian.
OggChainTags readComments(const QByteArray &packet, qsizetype from)
{
    OggChainTags tags;
    const auto *data = reinterpret_cast<const unsigned char *>(packet.constData());
    qsizetype at = from;
    auto u32 = [&](quint32 &out) {
        if (at + 4 > packet.size())
            return false;
        out = qFromLittleEndian<quint32>(data + at);
        at += 4;
        return true;
    };
    quint32 vendor = 0, count = 0;
    // u32() has already moved at past the length field, so the comparison is with what follows it.
    if (!u32(vendor) || vendor > quint32(packet.size() - at))
        return {};
    at += vendor;
    if (!u32(count))
        return {};
    // The count needs no check of its own, since the loop stops when the bytes run out. Tags found
    // before a cut entry are kept.
    for (quint32 i = 0; i < count; ++i) {
        quint32 length = 0;
        if (!u32(length) || length > quint32(packet.size() - at))
            break;
        const QByteArray entry = packet.mid(at, length);
        at += length;
        const qsizetype equals = entry.indexOf('=');
        // Skips entries without "=" and those with an empty key.
        if (equals <= 0)
            continue;
        // Keys match in any case, and only the first "=" splits: "title=a=b" gives TITLE and
        // "a=b". The first value that is not empty wins.
        const QByteArray key = entry.left(equals).toUpper();
        const QString value = QString::fromUtf8(entry.mid(equals + 1)).trimmed();
        if (key == "TITLE" && tags.title.isEmpty())
            tags.title = value;
        else if (key == "ARTIST" && tags.artist.isEmpty())
            tags.artist = value;
    }
    return tags;
}

} // namespace

QString OggChainTags::displayTitle() const
{
    if (!artist.isEmpty() && !title.isEmpty())
        return artist + QStringLiteral(" - ") + title;
    return title.isEmpty() ? artist : title;
}

OggChainTags OggChainTags::fromHeaderPages(const QByteArray &pages)
{
    const QList<QByteArray> packets = firstPackets(pages, 2);
    if (packets.size() < 2)
        return {};
    const QByteArray &comments = packets.at(1);
    // The offset skips the prefix: a type byte plus "vorbis" is 7 bytes, "OpusTags" is 8.
    if (comments.startsWith(QByteArrayLiteral("\x03vorbis")))
        return readComments(comments, 7);
    if (comments.startsWith("OpusTags"))
        return readComments(comments, 8);
    return {};
}

} // namespace wavelorn
