/*
 * Runs the whole development service in one process, from opening the database to cleaning up
 * after a stop signal. runService() builds the stores, binds the port, derives the handed-out
 * addresses from it, registers the routes and only then starts serving. It next blocks on a pipe
 * that the signal handler writes to, and afterwards stops the parts in a fixed order. Routes refer
 * to objects that are locals of runService(), so the server has to stop before that function
 * returns. The helpers above it prepare the run folder, the private files, the generated catalogue
 * and the signal pipe.
 */
#include "service.h"

#include "account/account_routes.h"
#include "admin/admin_access.h"
#include "admin/admin_routes.h"
#include "admin/candidate_desk.h"
#include "admin/candidate_store.h"
#include "admin/dup_store.h"
#include "admin/station_curation.h"
#include "admin/stream_probe.h"
#include "config/client_config_store.h"
#include "account/account_store.h"
#include "catalogue/catalogue_generator.h"
#include "catalogue/catalogue_routes.h"
#include "catalogue/catalogue_store.h"
#include "catalogue/demo_stations.h"
#include "config/config_routes.h"
#include "core/data_files.h"
#include "core/database.h"
#include "core/log.h"
#include "core/secrets.h"
#include "core/service_clock.h"
#include "core/shutdown_signal.h"
#include "discovery/discovery_routes.h"
#include "discovery/stream_discovery.h"
#include "faults/admin_routes.h"
#include "faults/fault_injector.h"
#include "feedback/feedback_routes.h"
#include "feedback/feedback_store.h"
#include "hls/hls_routes.h"
#include "hls/hls_service.h"
#include "http/http_server.h"
#include "identity/oauth_routes.h"
#include "identity/token_service.h"
#include "account/bearer_auth.h"
#include "http/api_error.h"
#include "mystations/my_stations_routes.h"
#include "mystations/my_stations_store.h"
#include "podcasts/podcast_service.h"
#include "recordings/audio_url_signer.h"
#include "recordings/recording_files.h"
#include "recordings/recording_folders_store.h"
#include "recordings/recordings_routes.h"
#include "recordings/recordings_store.h"
#include "recordings/upload_slots.h"
#include "relay/relay_routes.h"
#include "relay/relay_service.h"
#include "streams/demo_mounts.h"
#include "streams/demo_pages.h"
#include "streams/fault_peers.h"
#include "streams/icecast_supervisor.h"
#include "streams/stream_feeder.h"
#include "streams/stream_routes.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

#include <gst/gst.h>

#include <csignal>
#include <cerrno>
#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/stat.h>
#include <unistd.h>
#include <memory>
#include <stdexcept>

