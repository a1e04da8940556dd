/*
 * Checks that the styled controls, the pages and the icons take their colours from the theme. The
 * control tests load a gallery of QML controls, reach the theme singleton through neuOf, and
 * compare item colours with it or with the default palettes. Where a property can't tell what is
 * really drawn, a pixel is sampled from a grab of the window. The dark tests change the mode
 * through the store and end the transition before they compare. The icon tests need no window:
 * they read the drawings from the resources and inspect both their text and their pixels.
 */
#include "account/account_providers.h"
#include "shell/neu_theme.h"
#include "theme/app_icons.h"
#include "ui_fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QImageReader>
#include <QQuickItemGrabResult>
#include <QRegularExpression>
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
                ToolButton { objectName: "menuButton"; icon.source: AppIcons.source("menu"); text: "Menu"; display: AbstractButton.IconOnly }
                Label { objectName: "appBarTitle"; text: "Wavelorn"; font.pixelSize: Neu.theme.appBarTitleSize; font.weight: Neu.theme.appBarTitleWeight; Layout.fillWidth: true }
                ToolButton { icon.source: AppIcons.source("search"); text: "Search"; display: AbstractButton.IconOnly }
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
                Button { objectName: "filledButton"; icon.source: AppIcons.source("play"); text: "Play" }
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
                RoundButton { objectName: "fab"; icon.source: AppIcons.source("add"); text: "Add"; display: AbstractButton.IconOnly }
                BusyIndicator { running: true }
                ToolButton { objectName: "paperIconButton"; icon.source: AppIcons.source("stop"); icon.width: 32; icon.height: 32; text: "Stop"; display: AbstractButton.IconOnly }
            }
        }
        Item { Layout.fillHeight: true }
    }
}
)QML";

// Null is passed on rather than followed, here and in the two helpers below. A misspelt object
// name therefore ends as an invalid colour and a failed comparison, not as a crash.
QQuickItem *backgroundOf(QQuickItem *control)
{
    return control ? control->property("background").value<QQuickItem *>() : nullptr;
}

// A Rectangle's border is an object of its own with a colour property. Its class is private to Qt
// Quick, so it is read as a plain QObject.
QColor borderColorOf(QQuickItem *rectangle)
{
    auto *border = rectangle ? rectangle->property("border").value<QObject *>() : nullptr;
    return border ? border->property("color").value<QColor>() : QColor();
}

// Works on whatever has a color property, so it serves both for the fill of a rectangle and for
// the text of a label.
QColor colorOf(QQuickItem *item)
{
    return item ? item->property("color").value<QColor>() : QColor();
}

// The colour drawn at the centre of an item.
QColor centreColour(QmlHarness &ui, const QString &objectName)
{
    QQuickItem *item = ui.item(objectName);
    if (!item)
        return {};
    // The item may sit deep inside layouts, so its centre is mapped to the scene first. That point
    // is then used directly as a pixel of the grab, which holds at a device pixel ratio of 1.
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    return ui.window().grabWindow().pixelColor(centre.toPoint());
}

// Allows a difference of up to 8 in each channel for blending at edges: red 20 against 28 passes,
// 20 against 29 doesn't. Alpha is not compared.
bool near(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) <= 8 && std::abs(a.green() - b.green()) <= 8 && std::abs(a.blue() - b.blue()) <= 8;
}

