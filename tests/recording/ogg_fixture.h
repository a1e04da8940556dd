#pragma once

// Ogg pages built by hand, for the splitter and recorder tests: exact bytes, any flags.

#include <QByteArray>
#include <QList>
#include <QtEndian>

namespace wavelorn::testing {

constexpr char kOggFirstOfStream = 0x02;

// One Ogg page holding the packets given, each laced in 255-byte segments.
inline QByteArray oggPage(char flags, qint64 granule, const QList<QByteArray> &packets, quint32 serial = 7)
{
    QByteArray table, body;
    for (const QByteArray &packet : packets) {
        qsizetype left = packet.size();
        do {
            const int lacing = int(std::min<qsizetype>(255, left));
            table.append(char(lacing));
            left -= lacing;
            if (lacing < 255)
                break;
        } while (true);
        body.append(packet);
    }
    QByteArray head("OggS", 4);
    head.append(char(0)).append(flags);
    char number[8];
    qToLittleEndian<qint64>(granule, number);
    head.append(number, 8);
    qToLittleEndian<quint32>(serial, number);
    head.append(number, 4);
    head.append(QByteArray(8, '\0')); // sequence and checksum: not read
    head.append(char(table.size()));
    return head + table + body;
}

inline QByteArray vorbisComments(const QList<QByteArray> &entries,
                                 const QByteArray &prefix = QByteArrayLiteral("\x03vorbis"))
{
    auto u32 = [](quint32 v) {
        char b[4];
        qToLittleEndian<quint32>(v, b);
        return QByteArray(b, 4);
    };
    QByteArray packet = prefix + u32(6) + "vendor" + u32(quint32(entries.size()));
    for (const QByteArray &e : entries)
        packet += u32(quint32(e.size())) + e;
    return packet;
}

// The two header pages of a Vorbis chain: identification, then comments and setup.
inline QByteArray oggHeaderPages(const QList<QByteArray> &comments, quint32 serial = 7)
{
    return oggPage(kOggFirstOfStream, 0, {QByteArrayLiteral("\x01vorbis-identification")}, serial)
        + oggPage(0, 0, {vorbisComments(comments), QByteArrayLiteral("\x05vorbis-setup")}, serial);
}

// A chain: its header pages, then two audio pages.
inline QByteArray oggChain(const QList<QByteArray> &comments, quint32 serial = 7)
{
    return oggHeaderPages(comments, serial) + oggPage(0, 4096, {QByteArray(300, 'a')}, serial)
        + oggPage(0, 8192, {QByteArray(40, 'b')}, serial);
}

} // namespace wavelorn::testing
