/*
 * Checks both directions of DIDL-Lite handling: the XML that toDidlString writes, and the track
 * details that trackInfoFromPositionInfo reads out of a position reply. The writing tests compare
 * exact text, so element order and escaping count. The reading tests build a reply with
 * positionInfo, pass it on with a speaker base URL and look at the resulting map. One test joins
 * the two halves by feeding written metadata back into the reader.
 */
#include "didl.h"
#include "track_info.h"

#include <QTest>

using namespace koru;

namespace {

// Serves both as the expected start of written documents and as the root of the metadata to be
// read. Attribute order and spacing must therefore match the writer exactly. The r prefix has to
// be declared here, because the r:streamContent rows would otherwise be malformed XML.
const char *didlOpen = "<DIDL-Lite xmlns=\"urn:schemas-upnp-org:metadata-1-0/DIDL-Lite/\""
                       " xmlns:dc=\"http://purl.org/dc/elements/1.1/\""
                       " xmlns:upnp=\"urn:schemas-upnp-org:metadata-1-0/upnp/\""
                       " xmlns:r=\"urn:schemas-rinconnetworks-com:metadata-1-0/\">";

// Inserts inner as it stands, without escaping, so callers write XML: an ampersand inside a value
// has to be given as &amp;amp; in the literal.
QString didlItem(const char *inner)
{
    return QString::fromUtf8(didlOpen) + QStringLiteral("<item id=\"-1\" parentID=\"-1\" restricted=\"true\">")
           + QString::fromUtf8(inner) + QStringLiteral("</item></DIDL-Lite>");
}

const QString speakerBase = QStringLiteral("http://192.168.1.40:1400");

// Uses the field names of the speaker's reply, which differ from those of the result: Track comes
// back as playlist_position and RelTime as position. RelTime is 0:01:02, a value no row uses as
// its duration, so mixing up the two times would show.
Results positionInfo(const QString &duration, const QString &uri, const QString &metadata)
{
    return Results{{QStringLiteral("Track"), QStringLiteral("1")},
                   {QStringLiteral("TrackDuration"), duration},
                   {QStringLiteral("TrackURI"), uri},
                   {QStringLiteral("TrackMetaData"), metadata},
                   {QStringLiteral("RelTime"), QStringLiteral("0:01:02")}};
}

} // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data fills the table for
// the slot it is named after.
class TestKoruDidl : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void audioBroadcastText()
    {
        // The title goes in as plain text and must come out escaped once: Rock & <Roll> turns into
        // Rock &amp;amp; &amp;lt;Roll&amp;gt;.
        const QString expected = QString::fromUtf8(didlOpen)
                                 + QStringLiteral("<item id=\"R:0/0/0\" parentID=\"R:0/0\" restricted=\"true\">"
                                                  "<dc:title>Rock &amp; &lt;Roll&gt;</dc:title>"
                                                  "<upnp:class>object.item.audioItem.audioBroadcast</upnp:class>"
                                                  "<desc id=\"cdudn\" nameSpace=\"urn:schemas-rinconnetworks-com:"
                                                  "metadata-1-0/\">SA_RINCON65031_</desc></item></DIDL-Lite>");
        QCOMPARE(toDidlString({DidlAudioBroadcast(QStringLiteral("Rock & <Roll>"))}), expected);
    }

    void knownExtraFieldsFollowTheDesc()
    {
        // The fields are set with write_status before creator, yet creator is expected first in
        // the XML, so the output order does not follow the order of assignment.
        DidlAudioBroadcast object(QStringLiteral("T"));
        object[QStringLiteral("write_status")] = QStringLiteral("NOT_WRITABLE");
        object[QStringLiteral("creator")] = QStringLiteral("Me");
        object[QStringLiteral("mood")] = QStringLiteral("ignored: no element for it");
        // Reading through a const reference checks that the subscript operator can also be used on
        // an object that must not change.
        QCOMPARE(std::as_const(object)[QStringLiteral("creator")], QStringLiteral("Me"));
        const QString text = toDidlString({object, DidlObject(QStringLiteral("Second"))});
        QVERIFY2(text.contains(QStringLiteral("SA_RINCON65031_</desc><dc:creator>Me</dc:creator>"
                                              "<upnp:writeStatus>NOT_WRITABLE</upnp:writeStatus></item>")),
                 qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("ignored")));
        // The trailing space in the pattern makes it match opening tags with attributes and not
        // the closing tags, so the count equals the number of objects written.
        QCOMPARE(text.count(QStringLiteral("<item ")), 2);
        QVERIFY(text.contains(QStringLiteral("<dc:title>Second</dc:title><upnp:class>object</upnp:class>")));
    }

    // The ampersand is escaped on writing and must be unescaped exactly once on reading. A title
    // coming back with &amp;amp; in it would mean that one of the steps is done twice or left out.
    void ourMetadataReadsBack()
    {
        const QString metadata = toDidlString({DidlAudioBroadcast(QStringLiteral("Jazz & Blues FM"))});
        const Results info = trackInfoFromPositionInfo(
            positionInfo(QStringLiteral("0:00:00"), QStringLiteral("x-rincon-mp3radio://h/s"), metadata), speakerBase);
        QCOMPARE(info.value(QStringLiteral("title")), QStringLiteral("Jazz & Blues FM"));
    }

    // With no fields in the reply, the times fall back to 0:00:00, the playlist position to 0 and
    // the rest to empty strings. Comparing the whole map also proves that all nine keys are
    // present, so callers can rely on finding them.
    void emptyPositionInfoGivesDefaults()
    {
        const Results expected{{QStringLiteral("title"), QString()},          {QStringLiteral("artist"), QString()},
                               {QStringLiteral("album"), QString()},          {QStringLiteral("album_art"), QString()},
                               {QStringLiteral("position"), QStringLiteral("0:00:00")},
                               {QStringLiteral("playlist_position"), QStringLiteral("0")},
                               {QStringLiteral("duration"), QStringLiteral("0:00:00")},
                               {QStringLiteral("uri"), QString()},            {QStringLiteral("metadata"), QString()}};
        QCOMPARE(trackInfoFromPositionInfo({}, speakerBase), expected);
    }

    // The first three columns are input, the last four are the expected title, artist, album and
    // album art, in that order.
    void trackMetadata_data()
    {
        QTest::addColumn<QString>("duration");
        QTest::addColumn<QString>("uri");
        QTest::addColumn<QString>("metadata");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("artist");
        QTest::addColumn<QString>("album");
        QTest::addColumn<QString>("albumArt");

        const QString radio = QStringLiteral("x-rincon-mp3radio://host/stream");
        // Fields are separated by bars and the key ends at the first space, so the equals sign in
        // "Saturdays = Youth" stays part of the album. The station title and the art address are
        // both present but must not be used.
        QTest::newRow("song announcement; artist found, so no album art")
            << "0:00:00" << "x-sonosapi-stream:s1"
            << didlItem("<dc:title>Station</dc:title><r:streamContent>TYPE=SNG|TITLE Couleurs|ARTIST M83|ALBUM "
                        "Saturdays = Youth</r:streamContent><upnp:albumArtURI>/getaa?s=1</upnp:albumArtURI>")
            << "Couleurs" << "M83" << "Saturdays = Youth" << "";
        // TYPE=SNG is not the first field here, and ALBUM has no value, which gives an empty album
        // and not a missing one.
        QTest::newRow("song announcement after other fields")
            << "0:00:00" << "x-sonosapi-stream:s2"
            << didlItem("<r:streamContent>BR P|TYPE=SNG|TITLE 7.15.17 LA|ARTIST Eagles|ALBUM |NOBLANK</r:streamContent>")
            << "7.15.17 LA" << "Eagles" << "" << "";
        // The split is at the first dash with blanks around it: "Daft Punk" becomes the artist,
        // and the later dash stays in "One More Time - Live". Blanks around both parts are
        // trimmed.
        QTest::newRow("artist - title") << "0:00:00" << radio
                                        << didlItem("<dc:title>Radio</dc:title><r:streamContent>  Daft Punk -  One More "
                                                    "Time - Live </r:streamContent>")
                                        << "One More Time - Live" << "Daft Punk" << "" << "";
        // "News at nine" has no separator to split at, so title, artist and album come from their
        // own elements.
        QTest::newRow("station title with relative art")
            << "0:00:00" << radio
            << didlItem("<dc:title>Radio X</dc:title><dc:creator>Somebody</dc:creator><upnp:album>Live</upnp:album>"
                        "<r:streamContent>News at nine</r:streamContent><upnp:albumArtURI>/getaa?s=1&amp;u=x"
                        "</upnp:albumArtURI>")
            << "Radio X" << "Somebody" << "Live" << "http://192.168.1.40:1400/getaa?s=1&u=x";
        QTest::newRow("title that is the URI gives way to the stream content")
            << "0:00:00" << radio
            << didlItem("<dc:title>x-rincon-mp3radio://host/stream</dc:title><r:streamContent>Morning show"
                        "</r:streamContent>")
            << "Morning show" << "" << "" << "";
        // The URI holds %20 and the title a real blank, so the match succeeds only after decoding.
        // There is no stream content to fall back on, and the title stays empty.
        QTest::newRow("title containing the percent-decoded URI")
            << "0:00:00" << "x-rincon-mp3radio://host/a%20b"
            << didlItem("<dc:title>Playing x-rincon-mp3radio://host/a b now</dc:title>") << "" << "" << "" << "";
        // The title is dropped although the duration is not zero, while the artist is kept. Art
        // with a full address must not get the speaker base put in front.
        QTest::newRow("file whose title is its address")
            << "0:03:10" << "http://host/song.mp3"
            << didlItem("<dc:title>http://host/song.mp3</dc:title><dc:creator>Band</dc:creator>"
                        "<upnp:albumArtURI>https://img.example/a.jpg</upnp:albumArtURI>")
            << "" << "Band" << "" << "https://img.example/a.jpg";
        // The same kind of title as in the row above, but an x-file-cifs URI keeps it.
        QTest::newRow("library titles may contain their URI")
            << "0:03:00" << "x-file-cifs://nas/a.mp3" << didlItem("<dc:title>x-file-cifs://nas/a.mp3</dc:title>")
            << "x-file-cifs://nas/a.mp3" << "" << "" << "";
        QTest::newRow("container") << "0:02:00" << "x-rincon-queue:1"
                                   << QString::fromUtf8(didlOpen)
                                          + QStringLiteral("<container><dc:title>Album</dc:title><upnp:album>A"
                                                           "</upnp:album></container></DIDL-Lite>")
                                   << "Album" << "" << "A" << "";
        QTest::newRow("bare root") << "0:02:00" << "http://h/x"
                                   << QString::fromUtf8(didlOpen) + QStringLiteral("<dc:title>T</dc:title></DIDL-Lite>")
                                   << "T" << "" << "" << "";
        // Matching goes by namespace as well as by local name: a title without a prefix or with
        // upnp is not a Dublin Core title.
        QTest::newRow("elements in other namespaces are not ours")
            << "0:02:00" << "http://h/x"
            << didlItem("<title>plain</title><upnp:title>wrong</upnp:title><dc:creator>C</dc:creator>") << "" << "C"
            << "" << "";
        QTest::newRow("not implemented") << "0:00:00" << radio << "NOT_IMPLEMENTED" << "" << "" << "" << "";
        QTest::newRow("malformed") << "0:00:00" << radio << "<DIDL-Lite><item><dc:title>x" << "" << "" << "" << "";
        // An expanded entity would yield the title "Evil". The expected empty title shows that the
        // declaration is not honoured.
        QTest::newRow("entity declaration refused")
            << "0:00:00" << radio
            << QStringLiteral("<!DOCTYPE d [<!ENTITY t \"Evil\">]>") + didlItem("<dc:title>&t;</dc:title>") << ""
            << "" << "" << "";
    }
    void trackMetadata()
    {
        QFETCH(QString, duration);
        QFETCH(QString, uri);
        QFETCH(QString, metadata);
        const Results info = trackInfoFromPositionInfo(positionInfo(duration, uri, metadata), speakerBase);
        QTEST(info.value(QStringLiteral("title")), "title");
        QTEST(info.value(QStringLiteral("artist")), "artist");
        QTEST(info.value(QStringLiteral("album")), "album");
        QTEST(info.value(QStringLiteral("album_art")), "albumArt");
        // The raw metadata is handed back unchanged in all rows, even where it could not be
        // parsed.
        QCOMPARE(info.value(QStringLiteral("metadata")), metadata);
        QCOMPARE(info.value(QStringLiteral("duration")), duration);
        QCOMPARE(info.value(QStringLiteral("uri")), uri);
        QCOMPARE(info.value(QStringLiteral("position")), QStringLiteral("0:01:02"));
        QCOMPARE(info.value(QStringLiteral("playlist_position")), QStringLiteral("1"));
    }
};

// The moc include below is needed because the class with Q_OBJECT is declared in a source file and
// not in a header.
QTEST_GUILESS_MAIN(TestKoruDidl)
#include "tst_koru_didl.moc"
