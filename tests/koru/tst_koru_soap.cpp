/*
 * Checks the SOAP layer as pure conversions, with no speaker contacted. Going out,
 * Service::buildCommand turns an action and its arguments into a body and headers; coming back,
 * unwrapArguments turns a reply into named results and handleUpnpError turns an error body into an
 * exception. Input that cannot be understood must end in an exception that still carries the raw
 * reply. Further tests cover the one object kept per address, the control URLs and the sorting of
 * track URIs by source.
 */
#include "exceptions.h"
#include "music_library.h"
#include "koru.h"
#include "music_source.h"
#include "service.h"

#include <QTest>

using namespace koru;

namespace {

// Used for the expected requests as well as for made-up replies, so it must match the text written
// by buildCommand to the byte.
const char *envelopeHead = "<?xml version=\"1.0\"?><s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\""
                           " s:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"><s:Body>";
const char *envelopeTail = "</s:Body></s:Envelope>";

using Pairs = std::initializer_list<std::pair<const char *, const char *>>;

// Keeps the pairs in the order given, which matters because arguments are written into the body in
// that order.
Arguments args(Pairs pairs)
{
    Arguments out;
    for (const auto &[name, value] : pairs)
        out.append({QString::fromUtf8(name), QString::fromUtf8(value)});
    return out;
}

// Fills a map keyed by name, so the order of elements in a reply plays no part in the comparison.
Results results(Pairs pairs)
{
    Results out;
    for (const auto &[name, value] : pairs)
        out.insert(QString::fromUtf8(name), QString::fromUtf8(value));
    return out;
}

// Adds the inner text unchanged, which lets tests pass in broken XML or cut the finished envelope
// short.
QByteArray envelope(const QByteArray &inner)
{
    return QByteArray(envelopeHead) + inner + envelopeTail;
}

// Looks the service up by its own type name, so a wrong serviceType() in one of them ends the run
// here. qFatal does not return, which is why no value is needed after it.
Service &serviceByName(Koru &speaker, const QString &name)
{
    Service *services[] = {&speaker.avTransport(),       &speaker.renderingControl(),
                           &speaker.groupRenderingControl(), &speaker.contentDirectory(),
                           &speaker.deviceProperties(),  &speaker.zoneGroupTopology(),
                           &speaker.alarmClock(),        &speaker.systemProperties(),
                           &speaker.musicServices(),     &speaker.audioIn()};
    for (Service *s : services)
        if (s->serviceType() == name)
            return *s;
    qFatal("no such service");
}

// Runs fn and returns the exception by value, so the caller can look into it after the handler has
// ended. The handler for E has to come first, since the one for std::exception would otherwise
// catch it. A wrong exception or none at all aborts the whole program and does not just fail one
// test.
template<typename E>
E thrown(const std::function<void()> &fn)
{
    try {
        fn();
    } catch (const E &e) {
        return e;
    } catch (const std::exception &e) {
        qFatal("unexpected exception: %s", e.what());
    }
    qFatal("nothing thrown");
}

} // namespace

