/*
 * Pins down how a paged list loads, fails, retries and is edited, and how the registry replaces or
 * drops one. A controller asks for its first page on construction; ScriptedFetch records the limit
 * and offset of each request and leaves the reply open, so a test can look at the state before,
 * during and after a page. The registry tests build controllers through provider families and send
 * pages to lists that have since been replaced or dropped. The last tests need no controller and
 * check the filter functions on plain lists.
 */
#include "catalogue/list_filter.h"
#include "catalogue/paged_list_controller.h"
#include "core/deferred.h"
#include "core/registry.h"

#include <QSignalSpy>
#include <QTest>

using namespace wavelorn;

namespace {

using Items = QList<int>;
using Controller = PagedListController<int>;

// A fetch whose pages the test hands out, one call at a time.
struct ScriptedFetch
{
    // Keeps what the controller asked for next to the reply it waits on, so a test can check
    // paging and answer from the same entry.
    struct Call
    {
        int limit = 0;
        int offset = 0;
        Deferred<Items> reply;
    };
    // Shared with the functions made by fetch(), since a controller keeps its function for as long
    // as it lives.
    std::shared_ptr<QList<Call>> calls = std::make_shared<QList<Call>>();

    ScriptedFetch() = default;
    // A copy would share the calls, and its destructor would answer fetches the original still has
    // open.
    ScriptedFetch(const ScriptedFetch &) = delete;
    // A fetch never answered would keep its waiting frames alive for good.
    ~ScriptedFetch()
    {
        // Tests declare the script before the controller, so the controller is destroyed first and
        // these answers arrive after it. Calls already answered are resolved once more.
        for (Call &call : *calls)
            call.reply.resolve({});
    }

    // The by-value parameter lives in the coroutine frame, so the reply stays valid even if the
    // list of calls reallocates while the fetch waits.
    static QCoro::Task<Items> wait(Deferred<Items> reply) { co_return co_await reply; }

    Controller::Fetch fetch() const
    {
        return [calls = calls](int limit, int offset) {
            // Recorded before the wait begins, so last() already refers to this fetch when the
            // controller call that caused it returns.
            Call call{limit, offset, {}};
            calls->append(call);
            return wait(call.reply);
        };
    }
    // Needs a recorded call. It returns a reference into the list, which a later fetch can
    // invalidate by growing it.
    Call &last() { return calls->last(); }
    void answer(const Items &page) { last().reply.resolve(page); }
    void fail(const QString &message) { last().reply.reject(std::make_exception_ptr(AppError(message))); }
    qsizetype count() const { return calls->size(); }
};

// Consecutive numbers: range(10, 6) is 10 to 15, the result of joining the pages 10 to 12 and 13
// to 15.
Items range(int from, int count)
{
    Items items;
    for (int i = 0; i < count; ++i)
        items.append(from + i);
    return items;
}

} // namespace

