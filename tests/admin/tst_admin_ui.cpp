// The admin screens offscreen: the candidate queue's keyboard rules, and who sees the way in.
#include "account/drawer_model.h"
#include "admin/candidate_queue_model.h"
#include "admin/dup_queue_model.h"
#include "catalogue/radio_station.h"
#include "admin_fixture.h"
#include "shell/router.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>

using namespace wavelorn;
using namespace wavelorn::testing;
using namespace Qt::StringLiterals;

namespace {

// Null when the loaded screen has no object of that name, or one of another type, so call it after
// load() and only for the candidate queue.
CandidateQueueModel *queueOf(AdminFixture &a)
{
    return qobject_cast<CandidateQueueModel *>(a.f.ui->find(u"candidateQueueModel"_s));
}

// Sample answers of the service for the screens that are only drawn.
void serveSamples(AdminFixture &a)
{
    // The status is fixed at 200, so the four routes below only show what the screens make of a
    // service that answers.
    auto json = [](const char *text) { return ScriptedHttpPeer::Reply::json(200, sq(text)); };
    // The totals agree with their parts: 40000 + 1200 + 34 gives the 41234 stations and 39000 +
    // 990 + 10 the 40000 listed. Keep them so when a source is added or changed.
    a.f.service.route("GET", u"/api/admin/overview"_s, json(
        "{'generated_at':'2027-01-03T11:58:00Z','dups':[{'class':'exact_url_named','status':'pending','groups':12}],"
        "'candidates':{'by_status':[{'status':'resolved','count':8},{'status':'new','count':1200}],"
        "'promoted_24h':4,'matched_24h':2,'held_24h':1,'last_activity_at':'2027-01-03T03:00:00Z'},"
        "'catalog':{'total':41234,'listed':40000,'sources':[{'source':'radio-browser','total':40000,'listed':39000},"
        "{'source':'us-seed','total':1200,'listed':990},{'source':'local','total':34,'listed':10}],"
        "'unlisted_by':[{'reason':'hidden','count':12},{'reason':'health:timeout','count':800}]},"
        "'overrides':{'count':31,'updated_at':'2027-01-03T09:00:00Z'},"
        "'health':{'by_status':[{'status':'ok','count':38000},{'status':'timeout','count':900}],'icy':{'yes':20000,'no':100,'unknown':5},"
        "'last_checked_at':'2027-01-03T11:00:00Z','checked_24h':5000}}"));
    a.f.service.route("GET", u"/api/admin/config"_s, json(
        "{'doc':{'flags':{'podcasts':false},'version':{'minimum':'0.1'},'copy':{'about.notice':'Hello'}},"
        "'meta':{'updatedAt':'2027-01-02T10:00:00Z','updatedBy':'dev'}}"));
    // The effective entry is the raw one with the override applied: tags pop and rock, less rock,
    // plus jazz, give pop and jazz, and the name becomes the override's. The uuid u1 is the one
    // the "editor" row passes to its screen.
    a.f.service.route("GET", u"/api/admin/stations/u1"_s, json(
        "{'raw':{'name':'Radio Raw','url':'http://h/raw','tags':'pop,rock','source':'radio-browser','votes':3},"
        "'effective':{'name':'Radio Shown','url':'http://h/raw','tags_arr':['pop','jazz'],'listed':true,'votes':3},"
        "'override':{'name':'Radio Shown','tags_add':['jazz'],'tags_remove':['rock'],'notes':'renamed'},"
        "'health':{'status':'ok','http_status':200,'checked_at':'2027-01-03T10:00:00Z'},'merged_duplicates':['x','y']}"));
    // One override with a name, tags and notes, and one that only hides its station and carries no
    // update time, so the list is drawn with and without the optional parts.
    a.f.service.route("GET", u"/api/admin/stations/overrides"_s, json(
        "[{'stationuuid':'u1','name':'Radio Shown','url':'http://h/raw','listed':true,'updated_at':'2027-01-03T10:00:00Z',"
        "'override':{'name':'Radio Shown','tags_add':['jazz'],'notes':'renamed by hand'}},"
        "{'stationuuid':'u2','name':'Junk FM','url':'http://h/junk','listed':false,'override':{'hidden':true}}]"));
    a.admin.groups << AdminService::group(1, u"pending"_s) << AdminService::group(2, u"confirmed"_s);
    a.admin.candidates << AdminService::candidate(1, u"resolved"_s) << AdminService::candidate(2, u"resolved"_s);
    // Only the first candidate gets the optional fields. The second keeps what the fixture gives
    // it, so the queue shows a fuller card beside a plain one.
    a.admin.candidates[0].insert(u"notes"_s, u"probe 404; hint: tunein https://tunein.example/s1."_s);
    a.admin.candidates[0].insert(u"city"_s, u"Austin"_s);
    a.admin.candidates[0].insert(u"state"_s, u"TX"_s);
    a.admin.candidates[0].insert(u"wikidata_qid"_s, u"Q4242"_s);
}

// The key goes to the window and not to an item, so whatever holds the focus receives it. That
// makes one call serve both as a shortcut in the list and as a letter in a text field. It settles
// afterwards so that the next line can check the outcome.
void typeKey(AdminFixture &a, char key)
{
    QTest::keyClick(&a.f.ui->window(), key);
    a.f.ui->settle();
}

} // namespace