namespace wavelorn::devservice {

namespace {

// Run folders of services that were killed before they could clean up.
void removeStaleRunDirectories(const QString &base)
{
    const QStringList names = QDir(base).entryList({QStringLiteral("wavelorn-devservice.*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        QFile pidFile(base + QLatin1Char('/') + name + QStringLiteral("/pid"));
        // A folder without a readable pid file is left alone: another service may be between
        // creating its folder and writing the pid.
        if (!pidFile.open(QIODevice::ReadOnly))
            continue;
        bool ok = false;
        const pid_t pid = pid_t(pidFile.readAll().trimmed().toLongLong(&ok));
        // Signal 0 delivers nothing and only tests whether the process exists. ESRCH alone proves
        // it gone; EPERM means it runs as another user, and its folder must stay. The check for a
        // positive pid matters because kill() takes 0 and negative numbers as process groups.
        if (ok && pid > 0 && kill(pid, 0) != 0 && errno == ESRCH)
            QDir(base + QLatin1Char('/') + name).removeRecursively();
    }
}

QString makeRunDirectory(const QString &base)
{
    removeStaleRunDirectories(base);
    // mkdtemp() replaces the six X in place, so the pattern must be a writable buffer; the folder
    // it makes is open to its owner only (0700).
    QByteArray pattern = QFile::encodeName(base + QStringLiteral("/wavelorn-devservice.XXXXXX"));
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a run folder under " + base.toStdString());
    const QString dir = QFile::decodeName(pattern);
    // The pid is what lets removeStaleRunDirectories() in a later run recognise this folder as
    // abandoned. Failing to write it is not fatal, since the service itself does not need it.
    QFile pidFile(dir + QStringLiteral("/pid"));
    if (pidFile.open(QIODevice::WriteOnly))
        pidFile.write(QByteArray::number(qint64(getpid())));
    return dir;
}

QString runDirectory()
{
    QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // An unset variable and a folder this process cannot write to both lead to the temp folder.
    if (base.isEmpty() || !QFileInfo(base).isWritable())
        base = QDir::tempPath();
    return makeRunDirectory(base);
}

// Whether another user can walk down to this folder (every folder above it lets others pass).
// Listening on every address: the first one of this machine that others can reach, for the
// addresses the service hands out.
std::string reachableAddress(const std::string &listen)
{
    // A specific listening address is handed out as it is; only the wildcard, which names no
    // particular machine, needs replacing.
    if (listen != "0.0.0.0")
        return listen;
    ifaddrs *all = nullptr;
    // The answer when the interfaces cannot be listed or none of them qualifies.
    std::string found = "127.0.0.1";
    if (getifaddrs(&all) != 0)
        return found;
    for (const ifaddrs *a = all; a; a = a->ifa_next) {
        // An interface may have no address at all, so the null test has to come before the family
        // is read.
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET || (a->ifa_flags & IFF_LOOPBACK) || !(a->ifa_flags & IFF_UP))
            continue;
        char text[INET_ADDRSTRLEN] = {};
        if (inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in *>(a->ifa_addr)->sin_addr, text, sizeof text)) {
            found = text;
            // Leaves the loop instead of returning, so that the list is still freed.
            break;
        }
    }
    freeifaddrs(all);
    return found;
}

// Walks from the folder itself up to, but not including, the root and wants the execute bit for
// others at each step. For /run/user/0/x it checks that folder, then /run/user/0, /run/user and
// /run; a 0700 on one of them gives false, as does a failing stat(). The path is made absolute
// first, since the loop ends only at "/".
bool othersCanReach(const QString &path)
{
    for (QString dir = QFileInfo(path).absoluteFilePath(); dir != QLatin1String("/"); dir = QFileInfo(dir).path()) {
        struct stat info{};
        if (stat(QFile::encodeName(dir).constData(), &info) != 0 || !(info.st_mode & S_IXOTH))
            return false;
    }
    return true;
}

// Writes through a temporary file that commit() renames into place, so a reader sees either the
// old content or all of the new. It also serves for the port file, where a script polling for it
// must not read half a number.
void writeSecretFile(const QString &path, const std::string &content)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write " + path.toStdString());
    // Set before the first byte is written, so the content is at no time readable by group or
    // others.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(content.data(), qint64(content.size()));
    // An earlier failed write makes commit() fail too, which is why the result of write() is not
    // checked on its own.
    if (!file.commit())
        throw std::runtime_error("cannot write " + path.toStdString());
}

void seedCatalogue(CatalogueStore &store)
{
    const SeedData seed = loadSeedData();
    // Joins the seed data's fingerprint and the generator's version, for example "ab:4", so a
    // change to either one regenerates the catalogue. The key is stored along with the data, and
    // an unchanged pair returns early on the next start.
    const std::string key = seed.fingerprint + ":" + std::to_string(kCatalogueGeneratorVersion);
    if (store.seedKey() == key)
        return;
    const CatalogueData data = generateCatalogue(seed);
    store.replaceAll(data, key);
    logLine("catalogue generated: " + std::to_string(data.stations.size()) + " stations in "
            + std::to_string(data.countries.size()) + " countries");
}

// Global because a signal handler is given nothing but the signal number.
int g_stopPipe[2] = {-1, -1};

void onStopSignal(int sig)
{
    // The signal number itself travels through the pipe, so SIGTERM arrives as the byte 15. The
    // handler does nothing beyond write(), which is among the few calls allowed there; logging or
    // locking here could deadlock.
    const unsigned char byte = static_cast<unsigned char>(sig);
    [[maybe_unused]] const auto written = write(g_stopPipe[1], &byte, 1);
}

// Any thread may take the signal (libraries start threads of their own), so the handler only
// wakes the main thread through a pipe.
void catchStopSignals()
{
    // The pipe must exist before the handlers are installed, or an early signal would write to
    // descriptor -1. O_CLOEXEC keeps both ends out of programs this process starts.
    if (pipe2(g_stopPipe, O_CLOEXEC) != 0)
        throw std::runtime_error("cannot create the signal pipe");
    struct sigaction action{};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    // Lets system calls interrupted in whichever thread took the signal resume where possible,
    // instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (int sig : {SIGINT, SIGTERM, SIGHUP})
        sigaction(sig, &action, nullptr);
}

int waitForStopSignal()
{
    unsigned char byte = 0;
    // Tries again until a whole byte has come, so an interrupted read does not count as a stop. A
    // signal caught before this call waits in the pipe and is found at once.
    while (read(g_stopPipe[0], &byte, 1) != 1) {
    }
    return byte;
}

} // namespace

