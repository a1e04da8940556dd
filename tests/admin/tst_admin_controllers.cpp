// The administration's controllers on the app's registry against a scripted service: the
// candidate queue's cursor, paging, actions and bulk; the duplicate queue's canonical choice;
// the override form; the configuration editor's edits, validation and version warning.
#include "admin/candidate_queue_model.h"
#include "admin/config_doc.h"
#include "admin/config_editor_model.h"
#include "admin/dup_queue_model.h"
#include "admin/editorial_lists_model.h"
#include "admin/station_editor_model.h"
#include "admin_fixture.h"

#include <QSignalSpy>
#include <QTest>

using namespace wavelorn;
using namespace wavelorn::testing;
using namespace Qt::StringLiterals;

namespace {

// The offset is compared as text, so "50" matches a request for the page that starts at row 50. A
// request without an offset yields an empty string and isn't counted.
int requestsWithOffset(UiFixture &f, const QString &offset)
{
    int n = 0;
    for (const auto &r : f.service.requestsTo(u"/api/admin/candidates"_s))
        if (r.query.queryItemValue(u"offset"_s) == offset)
            ++n;
    return n;
}

// An empty spy gives an empty string, so a QTRY_COMPARE can poll this before the first notice has
// come without reading past the end of the spy. The text is the signal's first argument; tests
// that need the number beside it read argument 1 themselves.
QString lastNotice(const QSignalSpy &spy)
{
    return spy.isEmpty() ? QString() : spy.last().at(0).toString();
}

} // namespace

