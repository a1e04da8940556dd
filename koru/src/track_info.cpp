/*
 * Builds a flat map describing the current track from a speaker's position reply. Plain fields are
 * copied first, then the embedded metadata XML fills in title, artist, album and cover. Tracks
 * with a zero duration are treated as streams, whose details are first sought in the free-form
 * streamContent text. The ordinary metadata elements fill what is still empty, unless the stream
 * text already gave an artist.
 */
#include "track_info.h"

#include "koru_logging.h"
#include "music_source.h"
#include "xml.h"

#include <QUrl>

namespace koru {

namespace {

const QString nsDc = QStringLiteral("http://purl.org/dc/elements/1.1/");
const QString nsUpnp = QStringLiteral("urn:schemas-upnp-org:metadata-1-0/upnp/");
const QString nsRincon = QStringLiteral("urn:schemas-rinconnetworks-com:metadata-1-0/");

QString childText(const XmlElement &element, QStringView name, const QString &ns)
{
    const XmlElement *child = element.child(name, ns);
    // A missing child and an empty one both give an empty string.
    return child ? child->innerText() : QString();
}

// Speakers put the stream's address in the title when they know nothing better; that is no title.
bool titleIsJustTheUri(const QString &title, const QString &uri)
{
    // An empty URI must be ruled out first: every string contains the empty string, so all titles
    // would be rejected.
    if (uri.isEmpty() || musicSourceFromUri(uri) == QLatin1String("LIBRARY"))
        return false;
    // The title may hold the address in decoded form: for the URI "x/a%20b", the title "x/a b" is
    // recognised too.
    return title.contains(uri) || title.contains(QUrl::fromPercentEncoding(uri.toUtf8()));
}

// An unset field means the stream text said nothing about it, and the caller then leaves its own
// value alone.
struct RadioMetadata
{
    std::optional<QString> title;
    std::optional<QString> artist;
    std::optional<QString> album;
};

RadioMetadata radioMetadata(const XmlElement &element, const QString &uri)
{
    RadioMetadata out;
    const QString content = childText(element, u"streamContent", nsRincon);
    if (content.contains(QLatin1String("TYPE=SNG|"))) {
        // e.g. "TYPE=SNG|TITLE Song|ARTIST Band|ALBUM Record"
        for (const QString &part : content.split(QLatin1Char('|'))) {
            // Splits at the first blank only, so "TITLE My Song" gives "My Song". "TYPE=SNG" has
            // no blank and is skipped, as are keys other than the three below.
            const qsizetype blank = part.indexOf(QLatin1Char(' '));
            if (blank < 0)
                continue;
            const QString key = part.left(blank);
            const QString value = part.mid(blank + 1);
            if (key == QLatin1String("TITLE"))
                out.title = value;
            else if (key == QLatin1String("ARTIST"))
                out.artist = value;
            else if (key == QLatin1String("ALBUM"))
                out.album = value;
        }
    } else if (const qsizetype dash = content.indexOf(QLatin1String(" - ")); dash >= 0) {
        // The first separator counts, and the 3 is its length: "Band - Song - Live" gives artist
        // "Band" and title "Song - Live".
        out.artist = content.left(dash).trimmed();
        out.title = content.mid(dash + 3).trimmed();
    } else {
        const QString title = childText(element, u"title", nsDc);
        // Without a separator, the text serves as title only when the title element merely repeats
        // the address; otherwise that element's text is used, even if empty.
        out.title = titleIsJustTheUri(title, uri) ? content : title;
    }
    return out;
}

} // namespace

Results trackInfoFromPositionInfo(const Results &positionInfo, const QString &speakerBaseUrl)
{
    Results info;
    // Inserted up front so that these keys exist on every return path, including the early ones
    // for missing or unreadable metadata.
    for (const char *key : {"title", "artist", "album", "album_art", "position"})
        info.insert(QLatin1String(key), QString());
    // The fallback applies only when the key is absent; a value that is present but empty is kept.
    info[QStringLiteral("playlist_position")] = positionInfo.value(QStringLiteral("Track"), QStringLiteral("0"));
    info[QStringLiteral("duration")] = positionInfo.value(QStringLiteral("TrackDuration"), QStringLiteral("0:00:00"));
    const QString uri = positionInfo.value(QStringLiteral("TrackURI"));
    info[QStringLiteral("uri")] = uri;
    info[QStringLiteral("position")] = positionInfo.value(QStringLiteral("RelTime"), QStringLiteral("0:00:00"));
    const QString metadata = positionInfo.value(QStringLiteral("TrackMetaData"));
    info[QStringLiteral("metadata")] = metadata;

    if (metadata.isEmpty() || metadata == QLatin1String("NOT_IMPLEMENTED"))
        return info;
    const XmlParseResult parsed = parseXml(metadata);
    if (!parsed.root) {
        qCWarning(lcKoru).noquote() << QStringLiteral("Could not parse the track metadata: %1").arg(parsed.error);
        return info;
    }
    // The track is normally an item or a container inside the root; failing both, the root itself
    // is read as the track.
    const XmlElement *element = parsed.root->child(u"item");
    if (!element)
        element = parsed.root->child(u"container");
    if (!element)
        element = &*parsed.root;

    // These refer to values inside info, so assigning to them changes the result. Do not copy info
    // while they are in use: QMap shares its data, and a later write could detach it and leave
    // them pointing at the other copy.
    QString &title = info[QStringLiteral("title")];
    QString &artist = info[QStringLiteral("artist")];
    QString &album = info[QStringLiteral("album")];
    // This is true both when the speaker reports a zero duration and when it sent none, since the
    // default above is the same text.
    if (info.value(QStringLiteral("duration")) == QLatin1String("0:00:00")) {
        const RadioMetadata radio = radioMetadata(*element, uri);
        if (radio.title)
            title = *radio.title;
        if (radio.artist)
            artist = *radio.artist;
        if (radio.album)
            album = *radio.album;
    }
    // Only the stream text can have set an artist by now. In that case title and album stay as
    // they are and album_art stays empty.
    if (!artist.isEmpty())
        return info;

    QString didlTitle = childText(*element, u"title", nsDc);
    if (titleIsJustTheUri(didlTitle, uri))
        didlTitle.clear();
    // A title taken from the stream text is kept.
    if (title.isEmpty())
        title = didlTitle;
    if (artist.isEmpty())
        artist = childText(*element, u"creator", nsDc);
    if (album.isEmpty())
        album = childText(*element, u"album", nsUpnp);

    const QString albumArt = childText(*element, u"albumArtURI", nsUpnp);
    if (!albumArt.isEmpty()) {
        // A relative address such as "/art/1" is appended straight to the speaker's base URL, with
        // no slash added between them.
        const bool absolute = albumArt.startsWith(QLatin1String("http:")) || albumArt.startsWith(QLatin1String("https:"));
        info[QStringLiteral("album_art")] = absolute ? albumArt : speakerBaseUrl + albumArt;
    }
    return info;
}

} // namespace koru
