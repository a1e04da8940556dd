/*
 * Drives the station list model and the filter model with hand-fed data and checks the rows, roles
 * and signals a view would see. A model built on a provider starts a fetch through a StationList;
 * ScriptedPages records that fetch and holds its reply open until the test answers or fails it, so
 * loading states can be observed between the two. init() builds a fresh family and registry for
 * each test, and cleanup() takes them down before the remaining fetches are settled. The filter
 * tests need none of this and sit directly on ordinary Qt item models.
 */
#include "catalogue/filterable_list_model.h"
#include "catalogue/radio_providers.h"
#include "catalogue/station_list_model.h"
#include "core/deferred.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QTest>

using namespace wavelorn;

namespace {

using Stations = QList<RadioStation>;

// Leaves url_resolved and version unset, so a test that wants the other branch of a derived role
// sets them itself. An empty name becomes "Station 1" for i = 1.
RadioStation station(int i, const QString &name = {})
{
    RadioStation s;
    s.stationuuid = QStringLiteral("s%1").arg(i);
    s.name = name.isEmpty() ? QStringLiteral("Station %1").arg(i) : name;
    s.url = QStringLiteral("http://stream.test/%1").arg(i);
    s.city = QStringLiteral("Berlin");
    s.country = QStringLiteral("Germany");
    // The blank entry in the middle is deliberate: tagList has to come out as jazz and blues,
    // without an empty third tag.
    s.tags = QStringLiteral("jazz, ,blues");
    return s;
}

// Ids continue from the start index, so stations(3, 2) gives s3 and s4 and fits behind stations(0,
// 3) as the next page.
Stations stations(int from, int count)
{
    Stations list;
    for (int i = from; i < from + count; ++i)
        list.append(station(i));
    return list;
}

// Pages handed out by the test; every fetch (of every controller) is recorded.
struct ScriptedPages
{
    struct Call
    {
        int offset = 0;
        Deferred<Stations> reply;
    };
    // Held by shared_ptr because each fetch function keeps its own reference: a list can still
    // record a call after init() has given the fixture a new record.
    std::shared_ptr<QList<Call>> calls = std::make_shared<QList<Call>>();

    // Answers what is still open: a fetch never answered would keep its waiting frames alive.
    void settle()
    {
        // Goes through answered calls as well, so a Deferred has to accept a second resolve.
        for (Call &call : *calls)
            call.reply.resolve({});
    }

    // Takes the Deferred by value so the coroutine frame owns a copy. The lambda in fetch() is no
    // coroutine itself, so nothing that waits depends on its captures staying alive.
    static QCoro::Task<Stations> wait(Deferred<Stations> reply) { co_return co_await reply; }
    StationList::Fetch fetch() const
    {
        return [calls = calls](int, int offset) {
            // One copy of the Deferred goes into the record and another into the waiting frame.
            // Both refer to the same reply, which is how resolving the recorded one wakes the
            // fetch.
            Call call{offset, {}};
            calls->append(call);
            return wait(call.reply);
        };
    }
    // Reaches the newest fetch only and needs at least one to have been made; last() on an empty
    // list is not allowed.
    void answer(const Stations &page) { calls->last().reply.resolve(page); }
    void fail(const QString &message) { calls->last().reply.reject(std::make_exception_ptr(AppError(message))); }
};

struct Status
{
    bool loading, loadingMore, atEnd;
    QString error;
};

// A failing QCOMPARE returns from this helper, not from the test that called it, so the test runs
// on and the failure is reported at a line in here.
void compareStatus(const PagedListModelBase &model, const Status &expected)
{
    QCOMPARE(model.loading(), expected.loading);
    QCOMPARE(model.loadingMore(), expected.loadingMore);
    QCOMPARE(model.atEnd(), expected.atEnd);
    QCOMPARE(model.errorText(), expected.error);
    QCOMPARE(model.hasError(), !expected.error.isEmpty());
}

} // namespace

// Each test gets its own registry and provider family. m_built and m_disposed count how often the
// family made and dropped a list, which tells a rebuilt list from one that merely fetched again.
class TestListModels : public QObject
{
    Q_OBJECT

    ScriptedPages m_pages;
    std::unique_ptr<Family<StationListProvider, QString>> m_lists;
    std::unique_ptr<Registry> m_registry;
    int m_built = 0;
    int m_disposed = 0;

