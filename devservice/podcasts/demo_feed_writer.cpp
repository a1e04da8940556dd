/*
 * Renders the demo shows as XML held in memory: one RSS feed per show, and one OPML list of all
 * the feeds. demoFeedXml writes the channel's own tags first and then hands the same open writer
 * to writeFeedEpisode for each episode, so the calls must follow the order of the document. Every
 * address is the caller's origin plus a path from demoShowPath, which keeps feed, cover, audio and
 * transcript links on one prefix. Nothing is kept between calls.
 */
#include "podcasts/demo_feed_writer.h"

#include "podcasts/demo_script.h"
#include "podcasts/podcast_feed_record.h"
#include "podcasts/podcast_time.h"

#include <QXmlStreamWriter>

#include <cstdio>

namespace wavelorn::devservice {

namespace {

// Feed readers compare namespace names as plain strings, so these must stay exact to the letter,
// http against https included. Nothing fetches them.
const QString kFeedItunesNs = QStringLiteral("http://www.itunes.com/dtds/podcast-1.0.dtd");
const QString kFeedPodcastNs = QStringLiteral("https://podcastindex.org/namespace/1.0");
const QString kFeedAtomNs = QStringLiteral("http://www.w3.org/2005/Atom");

// Reads the text as UTF-8. Callers pass it raw, since QXmlStreamWriter escapes characters such as
// & and < itself; escaping earlier would show up twice.
QString feedText(const std::string &text)
{
    return QString::fromStdString(text);
}

// Hours are not wrapped, minutes and seconds are: 3725 gives 3725 / 3600 = 1, 62 % 60 = 2 and 3725
// % 60 = 5, so "01:02:05".
QString itunesDuration(int seconds)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return QString::fromLatin1(buffer);
}

// What the enclosure announces: the encoders' nominal rate (the files are made on first request).
qint64 nominalEnclosureBytes(const DemoEpisode &episode)
{
    // An hour comes to 18,000,000 bytes as M4a and 14,400,000 as MP3. This is an estimate from the
    // duration, so the length of the finished file can differ.
    return qint64(episode.seconds) * (episode.format == DemoAudioFormat::M4a ? 5000 : 4000);
}

// Writes one complete item element and leaves the writer inside the channel, ready for the next
// one. base must end in a slash, because the episode number is appended to it directly.
void writeFeedEpisode(QXmlStreamWriter &xml, const DemoShow &show, const DemoEpisode &episode, const std::string &base)
{
    // The address without its extension, shared by the audio and the transcripts: episode 3
    // becomes ".../3", then ".../3.mp3" or ".../3.vtt".
    const std::string file = base + std::to_string(episode.number);
    xml.writeStartElement(QStringLiteral("item"));
    xml.writeTextElement(QStringLiteral("title"), feedText(episode.title));
    xml.writeTextElement(QStringLiteral("description"), feedText(episode.description));
    xml.writeStartElement(QStringLiteral("guid"));
    xml.writeAttribute(QStringLiteral("isPermaLink"), QStringLiteral("false"));
    // Built from slug and number alone, without the origin, so an episode keeps its identity when
    // the service's address changes. It is no URL, hence isPermaLink "false". Changing the pattern
    // would make podcast apps take old episodes for new ones.
    xml.writeCharacters(feedText("wavelorn-demo:" + show.slug + ':' + std::to_string(episode.number)));
    xml.writeEndElement();
    xml.writeTextElement(QStringLiteral("pubDate"), feedText(rfc2822Date(episode.publishedAt)));
    // An empty element stays open for attributes until something else is written, so its
    // attributes have to follow at once.
    xml.writeEmptyElement(QStringLiteral("enclosure"));
    xml.writeAttribute(QStringLiteral("url"), feedText(file + '.' + demoAudioExtension(episode.format)));
    xml.writeAttribute(QStringLiteral("length"), QString::number(nominalEnclosureBytes(episode)));
    xml.writeAttribute(QStringLiteral("type"), QString::fromLatin1(demoAudioType(episode.format)));
    xml.writeTextElement(kFeedItunesNs, QStringLiteral("duration"), itunesDuration(episode.seconds));
    xml.writeTextElement(kFeedItunesNs, QStringLiteral("episode"), QString::number(episode.number));
    xml.writeEmptyElement(kFeedItunesNs, QStringLiteral("image"));
    xml.writeAttribute(QStringLiteral("href"), feedText(base + "art.png"));
    // One tag per format the episode offers; with an empty list the item simply has none.
    for (const std::string &format : episode.transcriptFormats) {
        xml.writeEmptyElement(kFeedPodcastNs, QStringLiteral("transcript"));
        xml.writeAttribute(QStringLiteral("url"), feedText(file + '.' + format));
        xml.writeAttribute(QStringLiteral("type"), QString::fromLatin1(demoTranscriptType(format)));
        xml.writeAttribute(QStringLiteral("language"), QStringLiteral("en"));
        if (format != "json")
            xml.writeAttribute(QStringLiteral("rel"), QStringLiteral("captions"));
    }
    xml.writeEndElement();
}

} // namespace

