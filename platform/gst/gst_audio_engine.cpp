/*
 * Drives one GStreamer playbin at a time and turns its bus messages into published state,
 * position, duration and title. setSource() builds a pipeline and suspends on a deferred, which
 * onAsyncDone() resolves or failLoad() rejects. play() and pause() record a wish in m_wantPlaying;
 * applyPlayback() combines it with the loading, buffering and end-of-stream flags to choose PAUSED
 * or PLAYING, run the timers and publish. A signal or a settled load can run outside code that
 * re-enters the engine, so several methods note the generation beforehand and check it with
 * isCurrent() afterwards.
 */
#include <gst/gst.h>

#include "gst/gst_audio_engine.h"

#include "core/timing_trace.h"

#include "core/errors.h"
#include "core/logging.h"
#include "gst/gst_load_error.h"
#include "gst/gst_pipeline.h"
#include "gst/gst_support.h"
#include "gst/gst_timeline.h"
#include "gst/gst_warm_up.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>

namespace wavelorn {

namespace {

AppError supersededError()
{
    return AppError(QStringLiteral("Loading was superseded by a newer source"));
}

} // namespace

// Bus watches are dispatched by GLib's default main context, which is Qt's event loop.
struct BusDispatch
{
    // Carries the generation by value, so a late message can be told apart without touching a
    // pipeline that may be gone.
    struct Tag
    {
        GstAudioEngine *engine;
        quint64 generation;
    };
    static gboolean onMessage(GstBus *, GstMessage *message, gpointer data)
    {
        auto *tag = static_cast<Tag *>(data);
        tag->engine->handleMessage(tag->generation, message);
        return G_SOURCE_CONTINUE;
    }
    static void release(gpointer data) { delete static_cast<Tag *>(data); }
};

GstAudioEngine::GstAudioEngine(Scheduler &scheduler, QObject *parent) : AudioEngine(parent), m_scheduler(scheduler)
{
    // On a machine's first start GStreamer scans every plugin (a quarter of a second on two
    // cores, more on slower ones): it does so beside the window, not before it. Whatever needs
    // it first waits for it there.
    m_initialising = std::async(std::launch::async, []() { gst::ensureInitialised(); });
    auto *dispatcher = QAbstractEventDispatcher::instance();
    if (dispatcher && !dispatcher->inherits("QEventDispatcherGlib"))
        qCWarning(lcPlayback) << "the event loop is not GLib's: GStreamer bus messages will not arrive";
}

GstAudioEngine::~GstAudioEngine()
{
    // The waiter is rejected only after the pipeline and its timers are gone, so whatever it does
    // on resuming finds an idle engine.
    auto load = takePendingLoad();
    teardown();
    if (load)
        load->reject(std::make_exception_ptr(supersededError()));
}

GstElement *GstAudioEngine::pipeline() const
{
    return m_pipeline ? m_pipeline->playbin : nullptr;
}

void GstAudioEngine::warmUp()
{
    // m_warmUp stays set once started, even when cancelled, so an engine warms up at most once.
    if (m_pipeline || m_warmUp)
        return;
    // The event loop never waits for GStreamer's start for a warm-up: it tries again later.
    if (m_initialising.valid() && m_initialising.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        // setSource() cancels this retry, because a real source makes the warm-up pointless.
        m_warmUpRetry = Timer::singleShot(m_scheduler, warmUpRetryInterval, this, [this]() { warmUp(); });
        return;
    }
    gst::ensureInitialised();
    m_warmUp = std::make_unique<gst::WarmUp>([]() { return gst_element_factory_make("fakesink", nullptr); });
    m_warmUp->start();
}

QCoro::Task<> GstAudioEngine::setSource(QUrl url, std::optional<Duration> timeLimit)
{
    traceTiming("engine-source");
    m_warmUpRetry.cancel();
    gst::ensureInitialised();
    // A real source needs the threads and the sound server more than the warm-up does.
    if (m_warmUp && !m_warmUp->finished())
        m_warmUp->cancel();
    auto superseded = takePendingLoad();
    teardown();
    m_wantPlaying = false;
    m_completed = false;
    // A seek or a finished state left from the old source must not leak into the new one:
    // onAsyncDone() would apply the old position to it.
    m_pendingSeek.reset();
    m_onDemand = false;
    const bool hadTitle = m_icyTitle.has_value();
    m_icyTitle.reset();
    // Listeners hear of the new source before it exists: whatever they do in reaction
    // happens before it, and cannot pull the pipeline away under our feet.
    publishState({false, ProcessingState::Loading});
    publishPosition(Duration::zero());
    publishDuration(std::nullopt);
    if (hadTitle)
        Q_EMIT icyMetadataChanged();
    // A slot may have called setSource() during the signals above and left a pipeline and load of
    // its own. Both are taken down here, so the outer call wins and the nested load is rejected at
    // the end.
    auto reentered = takePendingLoad();
    teardown();

    // m_load gets a copy of this deferred while the coroutine awaits the local one, so the wait
    // survives m_load being emptied by takePendingLoad().
    Deferred<void> loaded;
    auto pipeline = gst::buildPipeline(url, m_volume);
    if (!pipeline) {
        publishState({false, ProcessingState::Idle});
        loaded.reject(std::make_exception_ptr(UnplayableError(
            QCoreApplication::translate("PlaybackErrors", "GStreamer's %1 is missing").arg(QLatin1String(gst::playbinFor(url))))));
    } else {
        // The number must be set before the bus tag copies it, or handleMessage() would drop this
        // pipeline's messages.
        pipeline->generation = ++m_generation;
        GstElement *playbin = pipeline->playbin;
        gst::ObjectPtr<GstBus> bus(gst_element_get_bus(playbin));
        // The watch owns the tag and frees it through release() when it is removed, which
        // ~Pipeline does if watching is set.
        gst_bus_add_watch_full(bus.get(), G_PRIORITY_DEFAULT, BusDispatch::onMessage,
                               new BusDispatch::Tag{this, pipeline->generation}, BusDispatch::release);
        pipeline->watching = true;
        m_pipeline = std::move(pipeline);
        // Set before the state change below, since a live source completes its load inside this
        // very call.
        m_load = loaded;
        qCDebug(lcPlayback) << "loading" << url.toDisplayString(QUrl::RemoveQuery);
        if (timeLimit) {
            // Captured so that a limit firing for an earlier source cannot fail a later one.
            const quint64 generation = m_generation;
            m_loadLimit = Timer::singleShot(m_scheduler, *timeLimit, this,
                                            [this, generation]() { onLoadTimeout(generation); });
        }
        // A failure shows up as an ERROR message on the bus, classified there.
        if (gst_element_set_state(playbin, GST_STATE_PAUSED) == GST_STATE_CHANGE_NO_PREROLL) {
            // A live source produces no data in PAUSED, so no ASYNC_DONE follows and the load is
            // completed by hand. The flag comes first because onAsyncDone() reads it to skip the
            // audio check. Listeners run inside that call, so m_pipeline may be gone afterwards.
            m_pipeline->live = true;
            onAsyncDone();
        }
    }
    // Old waiters are rejected last: they resume here and may call back into an engine that
    // already has its new source in place.
    for (auto *previous : {&superseded, &reentered})
        if (*previous)
            (*previous)->reject(std::make_exception_ptr(supersededError()));
    co_await loaded;
}

// Without a source the call is ignored and not remembered. While loading, the wish is recorded and
// published, and the applyPlayback() in onAsyncDone() starts the sound.
void GstAudioEngine::play()
{
    if (!m_pipeline)
        return;
    m_wantPlaying = true;
    // Only a finished on-demand source rewinds; a live one simply continues. The seek also brings
    // in a speed that was changed after the end.
    const bool restart = m_completed && m_pipeline->loaded && m_onDemand;
    if (restart)
        startSeek(m_speed, 0);
    // Must be cleared before applyPlayback(), which would otherwise choose PAUSED and publish
    // Completed again.
    m_completed = false;
    resetProgressBaseline();
    const quint64 generation = m_pipeline->generation;
    applyPlayback();
    if (restart && isCurrent(generation))
        publishPosition(Duration::zero());
}

QCoro::Task<> GstAudioEngine::pause()
{
    if (m_pipeline) {
        m_wantPlaying = false;
        applyPlayback();
    }
    co_return;
}

QCoro::Task<> GstAudioEngine::stop()
{
    auto load = takePendingLoad();
    teardown();
    // All flags are reset before the first signal, so a slot that reads the engine or starts a new
    // source does not meet old ones.
    m_wantPlaying = false;
    m_completed = false;
    m_pendingSeek.reset();
    m_onDemand = false;
    publishState({false, ProcessingState::Idle});
    publishPosition(Duration::zero());
    publishDuration(std::nullopt);
    if (load)
        load->reject(std::make_exception_ptr(supersededError()));
    co_return;
}

QCoro::Task<> GstAudioEngine::seek(Duration position)
{
    if (!m_pipeline)
        co_return;
    if (!m_pipeline->loaded) {
        // Only the latest position is kept; onAsyncDone() applies it once the timeline can be
        // read.
        m_pendingSeek = position;
        co_return;
    }
    const gst::Timeline timeline = gst::readTimeline(m_pipeline->playbin);
    // Without a length yet, a source that takes ranges still seeks (and is on demand).
    const bool lengthLater = !timeline.duration && gst::seekableInTime(m_pipeline->playbin);
    if (!timeline.duration && !lengthLater) {
        qCDebug(lcPlayback) << "seek ignored: the source is not seekable";
        co_return;
    }
    // After the end this makes the source playable again, but onEos() has cleared m_wantPlaying,
    // so it stays paused until play().
    m_completed = false;
    // A watch that is still armed has not reported yet, so it keeps its event name: a seek during
    // the first start still counts as that start.
    if (const auto &watch = m_pipeline->firstAudio)
        watch->arm(watch->armed ? watch->event : "seek-audio", m_pipeline->target == GST_STATE_PLAYING);
    // In a live window the rate is forced to 1.0, even if m_speed holds another value chosen
    // earlier.
    startSeek(timeline.onDemand() || lengthLater ? m_speed : 1.0, gst::seekTargetNs(timeline, position));
    resetProgressBaseline();
    const quint64 generation = m_pipeline->generation;
    applyPlayback();
    // The published position is clamped like a seek bar: 250 s in a 200 s track is shown as 200 s,
    // and with no known length only negative values are raised to zero.
    if (isCurrent(generation))
        publishPosition(timeline.duration ? std::clamp(position, Duration::zero(), *timeline.duration)
                                          : std::max(position, Duration::zero()));
}

void GstAudioEngine::setVolume(double volume)
{
    // Kept even without a pipeline, because buildPipeline() gives it to the next one.
    m_volume = std::clamp(volume, 0.0, 1.0);
    if (m_pipeline)
        g_object_set(m_pipeline->playbin, "volume", m_volume, nullptr);
}

QCoro::Task<> GstAudioEngine::setSpeed(double speed)
{
    // Clamped before the comparison, so asking for 5.0 while at 3.0 does nothing.
    speed = std::clamp(speed, 0.25, 3.0);
    if (speed == m_speed)
        co_return;
    // Stored even when it cannot be applied now, so a later on-demand source starts with it.
    m_speed = speed;
    // Before the load completes, and after the end, the rate goes with the next seek.
    if (!m_pipeline || !m_pipeline->loaded || m_completed)
        co_return;
    const gst::Timeline timeline = gst::readTimeline(m_pipeline->playbin);
    if (!timeline.onDemand()) {
        // A rate seek on a live HLS window ends the stream: live stays at 1.0.
        qCDebug(lcPlayback) << "live source: speed stays at 1.0";
        co_return;
    }
    // The rate changes only through a seek, so this one goes to the current position: 1500 ms
    // becomes 1,500,000,000 ns.
    startSeek(speed, timeline.position.count() * GST_MSECOND);
}

void GstAudioEngine::handleMessage(quint64 generation, GstMessage *message)
{
    // Several handlers below can end the pipeline, directly or through a slot, so nothing after
    // the switch may use it.
    if (!m_pipeline || m_pipeline->generation != generation)
        return;
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_ERROR:
        onError(message);
        break;
    case GST_MESSAGE_WARNING: {
        GError *error = nullptr;
        gst_message_parse_warning(message, &error, nullptr);
        qCInfo(lcPlayback) << "GStreamer warning from" << GST_OBJECT_NAME(GST_MESSAGE_SRC(message)) << ":"
                           << gst::withoutQueries(QString::fromUtf8(error ? error->message : ""));
        g_clear_error(&error);
        break;
    }
    case GST_MESSAGE_EOS:
        onEos();
        break;
    case GST_MESSAGE_ASYNC_DONE:
        onAsyncDone();
        break;
    case GST_MESSAGE_BUFFERING: {
        gint percent = 100;
        gst_message_parse_buffering(message, &percent);
        onBuffering(percent);
        break;
    }
    case GST_MESSAGE_TAG:
        onTag(message);
        break;
    case GST_MESSAGE_ELEMENT:
        gst::readElementMessage(message, m_pipeline->failure);
        break;
    case GST_MESSAGE_DURATION_CHANGED:
        refreshTimeline();
        break;
    case GST_MESSAGE_CLOCK_LOST:
        // Going through PAUSED makes the pipeline choose a new clock. target is left alone, as the
        // wanted state has not changed; a paused pipeline picks its clock when it next plays.
        if (m_pipeline->target == GST_STATE_PLAYING) {
            gst_element_set_state(m_pipeline->playbin, GST_STATE_PAUSED);
            gst_element_set_state(m_pipeline->playbin, GST_STATE_PLAYING);
        }
        break;
    case GST_MESSAGE_LATENCY:
        gst_bin_recalculate_latency(GST_BIN(m_pipeline->playbin));
        break;
    default:
        break;
    }
}

