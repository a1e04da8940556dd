// ICY demultiplexing throughput on ten minutes of a 128 kbit/s station: metaint 16000 (one
// second of audio), a new title every four seconds, empty intervals in between, read in the
// chunk sizes a socket hands over.
#include "playback/icy_parser.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <optional>

using namespace wavelorn;

namespace {

constexpr int kMetaint = 16000;

const QByteArray &stationBody()
{
    static const QByteArray body = [] {
        QByteArray out;
        int title = 0;
        for (int second = 0; second < 600; ++second) {
            for (int i = 0; i < kMetaint; ++i)
                out += char((second * 31 + i * 7) & 0xff);
            if (second % 4 != 0) {
                out += char(0);
                continue;
            }
            const QByteArray text = "StreamTitle='Artist " + QByteArray::number(title) + " - Song "
                                    + QByteArray::number(title * 3) + "';StreamUrl='';";
            ++title;
            const int length = int((text.size() + 15) / 16);
            out += char(length);
            out += text + QByteArray(length * 16 - text.size(), '\0');
        }
        return out;
    }();
    return body;
}

// Audio separated from blocks, the audio only summed up (as a pass-through would).
void demultiplex(benchmark::State &state)
{
    const QByteArray &body = stationBody();
    const qsizetype chunk = state.range(0);
    for (auto _ : state) {
        IcyDemuxer demuxer(kMetaint);
        qint64 audio = 0;
        qint64 blocks = 0;
        for (qsizetype at = 0; at < body.size(); at += chunk) {
            demuxer.feed(
                QByteArrayView(body).sliced(at, std::min(chunk, body.size() - at)),
                [&](QByteArrayView a) { audio += a.size(); }, [&](QByteArrayView b) { blocks += b.size(); });
        }
        benchmark::DoNotOptimize(audio);
        benchmark::DoNotOptimize(blocks);
    }
    state.SetBytesProcessed(qint64(state.iterations()) * body.size());
}

// The recorder's path: every audio byte copied on into a file buffer, so the bytes are touched.
void demultiplexIntoBuffer(benchmark::State &state)
{
    const QByteArray &body = stationBody();
    const qsizetype chunk = state.range(0);
    QByteArray sink(body.size(), Qt::Uninitialized);
    for (auto _ : state) {
        IcyDemuxer demuxer(kMetaint);
        char *out = sink.data();
        for (qsizetype at = 0; at < body.size(); at += chunk) {
            demuxer.feed(
                QByteArrayView(body).sliced(at, std::min(chunk, body.size() - at)),
                [&](QByteArrayView a) {
                    std::memcpy(out, a.data(), size_t(a.size()));
                    out += a.size();
                },
                [](QByteArrayView) {});
        }
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(qint64(state.iterations()) * body.size());
}

// What the title reader does per chunk: demultiplex, parse each block, drop repeats.
void demultiplexAndParseTitles(benchmark::State &state)
{
    const QByteArray &body = stationBody();
    const qsizetype chunk = state.range(0);
    for (auto _ : state) {
        IcyDemuxer demuxer(kMetaint);
        std::optional<QString> last;
        int titles = 0;
        for (qsizetype at = 0; at < body.size(); at += chunk) {
            demuxer.feed(
                QByteArrayView(body).sliced(at, std::min(chunk, body.size() - at)), [](QByteArrayView) {},
                [&](QByteArrayView b) {
                    std::optional<QString> title = parseIcyTitle(b);
                    if (title && title != last) {
                        last = std::move(title);
                        ++titles;
                    }
                });
        }
        benchmark::DoNotOptimize(titles);
    }
    state.SetBytesProcessed(qint64(state.iterations()) * body.size());
}

} // namespace

BENCHMARK(demultiplex)->Arg(1460)->Arg(16384)->Arg(65536)->Unit(benchmark::kMicrosecond);
BENCHMARK(demultiplexIntoBuffer)->Arg(1460)->Arg(16384)->Unit(benchmark::kMicrosecond);
BENCHMARK(demultiplexAndParseTitles)->Arg(1460)->Arg(16384)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
