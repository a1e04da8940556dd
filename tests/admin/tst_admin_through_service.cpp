// The administration's client and controllers against the real local service with the
// administrator role for "dev": the role itself, the station editor's overrides as the public
// catalogue shows them, promoting a listener's station, the candidate and duplicate queues, and
// the client configuration as every client then reads it.
#include "admin/admin_providers.h"
#include "admin/candidate_queue_model.h"
#include "admin/config_editor_model.h"
#include "admin/dup_queue_model.h"
#include "admin/editorial_lists_model.h"
#include "admin/station_editor_model.h"
#include "catalogue/radio_providers.h"
#include "config/config_providers.h"
#include "devservice/devservice_harness.h"
#include "playback_fixture.h"

#include <QSignalSpy>
#include <QTest>
#include <QUuid>

using namespace wavelorn;
using namespace wavelorn::testing;
using namespace Qt::StringLiterals;

namespace {

QStringList namesOf(const QList<RadioStation> &stations)
{
    QStringList names;
    for (const RadioStation &s : stations)
        names << s.name;
    return names;
}

QStringList idsOf(const QList<RadioStation> &stations)
{
    QStringList ids;
    for (const RadioStation &s : stations)
        ids << s.stationuuid;
    return ids;
}

// A status that the service doesn't list has no entry, and value() then reads it as 0, so counts
// can be compared without checking for the key.
QHash<QString, qint64> countsOf(const QList<CandidateStat> &stats)
{
    QHash<QString, qint64> counts;
    for (const CandidateStat &s : stats)
        counts[s.status] = s.count;
    return counts;
}

} // namespace

// The tests share one service process and one signed-in app, and Qt Test runs them in the order
// they are declared. What a test changes is therefore visible to later ones: overrides are
// cleared, the merge is undone and the configuration is put back, while the rejected candidates
// are measured against counts taken beforehand. The test that restarts the service has to stay
// last.
class TestAdminThroughService : public QObject
{
    Q_OBJECT
    std::unique_ptr<DevService> m_service;
    // Valid for the run of the service started in initTestCase(); the last test signs in again
    // after its restart and uses tokens of its own.
    Tokens m_tokens;
    std::unique_ptr<PlaybackFixture> m_app;

    // Read from the current app at each call, so the helpers follow when m_app is replaced. A
    // pointer kept from before the replacement would still belong to the old app.
    std::shared_ptr<AdminApi> api() const { return m_app->registry->read(adminApiProvider); }
    std::shared_ptr<RadioApi> radio() const { return m_app->registry->read(radioApiProvider); }
    QList<RadioStation> search(const QString &text) const { return blockOn(radio()->searchStations(std::nullopt, 50, 0, text)); }
    // This asks the service directly, past the provider whose list the browse screens cache, and
    // so shows what the public catalogue holds at this moment.
    QList<RadioStation> top() const { return blockOn(radio()->topVoted()); }

    // Read from the service over plain HTTP without a token, as a client that isn't signed in
    // would get it, and independent of what this app has cached. A missing key gives an empty
    // string.
    QString servedMinimum() const
    {
        return jsonObject(m_service->get(u"/api/config"_s))[u"version"_s][u"minimum"_s].toString();
    }

    std::unique_ptr<PlaybackFixture> signedIn(DevService &service, const Tokens &tokens)
    {
        auto app = std::make_unique<PlaybackFixture>(std::nullopt, PlaybackFixture::EngineFactory(),
                                                     service.url(QString()).toString());
        // The remote configuration is fetched for a version.
        auto platform = std::const_pointer_cast<PlatformServices>(app->registry->read(platformProvider));
        // The editor compares a new minimum with this version, so 0.1.0 is what makes 999.0 a
        // warning later on. The registry hands out the platform as const, hence the cast above.
        platform->packageInfo = PackageInfo{u"Wavelorn"_s, u"0.1.0"_s, u"abc1234"_s, u"2026-12-15"_s};
        app->signIn(QString::fromLatin1(tokens.access), 1h, QString::fromLatin1(tokens.refresh));
        return app;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The role is given on the command line to the user "dev", the one signIn() yields tokens
        // for; without that argument the administration's calls are refused, as the last test
        // shows.
        m_service = std::make_unique<DevService>(QStringList{u"--no-icecast"_s, u"--admin"_s, u"dev"_s});
        QVERIFY(m_service->start());
        m_tokens = signIn(*m_service);
        m_app = signedIn(*m_service, m_tokens);
    }
    void cleanupTestCase()
    {
        // The app goes first, while the service it talks to is still running. The service must
        // then end with exit code 0, so a crash on shutdown fails the run.
        m_app.reset();
        if (m_service)
            QCOMPARE(m_service->stop(), 0);
    }

