/*
 * Answers the UPnP actions of one speaker and turns them into calls on its Player. handle routes a
 * request by service to avTransport, renderingControl or zoneGroupTopology, which return
 * out-arguments or a fault. HTTP requests and the main loop's timers meet at m_mutex: the entry
 * points take it, and the helpers they call expect it to be held, because a std::mutex cannot be
 * locked twice by the same thread. Errors and the end of a stream come back through callbacks that
 * run inside those locked calls. m_uri keeps the address as the client sent it, while the player
 * gets the http address made from it.
 */
#include "speaker.h"

#include "log.h"
#include "track_metadata.h"

namespace wavelorn::devspeaker {

namespace {

// UPnP AVTransport and control errors.
constexpr int invalidAction = 401;
constexpr int invalidArgs = 402;
constexpr int outOfRange = 601;
// Used when an action does not fit the current state: Play or Seek without a URI, Pause while
// stopped, Seek on radio.
constexpr int transitionNotAvailable = 701;
constexpr int seekModeNotSupported = 710;
constexpr int illegalSeekTarget = 711;
constexpr int illegalMimeType = 714;
constexpr int invalidInstanceId = 718;

// For log lines only; answers carry the full text. A text of 250 characters becomes its first 200
// and an ellipsis.
QString shortened(const QString &text)
{
    return text.size() > 200 ? text.left(200) + QStringLiteral("…") : text;
}

// Returns false for other text and leaves out alone. A missing argument arrives as empty text, so
// it is refused too.
bool parseBool(const QString &text, bool &out)
{
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("1") || t == QLatin1String("true") || t == QLatin1String("yes"))
        out = true;
    else if (t == QLatin1String("0") || t == QLatin1String("false") || t == QLatin1String("no"))
        out = false;
    else
        return false;
    return true;
}

} // namespace

Speaker::Speaker(Identity identity) : m_identity(std::move(identity)) {}

bool Speaker::init(const QString &sinkDescription, int volume, QString &error)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_player.init(sinkDescription, error))
        return false;
    // The speaker keeps its own copy of the volume, and GetVolume answers from that.
    m_volume = volume;
    m_player.setVolume(volume);
    // Called from pollPipeline, which holds the lock.
    m_player.setEvents({
        [this]() { logLine(QStringLiteral("reached the end of %1: STOPPED").arg(shortened(m_uri))); },
        [this](const QString &error) {
            // This callback can also come from Player::play inside handle, which holds the lock as
            // well, so it must not lock m_mutex. The player has already stopped: GetTransportInfo
            // then answers STOPPED with ERROR_OCCURRED until a Play or a new URI sets the status
            // back to OK.
            m_status = QStringLiteral("ERROR_OCCURRED");
            logLine(QStringLiteral("playback of %1 failed: %2").arg(shortened(m_uri), error));
        },
        [](const QString &title) { logLine(QStringLiteral("stream title: %1").arg(title)); },
    });
    return true;
}

SoapOutcome Speaker::handle(const SoapRequest &request)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // There is only instance 0. A request without the argument passes, as the ZoneGroupTopology
    // actions do not carry one.
    if (request.args.contains(QStringLiteral("InstanceID")) && request.args.value(QStringLiteral("InstanceID")) != QLatin1String("0"))
        return SoapOutcome::fault(invalidInstanceId, QStringLiteral("Invalid InstanceID"));
    if (request.service == QLatin1String("AVTransport"))
        return avTransport(request);
    if (request.service == QLatin1String("RenderingControl"))
        return renderingControl(request);
    if (request.service == QLatin1String("ZoneGroupTopology"))
        return zoneGroupTopology(request);
    return SoapOutcome::fault(invalidAction, QStringLiteral("Invalid Action"));
}

// Stopped and paused follow what was asked for, without waiting for the pipeline. Playing is
// reported only once the pipeline really plays; connecting, prerolling and refilling the buffer
// show as TRANSITIONING.
QString Speaker::transportState() const
{
    switch (m_player.target()) {
    case Player::Target::Stopped: return QStringLiteral("STOPPED");
    case Player::Target::Paused: return QStringLiteral("PAUSED_PLAYBACK");
    case Player::Target::Playing: return m_player.isFlowing() ? QStringLiteral("PLAYING") : QStringLiteral("TRANSITIONING");
    }
    return QStringLiteral("STOPPED");
}

QString Speaker::trackMetadata() const
{
    if (m_uri.isEmpty())
        return {};
    // The title comes from the tags of the running stream and is empty after a new URI is loaded,
    // until the first title tag arrives.
    if (m_radio)
        return radioTrackMetadata(m_metadata, m_uri, m_player.title());
    return fileTrackMetadata(m_metadata, m_uri, m_player.title(), m_player.artist(), m_player.album());
}