void GstAudioEngine::onAsyncDone()
{
    gst::Pipeline &pipeline = *m_pipeline;
    // Later ASYNC_DONE messages follow flushing seeks: the position, and perhaps the length, are
    // new.
    if (pipeline.loaded) {
        refreshTimeline();
        applyPlayback();
        return;
    }
    pipeline.loaded = true;
    traceTiming("engine-prerolled");
    // A prerolled sink whose pad has no caps never received audio, as with a file that holds only
    // pictures. Live sources are exempt because nothing has flowed yet.
    if (!pipeline.live && (!pipeline.sinkPad || !gst_pad_has_current_caps(pipeline.sinkPad))) {
        gst::LoadFailure failure = pipeline.failure;
        failure.noAudio = true;
        failLoad(gst::classifyLoadFailure(failure));
        return;
    }
    m_loadLimit.cancel();
    const gst::Timeline timeline = gst::readTimeline(pipeline.playbin);
    // Example: speed 1.5 and no pending seek give a seek to 0 at 1.5, while speed 1.0 without one
    // needs no seek. A live window honours a pending position at 1.0; otherwise the position is
    // dropped.
    m_onDemand = timeline.onDemand();
    if (m_onDemand && (m_pendingSeek || m_speed != 1.0))
        startSeek(m_speed, m_pendingSeek ? gst::seekTargetNs(timeline, *m_pendingSeek) : 0);
    else if (m_pendingSeek && timeline.liveWindow)
        startSeek(1.0, gst::seekTargetNs(timeline, *m_pendingSeek));
    m_pendingSeek.reset();
    qCDebug(lcPlayback) << "loaded" << pipeline.url.toDisplayString(QUrl::RemoveQuery) << "duration"
                        << (timeline.duration ? timeline.duration->count() : -1) << "ms"
                        << (timeline.liveWindow ? "(live window)" : "");
    // Listeners may stop or replace the source from their slots: nothing below may rely on
    // the pipeline still being there.
    refreshTimeline();
    applyPlayback();
    if (auto load = takePendingLoad())
        load->resolve();
}

