#include "account/account_providers.h"
#include "shell/neu_theme.h"
#include "ui_fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QQuickItemGrabResult>
#include <QTest>

using namespace wavelorn;
using namespace wavelorn::testing;

namespace {

// One of each styled control, a panel, and a text field on an accent surface.
const QByteArray kGallery = R"QML(
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wavelorn.App

Rectangle {
    objectName: "page"
    width: 480
    height: 860
    color: Neu.paper
    ColumnLayout {
        anchors.fill: parent
        spacing: 12
        ToolBar {
            objectName: "appBar"
            Layout.fillWidth: true
            RowLayout {
                anchors.fill: parent
                ToolButton { objectName: "menuButton"; text: "\u2630" }
                Label { objectName: "appBarTitle"; text: "Wavelorn"; font.pixelSize: Neu.theme.appBarTitleSize; font.weight: Neu.theme.appBarTitleWeight; Layout.fillWidth: true }
                ToolButton { text: "\u2315" }
            }
        }
        TabBar {
            objectName: "tabs"
            Layout.fillWidth: true
            TabButton { text: "Browse" }
            TabButton { text: "My Stations" }
            TabButton { text: "Recordings" }
        }
        ColumnLayout {
            Layout.margins: 16
            spacing: 14
            Label { objectName: "heading"; text: "Heading"; font.pixelSize: 24; font.weight: Neu.headlineWeight }
            RowLayout {
                spacing: 10
                Button { objectName: "filledButton"; text: "Play" }
                OutlinedButton { objectName: "outlinedButton"; text: "Details" }
                Button { objectName: "textButton"; text: "Cancel"; flat: true }
            }
            TextField { objectName: "field"; placeholderText: "Search stations..."; Layout.fillWidth: true }
            RowLayout {
                Switch { objectName: "switchOn"; checked: true; text: "On" }
                Switch { objectName: "switchOff"; text: "Off" }
            }
            Slider { objectName: "slider"; value: 0.6; Layout.fillWidth: true }
            NeuPanel {
                Layout.fillWidth: true
                implicitHeight: 64
                padding: 12
                Label { text: "A panel with a hard shadow" }
            }
            OnAccentTheme {
                objectName: "accentSurface"
                Layout.fillWidth: true
                implicitHeight: 70
                padding: 12
                TextField { objectName: "accentField"; placeholderText: "On accent"; width: parent.width }
            }
            RowLayout {
                RoundButton { objectName: "fab"; text: "+" }
                BusyIndicator { running: true }
            }
        }
        Item { Layout.fillHeight: true }
    }
}
)QML";

QQuickItem *backgroundOf(QQuickItem *control)
{
    return control ? control->property("background").value<QQuickItem *>() : nullptr;
}

QColor borderColorOf(QQuickItem *rectangle)
{
    auto *border = rectangle ? rectangle->property("border").value<QObject *>() : nullptr;
    return border ? border->property("color").value<QColor>() : QColor();
}

QColor colorOf(QQuickItem *item)
{
    return item ? item->property("color").value<QColor>() : QColor();
}

} // namespace

class TestThemeUi : public QObject
{
    Q_OBJECT

    static NeuTheme *neuOf(QmlHarness &ui)
    {
        return ui.engine().singletonInstance<NeuTheme *>(qmlTypeId("Wavelorn.App", 1, 0, "Neu"));
    }

    static void saveShot(QmlHarness &ui, const QString &name)
    {
        const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(name);
        QVERIFY(ui.window().grabWindow().save(path));
        qInfo().noquote() << "screenshot:" << path;
    }

private Q_SLOTS:
    void controlsDrawWithTheNeuStyle()
    {
        UiFixture f({}, QSize(480, 860));
        QVERIFY(f.ui->loadInline(kGallery));
        QVERIFY2(f.ui->warnings().isEmpty(), qPrintable(f.ui->warnings().join(QLatin1Char('\n'))));
        NeuTheme *neu = neuOf(*f.ui);
        QVERIFY(neu);

        // Our style, not Basic or the environment's: the default button is accent-filled.
        QCOMPARE(colorOf(backgroundOf(f.ui->item(QStringLiteral("filledButton")))), neu->accent());
        QCOMPARE(borderColorOf(backgroundOf(f.ui->item(QStringLiteral("filledButton")))), neu->ink());
        QCOMPARE(colorOf(backgroundOf(f.ui->item(QStringLiteral("outlinedButton")))), neu->paper());
        QCOMPARE(borderColorOf(backgroundOf(f.ui->item(QStringLiteral("field")))), neu->ink());
        QCOMPARE(colorOf(backgroundOf(f.ui->item(QStringLiteral("appBar")))), neu->accent());
        QCOMPARE(colorOf(f.ui->item(QStringLiteral("appBarTitle"))), neu->onAccent());
        QCOMPARE(colorOf(f.ui->item(QStringLiteral("switchTrack"))), neu->accent3());
        QCOMPARE(colorOf(f.ui->item(QStringLiteral("sliderActiveTrack"))), neu->accent());
        QCOMPARE(f.ui->item(QStringLiteral("sliderTrack"))->height(), 6.0);
        QCOMPARE(colorOf(f.ui->item(QStringLiteral("tabStrip"))), neu->tabStrip());
        QCOMPARE(f.ui->visibleItems(QStringLiteral("selectedTab")).size(), 1);
        QCOMPARE(colorOf(backgroundOf(f.ui->item(QStringLiteral("fab")))), neu->accent());

        // Inside OnAccentTheme the text field is outlined in onAccent.
        QCOMPARE(borderColorOf(backgroundOf(f.ui->item(QStringLiteral("accentField")))), neu->onAccent());
        QCOMPARE(colorOf(f.ui->item(QStringLiteral("accentSurface"))), neu->accent());

        // A usage-site weight wins over the style's body weight.
        QCOMPARE(f.ui->item(QStringLiteral("heading"))->property("font").value<QFont>().weight(), QFont::ExtraBold);

        saveShot(*f.ui, QStringLiteral("theme_light.png"));
    }

    void switchingToDarkAnimatesToTheDarkPalette()
    {
        UiFixture f({}, QSize(480, 860));
        QVERIFY(f.ui->loadInline(kGallery));
        NeuTheme *neu = neuOf(*f.ui);
        QVERIFY(neu);
        QVERIFY(!neu->dark());
        QCOMPARE(colorOf(f.ui->item(QStringLiteral("page"))), NeuPalette::defaultLight().paper);

        f.registry->read(storeProvider.notifier())->setThemeMode(ThemeMode::Dark);
        QVERIFY(neu->transitioning());
        neu->finishTransition();
        f.ui->settle();

        const NeuPalette dark = NeuPalette::defaultDark();
        QVERIFY(neu->dark());
        QCOMPARE(colorOf(f.ui->item(QStringLiteral("page"))), dark.paper);
        QCOMPARE(borderColorOf(backgroundOf(f.ui->item(QStringLiteral("field")))), dark.ink);
        QCOMPARE(colorOf(backgroundOf(f.ui->item(QStringLiteral("outlinedButton")))), dark.paper);
        // Accent-filled elements keep the accent.
        QCOMPARE(colorOf(backgroundOf(f.ui->item(QStringLiteral("filledButton")))), neu->accent());

        saveShot(*f.ui, QStringLiteral("theme_dark.png"));
    }
};

QTEST_MAIN(TestThemeUi)
#include "tst_theme_ui.moc"
