/*
 * Builds names for captured files out of free text. fileName() sends station and title through
 * sanitize(), which ends in capUtf8(), and joins the extension as given. Two parts of at most 80
 * bytes leave ample room for the time and a short extension.
 */
#include "recording/recording_file_namer.h"

#include <QByteArray>

namespace wavelorn::recordingFileNamer {

namespace {

bool isAsciiWord(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
}

// Tab to carriage return is the range 9 to 13. A no-break space is not in it, so sanitize() drops
// it.
bool isAsciiSpace(char16_t c)
{
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

} // namespace

QString sanitize(const QString &part)
{
    QString out;
    out.reserve(part.size());
    bool inSpace = false;
    for (const QChar ch : part) {
        const char16_t c = ch.unicode();
        if (isAsciiSpace(c)) {
            if (!inSpace)
                out.append(u'_');
            inSpace = true;
            continue;
        }
        // A removed character leaves the spaces around it one run ("a ! b" is "a_b"), as
        // removing before collapsing does.
        if (isAsciiWord(c) || c == u'-') {
            out.append(QChar(c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c));
            inSpace = false;
        }
    }
    // Only ASCII is left, so bytes equal characters here. A one-word Cyrillic title comes out
    // empty.
    return capUtf8(out, maximumPartBytes);
}

QString capUtf8(const QString &text, int maxBytes)
{
    const QByteArray utf8 = text.toUtf8();
    if (utf8.size() <= maxBytes)
        return text;
    // With maxBytes 4, "aéé" has 5 bytes and byte 4 is the second half of the last "é": cut moves
    // to 3, giving "aé".
    qsizetype cut = maxBytes;
    // Continuation bytes (10xxxxxx) belong to the character before them.
    while (cut > 0 && (static_cast<unsigned char>(utf8.at(cut)) & 0xC0) == 0x80)
        --cut;
    return QString::fromUtf8(utf8.first(cut));
}

QString extension(const QString &codec, bool oggContent)
{
    const QString lower = codec.toLower();
    static const std::pair<const char16_t *, const char16_t *> table[] = {
        {u"aac", u"aac"},  {u"mp4", u"aac"},   {u"ogg", u"ogg"}, {u"vorbis", u"ogg"},
        {u"opus", u"ogg"}, {u"flac", u"flac"}, {u"wma", u"wma"},
    };
    // The first match in table order wins, anywhere in the codec's name: "ogg/flac" gives ogg.
    for (const auto &[name, ext] : table) {
        if (lower.contains(QStringView(name)))
            return QString::fromUtf16(ext);
    }
    return oggContent ? QStringLiteral("ogg") : QStringLiteral("mp3");
}

QString fileName(const QString &stationName, const QString &title, qint64 epochMs, const QString &ext)
{
    return sanitize(stationName) + u'_' + sanitize(title) + u'_' + QString::number(epochMs) + u'.' + ext;
}

} // namespace wavelorn::recordingFileNamer
