/*
 * Checks timers, coroutine sleeps, shared calls and generation tokens. Timer tests use a
 * VirtualScheduler, whose clock moves only when advance() is called, so they run without waiting
 * and with exact times; one test runs the real QtScheduler through the event loop. The coroutine
 * tests hold a call open with a Deferred, start the callers, then resolve or reject it and look at
 * the outcome at once.
 */
#include "core/errors.h"
#include "core/generation.h"
#include "core/single_flight.h"
#include "core/virtual_time.h"

#include <QTest>

using namespace wavelorn;

class TestTime : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dueTimersFireInOrderAtTheirOwnTime()
    {
        VirtualScheduler s;
        const qint64 start = s.clock().nowMs();
        QList<std::pair<QString, qint64>> fired;
        // The name is copied into the returned callback, which outlives this call. The clock is
        // read when the timer fires, so the list shows each timer's own due time and not the end
        // of the advance.
        auto note = [&](const QString &name) { return [&, name]() { fired.append({name, s.clock().nowMs() - start}); }; };
        s.singleShot(3000ms, nullptr, note(QStringLiteral("c")));
        s.singleShot(1000ms, nullptr, note(QStringLiteral("a")));
        s.singleShot(1000ms, nullptr, note(QStringLiteral("b"))); // same instant: in scheduling order
        s.periodic(2000ms, nullptr, note(QStringLiteral("tick")));

        QCOMPARE(s.advance(999ms), 0);
        // 999 + 4001 ms ends at 5000, so the periodic timer fires at 2000 and 4000, and the clock
        // still moves on to 5000 after the last one.
        s.advance(4001ms);
        const QList<std::pair<QString, qint64>> expected{
            {QStringLiteral("a"), 1000},    {QStringLiteral("b"), 1000}, {QStringLiteral("tick"), 2000},
            {QStringLiteral("c"), 3000},    {QStringLiteral("tick"), 4000}};
        QCOMPARE(fired, expected);
        QCOMPARE(s.clock().nowMs() - start, 5000);
    }

    void timersScheduledWhileAdvancingFireInTheSameAdvance()
    {
        VirtualScheduler s;
        QList<qint64> at;
        const qint64 start = s.clock().nowMs();
        // A named std::function, since the callback has to refer to itself to schedule the next
        // round.
        std::function<void()> backoff = [&]() {
            at.append(s.clock().nowMs() - start);
            // The size is read after the append, so the delays grow by 1000 ms: 500, then 500 +
            // 1000 = 1500, 1500 + 2000 = 3500 and 3500 + 3000 = 6500. The fourth call schedules
            // nothing.
            if (at.size() < 4)
                s.singleShot(Duration(1000 * at.size()), nullptr, backoff);
        };
        s.singleShot(500ms, nullptr, backoff);
        s.advance(10s);
        QCOMPARE(at, (QList<qint64>{500, 1500, 3500, 6500}));
    }

    void cancelByHandleOwnerAndOwnersDeath()
    {
        VirtualScheduler s;
        int fired = 0;
        auto owner = std::make_unique<QObject>();
        QObject other;
        // Each callback adds a different power of ten, so the sum tells which timers fired.
        const TimerId byHandle = s.singleShot(1s, nullptr, [&]() { fired += 1; });
        s.periodic(1s, owner.get(), [&]() { fired += 10; });
        s.singleShot(1s, &other, [&]() { fired += 100; });
        s.cancel(byHandle);
        QVERIFY(!s.isActive(byHandle));
        s.cancelOwner(&other);
        s.advance(1s);
        QCOMPARE(fired, 10);
        owner.reset();
        s.advance(5s);
        // The periodic timer went with its owner; without that, five more ticks would make this
        // 60.
        QCOMPARE(fired, 10);
        QCOMPARE(s.pendingCount(), 0);
    }

    void timerHandleCancelsWhenReplacedOrDropped()
    {
        VirtualScheduler s;
        int fired = 0;
        {
            Timer t = Timer::singleShot(s, 1s, nullptr, [&]() { fired += 1; });
            QVERIFY(t.isActive());
            t = Timer::singleShot(s, 2s, nullptr, [&]() { fired += 10; }); // replaces the first
            // Still in scope during the advance below, so this one does fire: 10 + 100 = 110,
            // without the replaced timer's 1.
            Timer dropped = Timer::singleShot(s, 1s, nullptr, [&]() { fired += 100; });
            s.advance(2s);
            QVERIFY(!t.isActive());
        }
        QCOMPARE(fired, 110);
        {
            Timer dropped = Timer::singleShot(s, 1s, nullptr, [&]() { fired += 1000; });
        }
        s.advance(2s);
        QCOMPARE(fired, 110);
    }

    void sleepResumesAfterVirtualTime()
    {
        VirtualScheduler s;
        QStringList log;
        auto sleeper = [&]() -> QCoro::Task<> {
            log << QStringLiteral("start");
            co_await s.sleep(21s);
            log << QStringLiteral("woke");
        };
        // The task runs up to its first co_await as soon as it is called, so "start" is logged
        // before time moves.
        auto task = sleeper();
        s.advance(20s);
        QCOMPARE(log, QStringList{QStringLiteral("start")});
        s.advance(1s);
        QCOMPARE(log, (QStringList{QStringLiteral("start"), QStringLiteral("woke")}));
    }

    void realSchedulerFiresAndCancels()
    {
        QtScheduler s;
        int fired = 0;
        const TimerId cancelled = s.singleShot(1ms, nullptr, [&]() { fired += 100; });
        s.singleShot(1ms, nullptr, [&]() { fired += 1; });
        s.cancel(cancelled);
        QTRY_COMPARE(fired, 1);
    }

    void singleFlightSharesOneOutcome()
    {
        SingleFlight<int> flight;
        int starts = 0;
        Deferred<int> result;
        auto start = [&]() -> QCoro::Task<int> {
            ++starts;
            Deferred<int> r = result;
            co_return co_await r;
        };
        QList<int> got;
        auto caller = [&]() -> QCoro::Task<> { got << co_await flight.run(start); };
        // The returned task is discarded, yet the coroutine goes on: a QCoro task isn't cancelled
        // when its handle is destroyed.
        caller();
        caller();
        caller();
        QCOMPARE(starts, 1);
        QVERIFY(flight.isPending());
        result.resolve(42);
        QCOMPARE(got, (QList<int>{42, 42, 42}));
        QVERIFY(!flight.isPending());

        // The next caller starts a fresh flight; a failure reaches every waiter.
        result = Deferred<int>();
        int errors = 0;
        auto failing = [&]() -> QCoro::Task<> {
            try {
                co_await flight.run(start);
            } catch (const AppError &) {
                ++errors;
            }
        };
        failing();
        failing();
        // Two starts in total: one for the three callers above and one shared by both failing
        // callers.
        QCOMPARE(starts, 2);
        result.reject(std::make_exception_ptr(AppError(QStringLiteral("refused"))));
        QCOMPARE(errors, 2);
    }

    void singleFlightThatCompletesAtOnce()
    {
        SingleFlight<QString> flight;
        QString got;
        auto caller = [&]() -> QCoro::Task<> {
            // This coroutine finishes without ever suspending, so its result is there before
            // anyone can wait for it. The flight must not stay pending afterwards, or later
            // callers would join a finished call.
            got = co_await flight.run([]() -> QCoro::Task<QString> { co_return QStringLiteral("now"); });
        };
        auto task = caller();
        QCOMPARE(got, QStringLiteral("now"));
        QVERIFY(!flight.isPending());
    }

    void newestStartWins()
    {
        // Held by pointer so that the counter can be destroyed while a token from it is still in
        // use.
        auto counter = std::make_unique<GenerationCounter>();
        auto first = counter->start();
        QVERIFY(!first.superseded());
        auto second = counter->start();
        QVERIFY(first.superseded());
        QVERIFY(!second.superseded());
        counter->bump(); // stop()
        QVERIFY(second.superseded());
        auto third = counter->start();
        counter.reset(); // owner gone
        QVERIFY(third.superseded());
    }
};

QTEST_GUILESS_MAIN(TestTime)
#include "tst_time.moc"
