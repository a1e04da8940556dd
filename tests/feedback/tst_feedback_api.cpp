/*
 * Tests how FeedbackApi turns a submission into a POST and how it judges the answer, against a
 * scripted HTTP peer in place of the service. For each test and data row, init builds a fresh
 * scheduler, peer and registry, with the base URL pointing at the peer. A test routes a reply
 * first, then awaits submit, then looks at the requests the peer recorded or at the HttpError that
 * was thrown.
 */
#include "account/account_providers.h"
#include "async_test.h"
#include "core/core_providers.h"
#include "core/virtual_time.h"
#include "feedback/feedback_api.h"
#include "platform/platform_providers.h"
#include "scripted_http_peer.h"

#include <QTest>

using namespace wavelorn;
using namespace wavelorn::testing;
using Peer = ScriptedHttpPeer;

class TestFeedbackApi : public QObject
{
    Q_OBJECT

    std::shared_ptr<VirtualScheduler> m_scheduler;
    std::unique_ptr<Peer> m_peer;
    std::unique_ptr<Registry> m_registry;

    // The contact is held by reference across the suspension, so the caller's string must live
    // until the task ends. await(submit(QString())) keeps to this, as the temporary lasts to the
    // end of the whole expression.
    QCoro::Task<> submit(const QString &contact)
    {
        // The shared pointer stays in the coroutine frame and keeps the api alive while the
        // request is under way.
        std::shared_ptr<FeedbackApi> api = m_registry->read(feedbackApiProvider);
        // The arguments are app version, contact, device info, message and platform. All are
        // strings, so a swap still compiles; the JSON comparison below is what catches it.
        co_await api->submit(QStringLiteral("1.4.0+abc123"), contact, QStringLiteral("wavelorn-linux"),
                             QStringLiteral("The ✓ works"), QStringLiteral("macOS"));
    }

private Q_SLOTS:
    void init()
    {
        m_scheduler = std::make_shared<VirtualScheduler>();
        m_peer = std::make_unique<Peer>();
        // The peer has to be listening before the registry takes its base URL.
        QVERIFY(m_peer->start());
        // The store only needs its storage when it hydrates; these tests never do.
        m_registry = std::make_unique<Registry>(std::vector<Override>{
            schedulerProvider.overrideWithValue(m_scheduler),
            serviceBaseUrlProvider.overrideWithValue(m_peer->baseUrl()),
            secureStorageProvider.overrideWithValue(nullptr),
            preferencesProvider.overrideWithValue(nullptr),
        });
    }
    void cleanup()
    {
        // The registry goes first, because what it created may still use the peer's address and
        // the scheduler.
        m_registry.reset();
        m_peer.reset();
        m_scheduler.reset();
    }

    void submitSendsTheFormAsJson_data()
    {
        QTest::addColumn<QString>("contact");
        QTest::newRow("with contact") << "ann@example.org";
        QTest::newRow("empty contact is left out") << "";
    }
    void submitSendsTheFormAsJson()
    {
        QFETCH(QString, contact);
        m_peer->route("POST", QStringLiteral("/api/feedback"), Peer::Reply::json(201, R"({"id":"f1"})"));
        await(submit(contact));

        // Exactly one request: a submission must not be sent twice.
        QCOMPARE(m_peer->requests().size(), 1);
        const Peer::Request &request = m_peer->requests().first();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.target, QByteArray("/api/feedback"));
        QCOMPARE(request.headers.value("Content-Type"), std::optional<QByteArray>("application/json"));
        // Compared as parsed objects, so key order and spacing do not matter, but a surplus key
        // does. The ✓ in the message also shows that text beyond ASCII survives the trip.
        QJsonObject expected{
            {QStringLiteral("message"), QStringLiteral("The ✓ works")},
            {QStringLiteral("appVersion"), QStringLiteral("1.4.0+abc123")},
            {QStringLiteral("platform"), QStringLiteral("macOS")},
            {QStringLiteral("deviceInfo"), QStringLiteral("wavelorn-linux")},
        };
        // For the empty row the key must be absent; an empty "contact" in the body would fail the
        // comparison.
        if (!contact.isEmpty())
            expected.insert(QStringLiteral("contact"), contact);
        QCOMPARE(QJsonDocument::fromJson(request.body).object(), expected);
    }

    // Success means 201 alone. 200 and 204 are in the table because a check for any 2xx status
    // would let them through.
    void onlyCreatedCounts_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("failure"); // empty: success
        QTest::newRow("201") << 201 << "";
        QTest::newRow("200") << 200 << "Feedback submission failed (HTTP 200)";
        QTest::newRow("204") << 204 << "Feedback submission failed (HTTP 204)";
        QTest::newRow("400") << 400 << "Feedback submission failed (HTTP 400)";
        QTest::newRow("500") << 500 << "Feedback submission failed (HTTP 500)";
    }
    void onlyCreatedCounts()
    {
        QFETCH(int, status);
        QFETCH(QString, failure);
        // A 204 answer carries no body. The "nope" in the others must not show up in the error,
        // whose text is built from the status.
        m_peer->route("POST", QStringLiteral("/api/feedback"),
                      Peer::Reply::json(status, status == 204 ? QByteArray() : QByteArray(R"({"message":"nope"})")));
        // Stays empty if nothing is thrown. That is right for 201 and fails the comparison for the
        // other rows, so a missing exception is noticed too.
        QString message;
        try {
            await(submit(QString()));
        } catch (const HttpError &error) {
            message = error.message();
            QCOMPARE(error.status(), status);
        }
        QCOMPARE(message, failure);
    }

    void bearerTokenFollowsTheStore()
    {
        m_peer->route("POST", QStringLiteral("/api/feedback"), Peer::Reply::json(201, "{}"));
        VaultlineNotifier *store = m_registry->read(storeProvider.notifier());
        // Three submissions through one registry, before, during and after a token is set. A token
        // remembered from an earlier call would show in the second or third request.
        await(submit(QString()));
        store->setOidcTokens(QStringLiteral("tok-1"), std::nullopt, std::nullopt);
        await(submit(QString()));
        store->clearOidcTokens();
        await(submit(QString()));

        const auto requests = m_peer->requests();
        QCOMPARE(requests.size(), 3);
        QVERIFY(!requests[0].headers.contains("Authorization"));
        QCOMPARE(requests[1].headers.value("Authorization"), std::optional<QByteArray>("Bearer tok-1"));
        QVERIFY(!requests[2].headers.contains("Authorization"));
    }
};

QTEST_GUILESS_MAIN(TestFeedbackApi)
#include "tst_feedback_api.moc"
