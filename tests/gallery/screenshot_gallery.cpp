// Draws each screen of the app offscreen, with sample stations from a scripted service, and saves
// it as <output>/<name>.png, in the light and the dark theme.
//   wavelorn-screenshot-gallery <output folder>
#include "account/account_providers.h"
#include "catalogue_fixture.h"
#include "config_fixture.h"
#include "mystations/my_stations_providers.h"
#include "playback/audio_notifier.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>

using namespace wavelorn;
using namespace wavelorn::testing;

namespace {

// The order of homeTabs matters: the "my-stations" picture selects tab index 1, which is
// "myStations" here.
const char *const kConfig = "{'schemaVersion':1,'flags':{'recordings':false,'liveRecording':false},"
                            "'nav':{'homeTabs':['browse','myStations'],'browseSections':[{'kind':'topVoted'},"
                            "{'kind':'countries'},{'kind':'tags'}]}}";

// Builds station i from four parallel lists of eight entries, which must stay equally long. With i
// = 9, k is 1: the station has the id "gallery-9" and shares its name, country and tags with
// "gallery-1".
QJsonObject sampleStation(int i)
{
    static const char *const names[] = {"Wavelorn Demo · Melody", "Nordlicht Jazz", "Radio Costa Azul",
                                        "Kyoto Ambient FM", "Lagos Highlife", "Berlin Techno Stream",
                                        "Prairie Folk Radio", "Baltic Classic"};
    static const char *const countries[] = {"Germany", "Norway", "Portugal", "Japan", "Nigeria", "Germany", "Canada",
                                            "Estonia"};
    static const char *const codes[] = {"DE", "NO", "PT", "JP", "NG", "DE", "CA", "EE"};
    static const char *const tags[] = {"demo,pop", "jazz,blues", "latin,news", "ambient,chill", "highlife,afrobeat",
                                       "techno,electronic", "folk,country", "classical,baroque"};
    const int k = i % 8;
    // Names go through fromUtf8 because one holds a character beyond ASCII; the other lists are
    // plain ASCII.
    return stationJson(QStringLiteral("gallery-%1").arg(i), QString::fromUtf8(names[k]),
                       {{QStringLiteral("country"), QString::fromLatin1(countries[k])},
                        {QStringLiteral("countrycode"), QString::fromLatin1(codes[k])},
                        {QStringLiteral("tags"), QString::fromLatin1(tags[k])},
                        {QStringLiteral("codec"), QStringLiteral("MP3")},
                        {QStringLiteral("bitrate"), 128},
                        {QStringLiteral("city"), i == 0 ? QStringLiteral("Berlin") : QString()},
                        {QStringLiteral("description"), i == 0 ? QStringLiteral("The demo station of the local service: a melody in a loop, with a new title every twenty seconds.") : QString()}});
}

// Serves as the answer for each list route. Sixteen stations run twice through the eight samples,
// with different ids.
QByteArray sampleStations(int count)
{
    QJsonArray list;
    for (int i = 0; i < count; ++i)
        list.append(sampleStation(i));
    return QJsonDocument(list).toJson(QJsonDocument::Compact);
}

// Scripts the answers the screens ask for. The list routes share the same stations, whatever place
// or tag they name, so a picture shows layout and not filtering.
void serveCatalogue(UiFixture &f)
{
    const QByteArray stations = sampleStations(16);
    for (const char *path : {"/api/radio/stations/topvote/50", "/api/radio/stations/bycountry/DE", "/api/radio/stations/bytag/jazz",
                             "/api/radio/stations/byplace", "/api/radio/stations/search"})
        routeJson(f, QString::fromLatin1(path), stations);
    // The handler runs long after this function has returned, so it holds its own copy of the
    // list. Similar stations are matched by the end of the path because a station id comes before
    // it; other unrouted paths get an empty object with status 200, not an error.
    f.service.fallback([stations](const ScriptedHttpPeer::Request &request) {
        if (request.path.endsWith(QLatin1String("/similar")))
            return ScriptedHttpPeer::Reply::json(200, stations);
        return ScriptedHttpPeer::Reply::json(200, "{}");
    });
    routeJson(f, QStringLiteral("/api/radio/countries"),
              R"([{"name":"Germany","iso_3166_1":"DE","stationcount":412},{"name":"Norway","iso_3166_1":"NO","stationcount":88},
                  {"name":"Portugal","iso_3166_1":"PT","stationcount":131},{"name":"Japan","iso_3166_1":"JP","stationcount":97}])");
    routeJson(f, QStringLiteral("/api/radio/tags"),
              R"([{"name":"jazz","stationcount":230},{"name":"news","stationcount":190},{"name":"classical","stationcount":120}])");
    routeJson(f, QStringLiteral("/api/radio/places/DE"),
              R"({"name":"Germany","stationcount":412,"children":[{"region":"DE-BE","name":"Berlin","stationcount":60},
                  {"region":"DE-BY","name":"Bavaria","stationcount":80},{"region":"DE-HH","name":"Hamburg","stationcount":41}],"other":12})");
    // The user's own stations have a version, which sampleStation leaves out.
    QJsonArray own;
    own.append(QJsonObject{{QStringLiteral("stationuuid"), QStringLiteral("mine-1")}, {QStringLiteral("name"), QStringLiteral("My Night Owl")},
                           {QStringLiteral("url"), QStringLiteral("http://127.0.0.1:9/owl.mp3")}, {QStringLiteral("country"), QStringLiteral("Ireland")},
                           {QStringLiteral("version"), QStringLiteral("1")}});
    routeJson(f, QStringLiteral("/api/my-stations"), QJsonDocument(own).toJson(QJsonDocument::Compact));
}

