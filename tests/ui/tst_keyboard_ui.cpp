/*
 * Drives the interface with simulated keys and checks that each control, dialog and screen under
 * test answers to the keyboard. A test builds its own UiFixture, loads a snippet or a screen,
 * moves the keyboard focus, presses keys, then reads the effect back from properties, signals,
 * requests or pixels. Three of the tests run from tables, so the same steps repeat for several
 * controls, dialogs or shortcuts. Keys go to whatever has the focus at that moment, which makes
 * the order of loading, focusing and pressing part of what is tested.
 */
#include "scene_fixture.h"
#include "shell/keyboard_shortcuts.h"

#include <QAccessibleActionInterface>
#include <QTest>

using namespace wavelorn;
using namespace wavelorn::testing;

namespace {

// A control of the style beside a window shortcut on Space, as the main window has one.
QByteArray controlQml(const char *type)
{
    // The root keeps two counters, so a test can tell whether a press of Space reached the control
    // or the window's shortcut. The type name is spliced in as it stands, so it must name a
    // control that has both a text property and a clicked signal.
    return QByteArrayLiteral("import QtQuick\nimport QtQuick.Controls\n"
                             "Item {\n"
                             "  property int clicks: 0\n"
                             "  property int shortcuts: 0\n"
                             "  Shortcut { sequence: \"Space\"; onActivated: shortcuts++ }\n  ")
           + type + QByteArrayLiteral(" { objectName: \"control\"; text: \"Go\"; onClicked: clicks++ }\n}\n");
}

// The three plain keys act on the focused item and need the caller to focus the control first. The
// other two ways address the control themselves.
enum class Way { Return, Enter, Space, ScreenReaderPress, SpaceAfterAClick };

// A QVERIFY that fails in here records the failure but returns from this helper alone, so the
// caller still goes on to compare its counters.
void use(UiFixture &f, QQuickItem *control, Way way)
{
    switch (way) {
    case Way::Return:
        f.ui->pressKey(Qt::Key_Return);
        break;
    case Way::Enter:
        f.ui->pressKey(Qt::Key_Enter);
        break;
    case Way::Space:
        f.ui->pressKey(Qt::Key_Space);
        break;
    // The mouse click is the one click the caller counts. It also moves the focus without the
    // keyboard's mark, and in that state Space belongs to the window.
    case Way::SpaceAfterAClick:
        QVERIFY(f.ui->click(control));
        f.ui->pressKey(Qt::Key_Space);
        break;
    // No key event is sent here. The press goes through the control's accessible action, so the
    // shortcut counter must stay at 0.
    case Way::ScreenReaderPress: {
        QAccessible::setActive(true);
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(control);
        QVERIFY(iface && iface->actionInterface());
        iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        f.ui->settle();
        break;
    }
    }
}

// The area an item draws in, with room for a mark around it.
QImage areaOf(UiFixture &f, QQuickItem *item)
{
    // The margin of 4 on each side takes in a focus ring drawn outside the item: a 40 by 20 item
    // at (10, 10) is copied as 48 by 28 from (6, 6). toAlignedRect rounds outwards, so a
    // fractional edge is not cut off. Scene units are used as image pixels, which match at a
    // device pixel ratio of 1.
    const QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).adjusted(-4, -4, 4, 4);
    return f.ui->window().grabWindow().copy(rect.toAlignedRect());
}

QQuickItem *focusItem(UiFixture &f)
{
    // The result is null while no item in the window has the focus.
    return f.ui->window().activeFocusItem();
}

QString describe(QQuickItem *item)
{
    // Comparing these texts instead of pointers gives a readable failure and copes with null. Two
    // items of the same class and object name look alike here.
    return item ? QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(item->metaObject()->className()), item->objectName())
                : QStringLiteral("nothing");
}

} // namespace

// The test table stores Way by its metatype. The macro specialises a template of the global
// namespace, so it has to stand outside the unnamed one.
Q_DECLARE_METATYPE(Way)