void GstAudioEngine::onError(GstMessage *message)
{
    // Copied, because failLoad() and teardown() destroy the pipeline that holds the original.
    gst::LoadFailure failure = m_pipeline->failure;
    gst::readErrorMessage(message, failure);
    gchar *debug = nullptr;
    gst_message_parse_error(message, nullptr, &debug);
    qCDebug(lcPlayback) << "GStreamer error from" << GST_OBJECT_NAME(GST_MESSAGE_SRC(message)) << ":" << failure.message
                        << gst::withoutQueries(QString::fromUtf8(debug ? debug : ""));
    g_free(debug);
    // A load still pending means its waiter gets the error; after that, only the Idle state tells
    // of the break.
    if (m_load) {
        failLoad(gst::classifyLoadFailure(failure));
        return;
    }
    qCWarning(lcPlayback) << "playback of" << m_pipeline->url.toDisplayString(QUrl::RemoveQuery)
                          << "broke:" << failure.message;
    teardown();
    m_wantPlaying = false;
    publishState({false, ProcessingState::Idle});
}

void GstAudioEngine::onEos()
{
    if (m_load) {
        gst::LoadFailure failure = m_pipeline->failure;
        failure.noAudio = true;
        failLoad(gst::classifyLoadFailure(failure));
        return;
    }
    qCDebug(lcPlayback) << "end of stream";
    // Set before publishing, so refreshTimeline() leaves the final position alone from here on.
    m_completed = true;
    m_wantPlaying = false;
    const quint64 generation = m_pipeline->generation;
    // Ticks come every 200 ms, so the last one may fall short of the end; the full length is
    // published instead.
    if (m_onDemand && m_duration)
        publishPosition(*m_duration);
    if (isCurrent(generation))
        applyPlayback();
}

