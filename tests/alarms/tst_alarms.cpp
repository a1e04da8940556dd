/*
 * Drives the alarms from stored text to sound and back: decoding and saving the list, working out
 * the next time, then ringing, the backup tone, snoozing and ending. The ringing tests share one
 * pattern: save an alarm a minute or more after the virtual start at 01:00 in Berlin (00:00 UTC),
 * advance the clock to it, let the engine report what it does, and check the ringing alarm, the
 * engine's sources and its volume. Snooze and dismiss are followed by a turn of the event loop
 * before their outcome is checked.
 */
#include "alarms_fixture.h"

#include "core/errors.h"
#include "playback/backup_tone.h"

#include <QTest>

#include <ctime>

using namespace wavelorn;
using namespace wavelorn::testing;

namespace {

// Handed to nextOccurrence() directly, so that table does not depend on the TZ variable.
const QTimeZone berlin(QByteArrayLiteral("Europe/Berlin"));

// Takes any offset and gives the instant in UTC: 07:00 at +01:00 becomes 06:00. The tables can
// therefore be written in Berlin time with the offset in plain view.
QDateTime utc(const QByteArray &iso)
{
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate).toUTC();
}

QJsonObject stationJson()
{
    return alarmStation().toJson();
}

QString listText(const QJsonArray &array)
{
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

// The check is by file name, as the directory may differ from machine to machine.
bool isTone(const QUrl &url)
{
    return url.isLocalFile() && url.fileName() == QLatin1String("alarm-backup-tone.wav");
}

} // namespace

