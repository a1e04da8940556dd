/*
 * Turns an address into a list of stream candidates with a name and an icon. discover() fetches
 * the address, readPage() treats the answer as a direct stream, a playlist or HTML, and a
 * Collector gathers the candidates, fetching some linked playlists on the way. Only when this
 * yields no stream is the catalogue asked, and only after that does the call fail or return an
 * empty list. Each Collector serves one result, so its limits apply per result.
 */
#include "discovery/stream_discovery.h"

#include "catalogue/catalogue_store.h"
#include "core/text.h"
#include "discovery/page_fetcher.h"
#include "http/api_error.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QUrl>

#include <set>

namespace wavelorn::devservice {

namespace {

constexpr std::size_t kMaxCandidates = 20;

// What an extension or content type reveals about a stream. The codec stays empty for playlist
// formats, which do not tell what their entries hold.
struct Kind
{
    std::string type;
    std::string codec;
};

std::optional<Kind> kindOfPath(const std::string &url)
{
    const QString path = QUrl(QString::fromStdString(url)).path().toLower();
    static const std::vector<std::pair<QString, Kind>> byExtension{
        {QStringLiteral(".mp3"), {"mp3", "MP3"}},  {QStringLiteral(".aac"), {"aac", "AAC"}},
        {QStringLiteral(".aacp"), {"aac", "AAC+"}}, {QStringLiteral(".ogg"), {"ogg", "OGG"}},
        {QStringLiteral(".oga"), {"ogg", "OGG"}},   {QStringLiteral(".opus"), {"opus", "OPUS"}},
        {QStringLiteral(".flac"), {"flac", "FLAC"}}, {QStringLiteral(".m3u8"), {"hls", ""}},
        {QStringLiteral(".m3u"), {"m3u", ""}},      {QStringLiteral(".pls"), {"pls", ""}},
    };
    for (const auto &[extension, kind] : byExtension)
        if (path.endsWith(extension))
            return kind;
    return std::nullopt;
}

// The application/ forms of mpegurl are taken for HLS and the audio/ forms for plain M3U;
// addPlaylist() still looks into the body to tell them apart. An audio type not listed, such as
// audio/wav, gives nullopt and leaves the choice to the caller.
std::optional<Kind> kindOfContentType(const std::string &contentType)
{
    const std::string type = asciiLower(contentType.substr(0, contentType.find(';')));
    if (type == "audio/mpeg" || type == "audio/mp3")
        return Kind{"mp3", "MP3"};
    if (type == "audio/aac" || type == "audio/aacp")
        return Kind{"aac", type == "audio/aacp" ? "AAC+" : "AAC"};
    if (type == "application/ogg" || type == "audio/ogg")
        return Kind{"ogg", "OGG"};
    if (type == "audio/flac")
        return Kind{"flac", "FLAC"};
    if (type == "application/vnd.apple.mpegurl" || type == "application/x-mpegurl")
        return Kind{"hls", ""};
    if (type == "audio/x-mpegurl" || type == "audio/mpegurl")
        return Kind{"m3u", ""};
    if (type == "audio/x-scpls" || type == "audio/scpls")
        return Kind{"pls", ""};
    return std::nullopt;
}

// HLS is left out on purpose of this test, so callers that also want it check for "hls"
// themselves.
bool isPlaylist(const std::string &type)
{
    return type == "m3u" || type == "pls";
}

std::string resolve(const std::string &base, const QString &link)
{
    const QUrl url = QUrl(QString::fromStdString(base)).resolved(QUrl(link.trimmed()));
    if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))
        return {};
    return url.toString(QUrl::FullyEncoded).toStdString();
}

std::vector<std::string> playlistEntries(const FetchedPage &page, const std::string &type)
{
    std::vector<std::string> out;
    for (const QString &raw : QString::fromStdString(page.body).split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        QString link;
        if (type == "pls") {
            static const QRegularExpression entry(QStringLiteral("^File\\d+=(.+)$"), QRegularExpression::CaseInsensitiveOption);
            const auto match = entry.match(line);
            if (match.hasMatch())
                link = match.captured(1);
        } else if (!line.isEmpty() && !line.startsWith(QLatin1Char('#'))) {
            link = line;
        }
        if (!link.isEmpty()) {
            const std::string url = resolve(page.url, link);
            if (!url.empty())
                out.push_back(url);
        }
    }
    return out;
}