    // Creating the model already starts the first page, so callers can answer straight away. The
    // tester is a child of the model, checks each change it signals, and is destroyed with it.
    std::unique_ptr<StationListModel> model()
    {
        auto m = std::make_unique<StationListModel>(*m_registry, (*m_lists)(QStringLiteral("jazz")));
        new QAbstractItemModelTester(m.get(), QAbstractItemModelTester::FailureReportingMode::QtTest, m.get());
        return m;
    }

private Q_SLOTS:
    void init()
    {
        m_pages.calls = std::make_shared<QList<ScriptedPages::Call>>();
        m_built = m_disposed = 0;
        // The page size of 3 decides the expectations below: three stations leave more to load,
        // one or two end the list. AutoDispose drops a list once nobody watches it.
        m_lists = std::make_unique<Family<StationListProvider, QString>>(
            QStringLiteral("lists"),
            [this](Ref &ref, const QString &) {
                ++m_built;
                ref.onDispose([this]() { ++m_disposed; });
                return std::make_unique<StationList>(m_pages.fetch(), 3);
            },
            Lifetime::AutoDispose);
        m_registry = std::make_unique<Registry>();
    }
    // The registry goes before the family whose lists it holds. Settling comes last, so fetches
    // still open finish when their lists are already gone.
    void cleanup()
    {
        m_registry.reset();
        m_lists.reset();
        m_pages.settle();
    }

    void pagesBecomeRowsAndStatus()
    {
        auto m = model();
        QSignalSpy status(m.get(), &PagedListModelBase::statusChanged);
        QSignalSpy count(m.get(), &PagedListModelBase::countChanged);
        QSignalSpy inserted(m.get(), &QAbstractItemModel::rowsInserted);
        // No answer has been given yet, and the model is already loading: building it was enough
        // to ask for offset 0.
        compareStatus(*m, {true, false, false, {}});
        QCOMPARE(m->count(), 0);

        m_pages.answer(stations(0, 3));
        compareStatus(*m, {false, false, false, {}});
        QCOMPARE(m->rowCount(), 3);
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(inserted[0][1].toInt(), 0);
        QCOMPARE(inserted[0][2].toInt(), 2);
        QCOMPARE(count.size(), 1);
        // Rows and the loading flag change together, yet the page gives one status signal.
        QCOMPARE(status.size(), 1);

        m->loadMore();
        QCOMPARE(m_pages.calls->last().offset, 3);
        compareStatus(*m, {false, true, false, {}});
        m->loadMore(); // a second scroll event while loading
        // Still two calls: the first page and one further page. The second loadMore() is ignored
        // while a page is open.
        QCOMPARE(m_pages.calls->size(), 2);
        m_pages.answer(stations(3, 2));
        // Two stations against a page size of 3 make a short page, which is what sets atEnd.
        compareStatus(*m, {false, false, true, {}});
        QCOMPARE(m->rowCount(), 5);
        QCOMPARE(inserted.size(), 2);
        // The arguments of rowsInserted are parent, first and last. Rows 3 to 4 show that the new
        // page is appended and the first three rows are left alone.
        QCOMPARE(inserted[1][1].toInt(), 3);
        QCOMPARE(inserted[1][2].toInt(), 4);
        QCOMPARE(count.size(), 2);
        m->loadMore(); // complete
        QCOMPARE(m_pages.calls->size(), 2);
    }

    void rolesCarryDerivedValues()
    {
        auto m = model();
        // Only this station sets url_resolved and version. Together with the plain station in row
        // 1 it covers both outcomes of playUrl and isOwn.
        RadioStation own = station(1, QStringLiteral("Mine"));
        own.url_resolved = QStringLiteral("http://edge.test/1");
        own.version = QStringLiteral("2");
        m_pages.answer({own, station(2)});
        const auto roles = m->roleNames();
        // Looks the role number up by name, the way a QML delegate addresses it, so the names in
        // roleNames() are tested along with the values.
        const auto value = [&](int row, const QByteArray &name) { return m->index(row).data(roles.key(name)); };
        QCOMPARE(value(0, "name").toString(), QStringLiteral("Mine"));
        QCOMPARE(value(0, "playUrl").toString(), QStringLiteral("http://edge.test/1"));
        QCOMPARE(value(1, "playUrl").toString(), QStringLiteral("http://stream.test/2"));
        QCOMPARE(value(0, "tagList").toStringList(), (QStringList{QStringLiteral("jazz"), QStringLiteral("blues")}));
        QCOMPARE(value(0, "isOwn").toBool(), true);
        QCOMPARE(value(1, "isOwn").toBool(), false);
        QCOMPARE(value(0, "placeLabel").toString(), QStringLiteral("Berlin, Germany"));
        // Uses identical() since operator== also holds for stations that differ in their name, and
        // would miss a lost field.
        QVERIFY(value(0, "station").value<RadioStation>().identical(own));
        QCOMPARE(m->stations().size(), 2);

        QSignalSpy changed(m.get(), &QAbstractItemModel::dataChanged);
        // Lower case "germany" has to match the country "Germany". The label shrinks from "Berlin,
        // Germany" to "Berlin", and views hear of it by a single dataChanged.
        m->setOmitPlaces({QStringLiteral("germany")});
        QCOMPARE(changed.size(), 1);
        QCOMPARE(value(1, "placeLabel").toString(), QStringLiteral("Berlin"));
    }

