/*
 * Checks the record of what a listener is playing, which that listener's devices write and read,
 * and the admin routes that write, read and clear it for a named listener. Records are built by
 * small helpers, sent with put() and read back with nowPlaying(). The tests share one service, but
 * cleanup() clears both listeners after every test and every data row, so each starts without a
 * record. The service clock is the exception: once advanced, it stays so for the tests after it.
 */
#include "tst_devservice_podcasts_fixture.h"

#include <QDateTime>
#include <QTest>

using namespace wavelorn;
using namespace wavelorn::testing;

namespace {

QJsonObject podcastItem()
{
    return QJsonObject{{QStringLiteral("type"), QStringLiteral("podcast")},
                       {QStringLiteral("episode"), QJsonObject{{QStringLiteral("episode_id"), QStringLiteral("e1")},
                                                               {QStringLiteral("title"), QStringLiteral("Quiet Signal")}}},
                       {QStringLiteral("show"), QJsonObject{{QStringLiteral("show_id"), QStringLiteral("s1")}}},
                       {QStringLiteral("extra"), QJsonArray{1, QStringLiteral("kept as given")}}};
}

QJsonObject radioItem()
{
    return QJsonObject{{QStringLiteral("type"), QStringLiteral("radio")},
                       {QStringLiteral("station"), QJsonObject{{QStringLiteral("stationuuid"), QStringLiteral("de000000-0000-4000-8000-000000000001")},
                                                               {QStringLiteral("name"), QStringLiteral("Melody")}}}};
}

// The device name is derived from the id: laptop becomes "laptop (Linux)". Tests that do not care
// about the position get 12, which differs from a default of 0.
QJsonObject record(const QJsonObject &item, const QString &device, int position = 12)
{
    return QJsonObject{{QStringLiteral("item"), item},
                       {QStringLiteral("position_seconds"), position},
                       {QStringLiteral("is_playing"), true},
                       {QStringLiteral("device_id"), device},
                       {QStringLiteral("device_name"), device + QStringLiteral(" (Linux)")}};
}

qint64 secondsOf(const QJsonValue &time)
{
    // Works in whole seconds; the milliseconds of a time are dropped.
    return QDateTime::fromString(time.toString(), Qt::ISODate).toSecsSinceEpoch();
}

// How old the record looks to a client that trusts only the service's clock.
qint64 ageOf(const QJsonObject &nowPlaying)
{
    // Both times come from the same answer, so the clock of the machine running the test plays no
    // part. Each is cut to whole seconds first, so the result can be off by a fraction of a
    // second.
    return secondsOf(nowPlaying[QStringLiteral("server_time")]) - secondsOf(nowPlaying[QStringLiteral("updated_at")]);
}

} // namespace

// The now-playing record devices share to hand playback over, and the test control that plays
// another device.
class TestDevServicePodcastNowPlaying : public QObject
{
    Q_OBJECT

    PodcastsFixture m_fx;

    HttpResponse put(const QJsonObject &body, const QByteArray &token)
    {
        return m_fx.call("PUT", QStringLiteral("/api/podcasts/now-playing"), body, token);
    }