// Keeps streams in the order they were found, at most kMaxCandidates of them, and drops a URL that
// was already added.
class Collector
{
public:
    void add(StreamCandidate candidate)
    {
        // The insert comes last because it changes m_seen: a candidate refused for another reason
        // is not remembered as seen.
        if (candidate.url.empty() || m_result.streams.size() >= kMaxCandidates || !m_seen.insert(candidate.url).second)
            return;
        m_result.streams.push_back(std::move(candidate));
    }
    DiscoveryResult &result() { return m_result; }

    // A playlist stands for its entries; an HLS playlist is a stream of its own.
    void addPlaylist(const FetchedPage &page, const std::string &type)
    {
        // Tags with this prefix belong to HLS, whose entries are segments or variants of one
        // stream, so the playlist's own address is added. The body decides here, whatever type was
        // passed in.
        if (QString::fromStdString(page.body).contains(QLatin1String("#EXT-X-"))) {
            add({page.url, "hls", 0, ""});
            return;
        }
        for (const std::string &entry : playlistEntries(page, type)) {
            const auto kind = kindOfPath(entry);
            add({entry, kind ? kind->type : std::string("stream"), 0, kind ? kind->codec : std::string()});
        }
    }

    // A linked .m3u8 is read too: web sites use it for plain UTF-8 M3U as often as for HLS.
    void addLink(const std::string &url)
    {
        // Links without a known extension are dropped, which keeps style sheets, images and
        // ordinary pages out of the result.
        const auto kind = kindOfPath(url);
        if (!kind)
            return;
        // Each fetch can take seconds, so at most three are tried, and failed ones count too.
        // After that, or when a fetch fails, the playlist's own address is added below. A playlist
        // that was read but has no usable entries adds nothing.
        if ((isPlaylist(kind->type) || kind->type == "hls") && m_expanded < 3) {
            ++m_expanded;
            std::string error;
            if (const auto page = fetchPage(url, error); page && page->status == 200) {
                addPlaylist(*page, kind->type);
                return;
            }
        }
        add({url, kind->type, 0, kind->codec});
    }

private:
    DiscoveryResult m_result;
    std::set<std::string> m_seen;
    int m_expanded = 0;
};