class TestAlarms : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void storedAlarmReadsItsDefaults()
    {
        // Minute, enabled, snooze and ramp are left out and must come back as 0, true, 9 and 60.
        // The days 7, 1, 1 come back sorted and without the double.
        const Alarm a = Alarm::fromJson(QJsonObject { { QStringLiteral("id"), 5000 }, { QStringLiteral("hour"), 6 },
            { QStringLiteral("days"), QJsonArray { 7, 1, 1 } }, { QStringLiteral("station"), stationJson() } });
        QCOMPARE(a.minute, 0);
        QCOMPARE(a.days, (QList<int> { 1, 7 }));
        QVERIFY(a.enabled);
        QCOMPARE(a.snoozeMinutes, 9);
        QCOMPARE(a.rampSeconds, 60);
        const QJsonObject json = a.toJson();
        // Defaults are written out as well, so a saved alarm does not change if a default does. A
        // new field changes this count.
        QCOMPARE(json.keys().size(), 8);
        QCOMPARE(json.value(QLatin1String("days")).toArray(), (QJsonArray { 1, 7 }));
        QCOMPARE(Alarm::fromJson(json), a);
    }

    void notAnAlarm_data()
    {
        QTest::addColumn<QJsonObject>("json");
        const QJsonObject ok { { QStringLiteral("id"), 5000 }, { QStringLiteral("station"), stationJson() } };
        // Each row spoils a single key of a valid entry, so a failing row names the rule that
        // broke: hours end at 23, days at 7, and text is not taken for a boolean.
        auto with = [&](const QString &key, const QJsonValue &v) {
            QJsonObject o = ok;
            o.insert(key, v);
            return o;
        };
        QJsonObject noStation = ok;
        noStation.remove(QStringLiteral("station"));
        QJsonObject noId = ok;
        noId.remove(QStringLiteral("id"));
        QTest::newRow("no id") << noId;
        QTest::newRow("no station") << noStation;
        QTest::newRow("hour 24") << with(QStringLiteral("hour"), 24);
        QTest::newRow("day 8") << with(QStringLiteral("days"), QJsonArray { 1, 8 });
        QTest::newRow("enabled text") << with(QStringLiteral("enabled"), QStringLiteral("yes"));
    }
    void notAnAlarm()
    {
        QFETCH(QJsonObject, json);
        QVERIFY_THROWS_EXCEPTION(FormatError, Alarm::fromJson(json));
    }

    void daysLabels_data()
    {
        QTest::addColumn<QList<int>>("days");
        QTest::addColumn<QString>("label");
        QTest::newRow("none") << QList<int> {} << QStringLiteral("Once");
        QTest::newRow("all") << QList<int> { 1, 2, 3, 4, 5, 6, 7 } << QStringLiteral("Every day");
        // The days are given backwards: the label depends on which days are set and not on their
        // order.
        QTest::newRow("weekdays") << QList<int> { 5, 4, 3, 2, 1 } << QStringLiteral("Weekdays");
        QTest::newRow("weekends") << QList<int> { 6, 7 } << QStringLiteral("Weekends");
        QTest::newRow("six") << QList<int> { 1, 2, 3, 4, 5, 6 } << QStringLiteral("Mon, Tue, Wed, Thu, Fri, Sat");
        // Days run from 1 for Monday to 7 for Sunday, so 7, 1 is listed as Mon, Sun.
        QTest::newRow("sunday and monday") << QList<int> { 7, 1 } << QStringLiteral("Mon, Sun");
    }
    void daysLabels()
    {
        QFETCH(QList<int>, days);
        QFETCH(QString, label);
        QCOMPARE(daysLabel(days), label);
    }

    // Times in Berlin: CET is UTC+1, CEST UTC+2; the clocks go forward at 02:00 on 28 March
    // 2027 and back at 03:00 on 31 October 2027.
    void nextOccurrence_data()
    {
        QTest::addColumn<int>("hour");
        QTest::addColumn<int>("minute");
        QTest::addColumn<QList<int>>("days");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("once, later today") << 7 << 0 << QList<int> {} << QByteArray("2027-01-01T01:00:00+01:00")
                                           << QByteArray("2027-01-01T07:00:00+01:00");
        // 00:30 has gone by at 01:00, so the alarm moves to the next day.
        QTest::newRow("once, passed today") << 0 << 30 << QList<int> {} << QByteArray("2027-01-01T01:00:00+01:00")
                                            << QByteArray("2027-01-02T00:30:00+01:00");
        // The starting instant itself does not count. Otherwise an alarm planned again at the
        // moment it rings would be due at once.
        QTest::newRow("at the very minute rings tomorrow")
            << 7 << 0 << QList<int> {} << QByteArray("2027-01-01T07:00:00+01:00")
            << QByteArray("2027-01-02T07:00:00+01:00");
        // Friday's 07:00 is over at 08:00 and the weekend is not in the set, so the next one is
        // Monday the 4th.
        QTest::newRow("weekdays from a Friday morning")
            << 7 << 0 << QList<int> { 1, 2, 3, 4, 5 } << QByteArray("2027-01-01T08:00:00+01:00")
            << QByteArray("2027-01-04T07:00:00+01:00");
        QTest::newRow("weekends from a Friday")
            << 9 << 15 << QList<int> { 6, 7 } << QByteArray("2027-01-01T08:00:00+01:00")
            << QByteArray("2027-01-02T09:15:00+01:00");
        // The only day is today and its time has passed, so the search has to reach a full seven
        // days ahead.
        QTest::newRow("same weekday a week on") << 6 << 0 << QList<int> { 5 } << QByteArray("2027-01-01T08:00:00+01:00")
                                                << QByteArray("2027-01-08T06:00:00+01:00");
        // From 08:00 to 07:00 the next day is 22 real hours here, not 23. Adding a fixed day in
        // seconds would ring at 08:00.
        QTest::newRow("morning after spring forward")
            << 7 << 0 << QList<int> {} << QByteArray("2027-03-27T08:00:00+01:00")
            << QByteArray("2027-03-28T07:00:00+02:00");
        // 02:30 does not exist that night. The result is 03:30 at +02:00, the same instant as
        // 02:30 at +01:00 would have been.
        QTest::newRow("skipped time rings after the change")
            << 2 << 30 << QList<int> {} << QByteArray("2027-03-28T00:00:00+01:00")
            << QByteArray("2027-03-28T03:30:00+02:00");
        // The opposite case: 24 real hours lie between the two times, because the night is an hour
        // longer.
        QTest::newRow("morning after fall back")
            << 7 << 0 << QList<int> { 7 } << QByteArray("2027-10-30T08:00:00+02:00")
            << QByteArray("2027-10-31T07:00:00+01:00");
        // 02:30 comes twice, at +02:00 and an hour later at +01:00. The first one is taken, so the
        // alarm is not an hour late.
        QTest::newRow("twice-lived time rings the first time")
            << 2 << 30 << QList<int> {} << QByteArray("2027-10-31T00:00:00+02:00")
            << QByteArray("2027-10-31T02:30:00+02:00");
    }
    void nextOccurrence()
    {
        QFETCH(int, hour);
        QFETCH(int, minute);
        QFETCH(QList<int>, days);
        QFETCH(QByteArray, after);
        QFETCH(QByteArray, expected);
        // The qualified name is needed because the test method of the same name hides the
        // function.
        const QDateTime next = wavelorn::nextOccurrence(makeAlarm(5000, hour, minute, days), utc(after), berlin);
        QCOMPARE(next.toUTC(), utc(expected));
    }

    void idsAreEvenAndSnoozesOdd()
    {
        AlarmsFixture f;
        QCOMPARE(f.alarms()->allocateId(), 5000);
        // The store holds a counter, not an id: it is 1 after the first call, and the ids go up in
        // twos from 5000, so the second is 5002. The odd number after each stays free for its
        // snooze.
        QCOMPARE(f.preferences->number(AlarmsNotifier::nextIdKey), std::optional<double>(1));
        const int second = f.alarms()->allocateId();
        QCOMPARE(second, 5002);
        Alarm a = makeAlarm(second, 1, 5, {}, 15);
        f.alarms()->save(a);
        f.advance(std::chrono::minutes(5));
        QVERIFY(f.ringing());
        f.alarms()->snooze();
        QCoreApplication::processEvents();
        // Rung at 01:05 local time, which is 00:05 UTC, plus 15 minutes. The id is the alarm's
        // 5002 plus one.
        QCOMPARE(f.alarms()->scheduler().plannedAt(5003), std::optional<QDateTime>(utc("2027-01-01T00:20:00Z")));
    }

    void listIsByTimeOfDayAndAMissingIdWritesNothing()
    {
        AlarmsFixture f;
        f.alarms()->save(makeAlarm(5000, 6, 30));
        f.alarms()->save(makeAlarm(5002, 6, 5));
        // 06:05 comes before 06:30 although it was saved later, and the saved text has the same
        // order as the state.
        QCOMPARE(f.storedIds(), (QStringList { QStringLiteral("5002"), QStringLiteral("5000") }));
        QCOMPARE(f.alarms()->state().alarms.constFirst().id, 5002);
        const QString before = *f.preferences->string(AlarmsNotifier::listKey);
        // With the key gone, even a write of the same list would bring it back and be noticed. The
        // text is put back afterwards for the removal that does count.
        f.preferences->remove(AlarmsNotifier::listKey);
        f.alarms()->removeAlarm(4242);
        QVERIFY(!f.preferences->string(AlarmsNotifier::listKey));
        f.preferences->setValue(AlarmsNotifier::listKey, before);
        f.alarms()->removeAlarm(5002);
        QCOMPARE(f.storedIds(), QStringList { QStringLiteral("5000") });
    }

    // One entry that does not decode must not cost the listener the others, neither now nor
    // at the next save; the text it came in is kept.
    void aBadEntryLosesOnlyItself_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("kept");
        // The good entries are stored with the later time first, so the expected order 5002, 5000
        // also shows that loading sorts them.
        QJsonObject good1 = makeAlarm(5000, 7, 0).toJson();
        QJsonObject good2 = makeAlarm(5002, 6, 0).toJson();
        QJsonObject bad = good1;
        bad.remove(QStringLiteral("station"));
        bad.insert(QStringLiteral("id"), 5004);
        QTest::newRow("one bad entry") << listText({ good1, bad, good2 })
                                       << QStringList { QStringLiteral("5002"), QStringLiteral("5000") };
        QTest::newRow("an entry that is no object") << listText({ good1, 3 }) << QStringList { QStringLiteral("5000") };
        // Text cut off in the middle gives no entries at all, but is still kept as the backup.
        QTest::newRow("no JSON at all") << QStringLiteral("[{\"id\":5000,") << QStringList {};
    }
    void aBadEntryLosesOnlyItself()
    {
        QFETCH(QString, stored);
        QFETCH(QStringList, kept);
        // Has to come before the list is read. It also makes the warning a must: the test fails if
        // the message never appears.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^alarms: failed to parse saved list")));
        AlarmsFixture f(stored);
        QStringList loaded;
        for (const Alarm &a : f.alarms()->state().alarms)
            loaded << QString::number(a.id);
        QCOMPARE(loaded, kept);
        QCOMPARE(f.preferences->string(AlarmsNotifier::backupKey), std::optional<QString>(stored));
        f.alarms()->save(makeAlarm(5006, 8, 0));
        // 08:00 is later than every kept alarm, so the new id goes last. The kept ones must be in
        // the rewritten list as well.
        QCOMPARE(f.storedIds(), kept << QStringLiteral("5006"));
        // The save replaced the list but not the backup, which still holds the original text to
        // the letter.
        QCOMPARE(f.preferences->string(AlarmsNotifier::backupKey), std::optional<QString>(stored));
    }

    void aStoreThatCannotWriteFailsTheSave()
    {
        AlarmsFixture f(std::nullopt, false);
        bool failed = false;
        // A coroutine is needed to catch what co_await throws. The lambda takes parameters and
        // captures nothing, since captures would live in the temporary lambda, which may be gone
        // while the coroutine is still suspended.
        [](AlarmsNotifier *alarms, bool &failed) -> QCoro::Task<> {
            try {
                co_await alarms->save(makeAlarm(5000, 7, 0));
            } catch (const AppError &) {
                failed = true;
            }
        }(f.alarms(), failed);
        // Checked with no turn of the event loop in between, so the failure has to come through at
        // once.
        QVERIFY(failed);
        // An alarm that could not be stored does not appear in the list either, so the listener is
        // not shown one that would be gone after a restart.
        QVERIFY(f.alarms()->state().alarms.isEmpty());
    }

    // ---- ringing ------------------------------------------------------------------------------

    void ringsWithTheStationRisingFromSilence()
    {
        AlarmsFixture f;
        f.alarms()->save(makeAlarm(5000, 1, 5, {}, 9, 60));
        f.advance(std::chrono::minutes(4));
        QVERIFY(!f.ringing());
        f.advance(std::chrono::minutes(1));
        QCOMPARE(f.ringing()->id, 5000);
        QCOMPARE(f.engine->sources().constLast(), QUrl(alarmStation().url));
        // Silent from the start of loading, so the station cannot break in at full volume before
        // the ramp begins.
        QCOMPARE(f.engine->volume(), 0.0);
        f.enginePlays();
        QCOMPARE(f.audio()->state().status, PlayStatus::Playing);
        const double listener = f.audio()->state().volume;
        f.advance(30s);
        // Halfway through the 60 seconds the volume is about half the listener's. The tolerance
        // allows for a ramp that moves in steps; at the end the value must be exact.
        QVERIFY(qAbs(f.engine->volume() - listener / 2) < 0.02);
        f.advance(30s);
        QCOMPARE(f.engine->volume(), listener);
        // Fires once, then turns itself off.
        QVERIFY(!f.alarms()->alarm(5000)->enabled);
        // The alarm has no days, so once it has rung there is nothing left to plan.
        QVERIFY(!f.alarms()->scheduler().plannedAt(5000));
    }

    void aMutedListenerIsWokenAtTheFloor()
    {
        AlarmsFixture f;
        f.audio()->setVolume(0.0);
        // A ramp of 0 seconds goes straight to the target, so the floor can be checked without
        // advancing the clock.
        f.alarms()->save(makeAlarm(5000, 1, 1, {}, 9, 0));
        f.advance(std::chrono::minutes(1));
        f.enginePlays();
        QCOMPARE(f.engine->volume(), AudioNotifier::alarmVolumeFloor);
        // Stopping gives the listener's own volume back.
        f.audio()->stop();
        // The floor holds only for the alarm. The listener's setting of 0 was never overwritten.
        QCOMPARE(f.engine->volume(), 0.0);
    }

    void theBackupToneRingsWhenTheStationFails_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("unreachable") << QStringLiteral("unreachable");
        QTest::newRow("never starts") << QStringLiteral("hangs");
        QTest::newRow("breaks while ringing") << QStringLiteral("breaks");
    }
    void theBackupToneRingsWhenTheStationFails()
    {
        QFETCH(QString, how);
        AlarmsFixture f;
        f.alarms()->save(makeAlarm(5000, 1, 1, { 1, 2, 3, 4, 5, 6, 7 }));
        f.audio(); // the engine exists before the alarm rings
        // Loads now wait for the test to decide them. That includes the load of the tone, which is
        // why it has to be resolved further down.
        f.engine->holdLoads();
        f.advance(std::chrono::minutes(1));
        QVERIFY(f.engine->hasPendingLoad());
        if (how == QLatin1String("unreachable"))
            f.engine->failPendingLoad(std::make_exception_ptr(NetworkError(QStringLiteral("Connection refused"))));
        if (how == QLatin1String("hangs")) {
            // One second before the limit the station still has its chance; the next second brings
            // the tone.
            f.advance(AudioNotifier::alarmFallbackAfter - 1s);
            QVERIFY(!isTone(f.engine->sources().constLast()));
            f.advance(1s);
        }
        if (how == QLatin1String("breaks")) {
            f.engine->resolvePendingLoad();
            // The station did play here, so the tone cannot depend only on a failed load or on the
            // waiting time. Going idle while the alarm rings sets it off too.
            f.enginePlays();
            f.advance(10s);
            f.engine->emitPlayerState(false, ProcessingState::Idle);
        }
        // All three ways meet here: the newest source is the tone, whatever went wrong before.
        QVERIFY(isTone(f.engine->sources().constLast()));
        f.engine->resolvePendingLoad();
        QVERIFY(f.audio()->backupTonePlaying());
        f.enginePlays();
        QCOMPARE(f.audio()->state().status, PlayStatus::Playing);
        QVERIFY(f.ringing());
        // It loops until the alarm ends.
        const int loads = int(f.engine->sources().size());
        // The end of the file is answered with exactly one new load of the same tone, and the
        // alarm keeps ringing.
        f.engine->emitPlayerState(false, ProcessingState::Completed);
        QCOMPARE(f.engine->sources().size(), loads + 1);
        QVERIFY(isTone(f.engine->sources().constLast()));
        f.engine->resolvePendingLoad();
        // Dismissing ends the playback as well, so the loop does not start again.
        f.alarms()->dismiss();
        QCoreApplication::processEvents();
        QVERIFY(!f.ringing());
        QVERIFY(!f.audio()->alarmActive());
        QCOMPARE(f.audio()->state().status, PlayStatus::Stopped);
    }

    void aToneThatWillNotLoadIsTriedAgain()
    {
        AlarmsFixture f;
        f.alarms()->save(makeAlarm(5000, 1, 1));
        f.audio();
        // Every load fails, first the station's and then the tone's, so the newest source is
        // already the tone.
        f.engine->failLoads(NetworkError(QStringLiteral("no sound")));
        f.advance(std::chrono::minutes(1));
        QVERIFY(isTone(f.engine->sources().constLast()));
        const qsizetype tries = f.engine->sources().size();
        f.engine->succeedLoads();
        // The retry comes on a timer, and one interval brings exactly one more attempt.
        f.advance(AudioNotifier::alarmToneRetry);
        QCOMPARE(f.engine->sources().size(), tries + 1);
        QVERIFY(isTone(f.engine->sources().constLast()));
        QCOMPARE(f.audio()->state().status, PlayStatus::Playing);
    }

    void theToneIsAPlayableWav()
    {
        const QByteArray wav = backupToneWav();
        QVERIFY(wav.startsWith("RIFF"));
        // Bytes 4 to 7 hold the size and are passed over. The format name and the first chunk's
        // name follow from byte 8.
        QCOMPARE(wav.mid(8, 8), QByteArray("WAVEfmt "));
        const auto url = backupToneUrl();
        QVERIFY(url);
        QFile file(url->toLocalFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The engine plays from a file, so the file must hold the whole tone and not a part of it.
        QCOMPARE(file.readAll(), wav);
    }

    void stoppingFromThePlayerBarEndsTheRinging()
    {
        AlarmsFixture f;
        f.alarms()->save(makeAlarm(5000, 1, 1));
        f.advance(std::chrono::minutes(1));
        f.enginePlays();
        QVERIFY(f.ringing());
        // The alarms are not told directly: they have to notice from the player that the sound was
        // stopped, and close the ringing themselves.
        f.audio()->stopPlayback();
        QCoreApplication::processEvents();
        QVERIFY(!f.ringing());
        QVERIFY(!f.audio()->alarmActive());
    }

    void otherPlaybackRetiresTheAlarm()
    {
        AlarmsFixture f;
        f.alarms()->save(makeAlarm(5000, 1, 1, {}, 9, 120));
        f.advance(std::chrono::minutes(1));
        f.enginePlays();
        f.advance(10s);
        // Ten seconds into a ramp of 120 the volume is still well below the listener's, so the
        // jump checked further down can be seen.
        QVERIFY(f.engine->volume() < f.audio()->state().volume);
        RadioStation other = alarmStation(QStringLiteral("other"));
        // Set before play(), so it hits the station the listener chose.
        f.engine->failLoads(NetworkError(QStringLiteral("Connection refused")));
        f.audio()->play(other);
        QVERIFY(!f.audio()->alarmActive());
        // The ramp is dropped and the listener's own volume applies at once. Otherwise the chosen
        // station would start almost silent.
        QCOMPARE(f.engine->volume(), f.audio()->state().volume);
        // The failure of a station the listener chose is theirs to see: no tone.
        f.advance(AudioNotifier::alarmFallbackAfter);
        // The whole waiting time has passed without a tone, so the watch on the alarm's station
        // ended together with the alarm.
        QVERIFY(!isTone(f.engine->sources().constLast()));
        QCOMPARE(f.audio()->state().status, PlayStatus::Stopped);
        // The ring screen goes with the stop that ended the listener's station.
        QVERIFY(!f.ringing());
    }

    void snoozeRingsAgainAfterItsMinutes()
    {
        AlarmsFixture f;
        f.alarms()->save(makeAlarm(5000, 1, 1, { 1, 2, 3, 4, 5, 6, 7 }, 15));
        f.advance(std::chrono::minutes(1));
        f.enginePlays();
        f.alarms()->snooze();
        QCoreApplication::processEvents();
        QVERIFY(!f.ringing());
        QCOMPARE(f.audio()->state().status, PlayStatus::Stopped);
        // Snoozed at 01:01 for 15 minutes: after 14 it is quiet, and at 01:16 it rings.
        f.advance(std::chrono::minutes(14));
        QVERIFY(!f.ringing());
        QVERIFY(f.alarms()->scheduler().snoozedUntil(5000));
        f.advance(std::chrono::minutes(1));
        QCOMPARE(f.ringing()->id, 5000);
        // The mark goes when the snooze rings, so the alarm is not shown as snoozed while it is
        // sounding.
        QVERIFY(!f.alarms()->scheduler().snoozedUntil(5000));
        // A repeating alarm keeps its next morning.
        QCOMPARE(f.alarms()->scheduler().plannedAt(5000), std::optional<QDateTime>(utc("2027-01-02T00:01:00Z")));
        f.alarms()->dismiss();
        QCoreApplication::processEvents();
        // Twice the snooze time, to show that dismissing leaves no further snooze behind.
        f.advance(std::chrono::minutes(30));
        QVERIFY(!f.ringing());
    }

    void theNotificationAnnouncesAndAnswers()
    {
        AlarmsFixture f;
        f.alarms()->save(makeAlarm(5000, 1, 1, {1, 2, 3, 4, 5, 6, 7}, 10));
        f.advance(std::chrono::minutes(1));
        // Exactly one announcement, with the time in 12-hour form, the station and the minutes for
        // the snooze label.
        QCOMPARE(f.notifications->shown, QStringList{QStringLiteral("Alarm|1:01 AM \u00b7 Wake FM|10")});
        // The test emits the signal in place of a button press. The answer goes the same way as a
        // snooze from inside the app: the ringing ends, the notification is taken down and the odd
        // id is planned.
        Q_EMIT f.notifications->snoozeRequested();
        QCoreApplication::processEvents();
        QVERIFY(!f.ringing());
        QCOMPARE(f.notifications->cancelled, 1);
        QVERIFY(f.alarms()->scheduler().plannedAt(5001));
        f.advance(std::chrono::minutes(10));
        QVERIFY(f.ringing());
        Q_EMIT f.notifications->dismissRequested();
        QCoreApplication::processEvents();
        QVERIFY(!f.ringing());
        QCOMPARE(f.audio()->state().status, PlayStatus::Stopped);
    }

    void aSwitchedOffAlarmDoesNotRing()
    {
        AlarmsFixture f;
        // It is saved like any other alarm; being disabled only keeps it out of the plan.
        f.alarms()->save(makeAlarm(5000, 1, 1).copyWith(false));
        QVERIFY(!f.alarms()->scheduler().plannedAt(5000));
        f.advance(std::chrono::minutes(2));
        QVERIFY(!f.ringing());
    }

    void aTimeMissedInSleepRingsOnWaking()
    {
        AlarmsFixture f;
        f.alarms()->save(makeAlarm(5000, 2, 0));
        // The machine slept through it: the wall clock jumped, no timer ran.
        f.scheduler->virtualClock().setNowMs(utc("2027-01-01T01:00:30Z").toMSecsSinceEpoch());
        QCoreApplication::processEvents();
        // The resume notice makes the alarms look at the clock again and ring what was missed.
        f.port->notifyResumed();
        QVERIFY(f.ringing());
        QCOMPARE(f.ringing()->id, 5000);
    }

    void anIdFromOutsideRingsOnceTheAlarmsAreThere()
    {
        AlarmsFixture f;
        // Written straight to the store, since asking for alarms() here would already create them
        // and load the list.
        f.preferences->setValue(AlarmsNotifier::listKey, listText({ makeAlarm(5000, 7, 0).toJson() }));
        // The id came with the program's start, before the alarms were loaded.
        f.port->deliver(5000);
        // This first call creates the alarms. The port has to have held on to the id until then,
        // and an id that is not in the list changes nothing later on.
        QCOMPARE(f.alarms()->state().alarms.size(), 1);
        QTRY_VERIFY(f.ringing());
        QCOMPARE(f.ringing()->id, 5000);
        f.port->deliver(4242);
        QCOMPARE(f.ringing()->id, 5000);
    }
};

int main(int argc, char *argv[])
{
    // A zone with clock changes for everything that asks the system's.
    qputenv("TZ", "Europe/Berlin");
    // tzset() makes the C library take up the new value, and it comes before anything has read the
    // local time.
    tzset();
    QCoreApplication app(argc, argv);
    TestAlarms test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_alarms.moc"
