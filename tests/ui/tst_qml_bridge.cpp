/*
 * Loads a small inline QML item and checks the Player bridge in both directions. Properties bound
 * to Player must follow the controller's state, and a call made from QML must travel through the
 * controller to the scripted engine.
 */
#include "playback/audio_notifier.h"
#include "ui_fixture.h"

#include <QTest>

using namespace wavelorn;
using namespace wavelorn::testing;

// Screens reach the controllers through the registry of their engine.
class TestQmlBridge : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void playerStateReachesQmlAndCallsReachTheController()
    {
        UiFixture f;
        QQuickItem *root = f.ui->loadInline(QByteArrayLiteral(
            "import QtQuick\n"
            "import Wavelorn.App\n"
            "Item {\n"
            "  property bool has: Player.hasStation\n"
            "  property string name: Player.state.station.name\n"
            "  property bool loading: Player.loading\n"
            "  function start(s) { Player.play(s, [s]) }\n"
            "}\n"));
        // A QML error leaves root null, so the collected warnings are printed as the reason for
        // the failure.
        QVERIFY2(root, qPrintable(f.ui->warnings().join(QLatin1Char('\n'))));
        QCOMPARE(root->property("has").toBool(), false);

        RadioStation station;
        station.stationuuid = QStringLiteral("s1");
        station.name = QStringLiteral("Alpha FM");
        station.url = QStringLiteral("http://127.0.0.1:9/a.mp3");
        // The station crosses into QML as a QVariant, since a QML function takes its untyped
        // arguments that way.
        QMetaObject::invokeMethod(root, "start", Q_ARG(QVariant, QVariant::fromValue(station)));
        f.ui->settle();
        QCOMPARE(root->property("has").toBool(), true);
        QCOMPARE(root->property("name").toString(), QStringLiteral("Alpha FM"));
        // No engine event has reported the station ready, so it must still count as loading here.
        QCOMPARE(root->property("loading").toBool(), true);
        QCOMPARE(f.engine->sources().value(0), QUrl(station.url));
    }
};

QTEST_MAIN(TestQmlBridge)
#include "tst_qml_bridge.moc"
