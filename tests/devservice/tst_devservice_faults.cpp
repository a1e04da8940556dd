/*
 * Checks the development service's fault injection: faults are set on the command line or posted
 * to an admin endpoint, and the affected routes must then fail, drop, delay or stall as asked
 * while others keep answering. One service is shared by the tests, and cleanup() deletes the
 * remaining faults after each of them. The first test is the exception that needs its place in the
 * order, because it uses the fault given at startup. A further test starts a second service on the
 * same port and expects it to refuse.
 */
#include "devservice_harness.h"

#include "core/errors.h"

#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

using namespace wavelorn;
using namespace wavelorn::testing;

// The slots run in the order they are declared, so a test placed before
// aCommandLineFaultFailsItsRoute() would have cleanup() remove the startup fault too early.
class TestDevServiceFaults : public QObject
{
    Q_OBJECT

    std::unique_ptr<DevService> m_service;

    DevService &service() { return *m_service; }

    // Takes the token as an argument so that a test can send a wrong one, and returns the response
    // unchecked because both 201 and refusals are expected.
    HttpResponse addFault(const QJsonObject &fault, const QByteArray &token)
    {
        return service().send("POST", QStringLiteral("/_dev/faults"), QJsonDocument(fault).toJson(),
                              HttpHeaders{{"X-Admin-Token", token}});
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The fault is written as path=status, so the countries route answers 503 from the first
        // request on.
        m_service = std::make_unique<DevService>(
            QStringList{QStringLiteral("--no-icecast"), QStringLiteral("--fault"), QStringLiteral("/api/radio/countries=503")});
        QVERIFY(m_service->start());
        // The admin requests below, including the one in cleanup(), can't work without the token.
        QVERIFY(!m_service->adminToken().isEmpty());
    }

    // Qt Test calls this after each test function and each data row. The DELETE must give 200 even
    // when no fault is left, as after a test whose fault has used up its count.
    void cleanup()
    {
        QCOMPARE(service().send("DELETE", QStringLiteral("/_dev/faults"), std::nullopt,
                                HttpHeaders{{"X-Admin-Token", service().adminToken()}})
                     .status,
                 200);
    }

    void cleanupTestCase()
    {
        QCOMPARE(m_service->stop(), 0);
    }

    // Runs first, before cleanup() clears the fault the command line set.
    void aCommandLineFaultFailsItsRoute()
    {
        const HttpResponse r = service().get(QStringLiteral("/api/radio/countries"));
        QCOMPARE(r.status, 503);
        QCOMPARE(jsonObject(r)[QStringLiteral("error")].toString(), QStringLiteral("injected fault"));
        QCOMPARE(service().get(QStringLiteral("/api/radio/tags")).status, 200);
    }

    // Two services on one port would split the connections between two sets of users and tokens.
    void aSecondServiceOnATakenPortRefusesToStart()
    {
        // A data directory of its own leaves the taken port as the only thing the two services
        // compete for.
        QTemporaryDir dir;
        QProcess second;
        // Merges standard error into the output, so the message is found whichever stream it was
        // written to.
        second.setProcessChannelMode(QProcess::MergedChannels);
        second.start(DevService::binary(), {QStringLiteral("--no-icecast"), QStringLiteral("--port"),
                                            QString::number(service().port()), QStringLiteral("--data-dir"), dir.path()});
        QVERIFY(second.waitForStarted(10000));
        if (!second.waitForFinished(60000)) {
            // The process has to be ended and waited for before QFAIL leaves the function, because
            // destroying a QProcess that is still running kills it with a warning.
            second.kill();
            second.waitForFinished();
            QFAIL("the second service kept running on a taken port");
        }
        const QString output = QString::fromUtf8(second.readAll());
        // The exit code means something only after a normal exit, so a crash is ruled out first
        // and can't pass as a refusal.
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QVERIFY2(second.exitCode() != 0, qPrintable(output));
        QVERIFY2(output.contains(QStringLiteral("already in use")), qPrintable(output));
        // The startup line must not appear, since anyone waiting for it would take the service for
        // running.
        QVERIFY2(!output.contains(QStringLiteral("Wavelorn development service on")), qPrintable(output));
        // The first one still answers.
        QCOMPARE(service().get(QStringLiteral("/api/radio/tags")).status, 200);
    }

    void theAdminEndpointWantsThisRunsToken_data()
    {
        QTest::addColumn<QByteArray>("token");
        QTest::addColumn<int>("status");
        // A missing token gives 401 and a wrong one 403, so a caller can tell the two apart.
        QTest::newRow("none") << QByteArray() << 401;
        QTest::newRow("wrong") << QByteArray("0123456789abcdef0123456789abcdef") << 403;
    }

    void theAdminEndpointWantsThisRunsToken()
    {
        QFETCH(QByteArray, token);
        QFETCH(int, status);
        // With an empty token the GET sends no header, while addFault() still passes one with an
        // empty value. Both must get the same 401.
        const HttpHeaders headers = token.isEmpty() ? HttpHeaders{} : HttpHeaders{{"X-Admin-Token", token}};
        QCOMPARE(service().get(QStringLiteral("/_dev/faults"), headers).status, status);
        const QJsonObject fault{{QStringLiteral("path"), QStringLiteral("/api/radio/tags")}, {QStringLiteral("mode"), QStringLiteral("drop")}};
        QCOMPARE(addFault(fault, token).status, status);
        // Shows that the refused POST had no effect: had the fault been stored, this request would
        // be dropped.
        QCOMPARE(service().get(QStringLiteral("/api/radio/tags")).status, 200);
    }

