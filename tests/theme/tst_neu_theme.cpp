/*
 * Checks how tokens and a brightness turn into colours and theme data, without a window or a GUI
 * application. Most tests build a theme or colour set from default or altered tokens and compare
 * it with literal values. Two tests compare whole themes through changedFields, which walks the
 * theme's properties by reflection, so a newly added property takes part without a change here.
 * The _data slots supply the rows for the slot of the same name.
 */
#include "theme/neu_colors.h"
#include "theme/neu_theme_data.h"

#include <QMetaProperty>
#include <QTest>

using namespace wavelorn;

namespace {

// The names of the theme's fields that differ between a and b.
QStringList changedFields(const NeuThemeData &a, const NeuThemeData &b)
{
    // Only fields declared as properties are seen. Starting at propertyOffset leaves out inherited
    // ones, and the values are compared as QVariants, so colours, numbers and flags go through the
    // same loop. Sorting makes the result independent of declaration order.
    QStringList changed;
    const QMetaObject &meta = NeuThemeData::staticMetaObject;
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
        const QMetaProperty p = meta.property(i);
        if (p.readOnGadget(&a) != p.readOnGadget(&b))
            changed << QString::fromLatin1(p.name());
    }
    changed.sort();
    return changed;
}

QStringList sorted(QStringList names)
{
    names.sort();
    return names;
}

