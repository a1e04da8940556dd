/*
 * Walks the feed once, front to back, and gathers the show and its episodes in m_feed, which
 * read() hands out only if the whole document was well-formed. Each branch of the reading loops
 * must consume its element up to the end tag, by text(), skipCurrentElement() or a loop of its
 * own; otherwise the next readNextStartElement() would go into that element's children. Tags may
 * come in any order, so fallbacks are settled by checks for empty fields or after a loop has
 * ended.
 */
#include "podcasts/rss_feed_parser.h"

#include "podcasts/podcast_time.h"
#include "podcasts/xml_prologue.h"

#include <QXmlStreamReader>

namespace wavelorn::devservice {

namespace {

// Tags are matched by namespace address, so the prefix a feed picks for them does not matter.
const QLatin1String kItunesNs("http://www.itunes.com/dtds/podcast-1.0.dtd");
const QLatin1String kPodcastNs("https://podcastindex.org/namespace/1.0");
const QLatin1String kContentNs("http://purl.org/rss/1.0/modules/content/");

// Enough for any real show; a feed is read whole into the database.
constexpr std::size_t kMaxFeedItems = 5000;
// The character limits count UTF-16 units of the QString; the stored UTF-8 can take more bytes.
constexpr qsizetype kMaxTitleChars = 1000;
constexpr qsizetype kMaxDescriptionChars = 20000;
constexpr qsizetype kMaxAddressChars = 4000;
constexpr std::size_t kMaxItemTranscripts = 8;
constexpr std::size_t kMaxShowCategories = 10;

std::string rssText(const QString &text, qsizetype maxChars)
{
    return text.trimmed().left(maxChars).toStdString();
}

// Requiring no namespace keeps an iTunes or media "title" from overwriting the plain one.
bool isPlain(const QXmlStreamReader &xml, const char *name)
{
    return xml.namespaceUri().isEmpty() && xml.name() == QLatin1String(name);
}

bool isIn(const QXmlStreamReader &xml, QLatin1String ns, const char *name)
{
    return xml.namespaceUri() == ns && xml.name() == QLatin1String(name);
}

// An http(s) address, resolved against the feed's; empty for anything else (javascript:, data:...).
std::string rssAddress(const QString &text, const QUrl &base)
{
    const QString trimmed = text.trimmed();
    // Empty text must stop here: resolved against the base it would give the feed's own address,
    // and an enclosure without a url would pass for audio.
    if (trimmed.isEmpty() || trimmed.size() > kMaxAddressChars)
        return {};
    // In a feed at /shows/feed.xml, "audio/1.mp3" becomes /shows/audio/1.mp3; an absolute address
    // stays as it is.
    const QUrl url = base.resolved(QUrl(trimmed));
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")) || url.host().isEmpty())
        return {};
    return url.toString(QUrl::FullyEncoded).toStdString();
}

class RssReader
{
public:
    RssReader(const QByteArray &bytes, const QUrl &feedUrl) : m_xml(bytes), m_base(feedUrl) {}

    // Good for one call per reader, as it uses up the stream and moves m_feed out. The error text
    // is set only when nullopt is returned.
    std::optional<ParsedFeed> read(std::string &error)
    {
        if (!enterRootElement(m_xml, error))
            return std::nullopt;
        if (!isPlain(m_xml, "rss")) {
            error = "not an RSS feed (the document is <" + m_xml.name().toString().toStdString() + ">)";
            return std::nullopt;
        }
        // Only the first channel is read; a second would mix its fields and items into the same
        // show.
        bool sawChannel = false;
        while (m_xml.readNextStartElement()) {
            if (isPlain(m_xml, "channel") && !sawChannel) {
                sawChannel = true;
                readChannel();
            } else {
                m_xml.skipCurrentElement();
            }
        }
        // The loops end the same way on an error as on an end tag, so this is where a truncated
        // feed is noticed. It comes before the channel checks so that the XML error is the one
        // reported.
        if (m_xml.hasError()) {
            error = xmlErrorText(m_xml);
            return std::nullopt;
        }
        if (!sawChannel) {
            error = "the feed has no <channel>";
            return std::nullopt;
        }
        if (m_feed.show.title.empty()) {
            error = "the feed's channel has no title";
            return std::nullopt;
        }
        // Decided after the walk, since the editor's tag may come before or after the iTunes
        // author.
        if (m_feed.show.author.empty())
            m_feed.show.author = m_fallbackAuthor;
        return std::move(m_feed);
    }

private:
    QString text()
    {
        // Markup inside a text, such as a <b> in a description, adds its words; the reader's
        // default would be to raise an error and lose the feed.
        return m_xml.readElementText(QXmlStreamReader::IncludeChildElements);
    }