Fields Speaker::positionInfo() const
{
    // A stream has no duration; its time is what has played since it started.
    const qint64 duration = m_radio ? -1 : m_player.durationNs();
    // The counter at the sink goes on across a pause and starts from zero after a stop, so 90
    // seconds heard in two parts show as 0:01:30.
    const qint64 position = m_radio ? (m_player.target() == Player::Target::Stopped ? 0 : m_player.timeAtSinkNs())
                                    : m_player.positionNs();
    // The order matters inside this class: other methods read the duration as value(1) and the
    // position as value(4). A new field belongs at the end, or those indexes have to change with
    // it.
    return {{QStringLiteral("Track"), m_uri.isEmpty() ? QStringLiteral("0") : QStringLiteral("1")},
            {QStringLiteral("TrackDuration"), formatTime(std::max<qint64>(duration, 0))},
            {QStringLiteral("TrackMetaData"), trackMetadata()},
            {QStringLiteral("TrackURI"), m_uri},
            {QStringLiteral("RelTime"), formatTime(position)},
            {QStringLiteral("AbsTime"), QStringLiteral("NOT_IMPLEMENTED")},
            {QStringLiteral("RelCount"), QStringLiteral("2147483647")},
            {QStringLiteral("AbsCount"), QStringLiteral("2147483647")}};
}

SoapOutcome Speaker::avTransport(const SoapRequest &request)
{
    const QString &action = request.action;
    if (action == QLatin1String("SetAVTransportURI"))
        return setUri(request);
    if (action == QLatin1String("Play")) {
        if (m_uri.isEmpty())
            return SoapOutcome::fault(transitionNotAvailable, QStringLiteral("Nothing to play"));
        // Set before play(), because a pipeline that fails at once calls the failed callback from
        // inside it, and that ERROR_OCCURRED has to stay. Play is still answered with success; the
        // client learns of the failure from GetTransportInfo.
        m_status = QStringLiteral("OK");
        // Only a change is logged, so clients that repeat Play do not fill the log. The player
        // gets the call either way.
        if (m_player.target() != Player::Target::Playing)
            logLine(QStringLiteral("play %1").arg(shortened(m_uri)));
        m_player.play();
        return SoapOutcome::ok();
    }
    if (action == QLatin1String("Pause")) {
        if (m_player.target() == Player::Target::Stopped)
            return SoapOutcome::fault(transitionNotAvailable, QStringLiteral("Not playing"));
        if (m_player.target() != Player::Target::Paused)
            logLine(QStringLiteral("pause at %1").arg(positionInfo().value(4).second));
        m_player.pause();
        return SoapOutcome::ok();
    }
    // Stopping a stopped speaker succeeds, whereas Pause answers 701 there.
    if (action == QLatin1String("Stop")) {
        if (m_player.target() != Player::Target::Stopped)
            logLine(QStringLiteral("stop"));
        m_player.stop();
        return SoapOutcome::ok();
    }
    if (action == QLatin1String("Seek"))
        return seek(request);
    if (action == QLatin1String("GetTransportInfo")) {
        return SoapOutcome::ok({{QStringLiteral("CurrentTransportState"), transportState()},
                                {QStringLiteral("CurrentTransportStatus"), m_status},
                                {QStringLiteral("CurrentSpeed"), QStringLiteral("1")}});
    }
    if (action == QLatin1String("GetPositionInfo"))
        return SoapOutcome::ok(positionInfo());
    if (action == QLatin1String("GetMediaInfo")) {
        // An unknown duration is NOT_IMPLEMENTED here, while GetPositionInfo gives 0:00:00 for the
        // same track.
        const qint64 duration = m_radio ? -1 : m_player.durationNs();
        return SoapOutcome::ok({{QStringLiteral("NrTracks"), m_uri.isEmpty() ? QStringLiteral("0") : QStringLiteral("1")},
                                {QStringLiteral("MediaDuration"), duration > 0 ? formatTime(duration) : QStringLiteral("NOT_IMPLEMENTED")},
                                {QStringLiteral("CurrentURI"), m_uri},
                                {QStringLiteral("CurrentURIMetaData"), m_metadata},
                                {QStringLiteral("NextURI"), QString()},
                                {QStringLiteral("NextURIMetaData"), QString()},
                                {QStringLiteral("PlayMedium"), QStringLiteral("NETWORK")},
                                {QStringLiteral("RecordMedium"), QStringLiteral("NOT_IMPLEMENTED")},
                                {QStringLiteral("WriteStatus"), QStringLiteral("NOT_IMPLEMENTED")}});
    }
    if (action == QLatin1String("GetTransportSettings")) {
        return SoapOutcome::ok({{QStringLiteral("PlayMode"), QStringLiteral("NORMAL")},
                                {QStringLiteral("RecQualityMode"), QStringLiteral("NOT_IMPLEMENTED")}});
    }
    return SoapOutcome::fault(invalidAction, QStringLiteral("Invalid Action"));
}

