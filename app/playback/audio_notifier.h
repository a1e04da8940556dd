#pragma once

#include "cast/output_target.h"
#include "core/generation.h"
#include "core/notifier.h"
#include "core/registry.h"
#include "core/scheduler.h"
#include "platform/audio_engine.h"
#include "platform/crash_reporter.h"
#include "platform/preferences.h"
#include "playback/icy_metadata_reader.h"
#include "playback/live_transports.h"
#include "playback/playback_contexts.h"
#include "playback/playback_sync.h"
#include "playback/player_state.h"

#include <QJsonObject>

#include <memory>

namespace koru {
class Koru;
}

namespace wavelorn {

// The single playback controller: the only way audio starts or stops. Owns the one audio
// engine, publishes PlayerState, restarts dropped live streams, and keeps overlapping starts
// apart by generation (the newest start wins; a superseded one ends without a trace).
class AudioNotifier : public Notifier<PlayerState>
{
    Q_OBJECT
    Q_PROPERTY(wavelorn::PlayerState state READ state NOTIFY stateChanged)
    Q_PROPERTY(bool canSkip READ canSkip NOTIFY stateChanged)
public:
    static constexpr Duration liveLoadLimit = 15s;
    static constexpr Duration onDemandLoadLimit = 15s;
    // Signed recording addresses last an hour: older ones are renewed before a seek.
    static constexpr Duration recordingUrlRenewAfter = std::chrono::minutes(45);
    static constexpr Duration liveResumeLimit = 30s;
    static constexpr Duration recoveryResetAfter = 20s;
    static constexpr int recoveryDelaysSec[] = {2, 3, 5, 8, 13, 21};
    // A ringing alarm whose station has not started by then plays the backup tone.
    static constexpr Duration alarmFallbackAfter = 8s;
    static constexpr Duration alarmRampStep = 500ms;
    static constexpr Duration alarmToneRetry = 2s;
    // An alarm at a muted or whispering listener's volume would wake nobody.
    static constexpr double alarmVolumeFloor = 0.3;
    static constexpr Duration sleepFadeLength = 30s;
    static constexpr Duration sleepFadeStep = 500ms;
    static constexpr Duration sleepExtendBy = std::chrono::minutes(15);

    explicit AudioNotifier(Registry &registry);
    ~AudioNotifier() override;

    QCoro::Task<> play(RadioStation station, std::optional<QList<RadioStation>> context = std::nullopt);
    // context: the episodes shown with it (neighbours for previous and next); podcast: their show.
    QCoro::Task<> playEpisode(PodcastEpisode episode, Podcast podcast,
                              std::optional<QList<PodcastEpisode>> context = std::nullopt);
    // url: a signed address of the recording's audio (it carries no sign-in).
    QCoro::Task<> playRecording(Recording recording, QString url, std::optional<QList<Recording>> context = std::nullopt);
    QCoro::Task<> pause();
    // Continues what is paused, or starts the loaded station again when nothing plays (after a
    // failed start, exhausted recovery, or a long pause of live radio).
    QCoro::Task<> resume();
    QCoro::Task<> stop();
    // The app is closing: silence, then tell the service where the episode was and that
    // nothing plays here any more, so the next start continues from there.
    QCoro::Task<> finishForExit();
    // Rings an alarm: the station, rising from silence to the listener's volume (at least the
    // floor) over rampSeconds, and the looping backup tone when the station cannot be reached
    // or breaks. Any other start or stop ends it.
    QCoro::Task<> playAlarm(RadioStation station, int rampSeconds);
    // A ringing alarm's own work: its ramp, its fallback, its backup tone. A stop the controller
    // makes while this is true is part of the alarm, not the listener ending it.
    bool alarmActive() const { return m_alarmActive; }
    bool backupTonePlaying() const { return m_alarmActive && m_toneActive; }
    QCoro::Task<> setVolume(double volume);
    QCoro::Task<> setSpeed(double speed);
    // Gets a signed address for the recording, then plays it with the list it stands in.
    QCoro::Task<> playRecordingFromList(Recording recording, std::optional<QList<Recording>> context);
    // Starts what another device reported as playing ({"item": {"type": "radio"|"podcast", ...}}).
    QCoro::Task<> playFromNowPlaying(QJsonObject payload);
    QCoro::Task<> skipToNext();
    QCoro::Task<> skipToPrevious();
    // An episode or a recording; live radio only inside the rewind window.
    QCoro::Task<> seek(Duration position);
    // Live rewind by a number of seconds (negative = back), within 0..the window.
    QCoro::Task<> dvrNudge(int seconds);
    // Live rewind on a speaker: plays the station that many seconds behind live.
    QCoro::Task<> sonosDvrSeek(int backSec);
    bool canSkip() const;
    bool canSkipNext() const;
    bool canSkipPrevious() const;
    void clearErrorNotice();
    void clearTakeoverNotice();