// Tests work on local objects only, so there is no shared fixture to reset and the order of
// declarations in each test decides what is destroyed first.
class TestPagedList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A pageSize of 0 is a marker for "construct without a size"; it is not passed to the
    // controller. The expected limit is then 50.
    void firstPageDecidesWhetherMoreExist_data()
    {
        QTest::addColumn<int>("pageSize");
        QTest::addColumn<int>("pageLength");
        QTest::addColumn<bool>("hasMore");
        QTest::newRow("empty first page ends the list") << 100 << 0 << false;
        QTest::newRow("full page leaves more") << 100 << 100 << true;
        QTest::newRow("short page ends the list") << 100 << 99 << false;
        QTest::newRow("default size full") << 0 << 50 << true;
        QTest::newRow("default size short") << 0 << 49 << false;
        // More is expected only when the length equals the limit exactly. A check for "at least
        // the limit" would turn this row true.
        QTest::newRow("longer page than asked is no full page") << 20 << 21 << false;
    }
    void firstPageDecidesWhetherMoreExist()
    {
        QFETCH(int, pageSize);
        QFETCH(int, pageLength);
        QFETCH(bool, hasMore);
        ScriptedFetch script;
        // Both branches build the object in place, which is needed because a QObject cannot be
        // copied or moved.
        Controller controller = pageSize ? Controller(script.fetch(), pageSize) : Controller(script.fetch());
        // Creation starts the first page at once.
        QCOMPARE(script.count(), 1);
        QCOMPARE(script.last().limit, pageSize ? pageSize : 50);
        QCOMPARE(script.last().offset, 0);
        const PagedState<int> &loading = controller.state();
        QVERIFY(loading.isLoading);
        QVERIFY(!loading.isLoadingMore);
        // Before any page has come, the list claims that more exists; only an answer can settle
        // it.
        QVERIFY(loading.hasMore);
        QVERIFY(loading.items.isEmpty());
        QVERIFY(!loading.hasError());

        script.answer(range(0, pageLength));
        const PagedState<int> &done = controller.state();
        QVERIFY(!done.isLoading);
        QCOMPARE(done.items.size(), pageLength);
        QCOMPARE(done.hasMore, hasMore);
        QVERIFY(!controller.isBusy());
    }

    void loadMoreAppendsAtTheNextOffset()
    {
        ScriptedFetch script;
        Controller controller(script.fetch(), 3);
        script.answer({10, 11, 12});
        // The spy is set up after the first page, so the count checked later covers the two
        // further pages only.
        QSignalSpy published(&controller, &NotifierBase::stateChanged);

        controller.loadMore();
        QCOMPARE(script.count(), 2);
        QCOMPARE(script.last().offset, 3);
        QCOMPARE(script.last().limit, 3);
        QVERIFY(controller.state().isLoadingMore);
        QVERIFY(!controller.state().isLoading);
        script.answer({13, 14, 15});
        QCOMPARE(controller.state().items, range(10, 6));
        QVERIFY(controller.state().hasMore);
        QVERIFY(!controller.state().isLoadingMore);

        // A length that is a multiple of the page size ends with one more, empty fetch.
        controller.loadMore();
        QCOMPARE(script.last().offset, 6);
        script.answer({});
        QVERIFY(!controller.state().hasMore);
        QCOMPARE(controller.state().items.size(), 6);
        // Two further fetches publish twice each: once when loading starts and once when the page
        // lands. The empty page counts too, since it clears hasMore.
        QCOMPARE(published.size(), 4);

        controller.loadMore();
        // hasMore is false now, so no fourth request follows the three made so far.
        QCOMPARE(script.count(), 3);
    }

    void onlyOneFetchAtATime()
    {
        ScriptedFetch script;
        Controller controller(script.fetch(), 2);
        // The first page is loading: loadMore is not for that.
        controller.loadMore();
        QCOMPARE(script.count(), 1);
        script.answer({1, 2});

        // Two scroll events near the end in a row start one fetch.
        controller.loadMore();
        controller.loadMore();
        QCOMPARE(script.count(), 2);
        QVERIFY(controller.isBusy());
        script.answer({3, 4});
        controller.loadMore();
        QCOMPARE(script.count(), 3);
        // Four items are held, so the next page starts at 4. Had the doubled call above fetched
        // twice, the count would be 4 here.
        QCOMPARE(script.last().offset, 4);
    }

    void failedFurtherPageKeepsItemsAndRetries()
    {
        ScriptedFetch script;
        Controller controller(script.fetch(), 2);
        script.answer({1, 2});
        controller.loadMore();
        script.fail(QStringLiteral("HTTP 502"));

        // Taken as a copy, so it still describes the failure after the next loadMore() has changed
        // the controller's state.
        const PagedState<int> failed = controller.state();
        QCOMPARE(failed.items, (Items{1, 2}));
        // Must stay true after a failed further page, otherwise loadMore() would refuse the retry
        // below.
        QVERIFY(failed.hasMore);
        QVERIFY(!failed.isLoadingMore);
        QCOMPARE(failed.errorMessage(), QStringLiteral("HTTP 502"));

        // Scrolling to the end again retries, and the error is gone while it runs.
        controller.loadMore();
        QCOMPARE(script.count(), 3);
        QCOMPARE(script.last().offset, 2);
        QVERIFY(!controller.state().hasError());
        QVERIFY(controller.state().isLoadingMore);
        // One item where two were asked for ends the list, so the successful retry also clears
        // hasMore.
        script.answer({3});
        QCOMPARE(controller.state().items, (Items{1, 2, 3}));
        QVERIFY(!controller.state().hasMore);
        QVERIFY(!controller.state().hasError());
    }

    void failedFirstPageIsAnEmptyCompleteList()
    {
        ScriptedFetch script;
        Controller controller(script.fetch(), 10);
        script.fail(QStringLiteral("HTTP 500"));
        const PagedState<int> &state = controller.state();
        QVERIFY(state.items.isEmpty());
        QVERIFY(!state.isLoading);
        QVERIFY(!state.isLoadingMore);
        // With hasMore false the loadMore() below starts nothing; a list in this state has to be
        // built anew to load.
        QVERIFY(!state.hasMore);
        QCOMPARE(state.errorMessage(), QStringLiteral("HTTP 500"));
        controller.loadMore();
        QCOMPARE(script.count(), 1);
    }

    void fetchThatThrowsAtOnceIsAFailure()
    {
        // This lambda contains no co_await or co_return, so it is an ordinary function and throws
        // during the call, before any task exists. The constructor makes that call and has to turn
        // the exception into an error state.
        Controller controller([](int, int) -> QCoro::Task<Items> { throw AppError(QStringLiteral("no client")); }, 5);
        QCOMPARE(controller.state().errorMessage(), QStringLiteral("no client"));
        QVERIFY(!controller.isBusy());
    }

    void replaceAndRemoveEditItems()
    {
        ScriptedFetch script;
        Controller controller(script.fetch(), 10);
        script.answer({1, 2, 3, 2, 5});
        QSignalSpy published(&controller, &NotifierBase::stateChanged);

        controller.replaceWhere([](int v) { return v == 2; }, 20);
        // Only the first match is replaced: the 2 at index 1 becomes 20, the one at index 3 stays.
        QCOMPARE(controller.state().items, (Items{1, 20, 3, 2, 5}));
        controller.replaceWhere([](int v) { return v == 99; }, 0);
        // The value 99 matches nothing, so the second call publishes nothing and the count stays
        // at 1.
        QCOMPARE(published.size(), 1);

        controller.removeWhere([](int v) { return v > 100; });
        QCOMPARE(published.size(), 1);
        controller.removeWhere([](int v) { return v % 2 == 1; });
        // Here every match goes: 1, 3 and 5 leave {20, 2}, published as one change.
        QCOMPARE(controller.state().items, (Items{20, 2}));
        QCOMPARE(published.size(), 2);
    }

    void pageAfterDisposalChangesNothing()
    {
        ScriptedFetch script;
        auto controller = std::make_unique<Controller>(script.fetch(), 2);
        script.answer({1, 2});
        controller->loadMore();
        QSignalSpy published(controller.get(), &NotifierBase::stateChanged);
        // Disposed while the second page is open. The object still exists afterwards, so its state
        // can be read to show that the page was dropped.
        controller->dispose();
        script.answer({3, 4});
        QCOMPARE(published.size(), 0);
        QCOMPARE(controller->state().items, (Items{1, 2}));

        // Gone altogether: the late page must not touch it.
        controller = std::make_unique<Controller>(script.fetch(), 2);
        // The controller is destroyed with its first page still open, so answering next resumes a
        // wait whose owner no longer exists.
        controller.reset();
        script.answer({1, 2});
    }

    void newerListWinsOverALatePage()
    {
        StateProvider<QString> source(QStringLiteral("source"), [](Ref &) { return QStringLiteral("a"); });
        ScriptedFetch script;
        QStringList builtFor;
        Family<NotifierProvider<Controller>, int> lists(
            QStringLiteral("lists"),
            [&](Ref &ref, const int &) {
                // Watching source ties each list to its value: a change makes the registry run
                // this factory again, and builtFor logs the value used each time.
                builtFor << ref.watch(source);
                return std::make_unique<Controller>(script.fetch(), 2);
            },
            Lifetime::AutoDispose);
        Registry registry;
        QList<Items> heard;
        // The subscription keeps the AutoDispose list alive and goes on listening when the list
        // behind the provider is replaced.
        auto sub = registry.listen(lists(1), [&](const auto &, const PagedState<int> &s) { heard << s.items; });
        QCOMPARE(script.count(), 1);

        registry.read(source.notifier()).setState(QStringLiteral("b"));
        QCOMPARE(builtFor, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
        QCOMPARE(script.count(), 2);
        // The replaced list's page arrives late: it is dropped.
        (*script.calls)[0].reply.resolve({1, 2});
        // The old list's page was full and would have ended the loading state, had it reached the
        // new list.
        QVERIFY(registry.read(lists(1)).isLoading);
        (*script.calls)[1].reply.resolve({7});
        QCOMPARE(registry.read(lists(1)).items, (Items{7}));
        QCOMPARE(heard.last(), (Items{7}));

        // Invalidating starts over from the first page.
        registry.invalidate(lists(1));
        QCOMPARE(script.count(), 3);
        // Offset 0 and an empty item list show that invalidating throws away what was loaded
        // instead of refreshing it.
        QCOMPARE(script.last().offset, 0);
        QVERIFY(registry.read(lists(1)).items.isEmpty());
    }

    void unwatchedListIsDroppedAndStartsOver()
    {
        ScriptedFetch script;
        int disposed = 0;
        Family<NotifierProvider<Controller>, QString> lists(
            QStringLiteral("lists"),
            [&](Ref &ref, const QString &) {
                ref.onDispose([&]() { ++disposed; });
                return std::make_unique<Controller>(script.fetch(), 2);
            },
            Lifetime::AutoDispose);
        Registry registry;
        {
            // This subscription is the only watcher, so the end of the block is the moment the
            // list becomes unwatched.
            auto sub = registry.listen(lists(QStringLiteral("jazz")), [](const auto &, const auto &) {});
            script.answer({1, 2});
            registry.read(lists(QStringLiteral("jazz")).notifier())->loadMore();
            QCOMPARE(script.last().offset, 2);
        }
        // Disposal happens at once when the subscription ends, even though a further page is still
        // open.
        QCOMPARE(disposed, 1);
        script.answer({3, 4}); // lands after the screen left
        auto again = registry.listen(lists(QStringLiteral("jazz")), [](const auto &, const auto &) {});
        // The third call belongs to a new list: the first two were the old list's first page and
        // its loadMore().
        QCOMPARE(script.count(), 3);
        QCOMPARE(script.last().offset, 0);
        QVERIFY(registry.read(lists(QStringLiteral("jazz"))).isLoading);
    }

    // The threshold of 40 is inclusive, so 39 and 40 are the rows that matter; the other two guard
    // the extremes.
    void filterFieldFromTheThreshold_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("shows");
        QTest::newRow("39") << 39 << false;
        QTest::newRow("40") << 40 << true;
        QTest::newRow("0") << 0 << false;
        QTest::newRow("200") << 200 << true;
    }
    void filterFieldFromTheThreshold()
    {
        QFETCH(int, count);
        QFETCH(bool, shows);
        QCOMPARE(listFilter::showsField(count), shows);
    }

    void filterKeepsMatchingLabelsInOrder_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        const QStringList all{QStringLiteral("Berlin"), QStringLiteral("Bern"), QStringLiteral("Oberhausen"),
                              QStringLiteral("Paris")};
        QTest::newRow("empty shows all") << QString() << all;
        QTest::newRow("blank shows all") << QStringLiteral("   ") << all;
        // Outer spaces are trimmed and case is ignored. "Oberhausen" is expected because a match
        // may sit anywhere in the label.
        QTest::newRow("padded upper case") << QStringLiteral("  BER ")
                                           << QStringList{QStringLiteral("Berlin"), QStringLiteral("Bern"), QStringLiteral("Oberhausen")};
        // If inner spaces were removed too, the text would become "rl" and match "Berlin".
        QTest::newRow("inner space kept") << QStringLiteral("r l") << QStringList{};
        QTest::newRow("no match") << QStringLiteral("xyz") << QStringList{};
        // "Paris" contains "ar", so an empty result shows that the umlaut is not treated as a
        // plain a.
        QTest::newRow("non-ASCII") << QStringLiteral("ÄR") << QStringList{};
    }
    void filterKeepsMatchingLabelsInOrder()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        // Must stay the same as the labels in the data function, whose expected lists are drawn
        // from them.
        const QStringList all{QStringLiteral("Berlin"), QStringLiteral("Bern"), QStringLiteral("Oberhausen"),
                              QStringLiteral("Paris")};
        QCOMPARE(listFilter::apply(all, [](const QString &s) { return s; }, text), expected);
        // Case is ignored beyond ASCII as well: the capital umlaut in the text matches the small
        // one in the label.
        QCOMPARE(listFilter::apply(QStringList{QStringLiteral("Bärlin")}, [](const QString &s) { return s; },
                                   QStringLiteral("ÄR")),
                 QStringList{QStringLiteral("Bärlin")});
    }
};

// The tests need an event loop at most, so a QCoreApplication without a display will do.
QTEST_GUILESS_MAIN(TestPagedList)
#include "tst_paged_list.moc"