    void readChannel()
    {
        PodcastShow &show = m_feed.show;
        while (m_xml.readNextStartElement()) {
            if (isPlain(m_xml, "title")) {
                show.title = rssText(text(), kMaxTitleChars);
            } else if (isPlain(m_xml, "link")) {
                show.homepage = rssAddress(text(), m_base);
            } else if (isPlain(m_xml, "description")) {
                show.description = rssText(text(), kMaxDescriptionChars);
            } else if (isIn(m_xml, kItunesNs, "summary")) {
                // Read even when it is not needed, to consume the element. It fills in only while
                // there is no description, and a plain description that comes later replaces it.
                const std::string summary = rssText(text(), kMaxDescriptionChars);
                if (show.description.empty())
                    show.description = summary;
            } else if (isIn(m_xml, kItunesNs, "author")) {
                show.author = rssText(text(), kMaxTitleChars);
            } else if (isPlain(m_xml, "managingEditor") || isPlain(m_xml, "author")) {
                m_fallbackAuthor = rssText(text(), kMaxTitleChars);
            } else if (isIn(m_xml, kItunesNs, "image")) {
                // Set unconditionally, while readChannelImage() fills only an empty field, so the
                // iTunes picture wins over a usable plain one in either order. Attributes have to
                // be read before the skip moves the reader on.
                show.imageUrl = rssAddress(m_xml.attributes().value(QLatin1String("href")).toString(), m_base);
                m_xml.skipCurrentElement();
            } else if (isPlain(m_xml, "image")) {
                readChannelImage();
            } else if (isIn(m_xml, kItunesNs, "category")) {
                addCategory(m_xml.attributes().value(QLatin1String("text")).toString());
                m_xml.skipCurrentElement(); // subcategories are not kept
            } else if (isPlain(m_xml, "item")) {
                readItem();
            } else {
                m_xml.skipCurrentElement();
            }
        }
    }

    void readChannelImage()
    {
        while (m_xml.readNextStartElement()) {
            if (isPlain(m_xml, "url")) {
                const std::string url = rssAddress(text(), m_base);
                if (m_feed.show.imageUrl.empty())
                    m_feed.show.imageUrl = url;
            } else {
                m_xml.skipCurrentElement();
            }
        }
    }

    void addCategory(const QString &name)
    {
        const std::string category = rssText(name, 100);
        auto &categories = m_feed.show.categories;
        // A full list drops further names quietly; the comparison below is exact, so "News" and
        // "news" both stay.
        if (category.empty() || categories.size() >= kMaxShowCategories)
            return;
        for (const std::string &known : categories)
            if (known == category)
                return;
        categories.push_back(category);
    }

