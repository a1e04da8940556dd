/*
 * Checks how a Registry builds provider values, keeps them, rebuilds them when a dependency
 * changes and disposes of them. Providers are only descriptions here: the values live in the
 * registry that reads them, so each test makes its own. A build function gets a Ref, and what it
 * watches through that Ref becomes a dependency. Tests then change a source through its notifier
 * and compare what was built, heard and disposed. Most effects are expected before setState() or
 * resolve() returns; where the event loop has to turn first, a QTRY_ macro waits for it.
 */
#include "core/deferred.h"
#include "core/registry.h"

#include <QSignalSpy>
#include <QTest>

using namespace wavelorn;

namespace {

struct CounterState
{
    int count = 0;
    QString label;
    // Equality decides whether a state counts as new: setting an equal one publishes nothing,
    // which setSame() relies on.
    friend bool operator==(const CounterState &, const CounterState &) = default;
};

class CounterNotifier : public Notifier<CounterState>
{
    Q_OBJECT
public:
    explicit CounterNotifier(QString label) : Notifier(CounterState{0, std::move(label)}) {}
    // Builds a whole new state and carries the label over, so that listeners get one complete
    // value per change.
    void increment() { setState({state().count + 1, state().label}); }
    void setSame() { setState(state()); }
    // Counts onDispose() calls. It is read after the notifier has been replaced, while the object
    // still exists.
    int disposed = 0;

protected:
    void onDispose() override { ++disposed; }
};

struct Person
{
    QString name;
    int age = 0;
    friend bool operator==(const Person &, const Person &) = default;
};

} // namespace

