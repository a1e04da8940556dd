/*
 * Runs a live NeuTheme against a registry whose token and mode providers are replaced by settable
 * ones, and checks how changes reach the shown colours. A change normally starts a transition,
 * during which the target is already new while the shown colours still move. Tests end it with
 * finishTransition, switch it off with a duration of 0, or let the event loop run it. The system
 * colour comes from the application palette, which all tests share.
 */
#include "account/account_providers.h"
#include "config/config_providers.h"
#include "shell/neu_theme.h"

#include <QGuiApplication>
#include <QPalette>
#include <QSignalSpy>
#include <QTest>

using namespace wavelorn;

namespace {

// The theme's inputs as two settable values.
struct ThemeInputs
{
    // Declared before the registry, whose overrides read these two members, so they are built
    // first and destroyed last. The overrides also capture this, so the object has to stay where
    // it was built.
    StateProvider<NeuTokens> tokens{QStringLiteral("tokens"), [](Ref &) { return NeuTokens{}; }};
    StateProvider<ThemeMode> mode;
    Registry registry;

    explicit ThemeInputs(ThemeMode initial)
        : mode(QStringLiteral("mode"), [initial](Ref &) { return initial; }),
          registry({neuTokensProvider.overrideWith([this](Ref &ref) { return ref.watch(tokens); }),
                    themeModeProvider.overrideWith([this](Ref &ref) { return ref.watch(mode); })})
    {
    }
    void setMode(ThemeMode m) { registry.read(mode.notifier()).setState(m); }
    void setTokens(NeuTokens t) { registry.read(tokens.notifier()).setState(std::move(t)); }
};

void setSystemWindowColor(const QColor &color)
{
    QPalette palette = QGuiApplication::palette();
    palette.setColor(QPalette::Window, color);
    QGuiApplication::setPalette(palette);
}

} // namespace

class TestNeuThemeSingleton : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test and undoes a dark window colour left by an earlier one.
    void init() { setSystemWindowColor(QColor(0xef, 0xef, 0xef)); }

    void startsInTheModesColoursWithoutATransition()
    {
        ThemeInputs inputs(ThemeMode::Dark);
        NeuTheme neu(inputs.registry);
        QVERIFY(neu.dark());
        QVERIFY(!neu.transitioning());
        QCOMPARE(neu.paper(), NeuPalette::defaultDark().paper);
        QCOMPARE(neu.theme().pageBackground, NeuPalette::defaultDark().paper);
        QCOMPARE(neu.accentTheme().pageBackground, NeuTokens{}.accent);
    }

    void switchingTheModeMovesThroughATransition()
    {
        ThemeInputs inputs(ThemeMode::Light);
        NeuTheme neu(inputs.registry);
        QSignalSpy changed(&neu, &NeuTheme::changed);

        inputs.setMode(ThemeMode::Dark);
        QVERIFY(neu.transitioning());
        // No event loop has run since the change, so the target is dark while the shown colours
        // are still exactly the light ones.
        QVERIFY(neu.target().dark());
        QVERIFY(!neu.dark());
        QCOMPARE(neu.paper(), NeuPalette::defaultLight().paper);

        neu.finishTransition();
        QVERIFY(!neu.transitioning());
        QVERIFY(neu.dark());
        QCOMPARE(neu.paper(), NeuPalette::defaultDark().paper);
        QCOMPARE(neu.ink(), NeuPalette::defaultDark().ink);
        QVERIFY(!changed.isEmpty());
    }

    void aRunningTransitionEndsOnItsOwn()
    {
        ThemeInputs inputs(ThemeMode::Light);
        NeuTheme neu(inputs.registry);
        inputs.setMode(ThemeMode::Dark);
        // Polls while running the event loop, which lets the transition advance without
        // finishTransition.
        QTRY_VERIFY(!neu.transitioning());
        QCOMPARE(neu.paper(), NeuPalette::defaultDark().paper);
    }

    void aChangeDuringATransitionStartsFromWhatIsShown()
    {
        ThemeInputs inputs(ThemeMode::Light);
        NeuTheme neu(inputs.registry);
        inputs.setMode(ThemeMode::Dark);
        // Wait for a blended colour to show before turning back. If the reversal restarted from
        // the light palette, the paper check below would fail.
        QTRY_VERIFY(neu.paper() != NeuPalette::defaultLight().paper);
        inputs.setMode(ThemeMode::Light);
        QVERIFY(neu.transitioning());
        QVERIFY(neu.paper() != NeuPalette::defaultLight().paper);
        neu.finishTransition();
        QCOMPARE(neu.paper(), NeuPalette::defaultLight().paper);
    }

    void withoutTransitionTimeChangesApplyAtOnce()
    {
        ThemeInputs inputs(ThemeMode::Light);
        NeuTheme neu(inputs.registry);
        neu.setTransitionMs(0);
        inputs.setMode(ThemeMode::Dark);
        QVERIFY(!neu.transitioning());
        QCOMPARE(neu.paper(), NeuPalette::defaultDark().paper);
    }

    void tokensFromTheConfigurationReachTheTheme()
    {
        ThemeInputs inputs(ThemeMode::Light);
        NeuTheme neu(inputs.registry);
        NeuTokens tokens;
        tokens.accent = QColor(0x33, 0x66, 0x99);
        tokens.borderWidth = 4;
        inputs.setTokens(tokens);
        neu.finishTransition();
        QCOMPARE(neu.accent(), tokens.accent);
        QCOMPARE(neu.theme().buttonFill, tokens.accent);
        QCOMPARE(neu.borderWidth(), 4.0);
        // Tokens alone leave the palette as it was, because the brightness did not change.
        QCOMPARE(neu.paper(), NeuPalette::defaultLight().paper);
    }

    void systemModeFollowsThePlatformPalette()
    {
        ThemeInputs inputs(ThemeMode::System);
        NeuTheme neu(inputs.registry);
        neu.setTransitionMs(0);
        QVERIFY(!neu.dark());

        setSystemWindowColor(QColor(0x24, 0x24, 0x28));
        // The new palette may reach the theme through the event loop, so the result is polled.
        QTRY_VERIFY(neu.dark());

        // An explicit mode does not follow the platform.
        inputs.setMode(ThemeMode::Light);
        QVERIFY(!neu.dark());
        setSystemWindowColor(QColor(0x10, 0x10, 0x10));
        // An absent reaction gives nothing to poll for, so the event loop gets 20 ms in which a
        // wrong one could appear.
        QTest::qWait(20);
        QVERIFY(!neu.dark());
    }
};

QTEST_MAIN(TestNeuThemeSingleton)
#include "tst_neu_theme_singleton.moc"