    QJsonObject nowPlaying(const QByteArray &token)
    {
        const HttpResponse r = m_fx.call("GET", QStringLiteral("/api/podcasts/now-playing"), std::nullopt, token);
        // Any other status gives an object without an item. A missing value is undefined, not
        // null, so the isNull() checks fail on an error instead of taking it for an empty record.
        return r.status == 200 ? jsonObject(r) : QJsonObject{{QStringLiteral("status"), r.status}};
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_fx.start());
    }

    void cleanupTestCase()
    {
        QCOMPARE(m_fx.stop(), 0);
    }

    void cleanup()
    {
        // Most tests write for one listener or none, so clearing has to answer 204 even when there
        // is no record.
        for (const char *user : {"ada", "bo"})
            QCOMPARE(m_fx.control("DELETE", QStringLiteral("/_dev/podcasts/now-playing?user=") + QLatin1String(user)).status, 204);
    }

    void withoutARecordThereIsNoItem()
    {
        const QJsonObject none = nowPlaying(m_fx.ada());
        // keys() is sorted, so this pins the exact shape: without a record, no device, position or
        // update time is sent, not even as null.
        QCOMPARE(none.keys(), (QStringList{QStringLiteral("item"), QStringLiteral("server_time")}));
        QVERIFY(none[QStringLiteral("item")].isNull());
        QVERIFY(none[QStringLiteral("server_time")].toString().endsWith(QLatin1Char('Z')));
    }

    void aDeviceSharesWhatItPlays_data()
    {
        QTest::addColumn<QJsonObject>("item");
        QTest::newRow("an episode") << podcastItem();
        QTest::newRow("a station") << radioItem();
    }

    void aDeviceSharesWhatItPlays()
    {
        QFETCH(QJsonObject, item);
        // Read before the write, to give a lower bound on the service's own clock for the check
        // further down.
        const qint64 before = secondsOf(nowPlaying(m_fx.ada())[QStringLiteral("server_time")]);
        QCOMPARE(put(record(item, QStringLiteral("laptop")), m_fx.ada()).status, 204);
        const QJsonObject shared = nowPlaying(m_fx.ada());
        QCOMPARE(shared[QStringLiteral("item")].toObject(), item);
        QCOMPARE(shared[QStringLiteral("position_seconds")].toInt(), 12);
        QCOMPARE(shared[QStringLiteral("is_playing")].toBool(), true);
        QCOMPARE(shared[QStringLiteral("device_id")].toString(), QStringLiteral("laptop"));
        QCOMPARE(shared[QStringLiteral("device_name")].toString(), QStringLiteral("laptop (Linux)"));
        QVERIFY(shared[QStringLiteral("updated_at")].toString().endsWith(QLatin1Char('Z')));
        // Stamped by the service's own clock, between the two reads.
        const qint64 stored = secondsOf(shared[QStringLiteral("updated_at")]);
        // Equal seconds are allowed, since all three steps usually fall within one second.
        QVERIFY(before <= stored && stored <= secondsOf(shared[QStringLiteral("server_time")]));
        // A record belongs to one listener; the other still has none.
        QVERIFY(nowPlaying(m_fx.bo())[QStringLiteral("item")].isNull());
    }

    void badRecordsAreRefused_data()
    {
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<int>("status");
        const QJsonObject good = record(podcastItem(), QStringLiteral("laptop"));
        // Replaces one field in a copy of a valid record, or removes it when the value is
        // undefined, so a row fails for that field alone.
        const auto with = [&good](const char *key, const QJsonValue &value) {
            QJsonObject body = good;
            if (value.isUndefined())
                body.remove(QLatin1String(key));
            else
                body[QLatin1String(key)] = value;
            return body;
        };
        // Each of these items is a valid one with a single part missing or of the wrong type.
        QJsonObject noShow = podcastItem();
        noShow.remove(QStringLiteral("show"));
        QJsonObject textEpisode = podcastItem();
        textEpisode[QStringLiteral("episode")] = QStringLiteral("e1");
        QJsonObject noStation = radioItem();
        noStation.remove(QStringLiteral("station"));
        QJsonObject video = radioItem();
        video[QStringLiteral("type")] = QStringLiteral("video");
        QTest::newRow("no item") << with("item", QJsonValue::Undefined) << 400;
        QTest::newRow("an item that is text") << with("item", QStringLiteral("radio")) << 400;
        QTest::newRow("an item of another type") << with("item", video) << 400;
        QTest::newRow("a station item without its station") << with("item", noStation) << 400;
        QTest::newRow("an episode item without its show") << with("item", noShow) << 400;
        QTest::newRow("an episode that is text") << with("item", textEpisode) << 400;
        QTest::newRow("no device") << with("device_id", QJsonValue::Undefined) << 400;
        QTest::newRow("a negative position") << with("position_seconds", -3) << 400;
        QTest::newRow("playing as text") << with("is_playing", QStringLiteral("yes")) << 400;
        // The type and station are present, so only the 70000 characters of padding stand out.
        // Size has its own status, 413, instead of the 400 of a malformed record.
        QTest::newRow("a huge item") << with("item", QJsonObject{{QStringLiteral("type"), QStringLiteral("radio")},
                                                                 {QStringLiteral("station"), QJsonObject{}},
                                                                 {QStringLiteral("pad"), QString(70000, QLatin1Char('x'))}})
                                     << 413;
    }

    void badRecordsAreRefused()
    {
        QFETCH(QJsonObject, body);
        QFETCH(int, status);
        const HttpResponse r = put(body, m_fx.ada());
        QCOMPARE(r.status, status);
        QVERIFY(!jsonObject(r)[QStringLiteral("error")].toString().isEmpty());
        // cleanup() removed any earlier record, so a null item here means the refused one was not
        // stored.
        QVERIFY(nowPlaying(m_fx.ada())[QStringLiteral("item")].isNull());
    }

    void anAdvancedServiceClockShowsInTheAge()
    {
        QCOMPARE(put(record(radioItem(), QStringLiteral("laptop")), m_fx.ada()).status, 204);
        const QJsonObject before = nowPlaying(m_fx.ada());
        // Nothing sets the clock back afterwards, so later tests must compare service times only
        // with each other.
        QCOMPARE(m_fx.control("POST", QStringLiteral("/_dev/clock"), QJsonObject{{QStringLiteral("advanceSeconds"), 600}}).status, 200);
        const QJsonObject after = nowPlaying(m_fx.ada());
        // Moving the clock must not restamp the stored record; only server_time moves on.
        QCOMPARE(after[QStringLiteral("updated_at")], before[QStringLiteral("updated_at")]);
        // At least 600, not exactly, because real time also passes between the two reads. The
        // message prints the difference found.
        QVERIFY2(ageOf(after) >= ageOf(before) + 600, qPrintable(QString::number(ageOf(after) - ageOf(before))));
    }

    // "Another device took playback over": the control writes a record of any device for a
    // listener named by user name or by one of their tokens.
    void anotherDeviceTakesOver_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("listener"); // "ada" or "bo"
        QTest::newRow("by user name") << "user" << "ada";
        QTest::newRow("by token") << "token" << "bo";
    }

    void anotherDeviceTakesOver()
    {
        QFETCH(QString, key);
        QFETCH(QString, listener);
        const QByteArray token = listener == QLatin1String("ada") ? m_fx.ada() : m_fx.bo();
        // The listener who is not taken over, used below to show that the control touches one
        // record only.
        const QByteArray other = listener == QLatin1String("ada") ? m_fx.bo() : m_fx.ada();
        QCOMPARE(put(record(podcastItem(), QStringLiteral("laptop")), token).status, 204);
        QJsonObject takeover = record(radioItem(), QStringLiteral("kitchen-speaker"), 30);
        // Asks for a record that already looks 90 seconds old, as if the other device had started
        // earlier.
        takeover[QStringLiteral("age_seconds")] = 90;
        // The column names the field to send, user or token, so both ways of naming a listener go
        // through the same steps.
        takeover[key] = key == QLatin1String("user") ? listener : QString::fromLatin1(token);
        const HttpResponse set = m_fx.control("PUT", QStringLiteral("/_dev/podcasts/now-playing"), takeover);
        QCOMPARE(set.status, 200);
        // Exact here, as the answer to the write carries both times; the later read at the
        // listener's route can only be the same age or older.
        QCOMPARE(ageOf(jsonObject(set)), 90);

        const QJsonObject seen = nowPlaying(token);
        QCOMPARE(seen[QStringLiteral("device_id")].toString(), QStringLiteral("kitchen-speaker"));
        QCOMPARE(seen[QStringLiteral("item")].toObject(), radioItem());
        QCOMPARE(seen[QStringLiteral("position_seconds")].toInt(), 30);
        // Reading must return the time stored by the control, not a new one.
        QCOMPARE(seen[QStringLiteral("updated_at")], jsonObject(set)[QStringLiteral("updated_at")]);
        QVERIFY(ageOf(seen) >= 90);
        QVERIFY(nowPlaying(other)[QStringLiteral("item")].isNull());

        // Gives ?user=ada, for example. The same query serves the read and the clearing below, so
        // both find the listener the way the write did.
        const QString query = QStringLiteral("?%1=%2").arg(key, key == QLatin1String("user") ? listener : QString::fromLatin1(token));
        const QJsonObject read = jsonObject(m_fx.control("GET", QStringLiteral("/_dev/podcasts/now-playing") + query));
        QCOMPARE(read[QStringLiteral("device_id")], seen[QStringLiteral("device_id")]);
        QCOMPARE(read[QStringLiteral("updated_at")], seen[QStringLiteral("updated_at")]);
        QCOMPARE(m_fx.control("DELETE", QStringLiteral("/_dev/podcasts/now-playing") + query).status, 204);
        QVERIFY(nowPlaying(token)[QStringLiteral("item")].isNull());
    }

    void controlsNeedTheAdminTokenAndAListener_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QByteArray>("adminToken"); // "RUN": this run's
        QTest::addColumn<int>("status");
        // A missing admin token gives 401, a wrong one 403, and the right one without a valid
        // listener 400. The third row names no listener either and still expects 401, so the token
        // is checked first.
        QTest::newRow("read without the token") << QByteArray("GET") << "?user=ada" << QByteArray() << 401;
        QTest::newRow("clear with another token") << QByteArray("DELETE") << "?user=ada" << QByteArray("guess") << 403;
        QTest::newRow("set without the token") << QByteArray("PUT") << "" << QByteArray() << 401;
        QTest::newRow("read for no one") << QByteArray("GET") << "" << QByteArray("RUN") << 400;
        QTest::newRow("read for a token that is not valid") << QByteArray("GET") << "?token=forged" << QByteArray("RUN") << 400;
        QTest::newRow("set for no one") << QByteArray("PUT") << "" << QByteArray("RUN") << 400;
    }

    void controlsNeedTheAdminTokenAndAListener()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, query);
        QFETCH(QByteArray, adminToken);
        QFETCH(int, status);
        HttpHeaders headers;
        // An empty column leaves the header out altogether. RUN is swapped for the real token
        // here, since that belongs to the running service.
        if (!adminToken.isEmpty())
            headers.set("X-Admin-Token", adminToken == "RUN" ? m_fx.service().adminToken() : adminToken);
        // The record is valid but names neither a user nor a token, so with the right admin token
        // only the missing listener can cause the 400.
        const std::optional<QByteArray> body =
            method == "PUT" ? std::optional(compactJson(record(radioItem(), QStringLiteral("speaker")))) : std::nullopt;
        const HttpResponse r = m_fx.service().send(method, QStringLiteral("/_dev/podcasts/now-playing") + query, body, headers);
        QCOMPARE(r.status, status);
        // Whatever the reason for the refusal, ada must not end up with a record.
        QVERIFY(nowPlaying(m_fx.ada())[QStringLiteral("item")].isNull());
    }
};

QTEST_GUILESS_MAIN(TestDevServicePodcastNowPlaying)
#include "tst_devservice_podcasts_now_playing.moc"