    // The sleep timer: on this device the volume fades over its last 30 s, then playback stops;
    // on a speaker playback stops at the end time.
    void setSleepTimer(Duration duration);
    void extendSleepTimer();
    void cancelSleepTimer();
    void setSleepAtEndOfEpisode();

    // Fire-and-forget forms for the screens.
    Q_INVOKABLE void playStation(const wavelorn::RadioStation &station);
    Q_INVOKABLE void togglePlayPause();
    Q_INVOKABLE void stopPlayback();
    Q_INVOKABLE void changeVolume(double volume);
    Q_INVOKABLE void rewindSpeakerTo(int backSec) { sonosDvrSeek(backSec); }

    int recoveryAttempts() const { return m_recoveryAttempts; }
    double savedSpeed() const { return m_savedSpeed; }
    const QList<RadioStation> &stationContext() const { return m_contexts.stations(); }
    const PlaybackContexts &contexts() const { return m_contexts; }
    PlaybackSync &sync() const { return *m_sync; }
    AudioEngine &engine() const { return *m_engine; }
    LiveTransports &liveTransports() const { return *m_live; }
    static constexpr Duration sonosCommandLimit = 4s;
    static constexpr Duration sonosQueryLimit = 2s;
    static constexpr Duration sonosCushionLimit = 45s;
    static constexpr Duration sonosCushionRetry = 2s;
    static constexpr Duration sonosProgressInterval = 1s;
    static constexpr Duration sonosWindowInterval = 8s;
    static constexpr Duration sonosPauseSettle = 350ms;
    static constexpr Duration sonosTransportWatchInterval = 8s;
    // The speaker needs this much behind live to have whole segments to play.
    static constexpr int sonosMinBackSec = 18;

protected:
    void onDispose() override;

private:
    // A restart by live recovery that fails goes on with the recovery series.
    QCoro::Task<> start(RadioStation station, std::optional<QList<RadioStation>> context, bool recovering,
                        bool keepSleep = false);
    bool isLiveRadio() const { return state().isLiveRadio(); }
    void publish(PlayerState::Changes changes) { setState(state().copyWith(changes)); }
    std::optional<QList<RadioStation>> contextForRestart() const;
    // A fresh state with only the volume kept: stopped, speed 1.0.
    PlayerState stoppedState() const;
    // A fresh state for an item being started, with only the volume kept.
    PlayerState loadingState(double speed) const;
    // An episode or recording that would not start: stopped, and the listener told why.
    void reportOnDemandFailure(const QString &title, std::exception_ptr error);
    // Ends whatever the live transports and the sync timers were doing for the item before.
    void leaveCurrentItem();
    QCoro::Task<qint64> episodeResumeSeconds(QString episodeId);
    QCoro::Task<std::optional<QString>> recordingAudioUrl(QString recordingId);
    QCoro::Task<> skip(int step);
    QCoro::Task<> stopForTakeover(QString deviceName);
    QCoro::Task<> renewRecordingSource(Duration position);
    // Engine reports that arrive while the next source is being found belong to the one it
    // replaces.
    bool engineReportsCount() const { return mounted() && !m_sourcePending; }
    // What the new source announced while it loaded.
    void takeEngineAnnouncements();

    void onEnginePlayerState();
    void onEnginePosition();
    void onEngineDuration();
    void onEngineIcyMetadata();

    void onLiveTitle(const QString &title);
    QCoro::Task<> reopenLiveSource(QUrl url);
    void recoverLiveRadio();
    void armLiveRecoverReset();
    void cancelRecovery();
    void reportStartFailure(const RadioStation &station, std::exception_ptr error);
    void countListen(const RadioStation &station);

    // Ends a ringing alarm's work and gives the engine the listener's volume back.
    void retireAlarm();
    QCoro::Task<> playBackupTone();
    void onBackupToneState(const EnginePlayerState &engine);
    void beginAlarmRamp();
    void stepAlarmRamp();
    // A fresh start ends any sleep timer, whichever output it was for: a timer the screen no
    // longer shows must not stop what plays next. Restarts of the same item keep it.
    void carrySleepTimer(PlayerState &fresh, bool keep);
    void cancelSleepMachinery(bool restoreVolume);
    void armSleepTimer();
    void beginSleepFade();
    void stepSleepFade();
    QCoro::Task<> finishSleep();
    // An episode that played to its end stops playback when the listener asked for that.
    bool maybeSleepAfterEpisode();
    // Timers do not count the time the machine slept: the end time is what counts.
    void onMachineResumed();
    bool outputIsSpeaker() const;

