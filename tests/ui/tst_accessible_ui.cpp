/*
 * Walks the app's screens as a screen reader would and fails on what such a listener could not
 * use. For each scene, setUp serves the catalogue, signs in or starts playback where needed, loads
 * the screen and puts it in the wanted state. The test then searches two separate trees: the
 * accessibility tree for controls without a name in words, and the visual item tree for icons that
 * did not load. Two more tests look closely at one station row and at opened popups. The
 * accessibility tree is a copy, so a screen must have reached its final state before the copy is
 * taken.
 */
#include "scene_fixture.h"

#include <QTest>

using namespace wavelorn;
using namespace wavelorn::testing;

namespace {

enum class Scene { HomeSignedOut, HomeSignedInPlaying, HomeSearching, HomeMyStations, HomeCountries, NowPlaying,
                   OwnStationDetail, Settings, About, StationEditor, DrawerOpen };

// Brings the fixture into the scene and returns the screen's root item, or null when a step
// failed; the caller's QVERIFY turns null into a test failure.
QQuickItem *setUp(UiFixture &f, Scene scene)
{
    // Routes come first, so that whatever sign-in, playback or loading asks for is answered from
    // them.
    serveCatalogue(f);
    // This lists the signed-out scenes, so a newly added Scene is signed in unless it is named
    // here.
    if (scene != Scene::HomeSignedOut && scene != Scene::HomeSearching && scene != Scene::HomeCountries)
        signIn(f);
    // The && keeps startPlaying from running for scenes without playback. If the engine never got
    // its play call, the scene ends here instead of loading a screen with nothing playing.
    if ((scene == Scene::HomeSignedInPlaying || scene == Scene::NowPlaying) && !startPlaying(f, topStation(0)))
        return nullptr;
    switch (scene) {
    case Scene::NowPlaying:
        return loadScreen(f, QStringLiteral("NowPlayingScreen"));
    case Scene::OwnStationDetail:
        return loadScreen(f, QStringLiteral("StationDetailScreen"),
                          {{QStringLiteral("station"), QVariant::fromValue(RadioStation::fromJson(
                                                           ownStationJson(QStringLiteral("mine"), QStringLiteral("Mine"))))}});
    case Scene::Settings:
        return loadScreen(f, QStringLiteral("SettingsScreen"));
    case Scene::About:
        return loadScreen(f, QStringLiteral("AboutScreen"));
    case Scene::StationEditor:
        return loadScreen(f, QStringLiteral("StationEditScreen"));
    // The scenes left over are states of the home screen and go on below. A new Scene with a
    // screen of its own needs a case above, or it would load the plain home screen and test that.
    default:
        break;
    }
    QQuickItem *home = loadScreen(f, QStringLiteral("HomeScreen"));
    QObject *model = f.ui->find(QStringLiteral("homeModel"));
    if (!home || !model)
        return nullptr;
    const QStringList tabs = model->property("tabIds").toStringList();
    if (scene == Scene::HomeSearching) {
        model->setProperty("searching", true);
    } else if (scene == Scene::HomeMyStations) {
        // Looked up by id because the tab order comes from the configuration; indexOf gives -1
        // when the tab is not configured.
        model->setProperty("currentIndex", tabs.indexOf(QStringLiteral("myStations")));
    } else if (scene == Scene::HomeCountries) {
        // The click is tried only once the tab is shown; if the wait runs out, the || ends the
        // scene without clicking.
        if (!QTest::qWaitFor([&] { return shown(f, "browseTab_1"); }) || !clickShown(f, QStringLiteral("browseTab_1")))
            return nullptr;
    } else if (scene == Scene::DrawerOpen) {
        QMetaObject::invokeMethod(f.ui->find(QStringLiteral("appDrawer")), "open");
    }
    // The state set above must have taken effect before the caller reads the warnings and walks
    // the trees.
    f.ui->settle(400);
    return home;
}

// The roles a listener can act on, which therefore must have a name. Other roles, such as plain
// text or panes, may go unnamed without failing the test, so a control with a role not listed here
// is not checked.
bool interactive(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::PageTab:
    case QAccessible::ListItem:
    case QAccessible::MenuItem:
    case QAccessible::Slider:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::Link:
        return true;
    default:
        return false;
    }
}