int runService(const Options &options)
{
    // First of all, so that a signal during the long start-up is kept in the pipe for
    // waitForStopSignal() and does not end the process halfway.
    catchStopSignals();
    ShutdownSignal shutdown;
    ServiceClock clock;

    const QString dataDir = options.dataDir.isEmpty()
        ? QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/wavelorn-devservice")
        : options.dataDir;
    if (!QDir().mkpath(dataDir))
        throw std::runtime_error("cannot create " + dataDir.toStdString());
    // Declared ahead of the stores that use it: locals are destroyed in reverse order, so the
    // database outlives them.
    Database db;
    db.open((dataDir + QStringLiteral("/devservice.sqlite3")).toStdString());
    CatalogueStore catalogue(db);
    catalogue.createSchema();
    seedCatalogue(catalogue);
    AccountStore accounts(db);
    accounts.createSchema();
    FeedbackStore feedback(db);
    feedback.createSchema();
    MyStationsStore myStations(db);
    myStations.createSchema();
    RecordingFiles recordingFiles((dataDir + QStringLiteral("/recordings")).toStdString());
    RecordingsStore recordings(db, recordingFiles);
    recordings.createSchema();
    // Needs no createSchema() of its own, but has to come after recordings.createSchema(), which
    // makes its tables.
    RecordingFoldersStore recordingFolders(db, recordingFiles);

    const QString runDir = runDirectory();
    // Made anew for each run. In its default place the file goes away with the run folder, whereas
    // a file named by the option stays behind after the stop.
    const std::string adminToken = randomToken(24);
    const QString adminTokenFile = options.adminTokenFile.isEmpty() ? runDir + QStringLiteral("/admin-token") : options.adminTokenFile;
    writeSecretFile(adminTokenFile, adminToken);

    FaultInjector faults(shutdown);
    for (const std::string &option : options.faults) {
        std::string error;
        const auto fault = Fault::fromOption(option, error);
        // A mistyped fault ends the start-up, so nobody tests against a service that lacks the
        // fault they asked for.
        if (!fault)
            throw std::runtime_error("--fault " + option + ": " + error);
        faults.add(*fault);
    }

    // Started before the endpoints are filled in, because the peers' port numbers become part of
    // them.
    FaultPeers peers;
    std::string error;
    if (!peers.start(error))
        throw std::runtime_error(error);

    Router router;
    HttpServer server(router, faults);
    // Binding is separate from server.start(): the port is needed now for the addresses below,
    // while requests should wait until the routes are in place. From here on the returned port
    // counts, not options.port.
    const int port = server.bind(options.listen, options.port);
    if (port <= 0)
        throw std::runtime_error(options.port ? "port " + std::to_string(options.port) + " on " + options.listen
                                                     + " is already in use (is another service running?)"
                                               : "cannot listen on " + options.listen);
    if (!isLoopbackAddress(options.listen))
        logLine("warning: listening on " + options.listen
                + ": other machines on the network can reach this development service, which has no real security");

    StreamEndpoints endpoints;
    // The address it hands out (playlists, signed links, the issuer) is one a speaker can reach.
    endpoints.serviceUrl = "http://" + reachableAddress(options.listen) + ":" + std::to_string(port);
    endpoints.refusedPort = peers.refusedPort();
    endpoints.silentPort = peers.silentPort();
    IcecastSupervisor icecast(shutdown);
    // As root Icecast runs as another user, who must be able to reach its folder; a private
    // runtime folder (0700) is no place for it then.
    QString icecastParent = runDir;
    if (options.icecast && geteuid() == 0) {
        // 0711 lets other users pass through the folder without listing it. That is not enough
        // when a folder higher up shuts them out, such as a 0700 /run/user/0, hence the check of
        // the whole path. The second folder gets a pid file as well, so a later run can clear it
        // after a kill.
        chmod(QFile::encodeName(runDir).constData(), 0711);
        if (!othersCanReach(runDir))
            icecastParent = makeRunDirectory(QDir::tempPath());
    }
    // prepare() comes before baseUrl() is read below, while the server itself starts only near the
    // end. A failure here is fatal; a failure to start is only logged.
    if (options.icecast && !icecast.prepare(icecastParent.toStdString(), error))
        throw std::runtime_error(error);
    // Without Icecast the demo addresses point at a port where nothing listens.
    endpoints.icecastUrl = options.icecast ? icecast.access().baseUrl() : "http://127.0.0.1:" + std::to_string(peers.refusedPort());
    const std::vector<Station> demo = demoStations(endpoints);
    // Repeated at every start, because seedCatalogue() often returns early and the ports in these
    // addresses can differ from the last run.
    for (const Station &station : demo)
        catalogue.upsert(station);
    StationCuration curation(db, clock);
    curation.createSchema();
    CandidateStore candidates(db, clock);
    candidates.createSchema();
    candidates.seed(endpoints.icecastUrl);
    DupStore dups(db, clock, curation);
    dups.createSchema();
    dups.detect();
    ClientConfigStore clientConfig(db, clock, WAVELORN_DEVSERVICE_VERSION);
    clientConfig.createSchema();

    IdentitySettings identity;
    // The issuer contains the bound port, so the token service cannot be built before bind().
    identity.issuer = endpoints.serviceUrl;
    identity.clientId = options.clientId;
    identity.username = options.username;
    if (options.username != "dev") {
        identity.displayName = options.username;
        identity.email = options.username + "@wavelorn.test";
    }
    identity.autoApprove = options.autoApprove;
    identity.accessTokenTtl = options.accessTokenTtl;
    identity.refreshTokenTtl = options.refreshTokenTtl;
    TokenService tokens(db, clock, identity);
    tokens.createSchema();
    StreamDiscovery discovery(catalogue);

    const QString configPath = options.configFile.isEmpty() ? DataFiles::editablePath(QStringLiteral("config.json")) : options.configFile;
    // Similar stations of a listener's own station: catalogue stations sharing its tags.
    addCatalogueRoutes(router, catalogue, [&myStations, &tokens](const httplib::Request &req, const std::string &id)
                                              -> std::optional<OwnStationTraits> {
        std::optional<Principal> user;
        // requireUser() throws without a valid sign-in. Catching that here keeps the catalogue
        // route open to signed-out listeners, where letting it through would turn their request
        // into an error.
        try {
            user = requireUser(req, tokens);
        } catch (const ApiError &) {
            return std::nullopt; // signed out: only catalogue stations have similar ones
        }
        const std::optional<OwnStation> own = myStations.find(user->subject, id);
        if (!own)
            return std::nullopt;
        // Tags are lower-cased for the comparison, and a field the listener left out becomes an
        // empty string.
        return OwnStationTraits{own->fields.value(QStringLiteral("tags")).toString().toLower().toStdString(),
                                own->fields.value(QStringLiteral("countrycode")).toString().toStdString()};
    });
    addDiscoveryRoutes(router, discovery, tokens);
    addConfigRoutes(router, configPath, clientConfig);
    AdminAccess adminAccess(tokens, options.admins);
    StreamProbe probe(db, {endpoints.serviceUrl, endpoints.icecastUrl});
    CandidateDesk desk(candidates, catalogue, curation, probe);
    AdminContext adminContext{adminAccess, db,    catalogue,    curation, candidates, desk,
                              dups,        probe, clientConfig, configPath, clock};
    addAdminRoutes(router, adminContext);
    addOAuthRoutes(router, tokens);
    // Built ahead of its own addRoutes() call because the account routes need it for the callback
    // that forgets a listener.
    PodcastService podcasts(db, clock, tokens, shutdown,
                            PodcastSettings{endpoints.serviceUrl, (dataDir + QStringLiteral("/podcast-audio")).toStdString(),
                                            options.podcastAllowHosts, adminToken});
    addAccountRoutes(router, accounts, myStations, recordings, tokens,
                     [&podcasts](const std::string &subject) { podcasts.forgetListener(subject); });
    addMyStationsRoutes(router, myStations, tokens);
    // The signing key is read from the database, so the recordings tables must exist by now.
    const AudioUrlSigner audioUrls(recordings.signingSecret(), clock);
    UploadSlots uploads;
    // The limit is widened to 64 bits before it is multiplied: 5000 MiB are 5,242,880,000 bytes,
    // more than 32 bits can hold. The context is a temporary, so only the objects it refers to
    // live on, and its address string has to be copied by whoever keeps it.
    addRecordingRoutes(router, server,
                       RecordingsContext{recordings, recordingFolders, recordingFiles, tokens, audioUrls, uploads,
                                         endpoints.serviceUrl, std::uint64_t(options.maxUploadMiB) * 1024 * 1024});
    // Before the HLS service is built and before the first request, since serving one may already
    // use GStreamer.
    gst_init(nullptr, nullptr);
    HlsService hls(HlsSettings{options.hlsSegment, options.hlsWindow, std::chrono::seconds(options.keepaliveTimeout),
                               options.hlsMaxSessions, (runDir + QStringLiteral("/hls")).toStdString()},
                   shutdown);
    RelayService relay(std::chrono::seconds(options.keepaliveTimeout), shutdown);
    addHlsRoutes(router, hls, catalogue, myStations, tokens, endpoints.serviceUrl, adminToken);
    // Has to stay ahead of addStreamRoutes(), because it registers /streams/plain.mp3 and must do
    // so before the other /streams/ routes.
    addRelayRoutes(router, relay, catalogue, myStations, tokens, endpoints.icecastUrl);
    addFeedbackRoutes(router, feedback, tokens, adminToken);
    podcasts.addRoutes(router);
    addStreamRoutes(router, endpoints);
    addDemoPageRoutes(router, demo);
    // A different overload from the one called with adminContext: this one takes the fault
    // injector, the clock and the run's admin token.
    addAdminRoutes(router, faults, clock, adminToken);
    hls.start();

    // All routes are registered and the HLS service is started by now, so the first request finds
    // everything in place.
    server.start();
    // Written only once the server has started, so a script that waits for this file can connect
    // as soon as it appears.
    if (!options.portFile.isEmpty())
        writeSecretFile(options.portFile, std::to_string(port) + "\n");
    logLine("Wavelorn development service on " + endpoints.serviceUrl);
    logLine("sign-in: client id " + identity.clientId + ", user " + identity.username
            + (identity.autoApprove ? " (approved at once)" : " (sign-in page)"));
    logLine("admin token in " + adminTokenFile.toStdString());
    logLine("config document: " + (configPath.isEmpty() ? std::string("built in") : configPath.toStdString()));

    std::vector<std::unique_ptr<StreamFeeder>> feeders;
    if (options.icecast) {
        // Without Icecast only the demo streams are lost, so the rest of the service carries on.
        if (icecast.start(error)) {
            for (DemoMount &mount : demoMounts()) {
                // Logged before the mount is moved into its feeder, after which its name may be
                // gone.
                logLine("demo stream: " + icecast.access().baseUrl() + mount.mount);
                // Held by pointer so that a running feeder keeps its address when the vector
                // grows.
                feeders.push_back(std::make_unique<StreamFeeder>(std::move(mount), icecast.access(),
                                                                 std::chrono::seconds(options.titleInterval), shutdown));
                feeders.back()->start();
            }
        } else {
            logLine("Icecast could not start, the demo streams stay silent: " + error);
        }
    }

    const int sig = waitForStopSignal();
    logLine(std::string("stopping (") + strsignal(sig) + ")");
    // Comes before the individual stops, so that whatever was given this signal can learn of the
    // end and need not be waited out.
    shutdown.trigger();
    hls.stop();
    // Feeders stop before Icecast, which they send to; the other way round they would be feeding a
    // server that is gone.
    for (auto &feeder : feeders)
        feeder->stop();
    feeders.clear();
    icecast.stop();
    server.stop();
    // After the server: a request still being served may find a file's type with GStreamer.
    gst_deinit();
    peers.stop();
    // Removed only after the HLS service and Icecast have stopped, as both were given places in
    // it.
    QDir(runDir).removeRecursively();
    // Usually the same folder as above, and then nothing is left to remove; it differs only when
    // running as root needed a second one.
    QDir(icecastParent).removeRecursively();
    return 0;
}

} // namespace wavelorn::devservice