    void failedPageThenRetry()
    {
        auto m = model();
        m_pages.answer(stations(0, 3));
        m->loadMore();
        m_pages.fail(QStringLiteral("HTTP 502"));
        // atEnd stays false after a failed further page, and the three rows loaded before it
        // remain.
        compareStatus(*m, {false, false, false, QStringLiteral("HTTP 502")});
        QCOMPARE(m->rowCount(), 3);

        m->retry();
        QCOMPARE(m_pages.calls->size(), 3);
        // The failed page added no rows, so the retry asks for offset 3 again. It is the third
        // call: first page, failed page, retry.
        QCOMPARE(m_pages.calls->last().offset, 3);
        compareStatus(*m, {false, true, false, {}});
        m_pages.answer(stations(3, 1));
        QCOMPARE(m->rowCount(), 4);
        compareStatus(*m, {false, false, true, {}});
        m->retry(); // nothing failed
        QCOMPARE(m_pages.calls->size(), 3);
    }

    void failedFirstPageRetryStartsOver()
    {
        auto m = model();
        m_pages.fail(QStringLiteral("HTTP 500"));
        // A failed first page counts as a complete, empty list, unlike a failed further page. That
        // is why loadMore() has no effect here and retry() is the way out.
        compareStatus(*m, {false, false, true, QStringLiteral("HTTP 500")});
        m->loadMore(); // complete: nothing to load
        QCOMPARE(m_pages.calls->size(), 1);

        m->retry();
        // The factory ran a second time: this retry replaces the whole list instead of repeating a
        // fetch on the old one.
        QCOMPARE(m_built, 2);
        QCOMPARE(m_pages.calls->size(), 2);
        QCOMPARE(m_pages.calls->last().offset, 0);
        compareStatus(*m, {true, false, false, {}});
        m_pages.answer(stations(0, 2));
        QCOMPARE(m->rowCount(), 2);
        compareStatus(*m, {false, false, true, {}});
    }

    void editsBecomeChangedAndRemovedRows()
    {
        auto m = model();
        m_pages.answer(stations(0, 3));
        m->loadMore();
        m_pages.answer(stations(3, 2));
        // The registry hands back the controller the model is already watching, so edits made
        // through it must show up in the model.
        StationList *controller = m_registry->read((*m_lists)(QStringLiteral("jazz")).notifier());
        QSignalSpy changed(m.get(), &QAbstractItemModel::dataChanged);
        QSignalSpy removed(m.get(), &QAbstractItemModel::rowsRemoved);
        QSignalSpy reset(m.get(), &QAbstractItemModel::modelReset);

        // Same station, new name: operator== says equal, but the row must change.
        controller->replaceWhere([](const RadioStation &s) { return s.stationuuid == QLatin1String("s2"); },
                                 station(2, QStringLiteral("Renamed")));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed[0][0].toModelIndex().row(), 2);
        QCOMPARE(changed[0][1].toModelIndex().row(), 2);
        QCOMPARE(m->index(2).data().toString(), QStringLiteral("Renamed"));