void GstAudioEngine::onBuffering(int percent)
{
    gst::Pipeline &pipeline = *m_pipeline;
    // playbin3 sends floods of the same value; only a change is news.
    if (percent == pipeline.bufferingPercent)
        return;
    // A changed percentage counts as delivery, so slow buffering does not trip the stall watchdog.
    pipeline.noteActivity();
    const bool was = pipeline.bufferingPercent < 100;
    pipeline.bufferingPercent = percent;
    // Only crossing 100 matters: 100 to 40 pauses, 40 to 70 changes nothing, 70 to 100 resumes.
    if (was != (percent < 100)) {
        qCDebug(lcPlayback) << (percent < 100 ? "buffering" : "buffered");
        traceTiming(percent < 100 ? "engine-buffering" : "engine-buffered");
        applyPlayback();
    }
}

void GstAudioEngine::onTag(GstMessage *message)
{
    // On Ogg every title change starts a new chain with its own tags: only the title counts,
    // never the new stream it arrives on.
    const std::optional<QString> title = gst::titleOf(message);
    if (title && m_icyTitle != title) {
        m_icyTitle = title;
        Q_EMIT icyMetadataChanged();
    }
}

void GstAudioEngine::onLoadTimeout(quint64 generation)
{
    // An empty m_load means the load was settled before the limit fired.
    if (!m_pipeline || m_pipeline->generation != generation || !m_load)
        return;
    qCInfo(lcPlayback) << "loading" << m_pipeline->url.toDisplayString(QUrl::RemoveQuery) << "timed out";
    failLoad(std::make_exception_ptr(TimeoutError(QStringLiteral("The source did not respond in time"))));
}