    void theEditorsOverridesShowInThePublicCatalogue()
    {
        // value(0) gives a station with an empty id when the list is empty, and the next line then
        // fails the test instead of an index past the end.
        const RadioStation station = top().value(0);
        QVERIFY(!station.stationuuid.isEmpty());
        // The first word of the name is enough to find the station. The search is checked before
        // hiding, or its absence afterwards would prove nothing.
        const QString word = station.name.section(u' ', 0, 0);
        QVERIFY(idsOf(search(word)).contains(station.stationuuid));

        StationEditorModel editor;
        editor.setUuid(station.stationuuid);
        editor.bindTo(*m_app->registry);
        QSignalSpy notices(&editor, &StationEditorModel::notice);
        QTRY_VERIFY(!editor.loading());
        QCOMPARE(editor.name(), station.name);

        editor.setHidden(true);
        editor.save();
        QTRY_COMPARE(notices.size(), 1);
        QCOMPARE(notices.last().at(0).toString(), u"Override saved"_s);
        // No wait is needed: the notice comes after the service has stored the override, and top()
        // and search() ask the service afresh.
        QVERIFY(!idsOf(top()).contains(station.stationuuid));
        QVERIFY(!idsOf(search(word)).contains(station.stationuuid));
        // The chips are polled because the editor takes them from the station as loaded again,
        // which can finish after the notice.
        QTRY_VERIFY(editor.chips().contains(u"hidden"_s));

        editor.clearOverride();
        QTRY_VERIFY(!editor.busy());
        QTRY_VERIFY(!editor.chips().contains(u"overridden"_s));
        QVERIFY(idsOf(top()).contains(station.stationuuid));
        QVERIFY(idsOf(search(word)).contains(station.stationuuid));

        // This goes through the cached provider. The call below fills the cache with the old name,
        // so finding the new one later proves that the save made the list load again.
        const auto browsed = [this] { return namesOf(blockOn(m_app->registry->future(topVotedProvider))); };
        QVERIFY(browsed().contains(station.name));
        editor.setFieldText(u"name"_s, u"  Zyxwvut Signal  "_s);
        editor.save();
        QTRY_COMPARE(notices.size(), 2);
        // A made-up word matches no other station, so the result must be exactly this one, with
        // the spaces around the name trimmed off.
        QCOMPARE(namesOf(search(u"Zyxwvut"_s)), QStringList{u"Zyxwvut Signal"_s});
        QVERIFY(namesOf(top()).contains(u"Zyxwvut Signal"_s));
        // The browse screens' cached list is loaded again.
        QVERIFY(browsed().contains(u"Zyxwvut Signal"_s));
        QTRY_COMPARE(editor.name(), u"Zyxwvut Signal"_s);
        editor.clearOverride();
        QTRY_VERIFY(!editor.busy());
        QVERIFY(search(u"Zyxwvut"_s).isEmpty());
        QVERIFY(namesOf(top()).contains(station.name));
    }

    void aListenersStationIsPromotedAndUnpromoted()
    {
        // The id becomes part of the request path below, hence the form without braces.
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QJsonObject own{{u"stationuuid"_s, id}, {u"name"_s, u"Kitchen Wireless"_s},
                              {u"url"_s, m_service->url(u"/kitchen.mp3"_s).toString()}};
        // The station is first stored as the user's own, which is what makes it appear under
        // promotable.
        QCOMPARE(m_service->send("PUT", u"/api/my-stations/"_s + id, QJsonDocument(own).toJson(), bearer(m_tokens.access)).status,
                 200);

        EditorialListsModel lists;
        lists.bindTo(*m_app->registry);
        lists.chooseList(u"promotable"_s);
        // It looks through the rows of whichever list is chosen at the time, so the same check
        // serves promotable and promoted.
        const auto listed = [&lists, &id] {
            for (const QVariantMap &row : lists.rows()->rows())
                if (row.value(u"uuid"_s).toString() == id)
                    return true;
            return false;
        };
        QTRY_VERIFY(listed());
        QSignalSpy promoted(&lists, &EditorialListsModel::promoted);
        QSignalSpy notices(&lists, &EditorialListsModel::notice);
        lists.promote(id);
        QTRY_COMPARE(promoted.size(), 1);
        // The outcome of the probe depends on the address, so the text is compared just up to it.
        QVERIFY2(promoted.at(0).at(0).toString().startsWith(u"Promoted \"Kitchen Wireless\" — probe: "_s),
                 qPrintable(promoted.at(0).at(0).toString()));
        QVERIFY(!listed());
        // The station can now be read by its id through the listeners' interface too.
        QCOMPARE(blockOn(radio()->station(id)).name, u"Kitchen Wireless"_s);

        lists.chooseList(u"promoted"_s);
        QTRY_VERIFY(listed());
        lists.unpromote(id);
        QTRY_VERIFY(!listed());
        // Neither step reported a problem: the promotion answers through its own signal, and
        // taking it back shows in the list alone.
        QVERIFY(notices.isEmpty());
        lists.chooseList(u"promotable"_s);
        QTRY_VERIFY(listed());
    }