class TestRegistry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dependantRebuildsAfterItsOnDisposeRan()
    {
        QStringList log;
        StateProvider<int> base(QStringLiteral("base"), [](Ref &) { return 1; });
        Provider<int> doubled(QStringLiteral("doubled"), [&](Ref &ref) {
            const int v = ref.watch(base);
            log << QStringLiteral("build %1").arg(v);
            // v is captured by value, so the callback logs the value of the build it belongs to,
            // not that of the build replacing it.
            ref.onDispose([&log, v]() { log << QStringLiteral("dispose %1").arg(v); });
            return v * 2;
        });
        Registry registry;
        QList<std::pair<std::optional<int>, int>> seen;
        auto sub = registry.listen(doubled, [&](const std::optional<int> &prev, const int &next) { seen.append({prev, next}); });
        // Listening has already built the value, so this read adds no second "build 1" to the log
        // checked below.
        QCOMPARE(registry.read(doubled), 2);

        registry.read(base.notifier()).setState(5);
        // The old build is disposed of before the new one starts. In the reverse order, a build
        // that reopens a resource would collide with the one still held.
        QCOMPARE(log, (QStringList{QStringLiteral("build 1"), QStringLiteral("dispose 1"), QStringLiteral("build 5")}));
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0].first, std::optional<int>(2));
        QCOMPARE(seen[0].second, 10);

        // Without a listener the dependant is dropped now and rebuilt lazily on the next read.
        sub.close();
        registry.read(base.notifier()).setState(7);
        // The change disposed of the build for 5 without starting another; the build for 7 comes
        // with the read below, giving 7 * 2 = 14.
        QCOMPARE(log.last(), QStringLiteral("dispose 5"));
        QCOMPARE(registry.read(doubled), 14);
        QCOMPARE(log.last(), QStringLiteral("build 7"));
    }

    void chainOfDependantsFollowsTheSource()
    {
        StateProvider<int> a(QStringLiteral("a"), [](Ref &) { return 1; });
        Provider<int> b(QStringLiteral("b"), [&](Ref &ref) { return ref.watch(a) + 1; });
        Provider<int> c(QStringLiteral("c"), [&](Ref &ref) { return ref.watch(b) * 10; });
        Registry registry;
        int last = 0;
        auto sub = registry.listen(c, [&](const auto &, const int &next) { last = next; });
        registry.read(a.notifier()).setState(4);
        // The change passes through both levels before setState() returns: 4 + 1 = 5, then 5 * 10
        // = 50.
        QCOMPARE(last, 50);
        QCOMPARE(registry.read(c), 50);
    }

    void selectRebuildsOnlyWhenThePartChanges()
    {
        StateProvider<Person> person(QStringLiteral("person"), [](Ref &) { return Person{QStringLiteral("Ada"), 36}; });
        int builds = 0;
        Provider<QString> greeting(QStringLiteral("greeting"), [&](Ref &ref) {
            ++builds;
            // select() ties the build to the name alone; with watch() the change of age below
            // would rebuild the greeting too.
            return QStringLiteral("Hello ") + ref.select(person, [](const Person &p) { return p.name; });
        });
        Registry registry;
        QStringList heard;
        auto sub = registry.listen(greeting, [&](const auto &, const QString &next) { heard << next; });
        QCOMPARE(builds, 1);

        // Only the age changes, from 36 to 37. The selected name stays equal, so the build count
        // must stay at 1.
        registry.read(person.notifier()).update([](Person p) {
            p.age = 37;
            return p;
        });
        QCOMPARE(builds, 1);
        registry.read(person.notifier()).update([](Person p) {
            p.name = QStringLiteral("Grace");
            return p;
        });
        QCOMPARE(builds, 2);
        QCOMPARE(heard, QStringList{QStringLiteral("Hello Grace")});

        // An equal whole value publishes nothing.
        registry.read(person.notifier()).setState(Person{QStringLiteral("Grace"), 37});
        QCOMPARE(builds, 2);
    }

    void listenSelectOnlyCallsBackOnChange()
    {
        StateProvider<Person> person(QStringLiteral("person"), [](Ref &) { return Person{QStringLiteral("Ada"), 36}; });
        Registry registry;
        QList<int> ages;
        auto sub = registry.listenSelect(person, [](const Person &p) { return p.age; },
                                         [&](const std::optional<int> &prev, const int &next) {
                                             // prev is the previously selected age, not the
                                             // previous Person. Before the first callback that is
                                             // the initial 36.
                                             QCOMPARE(prev, std::optional<int>(ages.isEmpty() ? 36 : ages.last()));
                                             ages << next;
                                         });
        auto &controller = registry.read(person.notifier());
        // Of the three changes only the second alters the age, from 36 to 40. The other two change
        // just the name and must stay silent.
        controller.setState({QStringLiteral("Bea"), 36});
        controller.setState({QStringLiteral("Bea"), 40});
        controller.setState({QStringLiteral("Cy"), 40});
        QCOMPARE(ages, QList<int>{40});
    }

    void autoDisposeDropsAndRebuilds()
    {
        int builds = 0, disposals = 0;
        StateProvider<int> source(QStringLiteral("source"), [](Ref &) { return 3; });
        Provider<int> temp(
            QStringLiteral("temp"),
            [&](Ref &ref) {
                ++builds;
                ref.onDispose([&]() { ++disposals; });
                return ref.watch(source);
            },
            Lifetime::AutoDispose);
        Registry registry;
        {
            // The subscription ends with this block, and with it the last use of temp; the
            // disposal is checked straight after, without running the event loop.
            auto sub = registry.listen(temp, [](const auto &, const int &) {});
            QCOMPARE(builds, 1);
        }
        QCOMPARE(disposals, 1);
        // Rebuilt on next use, then dropped again once nothing uses it.
        QCOMPARE(registry.read(temp), 3);
        QCOMPARE(builds, 2);
        // A read without a listener can't drop the value at once, as the caller is still using it,
        // so the disposal comes later and needs the event loop.
        QTRY_COMPARE(disposals, 2);
        // A dropped auto-dispose value no longer follows its dependency.
        registry.read(source.notifier()).setState(9);
        QCOMPARE(builds, 2);
    }

    void autoDisposeStateStartsOverFromItsDefault()
    {
        StateProvider<int> draft(QStringLiteral("draft"), [](Ref &) { return 0; }, Lifetime::AutoDispose);
        Registry registry;
        auto sub = registry.listen(draft, [](const auto &, const int &) {});
        registry.read(draft.notifier()).setState(42);
        QCOMPARE(registry.read(draft), 42);
        sub.close();
        auto again = registry.listen(draft, [](const auto &, const int &) {});
        // Closing the only subscription dropped the state, so the new listener starts from the
        // default 0 and not from 42.
        QCOMPARE(registry.read(draft), 0);
    }

    void familyKeepsOneInstancePerKey()
    {
        int builds = 0;
        Family<StateProvider<QString>, QString> flag(QStringLiteral("flag"), [&](Ref &, const QString &key) {
            ++builds;
            return QStringLiteral("value of ") + key;
        });
        Registry registry;
        // Equal keys must give the same provider object. The registry could otherwise not connect
        // the setState() below with the later read of the same key.
        QCOMPARE(&flag(QStringLiteral("a")), &flag(QStringLiteral("a")));
        QVERIFY(&flag(QStringLiteral("a")) != &flag(QStringLiteral("b")));
        registry.read(flag(QStringLiteral("a")).notifier()).setState(QStringLiteral("changed"));
        QCOMPARE(registry.read(flag(QStringLiteral("a"))), QStringLiteral("changed"));
        QCOMPARE(registry.read(flag(QStringLiteral("b"))), QStringLiteral("value of b"));
        // One build for a and one for b: changing the state of a and reading it again builds
        // nothing.
        QCOMPARE(builds, 2);
    }

    void futureProviderPublishesLoadingDataAndError()
    {
        Deferred<int> answer;
        bool fail = false;
        FutureProvider<int> remote(QStringLiteral("remote"), [&](Ref &) -> QCoro::Task<int> {
            // The copy shares its outcome with answer, so resolving answer resumes this build. It
            // is taken when the build starts, so assigning a new Deferred to answer later doesn't
            // affect a build already waiting.
            Deferred<int> pending = answer;
            const int v = co_await pending;
            if (fail)
                throw AppError(QStringLiteral("service down"));
            co_return v;
        });
        Registry registry;
        QList<AsyncValue<int>::Kind> kinds;
        auto sub = registry.listen(remote, [&](const auto &, const AsyncValue<int> &next) { kinds << next.kind(); });
        QVERIFY(registry.read(remote).isLoading());

        int awaited = 0;
        // Named, so that the closure outlives the coroutine that uses its captures.
        auto waitForIt = [&]() -> QCoro::Task<> { awaited = co_await registry.future(remote); };
        auto waiter = waitForIt();
        answer.resolve(7);
        // resolve() runs the provider and the waiting coroutine to their ends before it returns,
        // so both results can be compared without an event loop.
        QCOMPARE(*registry.read(remote).valueOrNull(), 7);
        QCOMPARE(awaited, 7);
        // The initial loading state is not heard, as listen() reports changes and not the value it
        // starts with.
        QCOMPARE(kinds, QList<AsyncValue<int>::Kind>{AsyncValue<int>::Kind::Data});

        // Invalidating runs it again: loading, then the error with its message.
        fail = true;
        // The rebuild needs an unresolved Deferred to wait on; with the answered one it would not
        // be seen loading.
        answer = Deferred<int>();
        registry.invalidate(remote);
        QVERIFY(registry.read(remote).isLoading());
        // The value 1 never gets out: the build resumes, finds fail set and throws, which turns
        // the state into an error.
        answer.resolve(1);
        QVERIFY(registry.read(remote).hasError());
        QCOMPARE(registry.read(remote).errorMessage(), QStringLiteral("service down"));
        bool raised = false;
        auto expectError = [&]() -> QCoro::Task<> {
            try {
                co_await registry.future(remote);
            } catch (const AppError &e) {
                raised = e.message() == QStringLiteral("service down");
            }
        };
        auto check = expectError();
        // raised is already set here because awaiting the future of a failed build throws without
        // suspending first.
        QVERIFY(raised);
    }

    void futureResultOfASupersededBuildIsDropped()
    {
        StateProvider<int> input(QStringLiteral("input"), [](Ref &) { return 1; });
        QList<Deferred<int>> calls;
        FutureProvider<int> derived(QStringLiteral("derived"), [&](Ref &ref) -> QCoro::Task<int> {
            // Watched before the co_await, so that the dependency is known while the build is
            // suspended and v keeps the input this build began with.
            const int v = ref.watch(input);
            Deferred<int> d;
            calls.append(d);
            co_return co_await d + v;
        });
        Registry registry;
        auto sub = registry.listen(derived, [](const auto &, const auto &) {});
        registry.read(input.notifier()).setState(100);
        QCOMPARE(calls.size(), 2);
        calls[0].resolve(1); // stale: its input was 1
        // The stale build would have published 1 + 1 = 2. It is dropped, and the state waits for
        // the second call, which gives 1 + 100 = 101.
        QVERIFY(registry.read(derived).isLoading());
        calls[1].resolve(1);
        QCOMPARE(*registry.read(derived).valueOrNull(), 101);
    }

    void invalidateRebuildsListenedValueNow()
    {
        int builds = 0;
        // Each build returns a new number, so no rebuild can be mistaken for an equal value and go
        // unheard.
        Provider<int> counter(QStringLiteral("counter"), [&](Ref &) { return ++builds; });
        Registry registry;
        QList<int> heard;
        auto sub = registry.listen(counter, [&](const auto &, const int &next) { heard << next; });
        registry.invalidate(counter);
        registry.invalidate(counter);
        // Each invalidate() rebuilds on the spot, so two in a row are not merged. The first build,
        // 1, came with listen() and is not reported.
        QCOMPARE(heard, (QList<int>{2, 3}));
    }

    void notifierPublishesStatesAndIsReplacedWhenItsInputChanges()
    {
        StateProvider<QString> label(QStringLiteral("label"), [](Ref &) { return QStringLiteral("first"); });
        NotifierProvider<CounterNotifier> counter(QStringLiteral("counter"), [&](Ref &ref) {
            return std::make_unique<CounterNotifier>(ref.watch(label));
        });
        Registry registry;
        QList<int> counts;
        auto sub = registry.listen(counter, [&](const auto &, const CounterState &s) { counts << s.count; });
        // A QPointer turns null when the object is deleted, which lets the end of this test tell a
        // disposed notifier from a deleted one.
        QPointer<CounterNotifier> first = registry.read(counter.notifier());
        first->increment();
        first->setSame();
        first->increment();
        QCOMPARE(counts, (QList<int>{1, 2}));
        QCOMPARE(registry.read(counter).count, 2);

        registry.read(label.notifier()).setState(QStringLiteral("second"));
        CounterNotifier *second = registry.read(counter.notifier());
        QVERIFY(second != first.data());
        // The replaced notifier is disposed of at once but deleted later by the event loop, so
        // first may still be dereferenced until the QTRY_VERIFY below.
        QVERIFY(!first->mounted());
        QCOMPARE(first->disposed, 1);
        QCOMPARE(registry.read(counter).label, QStringLiteral("second"));
        // A disposed notifier publishes nothing more.
        first->increment();
        QCOMPARE(registry.read(counter).count, 0);
        QTRY_VERIFY(first.isNull());
    }

    void overridesReplaceOneRegistrysBuild()
    {
        Provider<QString> endpoint(QStringLiteral("endpoint"), [](Ref &) { return QStringLiteral("https://prod"); });
        Provider<QString> url(QStringLiteral("url"), [&](Ref &ref) { return ref.watch(endpoint) + QStringLiteral("/api"); });
        Registry plain;
        // The override belongs to this registry alone. url itself is not overridden; it picks up
        // the replaced endpoint because its build watches that provider through the registry's
        // Ref.
        Registry tested({endpoint.overrideWithValue(QStringLiteral("http://127.0.0.1:1"))});
        QCOMPARE(plain.read(url), QStringLiteral("https://prod/api"));
        QCOMPARE(tested.read(url), QStringLiteral("http://127.0.0.1:1/api"));
    }

    void circularDependencyIsAnError()
    {
        // A static local can be used without a capture, so the lambda can reach the provider that
        // is still being constructed from it. The pointer is set before the first read, and the
        // build then watches itself.
        static Provider<int> *pongPtr = nullptr;
        Provider<int> pong(QStringLiteral("pong"), [](Ref &ref) { return ref.watch(*pongPtr) + 1; });
        pongPtr = &pong;
        Registry registry;
        QVERIFY_THROWS_EXCEPTION(std::logic_error, registry.read(pong));
    }

    void disposingTheRegistryRunsOnDisposeOnce()
    {
        int disposals = 0;
        Provider<int> held(QStringLiteral("held"), [&](Ref &ref) {
            ref.onDispose([&]() { ++disposals; });
            return 1;
        });
        NotifierProvider<CounterNotifier> counter(QStringLiteral("counter"),
                                                  [](Ref &) { return std::make_unique<CounterNotifier>(QString()); });
        QPointer<CounterNotifier> notifier;
        {
            // Leaving this block destroys the registry, which must run the callbacks and delete
            // the notifier right away: no event loop turns before the checks below.
            Registry registry;
            registry.read(held);
            notifier = registry.read(counter.notifier());
        }
        QCOMPARE(disposals, 1);
        QVERIFY(notifier.isNull());
    }
};

// Creates a QCoreApplication, whose event loop the QTRY_ checks need, but no GUI.
QTEST_GUILESS_MAIN(TestRegistry)
#include "tst_registry.moc"
