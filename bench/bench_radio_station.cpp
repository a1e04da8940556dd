// Decoding a catalogue reply of 10,000 stations into station records, the way every station
// list arrives.
#include "api/api_base.h"
#include "catalogue/radio_station.h"

#include <benchmark/benchmark.h>

#include <QJsonArray>

using namespace wavelorn;

namespace {

// Builds the reply as compact JSON text. The values depend only on the index, so each run decodes
// identical bytes and timings stay comparable.
QByteArray stationList(int count)
{
    QJsonArray list;
    for (int i = 0; i < count; ++i) {
        // The index keeps ids, names and addresses distinct. The city is null for every third
        // station (0, 3, 6 and so on), so both a present and a null value get decoded.
        list.append(QJsonObject{
            {QStringLiteral("stationuuid"), QStringLiteral("9617a958-0601-11e8-ae97-52543be04c81-%1").arg(i)},
            {QStringLiteral("name"), QStringLiteral("Station %1").arg(i)},
            {QStringLiteral("url"), QStringLiteral("http://stream.example.org/%1.mp3").arg(i)},
            {QStringLiteral("url_resolved"), QStringLiteral("http://edge.example.org/%1.mp3").arg(i)},
            {QStringLiteral("favicon"), QStringLiteral("https://example.org/%1.png").arg(i)},
            {QStringLiteral("homepage"), QStringLiteral("https://example.org/%1").arg(i)},
            {QStringLiteral("country"), QStringLiteral("Germany")},
            {QStringLiteral("countrycode"), QStringLiteral("DE")},
            {QStringLiteral("city"), i % 3 ? QJsonValue(QStringLiteral("Berlin")) : QJsonValue()},
            {QStringLiteral("region"), QStringLiteral("Berlin")},
            {QStringLiteral("iso_3166_2"), QStringLiteral("DE-BE")},
            {QStringLiteral("tags"), QStringLiteral("jazz,blues,live")},
            {QStringLiteral("codec"), QStringLiteral("MP3")},
            {QStringLiteral("bitrate"), 128},
            {QStringLiteral("description"), QStringLiteral("A station of the benchmark")},
            {QStringLiteral("votes"), i * 3},
        });
    }
    return QJsonDocument(list).toJson(QJsonDocument::Compact);
}

void decodeRadioStations(benchmark::State &state)
{
    HttpResponse response;
    response.status = 200;
    // Built ahead of the loop, so that generating the JSON isn't timed.
    response.body = stationList(int(state.range(0)));
    for (auto _ : state) {
        auto stations = ApiBase::decodeList(response, &RadioStation::fromJson);
        // Keeps the compiler from dropping the unused result. The list is destroyed at the end of
        // each pass, so freeing it counts towards the time.
        benchmark::DoNotOptimize(stations);
    }
    state.SetBytesProcessed(qint64(state.iterations()) * response.body.size());
    // Totals over all passes: 50 passes of 10,000 stations count as 500,000 items, from which the
    // library works out the rate.
    state.SetItemsProcessed(qint64(state.iterations()) * state.range(0));
}

// The derived values a station row shows, over a decoded page.
void deriveRowValues(benchmark::State &state)
{
    HttpResponse response;
    response.status = 200;
    response.body = stationList(int(state.range(0)));
    // Decoded once outside the loop; only the derived values are timed.
    const auto stations = ApiBase::decodeList(response, &RadioStation::fromJson);
    // Equals the country of every generated station.
    const QStringList omit{QStringLiteral("Germany")};
    for (auto _ : state) {
        qsizetype total = 0;
        // Adding up the sizes makes each of the three results count, so none can be skipped as
        // unused.
        for (const RadioStation &s : stations)
            total += s.placeLabelOmitting(omit).size() + s.tagList().size() + s.playUrl().size();
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(qint64(state.iterations()) * state.range(0));
}

} // namespace

// The argument arrives as state.range(0), the number of stations in the list.
BENCHMARK(decodeRadioStations)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(deriveRowValues)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