    void theCandidateQueueRejectsOneAndTwoInBulk()
    {
        const QHash<QString, qint64> before = countsOf(blockOn(api()->candidateStats()));
        // Three are needed: one to reject by itself and two in bulk.
        QVERIFY(before.value(u"resolved"_s) >= 3);
        CandidateQueueModel queue;
        queue.bindTo(*m_app->registry);
        QSignalSpy notices(&queue, &CandidateQueueModel::notice);
        QTRY_VERIFY(queue.items().size() >= 3);
        QVERIFY(queue.handleKey(u"j"_s));
        QCOMPARE(queue.cursor(), 1);
        // The id is kept because the log is asked for with it at the end, when the card has long
        // changed its state.
        const qint64 first = queue.items().at(1).fcc_facility_id;
        queue.reject(first, u"not a station"_s);
        QTRY_COMPARE(notices.size(), 1);
        QVERIFY2(notices.last().at(0).toString().endsWith(u" rejected → Rejected"_s), qPrintable(notices.last().at(0).toString()));
        // The card stays with its new state; the cursor moves on to the next one.
        QCOMPARE(queue.items().at(1).status, u"rejected"_s);
        QCOMPARE(queue.cursor(), 2);

        // Rows 0 and 2 lie on either side of the one just rejected, which stays at index 1 and is
        // not selected again.
        queue.toggleSelected(queue.items().at(0).fcc_facility_id);
        queue.toggleSelected(queue.items().at(2).fcc_facility_id);
        QCOMPARE(queue.selectedCount(), 2);
        queue.bulk(u"reject"_s, QString());
        QTRY_COMPARE(notices.size(), 2);
        QCOMPARE(queue.selectedCount(), 0);
        const QHash<QString, qint64> after = countsOf(blockOn(api()->candidateStats()));
        // One single and two bulk rejections move three candidates from resolved to rejected.
        // Comparing with the counts from the start keeps the test independent of how many the
        // service begins with.
        QCOMPARE(after.value(u"resolved"_s), before.value(u"resolved"_s) - 3);
        QCOMPARE(after.value(u"rejected"_s), before.value(u"rejected"_s) + 3);
        const QList<CandidateLogEntry> log = blockOn(api()->candidateLog(first));
        QVERIFY(!log.isEmpty());
        // The log names the signed-in user as the one who acted.
        QCOMPARE(log.last().actor, u"dev"_s);
    }

    void aDuplicateGroupIsConfirmedAndUndone()
    {
        DupQueueModel queue;
        queue.bindTo(*m_app->registry);
        queue.chooseStatus(u"all"_s);
        QTRY_VERIFY(!queue.items().isEmpty());
        const auto pending = std::find_if(queue.items().cbegin(), queue.items().cend(), [](const DupGroup &g) { return g.pending(); });
        QVERIFY(pending != queue.items().cend());
        // A copy, because the queue changes its list once the group is confirmed and the iterator
        // may not outlive that.
        const DupGroup group = *pending;
        QSignalSpy notices(&queue, &DupQueueModel::notice);
        // No canonical was chosen and nothing excluded, so the group's own canonical is kept and
        // the other members are merged into it.
        queue.confirm(group.id);
        QTRY_COMPARE(notices.size(), 1);
        QCOMPARE(notices.last().at(0).toString(), u"#%1 confirmed → confirmed"_s.arg(group.id));
        QString loser;
        // A member other than the canonical will do; the loop ends with the last one.
        for (const DupMember &m : group.members)
            if (m.stationuuid != group.canonical)
                loser = m.stationuuid;
        // Asked for a merged station, the service answers with the one it was merged into, so old
        // ids keep working. After the undo below, the same id leads to itself again.
        QCOMPARE(blockOn(radio()->station(loser)).stationuuid, group.canonical);

        queue.undo(group.id);
        QTRY_COMPARE(notices.size(), 2);
        QCOMPARE(notices.last().at(0).toString(), u"#%1 undone → undone"_s.arg(group.id));
        QCOMPARE(blockOn(radio()->station(loser)).stationuuid, loser);
    }