// The slug goes in unescaped, which works because loading accepts only lower-case letters, digits
// and '-'. Callers append file names straight after the final slash.
std::string demoShowPath(const std::string &slug)
{
    return "/demo/podcasts/" + slug + '/';
}

std::string demoFeedPath(const std::string &slug)
{
    return demoShowPath(slug) + "feed.xml";
}

QByteArray demoFeedXml(const DemoShow &show, const std::string &origin)
{
    const std::string base = origin + demoShowPath(show.slug);
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    // Declared before the root element is started, so the declarations land on rss and the tags
    // below use these prefixes rather than generated ones.
    xml.writeNamespace(kFeedItunesNs, QStringLiteral("itunes"));
    xml.writeNamespace(kFeedPodcastNs, QStringLiteral("podcast"));
    xml.writeNamespace(kFeedAtomNs, QStringLiteral("atom"));
    xml.writeStartElement(QStringLiteral("rss"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("2.0"));
    xml.writeStartElement(QStringLiteral("channel"));
    xml.writeTextElement(QStringLiteral("title"), feedText(show.title));
    xml.writeTextElement(QStringLiteral("link"), feedText(base));
    // The feed's own address, as distinct from the plain link above, which leads to the show's
    // page.
    xml.writeEmptyElement(kFeedAtomNs, QStringLiteral("link"));
    xml.writeAttribute(QStringLiteral("href"), feedText(origin + demoFeedPath(show.slug)));
    xml.writeAttribute(QStringLiteral("rel"), QStringLiteral("self"));
    xml.writeAttribute(QStringLiteral("type"), QStringLiteral("application/rss+xml"));
    xml.writeTextElement(QStringLiteral("description"), feedText(show.description));
    xml.writeTextElement(QStringLiteral("language"), QStringLiteral("en"));
    xml.writeTextElement(kFeedItunesNs, QStringLiteral("author"), feedText(show.author));
    xml.writeEmptyElement(kFeedItunesNs, QStringLiteral("image"));
    xml.writeAttribute(QStringLiteral("href"), feedText(base + "art.png"));
    for (const std::string &category : show.categories) {
        xml.writeEmptyElement(kFeedItunesNs, QStringLiteral("category"));
        xml.writeAttribute(QStringLiteral("text"), feedText(category));
    }
    xml.writeTextElement(kFeedItunesNs, QStringLiteral("explicit"), QStringLiteral("false"));
    xml.writeTextElement(kFeedItunesNs, QStringLiteral("type"), QStringLiteral("episodic"));
    xml.writeStartElement(QStringLiteral("image"));
    xml.writeTextElement(QStringLiteral("url"), feedText(base + "art.png"));
    xml.writeTextElement(QStringLiteral("title"), feedText(show.title));
    xml.writeTextElement(QStringLiteral("link"), feedText(base));
    xml.writeEndElement();
    // Stable whatever port the service runs on.
    xml.writeTextElement(kFeedPodcastNs, QStringLiteral("guid"), feedText(podcastShowId("podcast:guid " + show.slug)));
    // Episodes are stored oldest first, so walking backwards puts the newest on top: three
    // episodes are written as 3, 2, 1.
    for (auto it = show.episodes.rbegin(); it != show.episodes.rend(); ++it)
        writeFeedEpisode(xml, show, *it, base);
    // Closes channel, then rss.
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

// Lists the shows in their stored order without looking at inCatalogue. The title is written twice
// because OPML asks for text while subscription lists commonly carry title too; xmlUrl is the
// address an importer subscribes to.
QByteArray demoFeedsOpml(const DemoPodcasts &demo, const std::string &origin)
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("opml"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("2.0"));
    xml.writeStartElement(QStringLiteral("head"));
    xml.writeTextElement(QStringLiteral("title"), QStringLiteral("Wavelorn demo podcasts"));
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("body"));
    for (const DemoShow &show : demo.shows) {
        xml.writeEmptyElement(QStringLiteral("outline"));
        xml.writeAttribute(QStringLiteral("type"), QStringLiteral("rss"));
        xml.writeAttribute(QStringLiteral("text"), feedText(show.title));
        xml.writeAttribute(QStringLiteral("title"), feedText(show.title));
        xml.writeAttribute(QStringLiteral("xmlUrl"), feedText(origin + demoFeedPath(show.slug)));
    }
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

} // namespace wavelorn::devservice