class TestKoruSoap : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Compares addresses of objects, not their contents: the same IP must give the very same
    // speaker.
    void oneSpeakerPerAddress()
    {
        Koru &a = Koru::forAddress(QStringLiteral("192.168.1.30"));
        Koru &b = Koru::forAddress(QStringLiteral("192.168.1.30"));
        QCOMPARE(&a, &b);
        QVERIFY(&a != &Koru::forAddress(QStringLiteral("192.168.1.31")));
        QCOMPARE(Koru::existing(QStringLiteral("192.168.1.30")), &a);
        // existing() only looks up, so an address that was not asked for before gives a null
        // pointer.
        QCOMPARE(Koru::existing(QStringLiteral("192.168.1.99")), nullptr);
        QCOMPARE(a.toString(), QStringLiteral("<Koru object at ip 192.168.1.30>"));
        QCOMPARE(a.avTransport().baseUrl(), QStringLiteral("http://192.168.1.30:1400"));
        // The music library must use its speaker's own ContentDirectory service and not a second
        // one.
        QCOMPARE(&a.musicLibrary().contentDirectory(), &a.contentDirectory());
    }

    // The address has to be four plain decimal numbers up to 255 and nothing else. The list
    // includes a leading zero, blanks on either side, a prefix length and a full-width digit one,
    // which a lenient number parser might let through.
    void addressMustBeIpv4_data()
    {
        QTest::addColumn<QString>("ip");
        for (const char *ip : {"", "speaker.local", "192.168.1", "192.168.1.256", "192.168.01.1", "1.2.3.4.5",
                               " 1.2.3.4", "1.2.3.4 ", "::1", "1.2.3.-4", "1.2.3.4/24", "１.2.3.4"})
            QTest::newRow(ip) << QString::fromUtf8(ip);
    }
    void addressMustBeIpv4()
    {
        QFETCH(QString, ip);
        const auto error = thrown<KoruException>([&]() { Koru::forAddress(ip); });
        // The message repeats the text exactly as passed in, with any blanks, and the check after
        // it makes sure that the refused address left no object behind.
        QCOMPARE(error.message(), QStringLiteral("Not a valid IPv4 address string: ") + ip);
        QCOMPARE(Koru::existing(ip), nullptr);
    }

    // Four services live below /MediaRenderer or /MediaServer, while the other six have their
    // control URL directly under the root and can share one pattern.
    void servicesHaveTheirControlUrls_data()
    {
        QTest::addColumn<QString>("service");
        QTest::addColumn<QString>("controlUrl");
        QTest::newRow("AVTransport") << "AVTransport" << "/MediaRenderer/AVTransport/Control";
        QTest::newRow("RenderingControl") << "RenderingControl" << "/MediaRenderer/RenderingControl/Control";
        QTest::newRow("GroupRenderingControl") << "GroupRenderingControl" << "/MediaRenderer/GroupRenderingControl/Control";
        QTest::newRow("ContentDirectory") << "ContentDirectory" << "/MediaServer/ContentDirectory/Control";
        for (const char *name : {"DeviceProperties", "ZoneGroupTopology", "AlarmClock", "SystemProperties",
                                 "MusicServices", "AudioIn"})
            QTest::newRow(name) << name << QStringLiteral("/%1/Control").arg(QLatin1String(name));
    }
    void servicesHaveTheirControlUrls()
    {
        QFETCH(QString, service);
        QFETCH(QString, controlUrl);
        Service &s = serviceByName(Koru::forAddress(QStringLiteral("10.0.0.5")), service);
        QCOMPARE(s.controlUrl(), controlUrl);
        QCOMPARE(s.version(), 1);
        // Extra headers are expected for ContentDirectory and must be empty for the other
        // services.
        QCOMPARE(s.extraHeaders().isEmpty(), service != QLatin1String("ContentDirectory"));
    }

    void commandsAreBuiltByteForByte_data()
    {
        QTest::addColumn<QString>("service");
        QTest::addColumn<QString>("action");
        QTest::addColumn<Arguments>("args");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("soapAction");

        // Without arguments the action is still written as an opening and a closing tag, not as
        // one self-closing tag.
        QTest::newRow("no arguments") << "ZoneGroupTopology" << "GetZoneGroupState" << args({})
                                      << envelope("<u:GetZoneGroupState xmlns:u=\"urn:schemas-upnp-org:service:"
                                                  "ZoneGroupTopology:1\"></u:GetZoneGroupState>")
                                      << QByteArray("\"urn:schemas-upnp-org:service:ZoneGroupTopology:1#GetZoneGroupState\"");
        QTest::newRow("arguments in order") << "RenderingControl" << "SetVolume"
                                            << args({{"InstanceID", "0"}, {"Channel", "Master"}, {"DesiredVolume", "30"}})
                                            << envelope("<u:SetVolume xmlns:u=\"urn:schemas-upnp-org:service:"
                                                        "RenderingControl:1\"><InstanceID>0</InstanceID><Channel>Master"
                                                        "</Channel><DesiredVolume>30</DesiredVolume></u:SetVolume>")
                                            << QByteArray("\"urn:schemas-upnp-org:service:RenderingControl:1#SetVolume\"");
        // All five special characters are escaped, including both kinds of quotes. Text that
        // already looks escaped gets no special treatment: &amp;amp; goes out as &amp;amp;amp;, so
        // that the speaker reads back what the caller passed in.
        QTest::newRow("escaping") << "AVTransport" << "SetAVTransportURI"
                                  << args({{"CurrentURI", "a<b"}, {"CurrentURIMetaData", "&<>\"'&amp;"}})
                                  << envelope("<u:SetAVTransportURI xmlns:u=\"urn:schemas-upnp-org:service:AVTransport:1\">"
                                              "<CurrentURI>a&lt;b</CurrentURI><CurrentURIMetaData>&amp;&lt;&gt;&quot;&apos;"
                                              "&amp;amp;</CurrentURIMetaData></u:SetAVTransportURI>")
                                  << QByteArray("\"urn:schemas-upnp-org:service:AVTransport:1#SetAVTransportURI\"");
        // Characters outside ASCII go out as UTF-8 bytes, here two for each letter, and not as
        // numeric references.
        QTest::newRow("utf-8") << "AVTransport" << "SetAVTransportURI" << args({{"CurrentURI", "http://h/Ωé"}})
                               << envelope("<u:SetAVTransportURI xmlns:u=\"urn:schemas-upnp-org:service:AVTransport:1\">"
                                           "<CurrentURI>http://h/\xce\xa9\xc3\xa9</CurrentURI></u:SetAVTransportURI>")
                               << QByteArray("\"urn:schemas-upnp-org:service:AVTransport:1#SetAVTransportURI\"");
    }
    void commandsAreBuiltByteForByte()
    {
        QFETCH(QString, service);
        QFETCH(QString, action);
        QFETCH(Arguments, args);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, soapAction);
        const Service::Command command =
            serviceByName(Koru::forAddress(QStringLiteral("10.0.0.5")), service).buildCommand(action, args);
        QCOMPARE(command.body, body);
        // The double quotes are part of the SOAPACTION value, so they have to be in the expected
        // bytes.
        const HeaderList headers{{"Content-Type", "text/xml; charset=\"utf-8\""}, {"SOAPACTION", soapAction}};
        QCOMPARE(command.headers, headers);
    }

    // Leaves out the arguments, and expects the extra header after the two common ones.
    void contentDirectoryAddsItsUserAgent()
    {
        const Service::Command command =
            Koru::forAddress(QStringLiteral("10.0.0.5")).contentDirectory().buildCommand(QStringLiteral("Browse"));
        const HeaderList headers{
            {"Content-Type", "text/xml; charset=\"utf-8\""},
            {"SOAPACTION", "\"urn:schemas-upnp-org:service:ContentDirectory:1#Browse\""},
            {"USER-AGENT", "Sonos/83.1-61210"},
        };
        QCOMPARE(command.headers, headers);
    }

    void repliesAreUnwrapped_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<Results>("results");
        const QByteArray open = "<u:GetPositionInfoResponse xmlns:u=\"urn:schemas-upnp-org:service:AVTransport:1\">";
        const QByteArray close = "</u:GetPositionInfoResponse>";
        QTest::newRow("plain") << envelope(open + "<Track>3</Track><TrackURI>x-rincon-mp3radio://h/s</TrackURI>" + close)
                               << results({{"Track", "3"}, {"TrackURI", "x-rincon-mp3radio://h/s"}});
        // A response element without children is a normal reply with no results, not an error.
        QTest::newRow("empty response") << envelope(open + close) << results({});
        // One level of escaping is removed: &amp;lt; turns into <, and &amp;amp;amp; into
        // &amp;amp;. What is left is itself valid XML, ready for the metadata parser, which a
        // second unescaping would break.
        QTest::newRow("escaped metadata comes back once unescaped")
            << envelope(open + "<TrackMetaData>&lt;DIDL-Lite&gt;a&amp;amp;b&lt;/DIDL-Lite&gt;</TrackMetaData>" + close)
            << results({{"TrackMetaData", "<DIDL-Lite>a&amp;b</DIDL-Lite>"}});
        // Text is collected through nested elements in document order, x, y and z, and an empty
        // element still gives an entry with an empty value.
        QTest::newRow("inner text of nested elements") << envelope(open + "<A>x<b>y</b>z</A><B/>" + close)
                                                       << results({{"A", "xyz"}, {"B", ""}});
        // XML 1.0 forbids \x01 and \x1f, so the reply cannot be parsed as it is and is read again
        // after cleaning. The cleaning also removes \x7f, which leaves Other empty.
        QTest::newRow("control character is dropped")
            << envelope(open + "<Title>Caf\x01\xc3\xa9\x1f</Title><Other>\x7f</Other>" + close)
            << results({{"Title", "Café"}, {"Other", ""}});
        // \x02 forces the retry, which then removes U+0080 and U+009F but keeps U+0085. The
        // literal is split before b because a hex escape takes in all hex digits that follow, and
        // b is one of them.
        QTest::newRow("C1 control characters dropped on retry, NEL kept")
            << envelope(open + "<T>a\x02\xc2\x80\xc2\x85\xc2\x9f" "b</T>" + close)
            << results({{"T", "a\xc2\x85" "b"}});
        // The emoji's UTF-8 form contains the bytes 9f and 8e, which lie in the range of the C1
        // codes. Cleaning must therefore work on characters; dropping single bytes would destroy
        // it.
        QTest::newRow("emoji survive the retry") << envelope(open + "<T>\x0b\xf0\x9f\x8e\xb5</T>" + close)
                                                 << results({{"T", "\xf0\x9f\x8e\xb5"}});
        // Prefixes are free to differ between devices, and they do not become part of the result
        // names: x:Volume is stored as Volume.
        QTest::newRow("other namespace prefixes")
            << QByteArray("<e:Envelope xmlns:e=\"http://schemas.xmlsoap.org/soap/envelope/\"><e:Body><x:R xmlns:x=\"u\">"
                          "<x:Volume>7</x:Volume></x:R></e:Body></e:Envelope>")
            << results({{"Volume", "7"}});
    }
    void repliesAreUnwrapped()
    {
        QFETCH(QByteArray, reply);
        QFETCH(Results, results);
        // Unwrapping is a static function of the reply alone, so no speaker or service object is
        // needed.
        QCOMPARE(Service::unwrapArguments(reply), results);
    }

    void unusableRepliesAreUnknown_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not xml") << QByteArray("OK");
        // Ninety bytes end inside the start tag of the envelope.
        QTest::newRow("truncated") << envelope("<u:R xmlns:u=\"u\"><A>1</A>").left(90);
        QTest::newRow("no body") << QByteArray("<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"/>");
        // The body is there but has no response element in it, which is different from a response
        // element without children.
        QTest::newRow("empty body") << envelope("");
        QTest::newRow("undeclared prefix") << QByteArray("<s:Envelope><s:Body><u:R/></s:Body></s:Envelope>");
        // Expanded, this would be only 100 characters: b stands for five times ten, and it is used
        // twice. It is refused all the same, so the rule does not depend on the size of the
        // result.
        QTest::newRow("entity expansion")
            << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE s [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;\">]>")
                   + envelope("<u:R xmlns:u=\"u\"><A>&b;&b;</A></u:R>");
        // The reply must be rejected as a whole, and not return a result in which the reference is
        // resolved or left blank.
        QTest::newRow("external entity")
            << QByteArray("<!DOCTYPE s [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>")
                   + envelope("<u:R xmlns:u=\"u\"><A>&x;</A></u:R>");
        // This is well-formed XML, 200 elements deep, so the rejection comes from a limit on
        // nesting.
        QTest::newRow("too deep") << envelope(QByteArray("<a>").repeated(200) + QByteArray("</a>").repeated(200));
    }
    void unusableRepliesAreUnknown()
    {
        QFETCH(QByteArray, reply);
        const auto error = thrown<UnknownKoruException>([&]() { Service::unwrapArguments(reply); });
        // The exception keeps the reply byte for byte, and its message is a fixed prefix followed
        // by the same bytes read as UTF-8.
        QCOMPARE(error.reply(), reply);
        QCOMPARE(error.message(), QStringLiteral("UnknownKoruException: ") + QString::fromUtf8(reply));
    }

    // A code from the table brings its own text, and the description in the reply counts only for
    // codes that are not listed. Code 402 with the description "bad" therefore reads "Invalid
    // Args", while 701 keeps "Transition not available".
    void faultsAreDecoded_data()
    {
        QTest::addColumn<QByteArray>("detail");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("unlisted code with description")
            << QByteArray("<errorCode>701</errorCode><errorDescription>Transition not available</errorDescription>") << 701
            << "Transition not available";
        QTest::newRow("listed code wins over description")
            << QByteArray("<errorCode>402</errorCode><errorDescription>bad</errorDescription>") << 402 << "Invalid Args";
        QTest::newRow("listed code alone") << QByteArray("<errorCode>612</errorCode>") << 612 << "No Such Session";
        QTest::newRow("code with blanks") << QByteArray("<errorCode> 401 </errorCode>") << 401 << "Invalid Action";
        // An errorCode element that holds no number, or one too large for an int as in the next
        // row, gives code 0 and still counts as a UPnP error.
        QTest::newRow("non-numeric code")
            << QByteArray("<errorCode>oops</errorCode><errorDescription>Odd</errorDescription>") << 0 << "Odd";
        QTest::newRow("huge code") << QByteArray("<errorCode>99999999999999999999</errorCode><errorDescription>Big"
                                                 "</errorDescription>")
                                   << 0 << "Big";
    }
    void faultsAreDecoded()
    {
        QFETCH(QByteArray, detail);
        QFETCH(int, code);
        QFETCH(QString, message);
        // The UPnPError element sets a default namespace, so errorCode and errorDescription belong
        // to it although they have no prefix.
        const QByteArray reply = envelope("<s:Fault><faultcode>s:Client</faultcode><faultstring>UPnPError</faultstring>"
                                          "<detail><UPnPError xmlns=\"urn:schemas-upnp-org:control-1-0\">"
                                          + detail + "</UPnPError></detail></s:Fault>");
        const auto error = thrown<KoruUPnPException>([&]() { Service::handleUpnpError(reply); });
        QCOMPARE(error.errorCode(), code);
        QCOMPARE(error.message(), message);
    }

    // A body without an errorCode element is not a UPnP error, even if it is a proper fault or
    // holds a description. Compare the non-numeric code above, where the element exists and the
    // code becomes 0.
    void otherErrorBodiesAreUnknown_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("html") << QByteArray("<html><body>Internal Server Error</body></html>");
        QTest::newRow("plain text") << QByteArray("Internal Server Error");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("fault without detail") << envelope("<s:Fault><faultcode>s:Server</faultcode></s:Fault>");
        QTest::newRow("detail without code")
            << envelope("<s:Fault><detail><UPnPError><errorDescription>x</errorDescription></UPnPError></detail></s:Fault>");
        // The cut leaves XML that ends too early, so the code in the uncut text must not be
        // reported.
        QTest::newRow("truncated fault") << envelope("<s:Fault><detail><UPnPError><errorCode>701</errorCode>").left(150);
    }
    void otherErrorBodiesAreUnknown()
    {
        QFETCH(QByteArray, reply);
        const auto error = thrown<UnknownKoruException>([&]() { Service::handleUpnpError(reply); });
        QCOMPARE(error.reply(), reply);
    }

    void upnpErrorTableIsComplete()
    {
        const auto &table = Service::upnpErrors();
        // The exact size means that adding or removing a code has to be repeated here.
        QCOMPARE(table.size(), 19);
        QCOMPARE(table.value(400), QStringLiteral("Bad Request"));
        QCOMPARE(table.value(603), QStringLiteral("Out Of Memory"));
        QCOMPARE(table.value(611), QStringLiteral("Invalid Control URL"));
        // The row for an unlisted code in faultsAreDecoded_data depends on 701 staying out of the
        // table.
        QVERIFY(!table.contains(701));
    }

    void musicSourceFromUri_data()
    {
        QTest::addColumn<QString>("uri");
        QTest::addColumn<QString>("source");
        QTest::newRow("empty") << "" << "NONE";
        QTest::newRow("library") << "x-file-cifs://nas/music/a.flac" << "LIBRARY";
        QTest::newRow("mp3radio") << "x-rincon-mp3radio://host/stream" << "RADIO";
        QTest::newRow("sonosapi-stream") << "x-sonosapi-stream:s1234?sid=254" << "RADIO";
        QTest::newRow("sonosapi-radio") << "x-sonosapi-radio:abc" << "RADIO";
        QTest::newRow("sonosapi-hls") << "x-sonosapi-hls:abc" << "RADIO";
        // The scheme alone does not decide here: x-sonos-http counts as radio when sonos follows
        // the colon, and as unknown with the track identifier in the next row.
        QTest::newRow("sonos-http sonos") << "x-sonos-http:sonos%3a123" << "RADIO";
        QTest::newRow("sonos-http other") << "x-sonos-http:track%3a1" << "UNKNOWN";
        QTest::newRow("aac") << "aac://host/x" << "RADIO";
        QTest::newRow("hls-radio") << "hls-radio://host/api/radio/hls/k/at" << "RADIO";
        QTest::newRow("http") << "http://host/file.mp3" << "WEB_FILE";
        QTest::newRow("https") << "https://host/file.mp3" << "WEB_FILE";
        // The pattern must include what follows the scheme name, otherwise httpx would pass as
        // http.
        QTest::newRow("httpx is not web") << "httpx://host" << "UNKNOWN";
        QTest::newRow("line-in") << "x-rincon-stream:RINCON_1" << "LINE_IN";
        QTest::newRow("tv") << "x-sonos-htastream:RINCON_1:spdif" << "TV";
        // For x-sonos-vli the part after the comma decides: airplay and spotify have their own
        // sources, and other names are unknown.
        QTest::newRow("airplay") << "x-sonos-vli:RINCON_1:1,airplay:abc" << "AIRPLAY";
        QTest::newRow("spotify connect") << "x-sonos-vli:RINCON_1:2,spotify:abc" << "SPOTIFY_CONNECT";
        QTest::newRow("vli other") << "x-sonos-vli:RINCON_1:3,other:abc" << "UNKNOWN";
        // An address later in the text does not count, and neither does an upper-case scheme in
        // the next row, so matching is anchored at the start and exact in case.
        QTest::newRow("pattern only at the start") << "see http://host" << "UNKNOWN";
        QTest::newRow("case matters") << "HTTP://host" << "UNKNOWN";
    }
    void musicSourceFromUri()
    {
        QFETCH(QString, uri);
        QFETCH(QString, source);
        // Written with its namespace because the test slot of the same name hides the function
        // inside the class.
        QCOMPARE(koru::musicSourceFromUri(uri), source);
    }
};

QTEST_GUILESS_MAIN(TestKoruSoap)
#include "tst_koru_soap.moc"