// One letter of any alphabet is enough: "Play Top 0" passes, while "+", "12" and an icon font's
// private-use character do not. An empty name fails too, since any_of is false on an empty range.
bool inWords(const QString &name)
{
    return std::any_of(name.begin(), name.end(), [](QChar c) { return c.isLetter(); });
}

// Adds one line to out for each visible interactive node whose name has no letter. The line is the
// path of roles (in hex) and names from the root, then the object name in brackets: an unnamed
// button in a station row ends in "/22:Top 0, Germany/2b: ()" when it has no object name either.
void collectUnnamed(const A11yNode &node, const QString &path, QStringList &out)
{
    // An invisible node hides its whole subtree, so its children are not visited.
    if (node.invisible)
        return;
    const QString here = path + QLatin1Char('/') + QString::number(node.role, 16) + QLatin1Char(':') + node.name;
    if (interactive(node.role) && !inWords(node.name))
        out << here + QStringLiteral(" (") + (node.object ? node.object->objectName() : QString()) + QLatin1Char(')');
    // The walk goes on below a named control too, so a button inside a list row must have its own
    // name.
    for (const A11yNode &child : node.children)
        collectUnnamed(child, here, out);
}

void collectShownIcons(QQuickItem *item, QList<QQuickItem *> &out)
{
    // Opacity applies to the children as well, so a fully transparent item ends the walk just as a
    // hidden one does.
    if (!item->isVisible() || item->opacity() <= 0)
        return;
    // Matched by the exact class name, which spares including Qt's private header. Should Qt
    // rename the class, the list would come out empty and the caller's isEmpty check would fail.
    if (qstrcmp(item->metaObject()->className(), "QQuickIconImage") == 0)
        out << item;
    for (QQuickItem *child : item->childItems())
        collectShownIcons(child, out);
}

} // namespace

// QTest's data table stores values by metatype, so Scene has to be registered for addColumn and
// QFETCH. The macro belongs at global scope, outside the namespace above.
Q_DECLARE_METATYPE(Scene)