SoapOutcome Speaker::setUri(const SoapRequest &request)
{
    // A missing argument is an error, but an empty one is a valid request to clear the transport.
    if (!request.args.contains(QStringLiteral("CurrentURI")))
        return SoapOutcome::fault(invalidArgs, QStringLiteral("Invalid Args"));
    const QString uri = request.args.value(QStringLiteral("CurrentURI")).trimmed();
    const QString metadata = request.args.value(QStringLiteral("CurrentURIMetaData"));
    if (uri.isEmpty()) {
        m_player.stop();
        // With an empty address in the player, Player::play and Player::pause do nothing.
        m_player.load(QString());
        m_uri.clear();
        m_metadata.clear();
        m_radio = false;
        logLine(QStringLiteral("transport URI cleared"));
        return SoapOutcome::ok();
    }
    const SourceUri source = sourceFromUri(uri);
    // This check comes before the first change to the members, so a refused URI leaves the current
    // track playing.
    if (source.httpUrl.isEmpty()) {
        logLine(QStringLiteral("refused transport URI %1: not an address this speaker fetches").arg(shortened(uri)));
        return SoapOutcome::fault(illegalMimeType, QStringLiteral("Unsupported URI"));
    }
    // The client's own text is kept, so GetMediaInfo and GetPositionInfo return what was set and
    // not the address that is fetched.
    m_uri = uri;
    m_metadata = metadata;
    m_radio = source.radio;
    m_status = QStringLiteral("OK");
    // Loading stops what was playing and starts nothing; the client has to send Play.
    m_player.load(source.httpUrl);
    logLine(QStringLiteral("transport URI %1 (fetching %2%3)")
                .arg(shortened(uri), shortened(source.httpUrl), m_radio ? QStringLiteral(", radio") : QString()));
    return SoapOutcome::ok();
}

SoapOutcome Speaker::seek(const SoapRequest &request)
{
    const QString unit = request.args.value(QStringLiteral("Unit"));
    if (unit != QLatin1String("REL_TIME"))
        return SoapOutcome::fault(seekModeNotSupported, QStringLiteral("Seek mode not supported"));
    const auto target = parseTime(request.args.value(QStringLiteral("Target")).trimmed());
    // The format is checked before the state, so a malformed time answers 711 even when nothing is
    // loaded.
    if (!target)
        return SoapOutcome::fault(illegalSeekTarget, QStringLiteral("Illegal seek target"));
    if (m_uri.isEmpty() || m_radio)
        return SoapOutcome::fault(transitionNotAvailable, QStringLiteral("Transition not available"));
    const qint64 duration = m_player.durationNs();
    // The duration is -1 until the pipeline knows it, and then there is no upper limit. With a
    // track of 180 seconds 0:03:00 is accepted and 0:03:01 refused.
    if (duration > 0 && *target > duration)
        return SoapOutcome::fault(illegalSeekTarget, QStringLiteral("Illegal seek target"));
    logLine(QStringLiteral("seek to %1").arg(formatTime(*target)));
    // The player keeps the position when it cannot seek yet, so Seek followed by Play starts at
    // the target.
    m_player.seek(*target);
    return SoapOutcome::ok();
}