class TestKeyboardUi : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every button and row of the style: Return, Enter and Space press the one the keyboard is on
    // (Space not taken by the window's shortcut), and so does a screen reader's press; after a
    // click, Space is the window's again.
    void focusedControlsTakeTheirKeysAndTheScreenReadersPress_data()
    {
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<Way>("way");
        const std::pair<const char *, Way> ways[] = {{"Return", Way::Return}, {"Enter", Way::Enter}, {"Space", Way::Space},
                                                     {"screen reader", Way::ScreenReaderPress},
                                                     {"Space after a click", Way::SpaceAfterAClick}};
        // Seven control types times five ways make 35 rows, each named like "Switch, Space".
        for (const char *type : {"Button", "ToolButton", "RoundButton", "ItemDelegate", "TabButton", "Switch", "MenuItem"}) {
            for (const auto &[name, way] : ways)
                QTest::addRow("%s, %s", type, name) << QByteArray(type) << way;
        }
    }
    void focusedControlsTakeTheirKeysAndTheScreenReadersPress()
    {
        QFETCH(QByteArray, type);
        QFETCH(Way, way);
        UiFixture f;
        QQuickItem *root = f.ui->loadInline(controlQml(type.constData()));
        // A snippet that fails to load gives no root, and the collected QML warnings then say why.
        QVERIFY2(root, qPrintable(f.ui->warnings().join(QLatin1Char('\n'))));
        QQuickItem *control = f.ui->item(QStringLiteral("control"));
        // visualFocus is true only for focus that came by a key, so the reason passed here
        // matters. The click case is left out because the click has to set the focus by itself.
        if (way != Way::SpaceAfterAClick) {
            control->forceActiveFocus(Qt::TabFocusReason);
            QVERIFY(control->property("visualFocus").toBool());
        }
        use(f, control, way);
        // The count is 1 in all five ways. After a click it is the mouse's own, and 2 would mean
        // that Space had pressed the control as well.
        QCOMPARE(root->property("clicks").toInt(), 1);
        QCOMPARE(root->property("shortcuts").toInt(), way == Way::SpaceAfterAClick ? 1 : 0);
    }

    // Each confirmation opens with the keyboard on its default button: Return presses it,
    // Escape cancels.
    void dialogsTakeReturnAndEscape_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("defaultButton");
        // False means that the default button is the cancelling one, so Return rejects the dialog
        // just as Escape does.
        QTest::addColumn<bool>("returnAccepts");
        QTest::newRow("logout") << QStringLiteral("HomeScreen") << QStringLiteral("logoutDialog")
                                << QStringLiteral("logoutConfirm") << true;
        QTest::newRow("delete station") << QStringLiteral("StationDetailScreen") << QStringLiteral("deleteStationDialog")
                                        << QStringLiteral("deleteStationConfirm") << true;
        QTest::newRow("delete account") << QStringLiteral("SettingsScreen") << QStringLiteral("deleteAccountDialog")
                                        << QStringLiteral("deleteAccountConfirm") << true;
        // Its one button cancels.
        QTest::newRow("sign-in wait") << QStringLiteral("HomeScreen") << QStringLiteral("signInDialog")
                                      << QStringLiteral("signInCancel") << false;
    }
    void dialogsTakeReturnAndEscape()
    {
        QFETCH(QString, screen);
        QFETCH(QString, dialog);
        QFETCH(QString, defaultButton);
        QFETCH(bool, returnAccepts);
        UiFixture f;
        serveCatalogue(f);
        signIn(f);
        QVERIFY(loadScreen(f, screen, {{QStringLiteral("station"), QVariant::fromValue(RadioStation::fromJson(
                                                                        ownStationJson(QStringLiteral("mine"), QStringLiteral("Mine"))))}}));
        QObject *popup = f.ui->find(dialog);
        QVERIFY(popup);
        // The popup is known here only as a QObject, so its signals are named as strings.
        QSignalSpy accepted(popup, SIGNAL(accepted()));
        QSignalSpy rejected(popup, SIGNAL(rejected()));

        // The same dialog opens twice, first for Return and then for Escape, and the spies count
        // across both rounds. An accepting default gives 1 accepted and 1 rejected; a cancelling
        // one gives 0 and 2.
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
            // The menu's dialogs open from the open menu.
            if (screen == QLatin1String("HomeScreen"))
                QMetaObject::invokeMethod(f.ui->find(QStringLiteral("appDrawer")), "open");
            QMetaObject::invokeMethod(popup, "open");
            // opened turns true once the opening transition is over. The focus is read after that,
            // and no Tab has been pressed to bring it to the button.
            QTRY_VERIFY(popup->property("opened").toBool());
            QQuickItem *button = f.ui->item(defaultButton);
            QCOMPARE(focusItem(f), button);
            QVERIFY(button->property("visualFocus").toBool());
            f.ui->pressKey(key);
            // The popup stays visible during its closing transition, so the next round must wait
            // for the end of it before opening the dialog again.
            QTRY_VERIFY(!popup->property("visible").toBool());
        }
        QCOMPARE(accepted.size(), returnAccepts ? 1 : 0);
        QCOMPARE(rejected.size(), returnAccepts ? 1 : 2);
    }

    void theMenuOpensOnItsKeyAndWalksWithTheArrows()
    {
        UiFixture f;
        serveConfigDocument(f, "{'schemaVersion':1,'nav':{'drawer':['radio','settings','about']}}");
        signIn(f);
        QVERIFY(loadScreen(f, QStringLiteral("HomeScreen")));
        QObject *drawer = f.ui->find(QStringLiteral("appDrawer"));
        // The key comes from the shortcut table rather than being written out, so the test follows
        // a change of the binding.
        QTest::keySequence(&f.ui->window(), QKeySequence(KeyboardShortcuts::sequences(KeyboardShortcuts::Command::Menu).value(0)));
        QTRY_VERIFY(drawer->property("opened").toBool());
        QCOMPARE(focusItem(f), f.ui->item(QStringLiteral("drawerEntry_radio")));

        // Each step starts where the one before ended, so their order matters. From radio, three
        // Downs reach the logout row and the fourth wraps to radio; Up then wraps back to logout
        // and goes on to about.
        const struct
        {
            Qt::Key key;
            const char *lands;
        } steps[] = {{Qt::Key_Down, "drawerEntry_settings"}, {Qt::Key_Down, "drawerEntry_about"},
                     {Qt::Key_Down, "drawerLogout"}, {Qt::Key_Down, "drawerEntry_radio"},
                     {Qt::Key_Up, "drawerLogout"}, {Qt::Key_Up, "drawerEntry_about"}};
        for (const auto &step : steps) {
            f.ui->pressKey(step.key);
            QCOMPARE(describe(focusItem(f)), describe(f.ui->item(QString::fromLatin1(step.lands))));
            QVERIFY(focusItem(f)->property("visualFocus").toBool());
        }
        // The last step left the keyboard on the about entry, which is why Return must push
        // AboutScreen and close the drawer.
        Pushes pushes(f);
        f.ui->pressKey(Qt::Key_Return);
        QCOMPARE(pushes.lastPage(), QStringLiteral("AboutScreen"));
        QTRY_VERIFY(!drawer->property("visible").toBool());
    }

    // The About screen's list of shortcuts, taken at its word: the keys it shows do what it says.
    void theListedShortcutsDoWhatTheListSays_data()
    {
        // The action has to equal the text on the About screen letter for letter. The screen tells
        // both where the keys are pressed and which effect is expected.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("screen");
        QTest::newRow("menu") << QStringLiteral("Open the menu") << QStringLiteral("HomeScreen");
        QTest::newRow("reload") << QStringLiteral("Reload My Stations") << QStringLiteral("MyStationsBody");
        QTest::newRow("save") << QStringLiteral("Save the station you edit") << QStringLiteral("StationEditScreen");
    }
    void theListedShortcutsDoWhatTheListSays()
    {
        QFETCH(QString, action);
        QFETCH(QString, screen);
        UiFixture f({}, {420, 1400});
        serveCatalogue(f);
        signIn(f);
        QVERIFY(loadScreen(f, QStringLiteral("AboutScreen")));
        QTRY_VERIFY(shown(f, "aboutShortcuts"));
        const auto actions = shownItems(f, QStringLiteral("shortcutAction"));
        const auto keys = shownItems(f, QStringLiteral("shortcutKeys"));
        // Actions and keys are paired by position, so equal counts must be certain before keys[i]
        // is read.
        QCOMPARE(actions.size(), keys.size());
        QCOMPARE(actions.size(), KeyboardShortcuts::rows().size());
        QString listed;
        for (qsizetype i = 0; i < actions.size(); ++i) {
            if (actions[i]->property("text").toString() == action)
                listed = keys[i]->property("text").toString();
        }
        QVERIFY2(!listed.isEmpty(), qPrintable(action));

        // A row may offer several sequences joined by ", ", and each is tried on a freshly loaded
        // screen. A sequence of several chords is written with the same separator and would be
        // split too.
        for (const QString &sequence : listed.split(QStringLiteral(", "))) {
            QVERIFY(loadScreen(f, screen));
            if (screen == QLatin1String("MyStationsBody"))
                QTRY_VERIFY(shown(f, "stationTile"));
            // The visible tile shows that the first load is over. Clearing the log now leaves the
            // request made by the shortcut as the single one to count.
            f.service.clearRequests();
            QTest::keySequence(&f.ui->window(), QKeySequence::fromString(sequence, QKeySequence::NativeText));
            f.ui->settle();
            // Each screen has its own proof. For the edit screen it is the complaint about the
            // empty name, which shows that the key started a save.
            if (screen == QLatin1String("HomeScreen"))
                QTRY_VERIFY(f.ui->find(QStringLiteral("appDrawer"))->property("opened").toBool());
            else if (screen == QLatin1String("MyStationsBody"))
                QTRY_COMPARE(f.service.requestsTo(QStringLiteral("/api/my-stations")).size(), 1);
            else
                QCOMPARE(textOf(f, "fieldNameError"), QStringLiteral("Required"));
        }
    }

    // Tab walks the home screen's controls in a ring, each drawing a mark while it has the
    // keyboard; Shift+Tab walks back.
    void everyTabStopShowsWhereTheKeyboardIs()
    {
        UiFixture f({}, {420, 720});
        serveCatalogue(f);
        signIn(f);
        // The player bar's controls are among the stops expected at the end, so a station has to
        // be playing.
        QVERIFY(startPlaying(f, topStation(0)));
        QVERIFY(loadScreen(f, QStringLiteral("HomeScreen")));
        QTRY_VERIFY(!shownItems(f, QStringLiteral("stationTile")).isEmpty());

        QList<QQuickItem *> stops;
        // The bound of 60 stops a walk that never closes. Focus would then rest on the newest
        // stop, and the comparison with the first one after the loop fails.
        for (int i = 0; i < 60; ++i) {
            QQuickItem *before = focusItem(f);
            // The picture is taken while the item has the focus and compared once Tab has moved
            // on. The comparison comes before the ring check below, so the last stop is tested as
            // well.
            const QImage markedBefore = before && stops.contains(before) ? areaOf(f, before) : QImage();
            f.ui->pressKey(Qt::Key_Tab);
            QQuickItem *now = focusItem(f);
            QVERIFY2(QmlHarness::isShown(now), qPrintable(describe(now)));
            if (!markedBefore.isNull())
                QVERIFY2(areaOf(f, before) != markedBefore, qPrintable(QStringLiteral("no mark on ") + describe(before)));
            if (!stops.isEmpty() && now == stops.first())
                break;
            // Coming back to a stop other than the first, as in A, B, C, B, would trap the
            // keyboard in a smaller loop.
            QVERIFY2(!stops.contains(now), qPrintable(describe(now)));
            stops << now;
        }
        QVERIFY(stops.size() >= 10);
        QCOMPARE(focusItem(f), stops.first());
        // The walk ended on the first stop, so one step back has to land on the last.
        f.ui->pressKey(Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(focusItem(f), stops.last());
        const QStringList reached = [&] {
            QStringList names;
            for (QQuickItem *stop : std::as_const(stops))
                names << stop->objectName();
            return names;
        }();
        // Only presence is checked, not order, so controls may move within the ring or be added to
        // it.
        for (const char *name : {"drawerButton", "searchButton", "homeTab_0", "myStationsFilter", "stationTile", "stationPlay",
                                 "playerBarOpen", "playPauseButton", "playerBarStop", "playerBarMute", "playerBarVolume"})
            QVERIFY2(reached.contains(QString::fromLatin1(name)),
                     qPrintable(QString::fromLatin1(name) + QStringLiteral(" not in ") + reached.join(QLatin1Char(' '))));
    }
};

QTEST_MAIN(TestKeyboardUi)
#include "tst_keyboard_ui.moc"