        // Keeps only row 2 of five, which leaves one run to remove on each side of it. Taking the
        // later run first means the earlier row numbers are still valid for the second removal.
        controller->removeWhere([](const RadioStation &s) { return s.stationuuid != QLatin1String("s2"); });
        QCOMPARE(m->rowCount(), 1);
        QCOMPARE(removed.size(), 2); // rows 3..4, then 0..1
        // A reset would give the same rows but make views lose their scroll position and
        // selection, so the edits must arrive as single row changes.
        QCOMPARE(reset.size(), 0);
        QCOMPARE(m->index(0).data().toString(), QStringLiteral("Renamed"));
    }

    void modelKeepsItsListAlive()
    {
        {
            auto m = model();
            m_pages.answer(stations(0, 3));
            // Turns the event loop, so a disposal that was merely postponed would show up in the
            // count below.
            QTest::qWait(1); // nothing drops the list while the model watches it
            QCOMPARE(m_disposed, 0);
            QCOMPARE(m_built, 1);
        }
        // The list goes as soon as its last watcher does; no event loop has run since the model
        // was destroyed.
        QCOMPARE(m_disposed, 1);
        // A page that lands after the list went changes nothing and breaks nothing.
        auto again = model();
        QCOMPARE(m_built, 2);
        again.reset();
        m_pages.answer(stations(0, 3));
    }

    void modelFollowsARebuiltList()
    {
        StateProvider<int> generation(QStringLiteral("generation"), [](Ref &) { return 0; });
        ScriptedPages pages;
        // Watching generation makes the list depend on it, so a new value there builds a new
        // StationList under the same provider.
        NotifierProvider<StationList> list(QStringLiteral("list"), [&](Ref &ref) {
            ref.watch(generation);
            return std::make_unique<StationList>(pages.fetch(), 10);
        });
        StationListModel m(*m_registry, list);
        QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        pages.answer(stations(0, 4));
        QCOMPARE(m.rowCount(), 4);
        m_registry->read(generation.notifier()).setState(1);
        // The four old rows go as soon as the list is replaced, before the new one has a page.
        QCOMPARE(m.rowCount(), 0);
        QVERIFY(m.loading());
        pages.answer(stations(10, 2));
        QCOMPARE(m.rowCount(), 2);
        QCOMPARE(m.index(0).data(StationListModel::StationUuidRole).toString(), QStringLiteral("s10"));
        // cleanup() settles m_pages only, so these local pages have to be settled here.
        pages.settle();
    }

    void filterModelShowsFieldFromThresholdAndFilters()
    {
        QStringList names;
        for (int i = 0; i < 39; ++i)
            names << QStringLiteral("Place %1").arg(i);
        QStringListModel source(names);
        FilterableListModel filtered;
        QAbstractItemModelTester tester(&filtered, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy shows(&filtered, &FilterableListModel::showsFilterChanged);
        filtered.setSourceModel(&source);
        QVERIFY(!filtered.showsFilter());
        QCOMPARE(filtered.count(), 39);

        // Row 39 is the fortieth, which reaches the default threshold: 39 rows hide the field, 40
        // show it. The row is inserted blank and named afterwards.
        source.insertRows(39, 1);
        source.setData(source.index(39), QStringLiteral("Berlin"));
        QVERIFY(filtered.showsFilter());
        QCOMPARE(shows.size(), 1);

        QSignalSpy count(&filtered, &FilterableListModel::countChanged);
        // The text is trimmed and compared without regard to case, so this finds "Berlin".
        filtered.setFilterText(QStringLiteral("  BERL "));
        QCOMPARE(filtered.rowCount(), 1);
        QCOMPARE(filtered.index(0, 0).data().toString(), QStringLiteral("Berlin"));
        QCOMPARE(count.size(), 1);
        // The field stays while the filter hides rows: it depends on the whole list.
        QVERIFY(filtered.showsFilter());
        filtered.setFilterText(QStringLiteral("place 1"));
        QCOMPARE(filtered.rowCount(), 11); // 1, 10..19
        QCOMPARE(filtered.index(0, 0).data().toString(), QStringLiteral("Place 1"));
        filtered.clearFilter();
        QCOMPARE(filtered.filterText(), QString());
        QCOMPARE(filtered.rowCount(), 40);

        // Back to 39 source rows, so the field disappears again.
        source.removeRows(0, 1);
        QVERIFY(!filtered.showsFilter());
    }

    void filterModelUsesTheLabelRole()
    {
        QStandardItemModel source;
        source.setItemRoleNames({{Qt::DisplayRole, "display"}, {Qt::UserRole + 1, "name"}});
        for (const char *name : {"Jazz FM", "Rock Antenne", "Smooth Jazz"}) {
            // The display text is the same for every item, so a filter that ignored the label role
            // would find nothing for "jazz". appendRow() takes ownership of the item.
            auto *item = new QStandardItem(QStringLiteral("row"));
            item->setData(QString::fromUtf8(name), Qt::UserRole + 1);
            source.appendRow(item);
        }
        FilterableListModel filtered;
        filtered.setSourceModel(&source);
        // Three rows with a threshold of 3 show the field: the bound is inclusive.
        filtered.setThreshold(3);
        QVERIFY(filtered.showsFilter());
        filtered.setLabelRole("name");
        filtered.setFilterText(QStringLiteral("jazz"));
        QCOMPARE(filtered.rowCount(), 2);
        QCOMPARE(filtered.index(1, 0).data(Qt::UserRole + 1).toString(), QStringLiteral("Smooth Jazz"));
    }
};

// Runs on a QCoreApplication, which has the event loop the tests need and requires no display.
QTEST_GUILESS_MAIN(TestListModels)
#include "tst_list_models.moc"