// Takes the name from og:site_name if present, otherwise from the title, and then offers each src
// and href to the collector, which decides what is a stream.
void readHtml(const FetchedPage &page, Collector &collector)
{
    const QString html = QString::fromStdString(page.body);
    static const QRegularExpression title(QStringLiteral("<title[^>]*>([^<]*)</title>"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression siteName(
        QStringLiteral("<meta[^>]+property=[\"']og:site_name[\"'][^>]+content=[\"']([^\"']+)[\"']"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression icon(
        QStringLiteral("<link[^>]+rel=[\"'](?:shortcut )?icon[\"'][^>]*href=[\"']([^\"']+)[\"']"),
        QRegularExpression::CaseInsensitiveOption);
    // The group cannot contain #, so a link with a fragment does not match at all; this skips
    // anchors such as href="#top".
    static const QRegularExpression link(QStringLiteral("(?:src|href)=[\"']([^\"'#]+)[\"']"),
                                         QRegularExpression::CaseInsensitiveOption);
    if (const auto m = siteName.match(html); m.hasMatch())
        collector.result().name = m.captured(1).trimmed().toStdString();
    else if (const auto t = title.match(html); t.hasMatch())
        collector.result().name = t.captured(1).trimmed().toStdString();
    if (const auto m = icon.match(html); m.hasMatch())
        collector.result().favicon = resolve(page.url, m.captured(1));
    for (auto it = link.globalMatch(html); it.hasNext();) {
        const std::string url = resolve(page.url, it.next().captured(1));
        if (!url.empty())
            collector.addLink(url);
    }
}

void readPage(const FetchedPage &page, Collector &collector)
{
    const auto byType = kindOfContentType(page.contentType);
    const auto byPath = kindOfPath(page.url);
    if (isAudioType(page.contentType)) {
        // The content type goes before the path, and "stream" is the last resort: audio/wav at
        // /live gets that type with no codec.
        const Kind kind = byType ? *byType : byPath.value_or(Kind{"stream", ""});
        collector.add({page.url, kind.type, page.icyBitrate, kind.codec});
        collector.result().name = page.icyName;
    } else if ((byType && (isPlaylist(byType->type) || byType->type == "hls"))
               || (byPath && (isPlaylist(byPath->type) || byPath->type == "hls"))) {
        // If byType is set here it is a playlist kind, because its other types count as audio and
        // took the first branch. A text/plain answer at /list.m3u has no byType and uses the path.
        collector.addPlaylist(page, byType ? byType->type : byPath->type);
    } else {
        readHtml(page, collector);
    }
}

// Builds the answer from catalogue data without any fetch. The resolved address comes first, and
// the plain one is dropped by the collector when both are equal. Without a known extension the
// lower-cased codec serves as the type, so "MP3" gives "mp3".
DiscoveryResult fromStation(const Station &station)
{
    Collector collector;
    const std::string type = asciiLower(station.codec);
    for (const std::string &url : {station.url_resolved, station.url}) {
        const auto kind = kindOfPath(url);
        if (!url.empty())
            collector.add({url, kind ? kind->type : type, station.bitrate, station.codec});
    }
    collector.result().name = station.name;
    collector.result().favicon = station.favicon;
    return collector.result();
}

} // namespace

// The streams and metadata keys are present even when empty, while codec, name and favicon are
// left out if unknown. A bitrate of 0 is still sent.
QJsonObject DiscoveryResult::toJson() const
{
    QJsonArray array;
    for (const StreamCandidate &c : streams) {
        QJsonObject o{{QStringLiteral("url"), QString::fromStdString(c.url)},
                      {QStringLiteral("type"), QString::fromStdString(c.type)},
                      {QStringLiteral("bitrate"), c.bitrate}};
        if (!c.codec.empty())
            o.insert(QStringLiteral("codec"), QString::fromStdString(c.codec));
        array.append(o);
    }
    QJsonObject metadata;
    if (!name.empty())
        metadata.insert(QStringLiteral("name"), QString::fromStdString(name));
    if (!favicon.empty())
        metadata.insert(QStringLiteral("favicon"), QString::fromStdString(favicon));
    return QJsonObject{{QStringLiteral("streams"), array}, {QStringLiteral("metadata"), metadata}};
}

DiscoveryResult StreamDiscovery::discover(const std::string &address)
{
    // Strict mode rejects malformed addresses instead of repairing them.
    const QUrl url(QString::fromStdString(address).trimmed(), QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))
        || url.host().isEmpty())
        throw ApiError(400, "'url' must be an http or https address");

    // Names under the reserved test domains never resolve: ask only the catalogue for them.
    const QString host = url.host().toLower();
    const bool reserved = host.endsWith(QLatin1String(".example")) || host.endsWith(QLatin1String(".test"))
        || host.endsWith(QLatin1String(".invalid"));
    Collector collector;
    std::string error;
    std::optional<FetchedPage> page;
    if (!reserved) {
        page = fetchPage(url.toString(QUrl::FullyEncoded).toStdString(), error);
        if (page && page->status == 200)
            readPage(*page, collector);
        // A page that gave only a name or icon goes on to the catalogue; its collector is kept for
        // the last return.
        if (!collector.result().streams.empty())
            return collector.result();
    }
    // The catalogue is searched with the address as the caller passed it, not with the parsed and
    // encoded form.
    if (const auto station = m_store.findByAddress(address))
        return fromStation(*station);
    // The order of these checks matters: a reserved host has neither a page nor an error text, and
    // the page must be known to exist before its status is read.
    if (reserved)
        throw ApiError(502, "could not reach " + host.toStdString());
    if (!page)
        throw ApiError(502, error);
    if (page->status != 200)
        throw ApiError(502, "the address answered HTTP " + std::to_string(page->status));
    // A page that was read but holds no streams is no error: the list is empty and any name or
    // icon is still returned.
    return collector.result();
}

} // namespace wavelorn::devservice
