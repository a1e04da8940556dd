// The network probe over a /24 whose speaker port is closed everywhere (127.0.1.0/24, refused
// at once): 254 TCP probes, 64 at a time. Real speakers answer or time out within the 1-s limit,
// so a scan must end within four limits plus the checks; anything slower fails the run.
#include "network_scan.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>

#include <benchmark/benchmark.h>

namespace {

QCoro::Task<> scanOnce(bool *done, bool *found)
{
    koru::ScanOptions options;
    options.networksToScan = {QStringLiteral("127.0.1.0/24")};
    const auto zones = co_await koru::scanNetwork(64, 1.0, options);
    *found = zones.has_value();
    *done = true;
}

void scanClosedNetwork(benchmark::State &state)
{
    int argc = 1;
    char name[] = "bench_koru_scan";
    char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("koru.debug=false"));
    for (auto _ : state) {
        bool done = false;
        bool found = false;
        QElapsedTimer elapsed;
        elapsed.start();
        scanOnce(&done, &found);
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        if (found)
            state.SkipWithError("found a speaker on a closed network");
        if (elapsed.elapsed() > 4 * 1000)
            state.SkipWithError("slower than four probe time limits");
    }
    state.counters["probes"] = benchmark::Counter(254 * double(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(scanClosedNetwork)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