void GstAudioEngine::failLoad(std::exception_ptr error)
{
    auto load = takePendingLoad();
    teardown();
    m_wantPlaying = false;
    publishState({false, ProcessingState::Idle});
    if (load)
        load->reject(error);
}

// Safe to repeat: the playbin is touched only when the target differs from the last one set.
// Anything that changes m_wantPlaying, m_completed, loaded or the buffering level calls this to
// make it take effect.
void GstAudioEngine::applyPlayback()
{
    if (!m_pipeline)
        return;
    gst::Pipeline &pipeline = *m_pipeline;
    if (!pipeline.loaded) {
        publishState({m_wantPlaying, ProcessingState::Loading});
        return;
    }
    const bool buffering = !pipeline.live && !m_completed && pipeline.bufferingPercent < 100;
    // With play wanted and the buffer at 60, the pipeline is held in PAUSED while the published
    // state says playing and Buffering.
    const GstState target = m_wantPlaying && !buffering && !m_completed ? GST_STATE_PLAYING : GST_STATE_PAUSED;
    if (target != pipeline.target) {
        pipeline.target = target;
        gst_element_set_state(pipeline.playbin, target);
        if (target == GST_STATE_PLAYING)
            traceTiming("engine-playing");
        if (target == GST_STATE_PLAYING && pipeline.firstAudio)
            pipeline.firstAudio->notePlay();
    }
    if (target == GST_STATE_PLAYING) {
        if (!m_positionTicks.isActive())
            m_positionTicks = Timer::periodic(m_scheduler, positionInterval, this, [this]() { refreshTimeline(); });
    } else {
        m_positionTicks.cancel();
    }
    // Depends on the wish, not on the target: a source stuck in buffering is PAUSED and must still
    // be watched.
    if (m_wantPlaying && !m_completed) {
        if (!m_watchdog.isActive()) {
            // A fresh baseline is needed after a pause, or the time spent paused would count as a
            // stall at the first check.
            resetProgressBaseline();
            m_watchdog = Timer::periodic(m_scheduler, watchdogInterval, this, [this]() { checkProgress(); });
        }
    } else {
        m_watchdog.cancel();
    }
    const ProcessingState processing = m_completed ? ProcessingState::Completed
                                       : buffering ? ProcessingState::Buffering
                                                   : ProcessingState::Ready;
    // Taken before refreshTimeline(), whose listeners may change the flags or replace the
    // pipeline.
    const EnginePlayerState state{m_wantPlaying, processing};
    const quint64 generation = pipeline.generation;
    if (target != GST_STATE_PLAYING)
        refreshTimeline();
    if (isCurrent(generation))
        publishState(state);
}