QStringList split(const char *names)
{
    // The lists are adjacent literals joined by the compiler, so each piece but the last needs its
    // trailing space; without it two names would fuse into one.
    return QString::fromLatin1(names).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace

class TestNeuTheme : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row names one token, a value unlike its default, and the complete set of theme fields
    // that may change. A value equal to the default would change nothing and fail against a
    // non-empty list. The value column is a QVariant because it holds colours in some rows and
    // sizes in others.
    void overridingOneTokenChangesExactlyItsElements_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("accent") << QStringLiteral("accent") << QVariant(QColor(0x12, 0x34, 0x56))
                                << split("schemePrimary appBarBackground buttonFill inputSelection fabFill "
                                         "snackBarBackground navIndicator segmentSelectedFill sliderActiveTrack "
                                         "sliderThumbFill sliderOverlay");
        QTest::newRow("accent3") << QStringLiteral("accent3") << QVariant(QColor(0x12, 0x34, 0x56))
                                 << split("chipFill switchTrackOn");
        QTest::newRow("onAccent") << QStringLiteral("onAccent") << QVariant(QColor(0xff, 0xff, 0xff))
                                  << split("schemeOnPrimary appBarForeground buttonText chipLabel fabIcon "
                                           "snackBarText segmentSelectedText");
        QTest::newRow("error") << QStringLiteral("error") << QVariant(QColor(0xaa, 0, 0))
                               << split("schemeError inputErrorOutline");
        // Screen tokens: nothing of the controls uses them.
        QTest::newRow("accent2") << QStringLiteral("accent2") << QVariant(QColor(1, 2, 3)) << QStringList();
        QTest::newRow("playerBarBackground") << QStringLiteral("playerBarBackground") << QVariant(QColor(1, 2, 3))
                                             << QStringList();
        QTest::newRow("borderWidth") << QStringLiteral("borderWidth") << QVariant(4.0)
                                     << split("outlineWidth appBarOutlineWidth buttonOutlineWidth "
                                              "outlinedButtonOutlineWidth inputOutlineWidth inputFocusedOutlineWidth "
                                              "surfaceOutlineWidth switchTrackOutlineWidth");
        QTest::newRow("radius") << QStringLiteral("radius") << QVariant(10.0)
                                << split("radius buttonRadius inputRadius chipRadius surfaceRadius snackBarRadius "
                                         "navIndicatorRadius segmentRadius");
        QTest::newRow("radiusLarge") << QStringLiteral("radiusLarge") << QVariant(20.0)
                                     << split("radiusLarge fabRadius tabSelectedRadius");
        QTest::newRow("shadowOffset") << QStringLiteral("shadowOffset") << QVariant(5.0) << split("shadowOffset");
    }

    void overridingOneTokenChangesExactlyItsElements()
    {
        QFETCH(QString, token);
        QFETCH(QVariant, value);
        QFETCH(QStringList, expected);

        NeuTokens tokens;
        // The name is looked up among the colours first, then among the sizes. The returned
        // pointer refers into the local tokens, so writing through it overrides just that one
        // token.
        if (QColor *color = tokens.colorToken(token))
            *color = value.value<QColor>();
        else if (double *size = tokens.sizeToken(token))
            *size = value.toDouble();
        else
            QFAIL("not a token");

        // The base is rebuilt in the same brightness, so palette differences cancel out and only
        // the override shows. The expected set has to hold in both brightnesses.
        for (NeuBrightness brightness : {NeuBrightness::Light, NeuBrightness::Dark}) {
            const NeuThemeData base = buildNeuTheme(NeuTokens{}, brightness);
            QCOMPARE(changedFields(base, buildNeuTheme(tokens, brightness)), sorted(expected));
        }
    }

    void defaultsFollowTheTable()
    {
        const NeuTokens tokens;
        const NeuThemeData light = buildNeuTheme(tokens, NeuBrightness::Light);
        // fromRgba reads 0xAARRGGBB: 0xFFFFFDF5 is opaque with red 255, green 253 and blue 245.
        QCOMPARE(light.pageBackground, QColor::fromRgba(0xFFFFFDF5));
        QCOMPARE(light.buttonFill, tokens.accent);
        QCOMPARE(light.buttonOutline, QColor(Qt::black));
        QCOMPARE(light.inputOutlineWidth, 2.5);
        QCOMPARE(light.inputFocusedOutlineWidth, 3.0);
        // The hint is black at alpha 140, about 55 percent. rgb() ignores alpha, so the next line
        // can check the colour separately from its transparency.
        QCOMPARE(light.inputHint.alpha(), 140);
        QCOMPARE(light.inputHint.rgb(), QColor(Qt::black).rgb());
        QCOMPARE(light.tabHoverOverlay.alpha(), 22);
        QCOMPARE(light.tabPressedOverlay.alpha(), 52);
        QCOMPARE(light.sliderOverlay.alpha(), 40);
        QCOMPARE(light.navIndicatorRadius, 8.0);
        QCOMPARE(light.appBarTitleWeight, 800);
        QCOMPARE(light.displayWeight, 900);
        QCOMPARE(light.bodyWeight, 500);

        const NeuThemeData dark = buildNeuTheme(tokens, NeuBrightness::Dark);
        QVERIFY(dark.dark);
        QCOMPARE(dark.pageBackground, QColor::fromRgba(0xFF1B1B1F));
        QCOMPARE(dark.textColor, QColor::fromRgba(0xFFF4F0E6));
        QCOMPARE(dark.tabStrip, QColor::fromRgba(0xFF383840));
        // The hover overlay is stronger than in the light theme, 38 against 22.
        QCOMPARE(dark.tabHoverOverlay.alpha(), 38);
        // Accent-filled elements keep their onAccent content in both brightnesses.
        QCOMPARE(dark.buttonText, tokens.onAccent);
    }

    void brightnessChangesOnlyPaletteElements()
    {
        // Unlike the token test, this one samples the difference: accent-filled fields must be
        // missing from it and palette-driven ones present. The field name is passed as the failure
        // message, since the loops would not otherwise show which one failed.
        const QStringList changed = changedFields(buildNeuTheme(NeuTokens{}, NeuBrightness::Light),
                                                  buildNeuTheme(NeuTokens{}, NeuBrightness::Dark));
        for (const char *accentFilled : {"buttonFill", "buttonText", "fabFill", "chipFill", "sliderThumbFill"})
            QVERIFY2(!changed.contains(QLatin1String(accentFilled)), accentFilled);
        for (const char *paletteDriven : {"dark", "pageBackground", "textColor", "inputOutline", "tabStrip",
                                          "switchThumb", "sliderInactiveTrack", "panelShadow"})
            QVERIFY2(changed.contains(QLatin1String(paletteDriven)), paletteDriven);
    }

    void onAccentThemeDrawsInOnAccent()
    {
        NeuTokens tokens;
        // A colour unlike black, so that a field drawn in plain black would fail the comparisons
        // below.
        tokens.onAccent = QColor(0x20, 0x10, 0x40);
        const NeuColors colors = NeuColors::of(tokens, NeuBrightness::Dark);
        const NeuThemeData t = buildOnAccentTheme(colors);
        QCOMPARE(t.pageBackground, tokens.accent);
        for (const QColor &c : {t.textColor, t.inputText, t.inputOutline, t.inputCursor, t.iconButtonColor, t.chipLabel,
                                t.chipOutline})
            QCOMPARE(c.rgb(), tokens.onAccent.rgb());
        QCOMPARE(t.inputHint.alpha(), 170);
        QCOMPARE(t.inputSelection.alpha(), 51);
        QCOMPARE(t.inputFocusedOutlineWidth, tokens.borderWidth + 0.5);
        // In the ordinary theme the chip fill follows accent3, as the accent3 row shows. Here it
        // equals the page background, which leaves the outline to set the chip apart.
        QCOMPARE(t.chipFill, tokens.accent);
    }

    void onGivesContentColoursOfASurface()
    {
        const NeuColors colors = NeuColors::of(NeuTokens{}, NeuBrightness::Dark);
        const QColor surface(0x11, 0x22, 0x33);
        // Ink becomes the onAccent colour while paper and tab strip both take the surface. Tokens
        // and brightness carry over unchanged.
        const NeuColors on = colors.on(surface);
        QCOMPARE(on.ink, colors.tokens.onAccent);
        QCOMPARE(on.paper, surface);
        QCOMPARE(on.tabStrip, surface);
        QCOMPARE(on.tokens, colors.tokens);
        QVERIFY(on.dark());
    }

    void lerpBlendsColoursAndSwitchesTheRestHalfWay_data()
    {
        QTest::addColumn<double>("t");
        QTest::addColumn<bool>("targetTokens");
        // The rows sit close around the switching point, which is inclusive: at 0.49 the tokens
        // are still those of the start, at exactly 0.5 already those of the target.
        QTest::newRow("0") << 0.0 << false;
        QTest::newRow("0.49") << 0.49 << false;
        QTest::newRow("0.5") << 0.5 << true;
        QTest::newRow("0.51") << 0.51 << true;
        QTest::newRow("1") << 1.0 << true;
    }

    void lerpBlendsColoursAndSwitchesTheRestHalfWay()
    {
        QFETCH(double, t);
        QFETCH(bool, targetTokens);

        // The two ends differ in tokens as well as in brightness, so both comparisons below can
        // tell which side was taken.
        NeuTokens wide;
        wide.borderWidth = 6;
        wide.accent = QColor(Qt::blue);
        const NeuColors a = NeuColors::of(NeuTokens{}, NeuBrightness::Light);
        const NeuColors b = NeuColors::of(wide, NeuBrightness::Dark);
        const NeuColors mid = NeuColors::lerp(a, b, t);

        QCOMPARE(mid.tokens, targetTokens ? b.tokens : a.tokens);
        QCOMPARE(mid.dark(), targetTokens);
        // The exact linear value, for example 200 to 100 at 0.49 gives 151. The checks allow a
        // difference of 1 for rounding to whole channel values.
        auto channel = [t](int from, int to) { return from + (to - from) * t; };
        QVERIFY(qAbs(mid.paper.red() - channel(a.paper.red(), b.paper.red())) <= 1);
        QVERIFY(qAbs(mid.ink.green() - channel(a.ink.green(), b.ink.green())) <= 1);
        QVERIFY(qAbs(mid.tabStrip.blue() - channel(a.tabStrip.blue(), b.tabStrip.blue())) <= 1);
        // At the ends the whole set must match exactly, which also covers the colours and channels
        // not sampled above.
        if (t == 0.0)
            QCOMPARE(mid, a);
        if (t == 1.0)
            QCOMPARE(mid, b);
    }

    void lerpColorIncludesAlpha()
    {
        // Alpha and colour are blended independently: red goes from 0 to 200 and gives 100.
        // Blending weighted by alpha would give 200, as the start is fully transparent.
        const QColor mid = lerpColor(QColor(0, 0, 0, 0), QColor(200, 100, 50, 200), 0.5);
        QCOMPARE(mid.alpha(), 100);
        QCOMPARE(mid.red(), 100);
        // Factors outside 0 to 1 are clamped to the nearer end.
        QCOMPARE(lerpColor(Qt::red, Qt::blue, -1), QColor(Qt::red));
        QCOMPARE(lerpColor(Qt::red, Qt::blue, 2), QColor(Qt::blue));
    }

    void brightnessResolution_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QColor>("window");
        QTest::addColumn<bool>("dark");
        // The explicit modes are paired with a window of the opposite brightness, so a result
        // taken from the window would fail. The last row, grey 128, fixes the side on which a
        // middle value falls.
        QTest::newRow("light ignores a dark system") << int(NeuThemeMode::Light) << QColor(0x20, 0x20, 0x20) << false;
        QTest::newRow("dark ignores a light system") << int(NeuThemeMode::Dark) << QColor(0xf0, 0xf0, 0xf0) << true;
        QTest::newRow("system light") << int(NeuThemeMode::System) << QColor(0xef, 0xef, 0xef) << false;
        QTest::newRow("system dark") << int(NeuThemeMode::System) << QColor(0x2a, 0x2a, 0x2e) << true;
        QTest::newRow("system mid grey counts as light") << int(NeuThemeMode::System) << QColor(128, 128, 128) << false;
    }

    void brightnessResolution()
    {
        QFETCH(int, mode);
        QFETCH(QColor, window);
        QFETCH(bool, dark);
        QCOMPARE(resolveBrightness(NeuThemeMode(mode), window) == NeuBrightness::Dark, dark);
    }
};

QTEST_GUILESS_MAIN(TestNeuTheme)
#include "tst_neu_theme.moc"
