/*
 * Maps a transport URI to the http address to fetch, and builds the DIDL-Lite text that describes
 * what is playing. The functions keep no state and work only on their arguments. Both metadata
 * builders prefer the controller's own DIDL-Lite and share one opening tag for the items they make
 * themselves.
 */
#include "track_metadata.h"

#include "soap.h"

namespace wavelorn::devspeaker {

namespace {

const QString didlOpen = QStringLiteral(
    "<DIDL-Lite xmlns=\"urn:schemas-upnp-org:metadata-1-0/DIDL-Lite/\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\""
    " xmlns:upnp=\"urn:schemas-upnp-org:metadata-1-0/upnp/\" xmlns:r=\"urn:schemas-rinconnetworks-com:metadata-1-0/\">");

QString afterScheme(const QString &uri, qsizetype schemeLength)
{
    return uri.mid(schemeLength);
}

} // namespace

SourceUri sourceFromUri(const QString &uri)
{
    SourceUri out;
    // Only this copy is lowercased, for matching; the result is cut from the original, so the path
    // keeps its case. 24 characters cover the longest prefix, which has 20.
    const QString lower = uri.left(24).toLower();
    if (lower.startsWith(QLatin1String("x-rincon-mp3radio://"))) {
        out.httpUrl = QStringLiteral("http://") + afterScheme(uri, 20);
        out.radio = true;
    } else if (lower.startsWith(QLatin1String("hls-radio://"))) {
        const QString rest = afterScheme(uri, 12);
        const QString restLower = rest.left(8).toLower();
        out.httpUrl = restLower.startsWith(QLatin1String("http://")) || restLower.startsWith(QLatin1String("https://"))
            ? rest
            : QStringLiteral("http://") + rest;
        out.radio = true;
    } else if (lower.startsWith(QLatin1String("http://")) || lower.startsWith(QLatin1String("https://"))) {
        out.httpUrl = uri;
    }
    // A URI with nothing after the scheme, or with blanks, is no address to fetch.
    const qsizetype hostStart = out.httpUrl.indexOf(QLatin1String("://")) + 3;
    if (out.httpUrl.size() <= hostStart || out.httpUrl.contains(QLatin1Char(' ')))
        out.httpUrl.clear();
    return out;
}

QString radioTrackMetadata(const QString &givenDidl, const QString &uri, const QString &streamTitle)
{
    // The element declares the r prefix itself, since the controller's DIDL-Lite may not.
    const QString content = QStringLiteral("<r:streamContent xmlns:r=\"urn:schemas-rinconnetworks-com:metadata-1-0/\">%1"
                                           "</r:streamContent>")
                                .arg(escapeXml(streamTitle));
    const qsizetype end = givenDidl.lastIndexOf(QLatin1String("</item>"));
    if (end >= 0)
        return givenDidl.left(end) + content + givenDidl.mid(end);
    // Both values go into one arg() call, so a "%2F" inside the URI is not mistaken for the %2
    // marker.
    return didlOpen
        + QStringLiteral("<item id=\"-1\" parentID=\"-1\" restricted=\"true\"><res protocolInfo=\"sonos.com-http:*:*:*\">"
                         "%1</res>%2<dc:title>%1</dc:title><upnp:class>object.item</upnp:class></item></DIDL-Lite>")
              .arg(escapeXml(uri), content);
}

QString fileTrackMetadata(const QString &givenDidl, const QString &uri, const QString &title, const QString &artist,
                          const QString &album)
{
    if (!givenDidl.isEmpty())
        return givenDidl;
    if (title.isEmpty() && artist.isEmpty() && album.isEmpty())
        return QStringLiteral("NOT_IMPLEMENTED");
    // Each value is filled into its own template before being appended, so percent signs in one
    // tag cannot disturb the next.
    QString item = QStringLiteral("<item id=\"-1\" parentID=\"-1\" restricted=\"true\">"
                                  "<res protocolInfo=\"http-get:*:*:*\">%1</res>")
                       .arg(escapeXml(uri));
    if (!title.isEmpty())
        item += QStringLiteral("<dc:title>%1</dc:title>").arg(escapeXml(title));
    if (!artist.isEmpty())
        item += QStringLiteral("<dc:creator>%1</dc:creator>").arg(escapeXml(artist));
    if (!album.isEmpty())
        item += QStringLiteral("<upnp:album>%1</upnp:album>").arg(escapeXml(album));
    return didlOpen + item + QStringLiteral("<upnp:class>object.item.audioItem.musicTrack</upnp:class></item></DIDL-Lite>");
}

} // namespace wavelorn::devspeaker