// Takes the pictures and remembers whether any failed. A failure does not stop the run, so one
// broken screen does not cost the others.
class Gallery
{
public:
    explicit Gallery(QString folder) : m_folder(std::move(folder)) {}

    // Draws one screen in both themes: "home" gives home.png and home-dark.png. The show callback
    // brings the fixture into the wanted state after routes, config, sign-in and theme are set, so
    // the screen finds them when it loads.
    void shoot(const char *name, const std::function<void(UiFixture &)> &show, bool signedIn = false)
    {
        for (const bool dark : {false, true}) {
            // A new fixture for each theme, so nothing that show did in the light pass, such as an
            // open drawer or a playing station, is left for the dark one.
            UiFixture f({}, {420, 760});
            serveCatalogue(f);
            serveConfig(f, kConfig);
            if (signedIn)
                f.registry->read(storeProvider.notifier())->setOidcTokens(QStringLiteral("gallery"), std::nullopt, QStringLiteral("r"));
            f.registry->read(storeProvider.notifier())->setThemeMode(dark ? SettingsState::ThemeMode::Dark : SettingsState::ThemeMode::Light);
            show(f);
            f.ui->settle(600);
            // The window's own colour, as the app's main window takes it from the theme.
            QObject *neu = f.ui->singleton("Neu");
            // Without the theme object the window keeps its old colour. The picture is still
            // saved, but the run counts as failed.
            if (!neu) {
                std::fprintf(stderr, "the theme is not reachable\n");
                m_failed = true;
            } else {
                f.ui->window().setColor(neu->property("paper").value<QColor>());
            }
            // Settled a second time so that the new window colour is in the picture.
            f.ui->settle(400);
            const QString file = QStringLiteral("%1/%2%3.png").arg(m_folder, QString::fromLatin1(name), dark ? QStringLiteral("-dark") : QString());
            if (!f.ui->window().grabWindow().save(file)) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
                m_failed = true;
            }
            // Warnings are printed beside the screen's name but do not count as failures.
            for (const QString &warning : f.ui->warnings())
                std::fprintf(stderr, "%s: %s\n", name, qPrintable(warning));
        }
        std::printf("%s\n", name);
    }
    bool failed() const { return m_failed; }

private:
    QString m_folder;
    bool m_failed = false;
};

// The same station as the first entry of the served lists, with the id "gallery-0", so the player
// and the lists agree on it.
RadioStation firstStation()
{
    return RadioStation::fromJson(sampleStation(0));
}

// Brings the player to a playing state without real audio. The settling lets play() take its
// course first; then the engine's ready state and a stream title are fed in by hand, as a real
// stream would report them.
void playFirst(UiFixture &f)
{
    f.registry->read(audioPlayerProvider.notifier())->play(firstStation());
    f.ui->settle();
    f.engine->emitPlayerState(true, ProcessingState::Ready);
    f.engine->emitIcyTitle(QStringLiteral("The Demo Band - A Melody in a Loop"));
}

} // namespace

