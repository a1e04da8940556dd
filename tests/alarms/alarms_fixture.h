/*
 * Builds a complete alarm setup for a test: a registry whose platform, scheduler and service
 * address are replaced by scripted ones that the test can steer and inspect. Notifiers are read
 * from the registry, time moves only through the shared virtual scheduler, and the engine's
 * reports come from the test. The platform services must be filled in before the registry is made,
 * and the registry has to go first at the end, since what it holds uses the rest.
 */
#pragma once

// The alarms on the real playback controller with the scripted engine, in virtual time, with
// real preferences in a temp dir (or one the store cannot write) and the in-app scheduler.
#include "alarms/alarms_notifier.h"
#include "core/core_providers.h"
#include "core/virtual_time.h"
#include "platform/platform_providers.h"
#include "playback/audio_notifier.h"
#include "scripted_audio_engine.h"
#include "scripted_http_peer.h"
#include "services/settings_preferences.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

namespace wavelorn::testing {

// The id is also the file name in the URL, so stations with different ids can be told apart by the
// source the engine was given.
inline RadioStation alarmStation(const QString &id = QStringLiteral("wake"))
{
    RadioStation s;
    s.stationuuid = id;
    s.name = QStringLiteral("Wake FM");
    s.url = QStringLiteral("http://127.0.0.1:9/%1.mp3").arg(id);
    return s;
}

// Empty days mean an alarm that rings once. Pass an even id: the next odd number belongs to its
// snooze.
inline Alarm makeAlarm(int id, int hour, int minute, QList<int> days = {}, int snooze = 9, int ramp = 60)
{
    Alarm a;
    a.id = id;
    a.hour = hour;
    a.minute = minute;
    a.days = days;
    a.station = alarmStation();
    a.snoozeMinutes = snooze;
    a.rampSeconds = ramp;
    return a;
}

// Records what the alarms ask of the desktop's notification; the test presses its actions.
class RecordingNotifications final : public AlarmNotifications {
public:
    void show(const QString &title, const QString &body, int snoozeMinutes) override
    {
        // One line per call, such as "Alarm|1:01 AM · Wake FM|10". Title and body are filled in
        // together, so a percent sign in the title cannot swallow the body.
        shown << QStringLiteral("%1|%2|%3").arg(title, body).arg(snoozeMinutes);
    }
    void cancel() override { ++cancelled; }
    QStringList shown;
    int cancelled = 0;
};

struct AlarmsFixture {
    QTemporaryDir dir;
    ScriptedHttpPeer service;
    std::shared_ptr<VirtualScheduler> scheduler = std::make_shared<VirtualScheduler>();
    std::shared_ptr<SettingsPreferences> preferences;
    std::shared_ptr<AlarmPort> port = std::make_shared<AlarmPort>();
    std::shared_ptr<RecordingNotifications> notifications = std::make_shared<RecordingNotifications>();
    std::shared_ptr<PlatformServices> platform = std::make_shared<PlatformServices>();
    // Not owned, and null until the registry first creates the audio engine. Read audio() before
    // using it, or let an alarm ring first.
    ScriptedAudioEngine *engine = nullptr;
    std::unique_ptr<Registry> registry;

    // storedList: the text under "alarms.v1" before the app starts. writable: false gives a store
    // that cannot keep anything.
    explicit AlarmsFixture(std::optional<QString> storedList = std::nullopt, bool writable = true)
    {
        service.start();
        const QString file = writable ? dir.filePath(QStringLiteral("prefs.conf"))
                                      : dir.filePath(QStringLiteral("not-a-dir/prefs.conf"));
        // An ordinary file takes the place of the directory, so the preferences file below it can
        // never be created, whatever rights the test runs with.
        if (!writable)
            QFile(dir.filePath(QStringLiteral("not-a-dir"))).open(QIODevice::WriteOnly);
        preferences = std::make_shared<SettingsPreferences>(file);
        // Stored before the registry exists, so the alarms find it on their first load.
        if (storedList)
            preferences->setValue(AlarmsNotifier::listKey, *storedList);
        platform->preferences = preferences;
        platform->alarmPort = port;
        platform->alarmNotifications = notifications;
        // Keeps a plain pointer for the test while ownership goes to the caller.
        platform->createAudioEngine = [this](Scheduler &) -> std::unique_ptr<AudioEngine> {
            auto created = std::make_unique<ScriptedAudioEngine>();
            engine = created.get();
            return created;
        };
        registry = std::make_unique<Registry>(std::vector<Override> { platformProvider.overrideWithValue(platform),
            schedulerProvider.overrideWithValue(scheduler),
            serviceBaseUrlProvider.overrideWithValue(service.baseUrl()) });
    }
    ~AlarmsFixture()
    {
        // Ends the notifiers while the service, the scheduler and the temp dir they use are still
        // there.
        registry.reset();
        service.stop();
    }

    AlarmsNotifier *alarms() { return registry->read(alarmsProvider.notifier()); }
    AudioNotifier *audio() { return registry->read(audioPlayerProvider.notifier()); }
    std::optional<Alarm> ringing() { return registry->read(ringingAlarmProvider); }
    void advance(Duration by)
    {
        // Runs the timers that fall due, then what they left to the event loop.
        scheduler->advance(by);
        QCoreApplication::processEvents();
    }
    // The engine reports the loaded source playing.
    void enginePlays() { engine->emitPlayerState(true, ProcessingState::Ready); }
    // Reads the saved text and not the notifier's state, in the order it was saved. Nothing stored
    // gives an empty list.
    QStringList storedIds()
    {
        QStringList ids;
        const auto text = preferences->string(AlarmsNotifier::listKey);
        for (const QJsonValue &v : QJsonDocument::fromJson(text.value_or(QString()).toUtf8()).array())
            ids << QString::number(v.toObject().value(QLatin1String("id")).toInt());
        return ids;
    }
};

} // namespace wavelorn::testing
