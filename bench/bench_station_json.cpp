// Decoding a catalogue page: 10,000 station-like objects through the list decoder.
#include "api/api_base.h"

#include <benchmark/benchmark.h>

#include <QJsonArray>

using namespace wavelorn;

namespace {

// The objects differ by index, so i = 2 gives "Station 2" with 6 votes and 14 clicks, while the
// tags, codec and bitrate stay constant.
QByteArray stationList(int count)
{
    QJsonArray list;
    for (int i = 0; i < count; ++i) {
        list.append(QJsonObject{
            {QStringLiteral("stationuuid"), QStringLiteral("9617a958-0601-11e8-ae97-52543be04c81-%1").arg(i)},
            {QStringLiteral("name"), QStringLiteral("Station %1").arg(i)},
            {QStringLiteral("url"), QStringLiteral("http://stream.example.org/%1.mp3").arg(i)},
            {QStringLiteral("url_resolved"), QStringLiteral("http://edge.example.org/%1.mp3").arg(i)},
            {QStringLiteral("favicon"), QStringLiteral("https://example.org/%1.png").arg(i)},
            {QStringLiteral("tags"), QStringLiteral("jazz,blues,live")},
            {QStringLiteral("countrycode"), QStringLiteral("DE")},
            {QStringLiteral("state"), QStringLiteral("Berlin")},
            {QStringLiteral("codec"), QStringLiteral("MP3")},
            {QStringLiteral("bitrate"), 128},
            {QStringLiteral("votes"), i * 3},
            {QStringLiteral("clickcount"), i * 7},
        });
    }
    return QJsonDocument(list).toJson(QJsonDocument::Compact);
}

// Keeps five of the twelve values in each object; the other keys are still parsed, so their cost
// stays in the measurement.
struct StationLike
{
    QString uuid, name, url, tags;
    int bitrate = 0;
};

void decodeStationList(benchmark::State &state)
{
    // The body is built before the timed loop, so generating the JSON is not measured.
    HttpResponse response;
    response.status = 200;
    response.body = stationList(int(state.range(0)));
    for (auto _ : state) {
        // A missing key would not fail here: toString() gives an empty string and toInt() gives 0.
        auto items = ApiBase::decodeList(response, [](const QJsonObject &o) {
            return StationLike{o.value(QLatin1String("stationuuid")).toString(), o.value(QLatin1String("name")).toString(),
                               o.value(QLatin1String("url_resolved")).toString(), o.value(QLatin1String("tags")).toString(),
                               o.value(QLatin1String("bitrate")).toInt()};
        });
        // Without this the compiler could drop the decoding, since nothing else reads the result.
        benchmark::DoNotOptimize(items);
    }
    // Both totals cover the whole run; the library turns them into rates per second.
    state.SetBytesProcessed(qint64(state.iterations()) * response.body.size());
    state.SetItemsProcessed(qint64(state.iterations()) * state.range(0));
}

} // namespace

// The argument arrives as state.range(0) and sets the list length.
BENCHMARK(decodeStationList)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