class TestAccessibleUi : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // What a screen reader meets on each screen: every control it can reach says in words what
    // it does, and every icon on the screen is drawn.
    void everyControlIsNamedInWordsAndEveryIconDraws_data()
    {
        QTest::addColumn<Scene>("scene");
        // Each Scene value has its row; a value added to the enum is not tested until it gets one
        // here.
        QTest::newRow("home, signed out") << Scene::HomeSignedOut;
        QTest::newRow("home, playing") << Scene::HomeSignedInPlaying;
        QTest::newRow("home, searching") << Scene::HomeSearching;
        QTest::newRow("home, my stations") << Scene::HomeMyStations;
        QTest::newRow("home, countries") << Scene::HomeCountries;
        QTest::newRow("home, menu open") << Scene::DrawerOpen;
        QTest::newRow("now playing") << Scene::NowPlaying;
        QTest::newRow("own station") << Scene::OwnStationDetail;
        QTest::newRow("settings") << Scene::Settings;
        QTest::newRow("about") << Scene::About;
        QTest::newRow("station editor") << Scene::StationEditor;
    }
    void everyControlIsNamedInWordsAndEveryIconDraws()
    {
        QFETCH(Scene, scene);
        UiFixture f({}, {420, 900});
        QVERIFY(setUp(f, scene));
        QVERIFY2(f.ui->warnings().isEmpty(), qPrintable(f.ui->warnings().join(QLatin1Char('\n'))));

        QStringList unnamed;
        collectUnnamed(accessibilityTree(f), QString(), unnamed);
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QLatin1Char('\n'))));

        QList<QQuickItem *> icons;
        collectShownIcons(f.ui->window().contentItem(), icons);
        // Without this, a screen where no icon was found would pass the loop below unchecked.
        QVERIFY(!icons.isEmpty());
        for (QQuickItem *icon : std::as_const(icons)) {
            const QUrl source = icon->property("source").toUrl();
            // Checked apart from the status because an image without a source never becomes ready:
            // the wait below would run out without telling why. The parent's object name points to
            // the control that holds the icon.
            QVERIFY2(!source.isEmpty(), qPrintable(icon->parentItem()->objectName()));
            QTRY_COMPARE(icon->property("status").toInt(), 1 /* Image.Ready */);
        }
    }

    void aStationRowReadsAsOneItemWithItsPlayButton()
    {
        UiFixture f;
        serveCatalogue(f);
        QVERIFY(loadScreen(f, QStringLiteral("HomeScreen")));
        QTRY_COMPARE(shownItems(f, QStringLiteral("stationTile")).size(), 3);
        // row below points into this tree, so the tree must stay alive as long as row is used.
        const A11yNode tree = accessibilityTree(f);
        const A11yNode *row = tree.find(QAccessible::ListItem, QStringLiteral("Top 0, Germany"));
        QVERIFY(row);
        QCOMPARE(row->childNames(QAccessible::Button), QStringList{QStringLiteral("Play Top 0")});
        // childNames looked at buttons alone; this counts visible children of any role, so a label
        // exposed beside the button would make it 2 and be read out twice.
        QCOMPARE(std::count_if(row->children.begin(), row->children.end(), [](const A11yNode &n) { return !n.invisible; }), 1);
    }

    // Opened popups stand on the tree as named dialogs holding their entries, so that a screen
    // reader can reach them.
    void openPopupsAreNamedDialogsWithTheirEntries_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("popup");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QAccessible::Role>("entryRole");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("menu") << QStringLiteral("HomeScreen") << QStringLiteral("appDrawer") << QStringLiteral("Menu")
                              << QAccessible::ListItem
                              << QStringList{QStringLiteral("Radio"), QStringLiteral("Settings"), QStringLiteral("About"),
                                             QStringLiteral("Logout")};
        // The menu has an entry called "Logout" as well. The search asks for role and name
        // together, so that list item is not taken for the dialog.
        QTest::newRow("logout") << QStringLiteral("HomeScreen") << QStringLiteral("logoutDialog") << QStringLiteral("Logout")
                                << QAccessible::Button << QStringList{QStringLiteral("Cancel"), QStringLiteral("Logout")};
        QTest::newRow("sign-in wait") << QStringLiteral("HomeScreen") << QStringLiteral("signInDialog") << QStringLiteral("Sign in")
                                      << QAccessible::Button << QStringList{QStringLiteral("Cancel")};
        QTest::newRow("delete account") << QStringLiteral("SettingsScreen") << QStringLiteral("deleteAccountDialog")
                                        << QStringLiteral("Delete account?") << QAccessible::Button
                                        << QStringList{QStringLiteral("Cancel"), QStringLiteral("Delete forever")};
    }
    void openPopupsAreNamedDialogsWithTheirEntries()
    {
        QFETCH(QString, screen);
        QFETCH(QString, popup);
        QFETCH(QString, name);
        QFETCH(QAccessible::Role, entryRole);
        QFETCH(QStringList, entries);
        UiFixture f;
        // The configuration names three drawer entries, yet the menu row expects four: "Logout" is
        // not a configured id, and the test signs in before the screen loads.
        serveConfigDocument(f, "{'schemaVersion':1,'nav':{'drawer':['radio','settings','about']}}");
        signIn(f);
        QVERIFY(loadScreen(f, screen));
        // The menu's dialogs open from the open menu.
        if (screen == QLatin1String("HomeScreen") && popup != QLatin1String("appDrawer"))
            QMetaObject::invokeMethod(f.ui->find(QStringLiteral("appDrawer")), "open");
        QMetaObject::invokeMethod(f.ui->find(popup), "open");
        // A popup counts as opened only when its enter transition has finished, so the tree is not
        // taken halfway through.
        QTRY_VERIFY(f.ui->find(popup)->property("opened").toBool());

        const A11yNode tree = accessibilityTree(f);
        const A11yNode *dialog = tree.find(QAccessible::Dialog, name);
        QVERIFY2(dialog, qPrintable(name));
        QStringList found;
        // A std::function, so that the lambda can call itself. It searches at any depth, as
        // entries may lie below containers, and keeps depth-first order, which the comparison with
        // entries depends on.
        std::function<void(const A11yNode &)> gather = [&](const A11yNode &node) {
            if (node.role == entryRole && !node.invisible)
                found << node.name;
            for (const A11yNode &child : node.children)
                gather(child);
        };
        gather(*dialog);
        QCOMPARE(found, entries);
    }
};

QTEST_MAIN(TestAccessibleUi)
#include "tst_accessible_ui.moc"