int main(int argc, char *argv[])
{
    // Must be set before QGuiApplication is constructed, since that is when the platform plugin is
    // chosen. It overrides a value from the environment.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Checked after the application object exists, because Qt removes the options it knows from
    // argc and argv; what is left must be the folder alone.
    if (argc != 2) {
        std::fputs("usage: wavelorn-screenshot-gallery <output folder>\n", stderr);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    // Creates missing parents too and accepts a folder that is already there. If it cannot be
    // made, saving the first picture reports it.
    QDir().mkpath(folder);
    Gallery gallery(folder);

    gallery.shoot("home", [](UiFixture &f) { loadScreen(f, QStringLiteral("HomeScreen")); });
    gallery.shoot("home-playing", [](UiFixture &f) {
        loadScreen(f, QStringLiteral("HomeScreen"));
        playFirst(f);
    });
    gallery.shoot("my-stations", [](UiFixture &f) {
        loadScreen(f, QStringLiteral("HomeScreen"));
        // Index 1 is the second tab in kConfig. Signed in, as the list belongs to an account.
        f.ui->find(QStringLiteral("homeModel"))->setProperty("currentIndex", 1);
    }, true);
    gallery.shoot("search", [](UiFixture &f) {
        loadScreen(f, QStringLiteral("HomeScreen"));
        QObject *home = f.ui->find(QStringLiteral("homeModel"));
        home->setProperty("searching", true);
        home->setProperty("searchText", QStringLiteral("radio"));
        // Moves the fixture's clock on by 200 ms, so that a search waiting on that clock goes out
        // before the picture is taken.
        f.advance(std::chrono::milliseconds(200));
    });
    gallery.shoot("drawer", [](UiFixture &f) {
        loadScreen(f, QStringLiteral("HomeScreen"));
        f.ui->click(QStringLiteral("drawerButton"));
    }, true);
    gallery.shoot("station-detail", [](UiFixture &f) {
        loadScreen(f, QStringLiteral("StationDetailScreen"), {{QStringLiteral("station"), QVariant::fromValue(firstStation())}});
    });
    gallery.shoot("now-playing", [](UiFixture &f) {
        // Playback starts before the screen loads here, the other way round from "home-playing",
        // so that the screen has a station to show from the start.
        playFirst(f);
        loadScreen(f, QStringLiteral("NowPlayingScreen"));
    }, true);
    gallery.shoot("place", [](UiFixture &f) {
        // "DE" is the one place serveCatalogue has routes for; another code would get the empty
        // fallback answer.
        loadScreen(f, QStringLiteral("PlaceScreen"), {{QStringLiteral("place"), QVariant::fromValue(PlaceRef(QStringLiteral("DE")))},
                                                      {QStringLiteral("title"), QStringLiteral("Germany")}});
    });
    gallery.shoot("tag", [](UiFixture &f) {
        // The key has to stay "jazz", the only tag with a station list routed.
        loadScreen(f, QStringLiteral("StationCollectionScreen"),
                   {{QStringLiteral("title"), QStringLiteral("jazz")}, {QStringLiteral("listKind"), QStringLiteral("byTag")},
                    {QStringLiteral("listKey"), QStringLiteral("jazz")}});
    });
    gallery.shoot("station-edit", [](UiFixture &f) {
        // A copy of the sample station, given a version like the served own station, so the edit
        // form opens with a station of that kind.
        RadioStation own = firstStation();
        own.version = QStringLiteral("1");
        loadScreen(f, QStringLiteral("StationEditScreen"), {{QStringLiteral("station"), QVariant::fromValue(own)}});
    }, true);
    gallery.shoot("settings", [](UiFixture &f) { loadScreen(f, QStringLiteral("SettingsScreen")); }, true);
    gallery.shoot("about", [](UiFixture &f) { loadScreen(f, QStringLiteral("AboutScreen")); });
    gallery.shoot("feedback", [](UiFixture &f) { loadScreen(f, QStringLiteral("FeedbackScreen")); });
    // 1 means that a picture could not be written or the theme was not found, as opposed to 2 for
    // a wrong call.
    return gallery.failed() ? 1 : 0;
}