// Tests that need a service build their own AdminFixture, so scripted data and recorded calls
// don't leak from one test to the next. The fixture is declared before the model bound to its
// registry and is therefore destroyed after it. QTRY_ macros keep the event loop running until a
// reply has been handled; a plain QCOMPARE marks what must hold as soon as the call returns.
class TestAdminControllers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theCursorMovesClampedAndLoadsTheNextPageNearTheEnd()
    {
        AdminFixture a;
        a.fillCandidates(60);
        CandidateQueueModel queue;
        queue.bindTo(*a.f.registry);
        // The first page holds 50 of the 60 candidates, which leaves a second page of 10 at offset
        // 50.
        QTRY_COMPARE(queue.items().size(), 50);
        // A known key counts as handled even when the cursor can't move: at row 0, "k" returns
        // true and the cursor stays at 0.
        QVERIFY(queue.handleKey(u"k"_s));
        QCOMPARE(queue.cursor(), 0);
        // With 50 rows loaded the next page is due at index 45, which has four rows after it.
        // Starting at 43, the first "j" reaches 44 and must not load; the second reaches 45 and
        // must.
        queue.setCursor(43);
        queue.handleKey(u"j"_s);
        QCOMPARE(queue.cursor(), 44);
        // A request would go out asynchronously, so the count of zero means something only after
        // pending work has run.
        a.f.ui->settle();
        QCOMPARE(requestsWithOffset(a.f, u"50"_s), 0);
        queue.handleKey(u"j"_s); // the fifth-last loaded
        QTRY_COMPARE(queue.items().size(), 60);
        QCOMPARE(requestsWithOffset(a.f, u"50"_s), 1);
        // Beyond the end the cursor stops at the last loaded row: 500 becomes 60 - 1 = 59.
        queue.setCursor(500);
        QCOMPARE(queue.cursor(), 59);
        // A key without an action returns false, which tells the caller that it was not consumed.
        QVERIFY(!queue.handleKey(u"q"_s));
    }

    void addingAskesUntilListenedAndMovesOn()
    {
        AdminFixture a;
        a.fillCandidates(3);
        CandidateQueueModel queue;
        queue.bindTo(*a.f.registry);
        QSignalSpy asked(&queue, &CandidateQueueModel::confirmAddRequested);
        QSignalSpy notices(&queue, &CandidateQueueModel::notice);
        QTRY_COMPARE(queue.items().size(), 3);
        // On a card that hasn't been listened to, "p" emits the question and sends nothing; the
        // empty call list below proves it.
        queue.handleKey(u"p"_s);
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.at(0).at(1).toString(), u"Add K1 91.1 FM without listening?"_s);
        QCOMPARE(asked.at(0).at(2).toString(),
                 u"The stream named itself “Network feed”, which does not mention K1. A quick listen tells you whether it is really this station."_s);
        QVERIFY(a.admin.calls.isEmpty());

        // Listening is remembered by candidate id. The same key now goes straight to the service,
        // so the number of questions stays at one.
        queue.listen(1);
        queue.handleKey(u"p"_s);
        QCOMPARE(asked.size(), 1);
        QTRY_COMPARE(notices.size(), 1);
        QCOMPARE(lastNotice(notices), u"K1 91.1 FM added → Added to catalog"_s);
        QCOMPARE(notices.last().at(1).toInt(), 3000);
        QCOMPARE(a.admin.calls, QList<QByteArray>{"POST /api/admin/candidates/1/promote"});
        // The added card stays in the list with its new status, and the cursor steps from 0 to 1.
        // Removing the card instead would shift the rows under the cursor.
        QCOMPARE(queue.cursor(), 1);
        QCOMPARE(queue.items().at(0).status, u"promoted"_s);
    }

    void actionsOfTheKeysAndTheirPrompts()
    {
        AdminFixture a;
        a.fillCandidates(2);
        CandidateQueueModel queue;
        queue.bindTo(*a.f.registry);
        QSignalSpy prompts(&queue, &CandidateQueueModel::promptRequested);
        QSignalSpy notices(&queue, &CandidateQueueModel::notice);
        QTRY_COMPARE(queue.items().size(), 2);
        // "s" changes nothing by itself. The prompt carries the action's name, the title and, as
        // argument 4, the stream address the candidate has now; the answer comes back through
        // setStream().
        queue.handleKey(u"s"_s);
        QCOMPARE(prompts.last().at(0).toString(), u"stream"_s);
        QCOMPARE(prompts.last().at(2).toString(), u"Set stream for K1 91.1 FM"_s);
        QCOMPARE(prompts.last().at(4).toString(), u"http://127.0.0.1:9/k1"_s);
        queue.setStream(1, u"   "_s); // an empty answer stops
        // The answer is trimmed before it is sent, which is why the notice below shows the address
        // without its surrounding spaces.
        queue.setStream(1, u" http://h/new "_s);
        QTRY_COMPARE(notices.size(), 1);
        QCOMPARE(lastNotice(notices), u"K1 91.1 FM stream set → Held for review\nhttp://h/new"_s);
        QCOMPARE(notices.last().at(1).toInt(), 6000);
        QCOMPARE(queue.cursor(), 0); // still held: the filter keeps it

        queue.handleKey(u"r"_s);
        QCOMPARE(prompts.last().at(0).toString(), u"reject"_s);
        // The reason is optional: a null string still rejects. As with the stream, the key has
        // merely asked, and this call stands in for the answer.
        queue.reject(1, QString());
        QTRY_COMPARE(notices.size(), 2);
        QCOMPARE(lastNotice(notices), u"K1 91.1 FM rejected → Rejected"_s);
        QCOMPARE(queue.cursor(), 1);

        a.admin.candidates[1].insert(u"status"_s, u"rejected"_s); // the service refuses what it no longer has
        a.admin.candidates.removeLast();
        // The queue still has candidate 2 loaded and so sends the action. The service's error text
        // then follows the action's name in the notice.
        queue.resolve(2);
        QTRY_COMPARE(notices.size(), 3);
        QCOMPARE(lastNotice(notices), u"resolved failed: no such candidate"_s);
    }

    void bulkAddReportsTheSkipped()
    {
        AdminFixture a;
        a.fillCandidates(3);
        a.admin.candidates << AdminService::candidate(4, u"new"_s) << AdminService::candidate(5, u"unresolved"_s);
        CandidateQueueModel queue;
        queue.bindTo(*a.f.registry);
        // Candidates 4 and 5 are not held, so they are loaded under the "all" filter along with
        // the three from the fixture.
        queue.chooseFilter(u"all"_s);
        QTRY_COMPARE(queue.items().size(), 5);
        queue.selectAllLoaded();
        QCOMPARE(queue.selectedCount(), 5);
        QSignalSpy asked(&queue, &CandidateQueueModel::confirmBulkAddRequested);
        QSignalSpy notices(&queue, &CandidateQueueModel::notice);
        // One of the five selected rows has been listened to, so the question below must speak of
        // 5 - 1 = 4 that have not.
        queue.listen(2);
        // This emits the question and leaves the sending to bulk(), which the test calls next in
        // place of a user who agrees.
        queue.requestBulkAdd();
        QCOMPARE(asked.last().at(0).toString(), u"Add 5 candidates to the catalog?"_s);
        QCOMPARE(asked.last().at(1).toString(),
                 u"4 of them have not been listened to. Only held rows can be added; others are reported as skipped."_s);
        queue.bulk(u"promote"_s, QString());
        QTRY_COMPARE(notices.size(), 1);
        // Added and skipped together account for the selection: 3 + 2 = 5. Skipped rows are listed
        // by id with the service's reason.
        QCOMPARE(lastNotice(notices), u"Added 3 · skipped 2 (4: not held; 5: not held)"_s);
        QCOMPARE(notices.last().at(1).toInt(), 8000);
        QCOMPARE(queue.selectedCount(), 0);
        const auto bulk = a.f.service.requestsTo(u"/api/admin/candidates/bulk"_s);
        // The whole selection is sent, rows that aren't held included, because sorting them out is
        // the service's part. The extra parentheses keep the commas in the braces from splitting
        // the macro's arguments.
        QCOMPARE(QJsonDocument::fromJson(bulk.last().body).object().value(u"fids"_s).toArray(),
                 (QJsonArray{1, 2, 3, 4, 5}));
    }

    void historyIsCopiedAsText()
    {
        AdminFixture a;
        a.fillCandidates(1);
        CandidateQueueModel queue;
        queue.bindTo(*a.f.registry);
        QTRY_COMPARE(queue.items().size(), 1);
        // Opening the history starts loading it. The copy has to wait for historyLoaded, since it
        // is made from the loaded entries.
        queue.toggleHistory(1);
        QTRY_VERIFY(queue.rows()->rows().at(0).value(u"historyLoaded"_s).toBool());
        queue.copyHistory(1);
        QCOMPARE(a.clipboard->texts.size(), 1);
        const QStringList lines = a.clipboard->texts.at(0).split(u'\n');
        QCOMPARE(lines.size(), 2);
        // One line is written for each entry. The endings are compared and the beginnings left
        // open; an entry with a detail gets it after a dash, and one without ends at the actor.
        QVERIFY2(lines[0].endsWith(u"probe · resolver — 404"_s), qPrintable(lines[0]));
        QVERIFY2(lines[1].endsWith(u"held · admin"_s), qPrintable(lines[1]));
    }

    void theCanonicalAndTheExcludedAreSentOnlyWhenChosen()
    {
        AdminFixture a;
        a.admin.groups << AdminService::group(1, u"pending"_s) << AdminService::group(2, u"pending"_s)
                       << AdminService::group(3, u"confirmed"_s);
        DupQueueModel queue;
        queue.bindTo(*a.f.registry);
        QSignalSpy notices(&queue, &DupQueueModel::notice);
        QTRY_COMPARE(queue.items().size(), 3);

        queue.chooseCanonical(1, u"b1"_s);
        queue.toggleExcluded(1, u"c1"_s);
        // One member is left to merge: b1 is the one to keep and c1 is left out, so neither
        // counts.
        QCOMPARE(queue.mergeCount(queue.items().at(0)), 1);
        // The key confirms the group under the cursor, which is still the first one, with the
        // choices made for it above.
        queue.handleKey(u"c"_s);
        QTRY_COMPARE(notices.size(), 1);
        QCOMPARE(lastNotice(notices), u"#1 confirmed → confirmed"_s);
        QCOMPARE(queue.cursor(), 1);

        queue.toggleExcluded(2, u"b2"_s);
        queue.toggleExcluded(2, u"c2"_s);
        QCOMPARE(queue.mergeCount(queue.items().at(1)), 0);
        queue.handleKey(u"c"_s); // everything left out: nothing to merge
        queue.handleKey(u"u"_s); // pending: nothing to undo
        // Both keys should send nothing, so pending work is run before the call count is checked.
        // It stays at the one call from group 1.
        a.f.ui->settle();
        QCOMPARE(a.admin.calls.size(), 1);
        // A second toggle takes c2 back in. Group 2 then has something to merge again, and b2
        // remains its one exclusion.
        queue.toggleExcluded(2, u"c2"_s);
        queue.confirm(2);
        // Waiting for this call before the undo fixes the order in which the service records them,
        // and the list below depends on that order.
        QTRY_COMPARE(a.admin.calls.size(), 2);
        queue.undo(3);
        QTRY_COMPARE(a.admin.calls.size(), 3);
        // A body holds just what was chosen: group 1 sends both keys, group 2 has no "canonical"
        // because none was picked, and an undo sends an empty object.
        QCOMPARE(a.admin.calls, (QList<QByteArray>{"POST /api/admin/dups/1/confirm {\"canonical\":\"b1\",\"exclude\":[\"c1\"]}",
                                                   "POST /api/admin/dups/2/confirm {\"exclude\":[\"b2\"]}",
                                                   "POST /api/admin/dups/3/undo {}"}));
    }

    void theOverrideForm()
    {
        // 'tags_remove' is a plain string here while 'tags_add' is an array; the form reads both
        // shapes into lists.
        OverrideForm form = OverrideForm::fromOverride(QJsonDocument::fromJson(
            sq("{'name':'Mine','tags_add':['live'],'tags_remove':'pop','hidden':true,'geo_lat':52.5}")).object());
        const QStringList upstream{u"pop"_s, u"rock"_s};
        // Removed tags are taken from the upstream ones and the added tags follow: pop, rock
        // without pop, then live, gives rock, live.
        QCOMPARE(form.effectiveTags(upstream), (QStringList{u"rock"_s, u"live"_s}));
        // Tags are trimmed and lower-cased before they are compared, so "  Jazz " is stored as
        // jazz. ROCK is then refused because upstream has it, and a second jazz because it was
        // already added.
        QVERIFY(form.addTag(u"  Jazz "_s, upstream));
        QVERIFY(!form.addTag(u"ROCK"_s, upstream));
        QVERIFY(!form.addTag(u"jazz"_s, upstream));
        QVERIFY(form.addTag(u"Pop"_s, upstream)); // switched off upstream: typed again, it is back
        QCOMPARE(form.tagsRemove, QStringList());
        // Switching off an upstream tag records it in tagsRemove and leaves tagsAdd alone. Typing
        // "Pop" did both: it left tagsRemove and joined tagsAdd, hence the third entry below.
        form.toggleUpstreamTag(u"rock"_s);
        QCOMPARE(form.tagsAdd, (QStringList{u"live"_s, u"jazz"_s, u"pop"_s}));
        QCOMPARE(form.tagsRemove, QStringList{u"rock"_s});
        form.texts[u"city"_s] = u"  "_s;
        form.latitude = u"52.5"_s;
        form.longitude = u"x"_s;
        // A coordinate that isn't a number throws instead of being dropped. An empty one is
        // accepted, so clearing the longitude is enough for the next toJson() to succeed.
        QVERIFY_THROWS_EXCEPTION(FormatError, form.toJson());
        form.longitude.clear();
        const QJsonObject body = form.toJson();
        QCOMPARE(body.value(u"name"_s).toString(), u"Mine"_s);
        // A text of nothing but spaces counts as empty and its key is omitted.
        QVERIFY(!body.contains(u"city"_s));
        QCOMPARE(body.value(u"geo_lat"_s).toDouble(), 52.5);
        QCOMPARE(body.value(u"hidden"_s).toBool(), true);

        // Even an untouched form writes both tag lists and the hidden flag, so an empty override
        // is these three keys and not an empty object.
        QCOMPARE(OverrideForm().toJson(), QJsonDocument::fromJson(sq("{'tags_add':[],'tags_remove':[],'hidden':false}")).object());

        // The tags come as a comma-separated string on one side and as an array on the other. Both
        // are brought to the form "x, y" before comparing, so the row doesn't count as different,
        // while the names A and B do.
        const QList<CompareRow> rows = compareRows(QJsonDocument::fromJson(sq("{'name':'A','tags':'x,y','votes':3}")).object(),
                                                   QJsonDocument::fromJson(sq("{'name':'B','tags_arr':['x','y'],'votes':3}")).object());
        QCOMPARE(rows[0].differs, true);
        const auto tags = std::find_if(rows.cbegin(), rows.cend(), [](const CompareRow &r) { return r.field == u"tags"; });
        QCOMPARE(tags->effective, u"x, y"_s);
        QCOMPARE(tags->differs, false);
    }

    void savingAnEmptyFormClearsTheOverride()
    {
        AdminFixture a;
        a.f.service.route("GET", u"/api/admin/stations/u1"_s, ScriptedHttpPeer::Reply::json(200, sq(
            "{'raw':{'name':'Raw','tags':'pop'},'effective':{'name':'Shown','listed':false,'hidden':true},"
            "'override':{'hidden':true,'notes':'junk'},'health':{'status':'ok','http_status':200,'fail_count':2},"
            "'merged_duplicates':['x']}")));
        a.f.service.route("PUT", u"/api/admin/stations/u1/override"_s, ScriptedHttpPeer::Reply::json(200, sq("{'override':null}")));
        StationEditorModel editor;
        editor.setUuid(u"u1"_s);
        editor.bindTo(*a.f.registry);
        QSignalSpy notices(&editor, &StationEditorModel::notice);
        QTRY_VERIFY(!editor.loading());
        // The chips follow the reply above: no source is given, 'listed' is false, an override
        // exists and the station is hidden.
        QCOMPARE(editor.chips(), (QStringList{u"source ?"_s, u"unlisted"_s, u"overridden"_s, u"hidden"_s}));
        // The failures are shown even though the status is ok, because fail_count is 2.
        QCOMPARE(editor.healthLine(), u"health ok (200) · 2 consecutive failures"_s);
        QCOMPARE(editor.duplicatesLine(), u"1 duplicate merged into this station"_s);
        QVERIFY(editor.hidden());
        // Loading an existing override fills the form without making it dirty; dirty means changed
        // since the load.
        QVERIFY(!editor.dirty());
        // Merged into itself, a station would resolve to itself for ever.
        editor.setFieldText(u"merged_into"_s, u"u1"_s);
        editor.save();
        // The check runs before anything is sent, so the notice is there as soon as save() returns
        // and no wait is needed.
        QCOMPARE(lastNotice(notices), u"Save failed: a station cannot be merged into itself"_s);
        QVERIFY(a.f.service.requestsTo(u"/api/admin/stations/u1/override"_s).isEmpty());
        // The refused value has to go first, or the next save would stop at the same check.
        editor.setFieldText(u"merged_into"_s, QString());

        // The flag and the notes were all that the override held, so resetting both leaves an
        // empty form.
        editor.setHidden(false);
        editor.setFieldText(u"notes"_s, QString());
        QVERIFY(editor.dirty());
        editor.save();
        // The second notice, as the refused save gave the first. Its text follows from the reply,
        // in which the override is null.
        QTRY_COMPARE(notices.size(), 2);
        QCOMPARE(lastNotice(notices), u"Override cleared"_s);
        QCOMPARE(QJsonDocument::fromJson(a.f.service.requestsTo(u"/api/admin/stations/u1/override"_s).last().body).object(),
                 QJsonDocument::fromJson(sq("{'tags_add':[],'tags_remove':[],'hidden':false}")).object());
    }

    void promotingMovesAStationOutOfPromotable()
    {
        AdminFixture a;
        a.f.service.route("GET", u"/api/admin/stations/promotable"_s, ScriptedHttpPeer::Reply::json(200, sq(
            "[{'stationuuid':'p1','name':'Kitchen Radio','url':'http://h/k','user_id':'0123456789ab'},{'stationuuid':'p2','name':'Other'}]")));
        a.f.service.route("GET", u"/api/admin/stations/search"_s, ScriptedHttpPeer::Reply::json(200, sq("[{'stationuuid':'s9','name':'Found'}]")));
        a.f.service.route("POST", u"/api/admin/stations/p1/promote"_s, ScriptedHttpPeer::Reply::json(200, sq(
            "{'probe':{'status':'ok','detail':'200 in 0.4 s'}}")));
        EditorialListsModel lists;
        lists.bindTo(*a.f.registry);
        lists.chooseList(u"promotable"_s);
        QTRY_COMPARE(lists.rows()->count(), 2);
        // The user id is cut to its first eight characters: 0123456789ab becomes 01234567.
        QCOMPARE(lists.rows()->rows().at(0).value(u"details"_s).toString(), u"user 01234567"_s);
        QSignalSpy promoted(&lists, &EditorialListsModel::promoted);
        lists.promote(u"p1"_s);
        QTRY_COMPARE(promoted.size(), 1);
        QCOMPARE(promoted.at(0).at(0).toString(), u"Promoted \"Kitchen Radio\" — probe: ok (200 in 0.4 s)"_s);
        // The scripted list would still return both stations, so the count of one shows that the
        // row was taken out locally and not by loading again.
        QCOMPARE(lists.rows()->count(), 1);

        // One character is too short to search: the list stays as it is. The second character
        // starts the search.
        lists.setSearchText(u"F"_s);
        QVERIFY(!lists.searching());
        QCOMPARE(lists.rows()->count(), 1);
        lists.setSearchText(u"Fo"_s);
        // value(0) gives an empty map when there are no rows, so polling stays valid while the
        // results are being loaded.
        QTRY_COMPARE(lists.rows()->rows().value(0).value(u"uuid"_s).toString(), u"s9"_s);
    }

    void documentPaths()
    {
        QJsonObject doc = QJsonDocument::fromJson(sq("{'version':{'minimum':'1.0'},'copy':{'a':'x'}}")).object();
        // A blank text stands for "not set" and removes its key. The version object is empty after
        // that and goes too, while copy is left untouched.
        configdoc::setDocPath(doc, {u"version"_s, u"minimum"_s}, configdoc::textValue(u"  "_s));
        QCOMPARE(doc, QJsonDocument::fromJson(sq("{'copy':{'a':'x'}}")).object());
        // The objects on the way, theme and tokens, are created when missing. "2,5" doesn't parse
        // as a number and is kept as the text typed; " 4 " below does parse and is stored as a
        // number.
        configdoc::setDocPath(doc, {u"theme"_s, u"tokens"_s, u"radius"_s}, configdoc::numberValue(u"2,5"_s));
        QCOMPARE(configdoc::valueAt(doc, {u"theme"_s, u"tokens"_s, u"radius"_s}), QJsonValue(u"2,5"_s));
        configdoc::setDocPath(doc, {u"theme"_s, u"tokens"_s, u"radius"_s}, configdoc::numberValue(u" 4 "_s));
        QCOMPARE(configdoc::valueAt(doc, {u"theme"_s, u"tokens"_s, u"radius"_s}), QJsonValue(4.0));
        // Empty items between commas are skipped, so two ids remain of the four pieces.
        configdoc::setDocPath(doc, {u"nav"_s, u"drawer"_s}, configdoc::idListValue(u"radio, ,about,"_s));
        QCOMPARE(configdoc::valueAt(doc, {u"nav"_s, u"drawer"_s}), QJsonValue(QJsonArray{u"radio"_s, u"about"_s}));
        // Without a single id the value counts as not set: drawer is removed, and with it the
        // emptied nav.
        configdoc::setDocPath(doc, {u"nav"_s, u"drawer"_s}, configdoc::idListValue(u" , "_s));
        QVERIFY(!doc.contains(u"nav"_s));
        // The indent is two spaces with no line break at the end, unlike QJsonDocument's own
        // indented output, which uses four spaces and ends with one.
        QCOMPARE(configdoc::prettyText(QJsonObject{{u"a"_s, QJsonObject{{u"b"_s, 1}}}}), u"{\n  \"a\": {\n    \"b\": 1\n  }\n}"_s);
    }

    void theConfigEditorChecksBeforeSaving()
    {
        AdminFixture a;
        a.f.service.route("GET", u"/api/admin/config"_s,
                          ScriptedHttpPeer::Reply::json(200, sq("{'doc':{'flags':{'podcasts':false}},'meta':{'updatedBy':'dev'}}")));
        // The handler holds both variables by reference, so changing status later in the test
        // changes the answer to the next PUT without a new route.
        int puts = 0;
        int status = 400;
        a.f.service.route("PUT", u"/api/admin/config"_s, [&](const ScriptedHttpPeer::Request &r) {
            ++puts;
            if (status == 400)
                return ScriptedHttpPeer::Reply::json(400, sq("{'error':'version.minimum is above every known version'}"));
            return ScriptedHttpPeer::Reply::json(200, "{\"doc\":" + r.body + "}");
        });
        ConfigEditorModel editor;
        editor.bindTo(*a.f.registry);
        QSignalSpy notices(&editor, &ConfigEditorModel::notice);
        QSignalSpy warned(&editor, &ConfigEditorModel::minimumAboveRunning);
        QTRY_VERIFY(editor.hasDocument());
        QVERIFY(!editor.flagOn(u"podcasts"_s));
        // The document doesn't mention recordings, and a flag that is absent counts as on.
        QVERIFY(editor.flagOn(u"recordings"_s));
        QVERIFY(editor.metaLine().endsWith(u" by dev"_s));
        editor.setFlag(u"podcasts"_s, true);
        // Switching podcasts on returns it to the default, so its entry is removed instead of
        // being stored as true. The flags object is then empty and goes as well.
        QVERIFY(editor.document().isEmpty());

        editor.showRaw();
        // This is valid JSON but an array. The switch to the form is refused, and the raw view
        // stays open with the text in it.
        editor.setRawText(u"[1]"_s);
        QVERIFY(!editor.showForm());
        QCOMPARE(lastNotice(notices), u"Raw JSON: top level must be an object"_s);
        QVERIFY(editor.rawShowing());
        editor.setRawText(u"{\"version\":{\"minimum\":\"0.2\"}}"_s);
        QVERIFY(editor.showForm());

        // The running app is 0.1.0: the gate would lock this editor out.
        editor.save();
        QCOMPARE(warned.size(), 1);
        QCOMPARE(warned.last().at(0).toString(), u"0.2"_s);
        QCOMPARE(warned.last().at(1).toString(), u"0.1.0"_s);
        // The warning takes the place of the save. Pending work is run first so that a PUT sent
        // regardless would show up in the count.
        a.f.ui->settle();
        QCOMPARE(puts, 0);
        // The argument answers the warning and skips this check alone; the service still judges
        // the document and here replies with 400.
        editor.save(true);
        QTRY_COMPARE(puts, 1);
        // The handler counts the PUT before its reply reaches the editor, so the notice needs a
        // wait of its own.
        QTRY_COMPARE(lastNotice(notices), u"Rejected: version.minimum is above every known version"_s);
        QCOMPARE(notices.last().at(1).toInt(), 8000);
        // A refused save keeps the edits as unsaved changes, ready to be corrected and sent again.
        QVERIFY(editor.dirty());

        status = 200;
        // 0.1 is not above the running 0.1.0, so the plain save goes through and the number of
        // warnings stays at one.
        editor.setField(u"version.minimum"_s, u"text"_s, u"0.1"_s);
        editor.save();
        QTRY_COMPARE(lastNotice(notices), u"Config saved"_s);
        QCOMPARE(warned.size(), 1);
        QVERIFY(!editor.dirty());
        QCOMPARE(editor.fieldText(u"version.minimum"_s), u"0.1"_s);

        // A copy key holds points of its own.
        editor.setField(u"copy.about.tagline"_s, u"text"_s, u" Hi "_s);
        // Other field names are split at their points, as version.minimum is. Under copy the rest
        // of the name is one key, "about.tagline"; splitting it would nest the text where a lookup
        // by that key can't find it.
        QCOMPARE(editor.document().value(u"copy"_s).toObject().value(u"about.tagline"_s).toString(), u"Hi"_s);
        QCOMPARE(editor.fieldText(u"copy.about.tagline"_s), u"Hi"_s);
    }
};

QTEST_MAIN(TestAdminControllers)
#include "tst_admin_controllers.moc"