// Flushing drops queued audio so the jump is heard at once, and the stop position stays as it was.
// A refusal is only logged, so callers carry on as if it had worked.
void GstAudioEngine::startSeek(double rate, qint64 targetNs)
{
    const auto flags = GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE);
    if (!gst_element_seek(m_pipeline->playbin, rate, GST_FORMAT_TIME, flags, GST_SEEK_TYPE_SET, targetNs,
                          GST_SEEK_TYPE_NONE, gint64(GST_CLOCK_TIME_NONE)))
        qCInfo(lcPlayback) << "seek to" << targetNs / GST_MSECOND << "ms at rate" << rate << "refused";
}

void GstAudioEngine::refreshTimeline()
{
    if (!m_pipeline || !m_pipeline->loaded)
        return;
    const gst::Timeline timeline = gst::readTimeline(m_pipeline->playbin);
    m_onDemand = timeline.onDemand();
    const quint64 generation = m_pipeline->generation;
    if (!m_completed)
        publishPosition(timeline.position);
    if (!isCurrent(generation))
        return;
    // A live window slides and grows by whole segments; jitter below that is not news.
    if (timeline.liveWindow && m_duration && timeline.duration
        && std::chrono::abs(*m_duration - *timeline.duration) < std::chrono::milliseconds(250))
        return;
    // For a live window the comparison is with the last published length, so small steps add up:
    // from 60.0 s, 60.2 s is held back and 60.3 s is published.
    publishDuration(timeline.duration);
}

void GstAudioEngine::checkProgress()
{
    if (!m_pipeline)
        return;
    const quint64 activity = m_pipeline->activityCount();
    const qint64 now = m_scheduler.clock().nowMs();
    // Any difference counts as life and restarts the wait. With the last change noted at 4000 ms,
    // a check at 13,900 ms still waits and one at 14,000 ms declares the stream broken.
    if (activity != m_lastActivity) {
        m_lastActivity = activity;
        m_lastActivityAtMs = now;
        return;
    }
    if (now - m_lastActivityAtMs < stallPeriod.count())
        return;
    qCWarning(lcPlayback) << "no data from" << m_pipeline->url.toDisplayString(QUrl::RemoveQuery) << "for"
                          << stallPeriod.count() / 1000 << "s: the stream is broken";
    teardown();
    m_wantPlaying = false;
    publishState({false, ProcessingState::Idle});
}

void GstAudioEngine::resetProgressBaseline()
{
    m_lastActivity = m_pipeline ? m_pipeline->activityCount() : 0;
    m_lastActivityAtMs = m_scheduler.clock().nowMs();
}

void GstAudioEngine::publishState(EnginePlayerState state)
{
    if (state == m_state)
        return;
    // Stored before the signal, so slots that read the getter see the new value; the two methods
    // below do the same.
    m_state = state;
    Q_EMIT playerStateChanged();
}

void GstAudioEngine::publishPosition(Duration position)
{
    if (position == m_position)
        return;
    m_position = position;
    Q_EMIT positionChanged();
}

void GstAudioEngine::publishDuration(std::optional<Duration> duration)
{
    if (duration == m_duration)
        return;
    m_duration = duration;
    Q_EMIT durationChanged();
}

// Leaves m_load and the playback flags alone: callers take the load first and settle it
// themselves.
void GstAudioEngine::teardown()
{
    m_loadLimit.cancel();
    m_positionTicks.cancel();
    m_watchdog.cancel();
    m_pipeline.reset();
}

bool GstAudioEngine::isCurrent(quint64 generation) const
{
    // Numbers are compared rather than pointers, since a new pipeline could be allocated at the
    // old address.
    return m_pipeline && m_pipeline->generation == generation;
}

std::optional<Deferred<void>> GstAudioEngine::takePendingLoad()
{
    // The exchange empties m_load, so a load is handed out, and thus settled, only once.
    return std::exchange(m_load, std::nullopt);
}

std::unique_ptr<AudioEngine> createGstAudioEngine(Scheduler &scheduler)
{
    // Created without a QObject parent, so the returned pointer is the sole owner. The scheduler
    // is held by reference and must outlive the engine.
    return std::make_unique<GstAudioEngine>(scheduler);
}

} // namespace wavelorn