    void readItem()
    {
        PodcastEpisode episode;
        std::string guid;
        // Holds the first non-empty summary or encoded content until the item ends, when it is
        // known whether a description came.
        std::string summary;
        while (m_xml.readNextStartElement()) {
            if (isPlain(m_xml, "title")) {
                episode.title = rssText(text(), kMaxTitleChars);
            } else if (isPlain(m_xml, "guid")) {
                guid = rssText(text(), 1000);
            } else if (isPlain(m_xml, "description")) {
                episode.description = rssText(text(), kMaxDescriptionChars);
            } else if (isIn(m_xml, kItunesNs, "summary") || isIn(m_xml, kContentNs, "encoded")) {
                const std::string other = rssText(text(), kMaxDescriptionChars);
                if (summary.empty())
                    summary = other;
            } else if (isPlain(m_xml, "enclosure")) {
                const QXmlStreamAttributes attributes = m_xml.attributes();
                // With several enclosures in one item, the last one counts.
                episode.audioUrl = rssAddress(attributes.value(QLatin1String("url")).toString(), m_base);
                episode.audioType = rssText(attributes.value(QLatin1String("type")).toString(), 100);
                m_xml.skipCurrentElement();
            } else if (isPlain(m_xml, "pubDate")) {
                // An unreadable date gives nullopt and does not cost the feed the episode.
                episode.publishedAt = parseFeedDateSeconds(text());
            } else if (isIn(m_xml, kItunesNs, "duration")) {
                episode.durationSeconds = parseItunesDuration(text());
            } else if (isIn(m_xml, kItunesNs, "image")) {
                episode.imageUrl = rssAddress(m_xml.attributes().value(QLatin1String("href")).toString(), m_base);
                m_xml.skipCurrentElement();
            } else if (isIn(m_xml, kPodcastNs, "transcript")) {
                readTranscript(episode);
            } else {
                m_xml.skipCurrentElement();
            }
        }
        // An item without audio is a blog post, not an episode.
        if (episode.audioUrl.empty() || m_feed.episodes.size() >= kMaxFeedItems)
            return;
        if (episode.description.empty())
            episode.description = summary;
        if (episode.title.empty())
            episode.title = "Untitled episode";
        // The prefix keeps the two kinds of key apart: a guid that happens to be an audio address
        // cannot match an episode keyed by that address. Repeated keys within one feed are not
        // merged here.
        episode.dedupeKey = guid.empty() ? episode.audioUrl : "guid:" + guid;
        m_feed.episodes.push_back(std::move(episode));
    }

    void readTranscript(PodcastEpisode &episode)
    {
        const QXmlStreamAttributes attributes = m_xml.attributes();
        PodcastTranscript transcript{rssAddress(attributes.value(QLatin1String("url")).toString(), m_base),
                                     rssText(attributes.value(QLatin1String("type")).toString(), 100),
                                     rssText(attributes.value(QLatin1String("language")).toString(), 35)};
        m_xml.skipCurrentElement();
        // A transcript needs both address and type; the language may be empty.
        if (!transcript.url.empty() && !transcript.type.empty() && episode.transcripts.size() < kMaxItemTranscripts)
            episode.transcripts.push_back(std::move(transcript));
    }

    QXmlStreamReader m_xml;
    QUrl m_base;
    ParsedFeed m_feed;
    std::string m_fallbackAuthor;
};

} // namespace

std::optional<ParsedFeed> parseRssFeed(const QByteArray &xml, const QUrl &feedUrl, std::string &error)
{
    return RssReader(xml, feedUrl).read(error);
}

// Each part moves the sum up by a factor of 60: "1:02:03" goes 1, 62, 3723. Minutes may exceed 59,
// so "62:03" gives 3723 as well.
std::optional<std::int64_t> parseItunesDuration(const QString &text)
{
    const QStringList parts = text.trimmed().split(QLatin1Char(':'));
    // Empty text still splits into one empty part, which fails the number check below.
    if (parts.isEmpty() || parts.size() > 3)
        return std::nullopt;
    std::int64_t seconds = 0;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const bool last = i == parts.size() - 1;
        bool ok = false;
        // Only the seconds may have a fraction; it is dropped.
        const double value = last ? parts[i].toDouble(&ok) : double(parts[i].toUInt(&ok));
        if (!ok || !(value >= 0 && value <= 1e7) || parts[i].isEmpty())
            return std::nullopt;
        seconds = seconds * 60 + std::int64_t(value);
    }
    return seconds;
}

} // namespace wavelorn::devservice