    void anErrorFaultAnswersForItsCountThenStops()
    {
        // The "*" covers whatever follows the prefix, so topvote/5 is hit. A count of 2 gives two
        // replies of 500, and the third request gets 200 again.
        const HttpResponse added = addFault({{QStringLiteral("path"), QStringLiteral("/api/radio/stations/*")},
                                             {QStringLiteral("status"), 500},
                                             {QStringLiteral("count"), 2}},
                                            service().adminToken());
        QCOMPARE(added.status, 201);
        // Exactly one fault also shows that none is left over from the tests before.
        QCOMPARE(jsonArray(service().get(QStringLiteral("/_dev/faults"), HttpHeaders{{"X-Admin-Token", service().adminToken()}})).size(), 1);
        for (int i = 0; i < 2; ++i) {
            const HttpResponse r = service().get(QStringLiteral("/api/radio/stations/topvote/5"));
            QCOMPARE(r.status, 500);
            QVERIFY(!jsonObject(r)[QStringLiteral("error")].toString().isEmpty());
        }
        QCOMPARE(service().get(QStringLiteral("/api/radio/stations/topvote/5")).status, 200);
        QCOMPARE(service().get(QStringLiteral("/api/radio/tags")).status, 200);
    }

    // Read on a socket of our own: an HTTP client may quietly send the request again on a
    // fresh connection, which would hide the drop.
    void aDroppedConnectionEndsBeforeThePromisedBody()
    {
        QCOMPARE(addFault({{QStringLiteral("path"), QStringLiteral("/api/radio/tags")}, {QStringLiteral("mode"), QStringLiteral("drop")},
                           {QStringLiteral("count"), 1}},
                          service().adminToken())
                     .status,
                 201);
        QTcpSocket socket;
        socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(service().url(QString()).port()));
        QVERIFY(socket.waitForConnected(5000));
        socket.write("GET /api/radio/tags HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        QByteArray received;
        // Reads until the peer closes or nothing arrives for five seconds. The request doesn't ask
        // for the connection to be closed, so an ordinary reply could leave it open.
        while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(5000))
            received += socket.readAll();
        // Bytes that arrived together with the close are still in the buffer after the loop ends.
        received += socket.readAll();
        // Tells a real close from a loop that merely ran out of time.
        QVERIFY(socket.state() != QAbstractSocket::ConnectedState);
        const qsizetype headerEnd = received.indexOf("\r\n\r\n");
        QVERIFY(headerEnd > 0);
        QVERIFY(received.startsWith("HTTP/1.1 200"));
        QVERIFY(received.contains("Content-Length: 1024"));
        // The 4 skips the blank line that ends the header. With headerEnd at 100 the body starts
        // at 104, and fewer than 1024 bytes may follow.
        QVERIFY(received.size() - (headerEnd + 4) < 1024);
        // The single drop was used up by the socket above, so this request is answered normally.
        QCOMPARE(service().get(QStringLiteral("/api/radio/tags")).status, 200);
    }

    void aDelayedAnswerStillArrives()
    {
        // No count is given, so the fault stays active until cleanup() removes it.
        QCOMPARE(addFault({{QStringLiteral("path"), QStringLiteral("/api/config")}, {QStringLiteral("mode"), QStringLiteral("delay")},
                           {QStringLiteral("delayMs"), 200}},
                          service().adminToken())
                     .status,
                 201);
        QCOMPARE(service().get(QStringLiteral("/api/config")).status, 200);
    }

    void aStalledRouteNeverAnswersButOthersDo()
    {
        QCOMPARE(addFault({{QStringLiteral("path"), QStringLiteral("/api/radio/countries")}, {QStringLiteral("mode"), QStringLiteral("stall")},
                           {QStringLiteral("delayMs"), 5000}, {QStringLiteral("count"), 1}},
                          service().adminToken())
                     .status,
                 201);
        HttpRequest stalled;
        stalled.url = service().url(QStringLiteral("/api/radio/countries"));
        // Far below the stall of 5000 ms, so the client gives up first. The next request is then
        // sent while the stall would still be running, which shows that one stalled route doesn't
        // hold up the others.
        stalled.timeLimit = std::chrono::milliseconds(300);
        QVERIFY_THROWS_EXCEPTION(TimeoutError, service().request(stalled));
        QCOMPARE(service().get(QStringLiteral("/api/radio/tags")).status, 200);
    }

    void badFaultsAreRefused_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("no path") << QByteArray(R"({"mode": "drop"})");
        QTest::newRow("unknown mode") << QByteArray(R"({"path": "/x", "mode": "explode"})");
        // 200 is no error status, so it can't be used for a fault.
        QTest::newRow("status out of range") << QByteArray(R"({"path": "/x", "status": 200})");
        QTest::newRow("not JSON") << QByteArray("path=/x");
    }

    void badFaultsAreRefused()
    {
        QFETCH(QByteArray, body);
        // Sent with the valid token, so the 400 comes from the body and not from the admin check.
        // It doesn't use addFault(), which takes a JSON object and so couldn't send the row that
        // isn't JSON.
        const HttpResponse r = service().send("POST", QStringLiteral("/_dev/faults"), body, HttpHeaders{{"X-Admin-Token", service().adminToken()}});
        QCOMPARE(r.status, 400);
        QVERIFY(!jsonObject(r)[QStringLiteral("error")].toString().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestDevServiceFaults)
#include "tst_devservice_faults.moc"