// An icon as the style draws it: rendered from its drawing at that size.
QImage renderIcon(const QString &file, int px)
{
    // The size is set before reading, so a vector drawing is rendered at that size instead of
    // being scaled as a bitmap afterwards. A drawing that can't be read gives a null image, which
    // the callers catch by its size.
    QImageReader reader(file);
    reader.setScaledSize(QSize(px, px));
    return reader.read().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

class TestThemeUi : public QObject
{
    Q_OBJECT

    static NeuTheme *neuOf(QmlHarness &ui)
    {
        // Returns the instance that belongs to this engine, the same one the loaded QML binds to.
        // The module, version and name must match the registration; otherwise there is nothing to
        // return, hence the QVERIFY after each call.
        return ui.engine().singletonInstance<NeuTheme *>(qmlTypeId("Wavelorn.App", 1, 0, "Neu"));
    }

    // The pictures land next to the test program, whatever the working directory is. A failed
    // QVERIFY marks the test as failed but leaves just this helper, so the calling test runs on.
    static void saveShot(QmlHarness &ui, const QString &name)
    {
        const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(name);
        QVERIFY(ui.window().grabWindow().save(path));
        qInfo().noquote() << "screenshot:" << path;
    }

private Q_SLOTS:
    void controlsDrawWithTheNeuStyle()
    {
        // The window has the size of the gallery's root, so the whole column of controls fits
        // inside it.
        UiFixture f({}, QSize(480, 860));
        QVERIFY(f.ui->loadInline(kGallery));
        // A broken binding in a style leaves the control in place and merely logs a warning, so
        // the warnings are checked along with the load.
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
        // There are three tabs in the gallery, and exactly one of them may show the mark of the
        // selected tab.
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
        // Establishes the starting point: the page is drawn in the light paper first, so the dark
        // colours further down must come from the switch.
        QVERIFY(!neu->dark());
        QCOMPARE(colorOf(f.ui->item(QStringLiteral("page"))), NeuPalette::defaultLight().paper);

        // The mode is set in the store, not on the theme, so the link from one to the other is
        // tested too. The theme must be in transition right after this call.
        f.registry->read(storeProvider.notifier())->setThemeMode(ThemeMode::Dark);
        QVERIFY(neu->transitioning());
        // Jumps to the end of the transition. Without it the comparisons would meet a colour
        // somewhere between the two palettes.
        neu->finishTransition();
        f.ui->settle();

        // The expected colours come from the palette itself. Asking the theme for them would let a
        // theme that kept its light colours agree with itself.
        const NeuPalette dark = NeuPalette::defaultDark();
        QVERIFY(neu->dark());
        QCOMPARE(colorOf(f.ui->item(QStringLiteral("page"))), dark.paper);
        QCOMPARE(borderColorOf(backgroundOf(f.ui->item(QStringLiteral("field")))), dark.ink);
        QCOMPARE(colorOf(backgroundOf(f.ui->item(QStringLiteral("outlinedButton")))), dark.paper);
        // Accent-filled elements keep the accent.
        QCOMPARE(colorOf(backgroundOf(f.ui->item(QStringLiteral("filledButton")))), neu->accent());
        // Icons take the ink of the surface they stand on, not the colour they are drawn in.
        QVERIFY2(near(centreColour(*f.ui, QStringLiteral("paperIconButton")), dark.ink),
                 qPrintable(centreColour(*f.ui, QStringLiteral("paperIconButton")).name()));
        // This icon stands on the app bar, which is accent-coloured, so it takes onAccent, while
        // the one above stands on the page and takes the dark ink. Both checks sample the middle
        // of the button and so need an icon with ink at its centre.
        QVERIFY2(near(centreColour(*f.ui, QStringLiteral("menuButton")), neu->onAccent()),
                 qPrintable(centreColour(*f.ui, QStringLiteral("menuButton")).name()));

        saveShot(*f.ui, QStringLiteral("theme_dark.png"));
    }

    // A screen's own background follows the theme: left to the window palette, it stayed light in
    // the dark theme, under light text.
    void screensTakeThePageColourOfTheTheme()
    {
        UiFixture f({}, QSize(200, 200));
        QVERIFY(f.ui->loadInline("import QtQuick\nimport QtQuick.Controls\n"
                                 "Page { objectName: \"screen\"; width: 200; height: 200 }\n"));
        // Fetched before the mode changes, so the theme is there to follow the store and its
        // transition can be ended by hand.
        NeuTheme *neu = neuOf(*f.ui);
        QVERIFY(neu);
        f.ui->window().setColor(Qt::magenta); // what shows where the page draws nothing
        f.registry->read(storeProvider.notifier())->setThemeMode(ThemeMode::Dark);
        neu->finishTransition();
        f.ui->settle();
        // A page without a background of its own would leave magenta at this point, so it can't
        // pass by sharing the window's colour.
        const QColor drawn = centreColour(*f.ui, QStringLiteral("screen"));
        QVERIFY2(near(drawn, NeuPalette::defaultDark().paper), qPrintable(drawn.name()));
    }

    // Each drawing: a 24-unit square in black only (the style tints it), that renders at 1x and
    // 2x without an icon theme or a font, covering part of its square.
    void everyIconIsOneColourOnTheGridAndRenders_data()
    {
        // Qt Test runs the test below once for each row added here, so an icon added to the list
        // of names is covered without further work.
        QTest::addColumn<QString>("name");
        for (const QString &name : AppIcons::names())
            QTest::newRow(qPrintable(name)) << name;
    }
    void everyIconIsOneColourOnTheGridAndRenders()
    {
        QFETCH(QString, name);
        const QUrl url = AppIcons::source(name);
        QCOMPARE(url.scheme(), QStringLiteral("qrc"));
        // QFile knows resources by a leading colon, not by the qrc scheme: qrc:/a/b.svg is opened
        // as :/a/b.svg.
        const QString file = QLatin1Char(':') + url.path();
        QFile svg(file);
        QVERIFY2(svg.open(QIODevice::ReadOnly), qPrintable(file));
        const QString text = QString::fromUtf8(svg.readAll());
        QVERIFY(text.contains(QLatin1String("viewBox=\"0 0 24 24\"")));
        // Group 2 is the value of a fill or stroke attribute. The spelling is strict: "black" and
        // "#000" are refused although they mean the same colour. Paint given in another way, such
        // as in a style attribute, is left to the pixel check below.
        static const QRegularExpression paint(QStringLiteral("(fill|stroke)=\"([^\"]*)\""));
        for (const auto &match : paint.globalMatch(text))
            QVERIFY2(match.captured(2) == QLatin1String("none") || match.captured(2) == QLatin1String("#000000"),
                     qPrintable(match.captured(0)));

        // At 24 pixels one unit of the grid is one pixel, at 48 it is two.
        for (const int px : {24, 48}) {
            const QImage image = renderIcon(file, px);
            QCOMPARE(image.size(), QSize(px, px));
            int inked = 0;
            for (int y = 0; y < px; ++y) {
                for (int x = 0; x < px; ++x) {
                    const QRgb p = image.pixel(x, y);
                    // A fully transparent pixel has no visible colour, so its channels are not
                    // held to black.
                    if (qAlpha(p) == 0)
                        continue;
                    QVERIFY2(qRed(p) == 0 && qGreen(p) == 0 && qBlue(p) == 0, qPrintable(QString::number(p, 16)));
                    // Edge pixels must be black as well, but they count as ink only when more than
                    // half opaque.
                    inked += qAlpha(p) > 127;
                }
            }
            // The bounds catch a drawing that renders as nothing or as a filled block. At 24
            // pixels the square has 576, so between 24 and 403 of them must be inked.
            const double cover = double(inked) / (px * px);
            QVERIFY2(cover > 0.04 && cover < 0.7, qPrintable(QString::number(cover)));
        }
    }

    void theResourcesHoldTheNamedIconsAndTheAppMark()
    {
        // Compares the folder with the list of names in both directions: a drawing nobody named
        // fails, and so does a name without a drawing. Removing the four characters of ".svg"
        // turns file names into icon names, and sorting makes the order irrelevant.
        QStringList files = QDir(QStringLiteral(":/Wavelorn/App/icons")).entryList({QStringLiteral("*.svg")}, QDir::Files);
        for (QString &file : files)
            file.chop(4);
        QStringList names = AppIcons::names();
        files.sort();
        names.sort();
        QCOMPARE(files, names);
        QVERIFY(AppIcons::source(QStringLiteral("no-such-icon")).isEmpty());

        // The mark is in colour and fills its square at every size.
        for (const int px : {16, 48, 512}) {
            const QImage mark = renderIcon(QLatin1Char(':') + AppIcons::appMark().path(), px);
            QCOMPARE(mark.size(), QSize(px, px));
            // Samples at most 32 points a side: the step is 1 at 16 and 48 pixels and 16 at 512,
            // except that 48 pixels are all visited. Masking with 0xF0F0F0 drops the low four bits
            // of each channel, so 0x12 and 0x1F count as one shade and slight blending doesn't
            // pass for a further colour.
            QSet<QRgb> colours;
            for (int y = 0; y < px; y += std::max(1, px / 32))
                for (int x = 0; x < px; x += std::max(1, px / 32))
                    if (qAlpha(mark.pixel(x, y)) == 255)
                        colours.insert(mark.pixel(x, y) & 0xF0F0F0);
            QVERIFY2(colours.size() >= 3, qPrintable(QString::number(colours.size())));
            QCOMPARE(qAlpha(mark.pixel(px / 2, px / 2)), 255);
        }
    }
};

QTEST_MAIN(TestThemeUi)
#include "tst_theme_ui.moc"
