// The admin screens offscreen: the candidate queue's keyboard rules, and who sees the way in.
#include "account/drawer_model.h"
#include "admin/candidate_queue_model.h"
#include "admin_fixture.h"
#include "shell/router.h"

#include <QTest>

using namespace wavelorn;
using namespace wavelorn::testing;
using namespace Qt::StringLiterals;

namespace {

CandidateQueueModel *queueOf(AdminFixture &a)
{
    return qobject_cast<CandidateQueueModel *>(a.f.ui->find(u"candidateQueueModel"_s));
}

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
    void theQueueIsWorkedFromTheKeyboard()
    {
        AdminFixture a;
        a.fillCandidates(8);
        QQuickItem *screen = a.f.ui->load(u"CandidateQueueScreen"_s);
        QVERIFY(screen);
        QVERIFY2(a.f.ui->warnings().isEmpty(), qPrintable(a.f.ui->warnings().join(u'\n')));
        CandidateQueueModel *queue = queueOf(a);
        QTRY_COMPARE(a.f.ui->visibleItems(u"candidateCard"_s).size() > 0, true);
        QVERIFY(a.f.ui->item(u"candidateList"_s)->hasActiveFocus());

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
        QQuickItem *confirmText = a.f.ui->item(u"adminConfirmText"_s);
        QTRY_VERIFY(confirmText && a.f.ui->isShown(confirmText));
        QVERIFY(confirmText->property("text").toString().contains(u"does not mention K2"_s));
        QVERIFY(a.f.ui->click(u"adminConfirmCancel"_s));
        a.f.ui->settle(300);
        QVERIFY(a.admin.calls.isEmpty());

        // "/" goes to the search field, where letters are text.
        QTRY_VERIFY(a.f.ui->item(u"candidateList"_s)->hasActiveFocus());
        typeKey(a, '/');
        QQuickItem *search = a.f.ui->item(u"candidateSearchField"_s);
        QVERIFY(search->hasActiveFocus());
        a.f.ui->typeText(u"jk"_s);
        QCOMPARE(search->property("text").toString(), u"jk"_s);
        QCOMPARE(queue->cursor(), 1);
        a.f.ui->pressKey(Qt::Key_Return);
        QTRY_VERIFY(a.f.ui->item(u"candidateList"_s)->hasActiveFocus());
        QTRY_VERIFY(!a.f.service.requestsTo(u"/api/admin/candidates"_s).isEmpty());
        QCOMPARE(a.f.service.requestsTo(u"/api/admin/candidates"_s).last().query.queryItemValue(u"q"_s), u"jk"_s);
        QCOMPARE(queue->cursor(), 0);
        QCOMPARE(queue->selectedCount(), 0);
    }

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
        QTRY_COMPARE(a.admin.calls, QList<QByteArray>{"POST /api/admin/candidates/1/reject"});
        QCOMPARE(QJsonDocument::fromJson(a.f.service.requestsTo(u"/api/admin/candidates/1/reject"_s).last().body).object(),
                 (QJsonObject{{u"notes"_s, u"sister station"_s}}));
        QTRY_COMPARE(queueOf(a)->cursor(), 1);
    }

    void onlyAdministratorsSeeTheWayIn_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("admin");
        QTest::newRow("administrator") << 200 << true;
        QTest::newRow("not an administrator") << 403 << false;
        QTest::newRow("service down") << 503 << false;
    }
    void onlyAdministratorsSeeTheWayIn()
    {
        QFETCH(int, status);
        QFETCH(bool, admin);
        AdminFixture a;
        a.f.service.route("GET", u"/api/admin/me"_s, ScriptedHttpPeer::Reply::json(status, "{}"));
        a.f.registry->invalidate(isAdminProvider);
        DrawerModel drawer;
        drawer.bindTo(*a.f.registry);
        a.f.ui->settle(100);
        QTRY_COMPARE(a.f.service.requestsTo(u"/api/admin/me"_s).size() > 0, true);
        a.f.ui->settle(100);
        QCOMPARE(drawer.showAdmin(), admin);
        Router router(a.f.registry.get());
        QCOMPARE(router.openRoute(u"/admin/candidates"_s), admin);
        QCOMPARE(router.replaceRoute(u"/admin"_s), admin);

        a.f.registry->read(storeProvider.notifier())->clearOidcTokens();
        a.f.ui->settle(100);
        QCOMPARE(drawer.showAdmin(), false);
    }
};

QTEST_MAIN(TestAdminUi)
#include "tst_admin_ui.moc"