class TestAdminUi : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // One continuous session: each step starts from the cursor, selection and focus the step
    // before left behind, so steps cannot be moved or dropped on their own.
    void theQueueIsWorkedFromTheKeyboard()
    {
        AdminFixture a;
        a.fillCandidates(8);
        QQuickItem *screen = a.f.ui->load(u"CandidateQueueScreen"_s);
        QVERIFY(screen);
        // Checked before the first key, so a screen that loads badly is reported with its own
        // warnings and not as a key that did nothing.
        QVERIFY2(a.f.ui->warnings().isEmpty(), qPrintable(a.f.ui->warnings().join(u'\n')));
        CandidateQueueModel *queue = queueOf(a);
        // The cards must be there and the list must hold the focus before the typing starts, or
        // the keys would reach nothing.
        QTRY_COMPARE(a.f.ui->visibleItems(u"candidateCard"_s).size() > 0, true);
        QVERIFY(a.f.ui->item(u"candidateList"_s)->hasActiveFocus());

        // The cursor starts on row 0: two steps down make 2, one step up makes 1. Row 1 is what
        // the search further down has to leave alone while it is being typed.
        typeKey(a, 'j');
        typeKey(a, 'j');
        QCOMPARE(queue->cursor(), 2);
        typeKey(a, 'k');
        QCOMPARE(queue->cursor(), 1);

        typeKey(a, 'x');
        QCOMPARE(queue->selectedCount(), 1);
        QVERIFY(a.f.ui->isShown(a.f.ui->item(u"candidateSelectionBar"_s)));

        // Not listened to: "p" asks first.
        typeKey(a, 'p');
        // The item is looked up once, after typeKey() has settled. The retry below waits for it to
        // be shown, not for it to be created.
        QQuickItem *confirmText = a.f.ui->item(u"adminConfirmText"_s);
        QTRY_VERIFY(confirmText && a.f.ui->isShown(confirmText));
        QVERIFY(confirmText->property("text").toString().contains(u"does not mention K2"_s));
        QVERIFY(a.f.ui->click(u"adminConfirmCancel"_s));
        a.f.ui->settle(300);
        // Neither the moves, the selection nor the cancelled question has added a call to the
        // service.
        QVERIFY(a.admin.calls.isEmpty());

        // "/" goes to the search field, where letters are text.
        QTRY_VERIFY(a.f.ui->item(u"candidateList"_s)->hasActiveFocus());
        typeKey(a, '/');
        QQuickItem *search = a.f.ui->item(u"candidateSearchField"_s);
        QVERIFY(search->hasActiveFocus());
        // These two letters move the cursor while the list has the focus. The text arriving in the
        // field and the cursor staying on row 1 show together that the field took them.
        a.f.ui->typeText(u"jk"_s);
        QCOMPARE(search->property("text").toString(), u"jk"_s);
        QCOMPARE(queue->cursor(), 1);
        a.f.ui->pressKey(Qt::Key_Return);
        QTRY_VERIFY(a.f.ui->item(u"candidateList"_s)->hasActiveFocus());
        QTRY_VERIFY(!a.f.service.requestsTo(u"/api/admin/candidates"_s).isEmpty());
        // The newest request is the one to look at, since an earlier one need not carry the search
        // text.
        QCOMPARE(a.f.service.requestsTo(u"/api/admin/candidates"_s).last().query.queryItemValue(u"q"_s), u"jk"_s);
        // A new search starts over: the cursor goes from 1 back to 0 and the one selected card is
        // let go, as the rows they referred to may not be in the new list.
        QCOMPARE(queue->cursor(), 0);
        QCOMPARE(queue->selectedCount(), 0);
    }

    // The cursor is on the first row, so "r" concerns candidate 1. The key alone sends nothing: it
    // opens a prompt, and Return in that prompt sends the rejection.
    void rejectAsksWhyAndSendsIt()
    {
        AdminFixture a;
        a.fillCandidates(3);
        a.f.ui->load(u"CandidateQueueScreen"_s);
        QTRY_COMPARE(a.f.ui->visibleItems(u"candidateCard"_s).size() > 0, true);
        typeKey(a, 'r');
        QQuickItem *field = a.f.ui->item(u"adminPromptField"_s);
        QTRY_VERIFY(field && field->hasActiveFocus());
        a.f.ui->typeText(u"sister station"_s);
        a.f.ui->pressKey(Qt::Key_Return);
        // The whole list is compared, so a second call or one for another candidate would fail
        // here too.
        QTRY_COMPARE(a.admin.calls, QList<QByteArray>{"POST /api/admin/candidates/1/reject"});
        // The body is compared as a complete object: the reason under "notes" and no other key.
        QCOMPARE(QJsonDocument::fromJson(a.f.service.requestsTo(u"/api/admin/candidates/1/reject"_s).last().body).object(),
                 (QJsonObject{{u"notes"_s, u"sister station"_s}}));
        // After the answer the cursor moves on from row 0 to row 1, ready for the next decision.
        QTRY_COMPARE(queueOf(a)->cursor(), 1);
    }

    // Each screen loads without a QML warning; with WAVELORN_SCREENSHOT_DIR set, it is drawn there.
    void everyScreenDrawsCleanly_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QVariantMap>("properties");
        QTest::addColumn<QString>("ready"); // an item that shows once the data is in
        QTest::newRow("home") << u"AdminHomeScreen"_s << QVariantMap() << u"overviewCard"_s;
        QTest::newRow("candidates") << u"CandidateQueueScreen"_s << QVariantMap() << u"candidateCard"_s;
        QTest::newRow("dups") << u"DupQueueScreen"_s << QVariantMap() << u"dupGroupCard"_s;
        QTest::newRow("lists") << u"EditorialListsScreen"_s << QVariantMap() << u"editorialRow"_s;
        // The one row with a property: this screen needs to know its station, and u1 is the uuid
        // serveSamples() has an answer for.
        QTest::newRow("editor") << u"AdminStationEditorScreen"_s << QVariantMap{{u"uuid"_s, u"u1"_s}} << u"stationEditorChip"_s;
        QTest::newRow("config") << u"ConfigEditorScreen"_s << QVariantMap() << u"configMeta"_s;
    }
    void everyScreenDrawsCleanly()
    {
        QFETCH(QString, screen);
        QFETCH(QVariantMap, properties);
        QFETCH(QString, ready);
        AdminFixture a({720, 1100});
        // The answers must be in place before the screen loads, because loading it sets off its
        // requests.
        serveSamples(a);
        QVERIFY(a.f.ui->load(screen, properties));
        // Waiting for the row's own item makes the later check cover the screen with its data and
        // not just its empty frame.
        QTRY_VERIFY(!a.f.ui->visibleItems(ready).isEmpty());
        // The parts a card opens on request are drawn too.
        if (auto *queue = qobject_cast<CandidateQueueModel *>(a.f.ui->find(u"candidateQueueModel"_s)))
            queue->toggleHistory(1);
        // The lookups give null on the screens that lack the model or the button, so one body
        // serves every row of the table.
        if (auto *dups = qobject_cast<DupQueueModel *>(a.f.ui->find(u"dupQueueModel"_s)))
            dups->toggleMetadata(1);
        if (QQuickItem *compare = a.f.ui->item(u"stationEditorCompareToggle"_s))
            a.f.ui->click(compare);
        a.f.ui->settle(200);
        // Read only now, so that warnings raised by the parts just opened count as well.
        QVERIFY2(a.f.ui->warnings().isEmpty(), qPrintable(a.f.ui->warnings().join(u'\n')));
        // Unset means empty, and then nothing is saved. Otherwise the row's name goes into the
        // file name, admin-home.png for "home". The directory has to exist already: save() does
        // not create it, and its failure fails the test.
        const QString dir = qEnvironmentVariable("WAVELORN_SCREENSHOT_DIR");
        if (!dir.isEmpty())
            QVERIFY(a.f.ui->window().grabWindow().save(QDir(dir).filePath(u"admin-"_s + QString::fromLatin1(QTest::currentDataTag()) + u".png"_s)));
    }

    void onlyAdministratorsSeeTheWayIn_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("admin");
        QTest::newRow("administrator") << 200 << true;
        QTest::newRow("not an administrator") << 403 << false;
        // A service that cannot answer counts as a no, the same as a plain refusal.
        QTest::newRow("service down") << 503 << false;
    }
    void onlyAdministratorsSeeTheWayIn()
    {
        QFETCH(int, status);
        QFETCH(bool, admin);
        AdminFixture a;
        // The answer is scripted first and the provider invalidated after it, so the question is
        // asked anew and meets this row's status.
        a.f.service.route("GET", u"/api/admin/me"_s, ScriptedHttpPeer::Reply::json(status, "{}"));
        a.f.registry->invalidate(isAdminProvider);
        DrawerModel drawer;
        drawer.bindTo(*a.f.registry);
        a.f.ui->settle(100);
        // showAdmin() can be false simply because nothing has been asked yet. Waiting for the
        // request, and then for its answer, keeps the two refusing rows from passing for that
        // reason.
        QTRY_COMPARE(a.f.service.requestsTo(u"/api/admin/me"_s).size() > 0, true);
        a.f.ui->settle(100);
        QCOMPARE(drawer.showAdmin(), admin);

        // The station detail's way into the editor.
        RadioStation station;
        station.stationuuid = u"s1"_s;
        station.name = u"Alpha FM"_s;
        station.url = u"http://127.0.0.1:9/a"_s;
        QVERIFY(a.f.ui->load(u"StationDetailScreen"_s, {{u"station"_s, QVariant::fromValue(station)}}));
        QTRY_COMPARE(a.f.ui->isShown(a.f.ui->item(u"stationAdminEdit"_s)), admin);
        // The screens' own router, the one the drawer and the section menu call.
        auto *router = qobject_cast<Router *>(a.f.ui->singleton("Router"));
        QVERIFY(router);
        // Hiding the button is not enough: the router itself turns down both ways of reaching an
        // admin route, and says so by returning false.
        QCOMPARE(router->openRoute(u"/admin/candidates"_s), admin);
        QCOMPARE(router->replaceRoute(u"/admin"_s), admin);
        if (admin) {
            auto *shell = qobject_cast<Router *>(a.f.ui->singleton("Router"));
            // The spy starts after the route calls above, so the single push it counts is the
            // click's. The signal carries the page's URL first and its properties second, and the
            // uuid there must be that of the station shown.
            QSignalSpy pushed(shell, &Router::pushRequested);
            QVERIFY(a.f.ui->click(u"stationAdminEdit"_s));
            QCOMPARE(pushed.size(), 1);
            QCOMPARE(pushed.at(0).at(0).toUrl().fileName(), u"AdminStationEditorScreen.qml"_s);
            QCOMPARE(pushed.at(0).at(1).toMap().value(u"uuid"_s).toString(), u"s1"_s);
        }

        // Signing out takes the entry away although the service would still answer as before. Only
        // the administrator row sees a change here, as the others were false already.
        a.f.registry->read(storeProvider.notifier())->clearOidcTokens();
        a.f.ui->settle(100);
        QCOMPARE(drawer.showAdmin(), false);
    }
};

QTEST_MAIN(TestAdminUi)
#include "tst_admin_ui.moc"