    // Speaker output (audio_notifier_speaker.cpp).
    bool isSonos() const { return m_target.isSpeaker(); }
    koru::Koru *speaker() const { return m_target.speaker; }
    QString sonosName() const { return m_target.name; }
    QString sonosUnreachable() const;
    void selectLocalOutput();
    QCoro::Task<koru::Koru *> transportSpeaker();
    // Runs a transport command on the group's coordinator within 4 s; false when it failed.
    QCoro::Task<bool> sonosTransport(std::function<QCoro::Task<>(koru::Koru &)> command);
    // False when the start was superseded or gave up; throws when the speaker failed.
    QCoro::Task<bool> castStation(LiveSource source, GenerationCounter::Ticket ticket);
    QCoro::Task<bool> waitForSonosCushion(GenerationCounter::Ticket ticket, QString playlistUrl);
    QCoro::Task<> sonosCastAt(int backSec);
    QCoro::Task<> castOnDemand(QString url, QString title, bool asRadio, qint64 resumeAtSec);
    void startSonosWindowPoll();
    QCoro::Task<> sonosWindowTick();
    QCoro::Task<> pauseOnSpeaker();
    QCoro::Task<> resumeOnSpeaker();
    QCoro::Task<bool> sonosPauseVerified();
    QCoro::Task<bool> sonosTransportHijacked();
    void startSonosPausedTicker();
    void startSonosPolling();
    QCoro::Task<> sonosProgressTick();
    // Watches the speaker's transport: stopped at the speaker itself (or by another app) shows
    // stopped here.
    void startSonosTransportWatch();
    QCoro::Task<> sonosTransportWatchTick();
    QCoro::Task<> stoppedAtSpeaker();
    // Ends the speaker's polls, ticker and pause bookkeeping for the item.
    void leaveSpeakerItem();
    void onTargetChanged(const OutputTarget &previous, const OutputTarget &next);
    QCoro::Task<> stopPreviousOutput(OutputTarget previous);
    void startIcyReader(const RadioStation &station);

    // What the engine should be set to for the item being started.
    double outputVolume() const { return m_alarmActive ? m_alarmLevel : state().volume; }

    Registry &m_registry;
    Scheduler &m_scheduler;
    std::shared_ptr<Preferences> m_preferences;
    std::shared_ptr<CrashReporter> m_crashReporter;
    std::unique_ptr<AudioEngine> m_engine;
    std::unique_ptr<LiveTransports> m_live;
    GenerationCounter m_playGeneration;
    AliveFlag m_alive;

    double m_savedSpeed = 1.0;
    PlaybackContexts m_contexts;
    std::unique_ptr<PlaybackSync> m_sync;
    qint64 m_recordingUrlAtMs = 0;
    std::optional<qint64> m_livePausedAtMs;
    // From a start until its source is handed to the engine.
    bool m_sourcePending = false;
    // From a start until its source is playable: the engine's readiness is not a pause then.
    bool m_loading = false;

    int m_recoveryAttempts = 0;
    Timer m_recoveryTimer;
    Timer m_recoveryResetTimer;

    bool m_alarmActive = false;
    bool m_toneActive = false;
    bool m_rampBegun = false;
    int m_rampSeconds = 0;
    qint64 m_rampStartMs = 0;
    double m_alarmLevel = 0.0;
    Timer m_alarmRampTimer;
    Timer m_alarmFallbackTimer;
    Timer m_alarmToneRetryTimer;

    Timer m_sleepTimer;
    Timer m_sleepFadeTimer;

    OutputTarget m_target = OutputTarget::local();
    Subscription m_targetSubscription;
    // Moving to this device after a failed cast is not a listener's change of output.
    bool m_fallingBack = false;
    bool m_restartingForOutput = false;
    std::optional<QString> m_expectedTransportUri;
    int m_castBackSec = 0;
    std::optional<qint64> m_sonosPausedAtMs;
    std::optional<int> m_backAtCast;
    std::optional<int> m_backAtPause;
    int m_progressFailures = 0;
    int m_pausedButMoving = 0;
    bool m_progressInFlight = false;
    Timer m_progressPoll;
    Timer m_windowPoll;
    Timer m_pausedTicker;
    Timer m_transportWatch;
    int m_stoppedSeen = 0;
    int m_transportWatchFailures = 0;
    std::unique_ptr<IcyMetadataReader> m_icyReader;
};

extern const NotifierProvider<AudioNotifier> audioPlayerProvider;

} // namespace wavelorn