    void aCopyTextReachesEveryClientAndAHighMinimumAsksFirst()
    {
        ConfigEditorModel editor;
        editor.bindTo(*m_app->registry);
        QSignalSpy notices(&editor, &ConfigEditorModel::notice);
        QSignalSpy warned(&editor, &ConfigEditorModel::minimumAboveRunning);
        QTRY_VERIFY(editor.hasDocument());
        // Kept for the end of the test, where it is stored again, and as the measure of what the
        // service should still be serving after a refused save.
        const QJsonObject original = editor.document();
        // The service's document lists the browse sections the clients read.
        QVERIFY2(editor.browseNote().startsWith(u"Browse sections (4) "_s), qPrintable(editor.browseNote()));

        editor.setField(u"copy.about.tagline"_s, u"text"_s, u"Radio from the test bench."_s);
        editor.save();
        QTRY_COMPARE(notices.size(), 1);
        QCOMPARE(notices.last().at(0).toString(), u"Config saved"_s);
        QCOMPARE(jsonObject(m_service->get(u"/api/config"_s))[u"copy"_s][u"about.tagline"_s].toString(),
                 u"Radio from the test bench."_s);
        // The editor refreshes this client's configuration after saving.
        QTRY_COMPARE(m_app->registry->read(copyProvider(u"about.tagline"_s)), u"Radio from the test bench."_s);

        const QString minimum = u"999.0"_s;
        editor.setField(u"version.minimum"_s, u"text"_s, minimum);
        // 999.0 is above the running 0.1.0, so this save ends in the warning; the notice count
        // stays at one because nothing was saved.
        editor.save();
        QCOMPARE(warned.size(), 1);
        QCOMPARE(notices.size(), 1);
        // Sent straight through the client, the document skips the editor's question. The service
        // has a check of its own and answers 409, and QFAIL is reached if it accepts the document
        // instead.
        try {
            blockOn(api()->putConfigDoc(editor.document()));
            QFAIL("a minimum above every client was saved unasked");
        } catch (const AdminApiException &error) {
            QCOMPARE(error.status(), 409);
            QVERIFY2(error.error().contains(u"would stop at the update screen"_s), qPrintable(error.error()));
        }
        // The refusal left the stored document as it was.
        QCOMPARE(servedMinimum(), original[u"version"_s][u"minimum"_s].toString());
        // The confirmed save gets past both checks, the editor's and the service's: the very
        // minimum refused above is now served.
        editor.save(true);
        QTRY_COMPARE(notices.size(), 2);
        QCOMPARE(notices.last().at(0).toString(), u"Config saved"_s);
        QCOMPARE(servedMinimum(), minimum);

        // The service is shared with the test that follows, so the document from the start is put
        // back.
        blockOn(api()->putConfigDoc(original));
        QCOMPARE(servedMinimum(), original[u"version"_s][u"minimum"_s].toString());
    }

    // Last, on its own run: the service is started again without the role.
    void theRoleIsTheServicesToGive()
    {
        // The same question is asked before and after the restart, so the difference can come from
        // nothing but the missing argument.
        QVERIFY(blockOn(api()->isAdmin()));
        m_app.reset();
        QCOMPARE(m_service->stop(), 0);
        // The arguments take effect at the next start, which is why the service is stopped first.
        // The list replaces the earlier one and leaves out the role.
        m_service->setArguments({u"--no-icecast"_s});
        QVERIFY(m_service->start());
        // The new run gets a new sign-in and a new app, which api() then reads from.
        const Tokens tokens = signIn(*m_service);
        m_app = signedIn(*m_service, tokens);
        // Asking for the role is open to a user without it and answers false. Using it is not: the
        // overview below throws with status 403.
        QVERIFY(!blockOn(api()->isAdmin()));
        try {
            blockOn(api()->overview());
            QFAIL("a listener without the role read the overview");
        } catch (const AdminApiException &error) {
            QCOMPARE(error.status(), 403);
        }
    }
};

QTEST_MAIN(TestAdminThroughService)
#include "tst_admin_through_service.moc"