// The getters answer from m_volume and m_mute and never ask the pipeline, so they also work when
// nothing is loaded. The setters therefore have to update both the member and the player.
SoapOutcome Speaker::renderingControl(const SoapRequest &request)
{
    const QString &action = request.action;
    if (action == QLatin1String("GetVolume"))
        return SoapOutcome::ok({{QStringLiteral("CurrentVolume"), QString::number(m_volume)}});
    if (action == QLatin1String("GetMute"))
        return SoapOutcome::ok({{QStringLiteral("CurrentMute"), m_mute ? QStringLiteral("1") : QStringLiteral("0")}});
    if (action == QLatin1String("SetVolume")) {
        bool ok = false;
        const int volume = request.args.value(QStringLiteral("DesiredVolume")).trimmed().toInt(&ok);
        // Text that is not a whole number, or a missing argument, answers 402; a number outside
        // the range, such as 101, answers 601.
        if (!ok)
            return SoapOutcome::fault(invalidArgs, QStringLiteral("Invalid Args"));
        if (volume < 0 || volume > 100)
            return SoapOutcome::fault(outOfRange, QStringLiteral("Argument Value Out of Range"));
        if (volume != m_volume)
            logLine(QStringLiteral("volume %1").arg(volume));
        m_volume = volume;
        m_player.setVolume(volume);
        return SoapOutcome::ok();
    }
    if (action == QLatin1String("SetMute")) {
        bool mute = false;
        // Checked before m_mute is touched, so a refused value changes nothing.
        if (!parseBool(request.args.value(QStringLiteral("DesiredMute")), mute))
            return SoapOutcome::fault(invalidArgs, QStringLiteral("Invalid Args"));
        if (mute != m_mute)
            logLine(mute ? QStringLiteral("muted") : QStringLiteral("unmuted"));
        m_mute = mute;
        m_player.setMute(mute);
        return SoapOutcome::ok();
    }
    return SoapOutcome::fault(invalidAction, QStringLiteral("Invalid Action"));
}

// The speaker presents itself as a group of one: its own uid is the only member, and the group ID
// is that uid with ":1" added.
SoapOutcome Speaker::zoneGroupTopology(const SoapRequest &request)
{
    if (request.action == QLatin1String("GetZoneGroupState"))
        return SoapOutcome::ok({{QStringLiteral("ZoneGroupState"), zoneGroupState(m_identity)}});
    if (request.action == QLatin1String("GetZoneGroupAttributes")) {
        return SoapOutcome::ok({{QStringLiteral("CurrentZoneGroupName"), m_identity.name},
                                {QStringLiteral("CurrentZoneGroupID"), m_identity.uid + QStringLiteral(":1")},
                                {QStringLiteral("CurrentZonePlayerUUIDsInGroup"), m_identity.uid},
                                {QStringLiteral("CurrentMuseHouseholdId"), QString()}});
    }
    return SoapOutcome::fault(invalidAction, QStringLiteral("Invalid Action"));
}

void Speaker::stopFromOutside()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    logLine(QStringLiteral("stopped from outside (the speaker's own stop)"));
    // The URI and its metadata stay set, so a later Play starts the same source again. A client
    // sees the stop when it next asks for the transport state.
    m_player.stop();
}

QString Speaker::statusText()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Taken under the same lock as the state and title below, so the text describes one moment.
    const Fields info = positionInfo();
    // The nine values go in through one arg() call, so percent signs in a URI or title are not
    // read as placeholders.
    return QStringLiteral("name: %1\nuid: %2\nstate: %3\nstatus: %4\nuri: %5\nposition: %6\nduration: %7\n"
                          "title: %8\nvolume: %9\n")
        .arg(m_identity.name, m_identity.uid, transportState(), m_status, m_uri, info.value(4).second,
             info.value(1).second, m_player.title(), QString::number(m_volume) + (m_mute ? QStringLiteral(" (muted)") : QString()));
}

void Speaker::pollPipeline()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The event callbacks run inside this call, on this thread and with the lock held. A request
    // that comes in meanwhile waits in handle.
    m_player.pollBus();
}

void Speaker::reportProgress()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Nothing is printed while stopped, paused or refilling the buffer, so a progress line means
    // the pipeline was in PLAYING.
    if (!m_player.isFlowing())
        return;
    const Fields info = positionInfo();
    // The time and the size come from the counters at the sink and the position from positionInfo,
    // so after a seek the two times differ. 12340000000 ns prints as 12.3 s, and 1536 bytes as 1
    // KiB because the division drops the rest.
    logLine(QStringLiteral("playing %1: %2 s of audio at the sink (%3 KiB), position %4%5, volume %6%7")
                .arg(shortened(m_uri))
                .arg(double(m_player.timeAtSinkNs()) / GST_SECOND, 0, 'f', 1)
                .arg(m_player.bytesAtSink() / 1024)
                .arg(info.value(4).second, m_radio ? QString() : QStringLiteral(" of ") + info.value(1).second)
                .arg(m_volume)
                .arg(m_mute ? QStringLiteral(" (muted)") : QString()));
}

void Speaker::shutDown()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_player.stop();
    // stop() leaves the pipeline in READY at the lowest; loading an empty address takes it down to
    // NULL, which ends the streaming before the speaker is destroyed.
    m_player.load(QString());
}

} // namespace wavelorn::devspeaker
