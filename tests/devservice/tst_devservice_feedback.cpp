/*
 * Starts one DevService and checks its feedback endpoint over HTTP: what is stored, what is
 * refused and who may read the list. Tests post through submit() and read the result back through
 * stored(), which asks the admin listing. The service and its entries are shared and nothing is
 * cleared in between, so tests compare counts before and after, or look at the first entry, which
 * is the newest. Qt Test runs the slots in the order they are declared, and the restart test
 * relies on an earlier one having stored something.
 */
#include "devservice_harness.h"

#include <QTest>

using namespace wavelorn;
using namespace wavelorn::testing;

class TestDevServiceFeedback : public QObject
{
    Q_OBJECT

    std::unique_ptr<DevService> m_service;

    DevService &service() { return *m_service; }

    HttpResponse submit(const QByteArray &body, const HttpHeaders &headers = {})
    {
        return service().send("POST", QStringLiteral("/api/feedback"), body, headers);
    }

    static QByteArray encoded(const QJsonObject &body) { return QJsonDocument(body).toJson(QJsonDocument::Compact); }

    // The admin token is read from the service at each call instead of being kept, so the helper
    // still works in the test that stops and starts the service.
    QJsonArray stored()
    {
        return jsonArray(service().get(QStringLiteral("/_dev/feedback"), HttpHeaders{{"X-Admin-Token", service().adminToken()}}));
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_service = std::make_unique<DevService>(QStringList{QStringLiteral("--no-icecast")});
        QVERIFY(m_service->start());
    }

    void cleanupTestCase()
    {
        QCOMPARE(m_service->stop(), 0);
    }

    void feedbackIsStoredAndItsIdReturned()
    {
        const QJsonObject body{{QStringLiteral("message"), QStringLiteral("The chimes are lovely")},
                               {QStringLiteral("contact"), QStringLiteral("ada@example.org")},
                               {QStringLiteral("appVersion"), QStringLiteral("0.1.0+7")},
                               {QStringLiteral("platform"), QStringLiteral("macOS")},
                               {QStringLiteral("deviceInfo"), QStringLiteral("macos")}};
        const HttpResponse r = submit(encoded(body));
        QCOMPARE(r.status, 201);
        const qint64 id = jsonObject(r)[QStringLiteral("id")].toInteger();
        QVERIFY(id > 0);
        const QJsonObject entry = stored().first().toObject();
        QCOMPARE(entry[QStringLiteral("id")].toInteger(), id);
        // Looping over what was sent checks that all five fields come back unchanged; the id and
        // the signedIn flag are added by the service and checked apart.
        for (const QString &key : body.keys())
            QCOMPARE(entry[key], body[key]);
        QCOMPARE(entry[QStringLiteral("signedIn")].toBool(), false);

        // Without a contact, and ids keep counting.
        const HttpResponse second = submit(encoded({{QStringLiteral("message"), QStringLiteral("Second")}}));
        QCOMPARE(second.status, 201);
        QVERIFY(jsonObject(second)[QStringLiteral("id")].toInteger() > id);
        QCOMPARE(stored().first()[QStringLiteral("contact")].toString(), QString());
    }

    void badFeedbackIsRefused_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("no message") << QByteArray("{\"contact\":\"a@b.c\"}");
        QTest::newRow("empty message") << QByteArray("{\"message\":\"\"}");
        QTest::newRow("only spaces") << QByteArray("{\"message\":\"  \\n\\t \"}");
        QTest::newRow("message not a text") << QByteArray("{\"message\":42}");
        QTest::newRow("contact not a text") << QByteArray("{\"message\":\"hi\",\"contact\":[\"a\"]}");
        QTest::newRow("too long") << encoded({{QStringLiteral("message"), QString(5001, QLatin1Char('x'))}});
        QTest::newRow("not JSON") << QByteArray("{\"message\":\"hi");
        QTest::newRow("a list") << QByteArray("[\"hi\"]");
        QTest::newRow("no body") << QByteArray();
    }

    void badFeedbackIsRefused()
    {
        QFETCH(QByteArray, body);
        // A refused post must leave the number of entries as it was, whatever earlier rows and
        // tests have stored.
        const qsizetype before = stored().size();
        const HttpResponse r = submit(body);
        QCOMPARE(r.status, 400);
        QVERIFY(!jsonObject(r)[QStringLiteral("error")].toString().isEmpty());
        QCOMPARE(stored().size(), before);
    }

    // The form allows 5,000 characters, not bytes.
    void aMessageOfFiveThousandCharactersIsAccepted()
    {
        // 4999 accented letters and one emoji are 5000 characters, but 5001 UTF-16 units in the
        // QString and 4999 * 2 + 4 = 10002 bytes in UTF-8. A limit counted in either of those
        // would refuse this message.
        const QString message = QString(4999, QChar(0x00E9)) + QString::fromUcs4(U"\U0001F3B5");
        const HttpResponse r = submit(encoded({{QStringLiteral("message"), message}}));
        QCOMPARE(r.status, 201);
        QCOMPARE(stored().first()[QStringLiteral("message")].toString(), message);
    }

    void aTokenIsOptionalButMustBeValid()
    {
        const Tokens tokens = signIn(service());
        const QByteArray body = encoded({{QStringLiteral("message"), QStringLiteral("Signed in")}});
        QCOMPARE(submit(body, bearer(tokens.access)).status, 201);
        QCOMPARE(stored().first()[QStringLiteral("signedIn")].toBool(), true);
        // A wrong token is an error; it is not ignored and taken as an anonymous post, which would
        // give 201.
        QCOMPARE(submit(body, bearer("not-a-token")).status, 401);
    }

    void feedbackOutlivesARestart()
    {
        const qsizetype before = stored().size();
        // With no entries, the comparison after the restart would hold even if nothing had been
        // kept.
        QVERIFY(before > 0);
        QCOMPARE(service().stop(), 0);
        QVERIFY(service().start());
        QCOMPARE(stored().size(), before);
    }

    void theListWantsTheAdminToken()
    {
        QCOMPARE(service().get(QStringLiteral("/_dev/feedback")).status, 401);
    }
};

QTEST_GUILESS_MAIN(TestDevServiceFeedback)
#include "tst_devservice_feedback.moc"
