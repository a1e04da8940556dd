// The recorder's demultiplex-and-split path on ten minutes of a station, into a sink without a
// disk: an MP3 station with ICY titles, an Ogg station with ICY titles, and an Ogg
// station that starts a chain per track. Read in the chunk sizes a socket hands over.
#include "recording/stream_capture.h"

#include <benchmark/benchmark.h>

#include <QtEndian>

#include <cstring>

using namespace wavelorn;

namespace {

constexpr int kMetaint = 16000;
constexpr int kSeconds = 600;

// Counts, and with copy set copies every byte once more, as a write into the page cache would.
class NullSink final : public CaptureSink
{
public:
    explicit NullSink(bool copy) : m_copy(copy), m_ring(1 << 16, Qt::Uninitialized) {}
    bool beginFile(const QString &, QByteArrayView headers, bool) override
    {
        ++files;
        return write(headers);
    }
    bool write(QByteArrayView data) override
    {
        bytes += data.size();
        if (m_copy) {
            for (qsizetype at = 0; at < data.size(); at += m_ring.size())
                std::memcpy(m_ring.data(), data.data() + at, size_t(std::min(m_ring.size(), data.size() - at)));
            benchmark::ClobberMemory();
        }
        return true;
    }
    qint64 bytes = 0;
    int files = 0;

private:
    bool m_copy;
    QByteArray m_ring;
};

QByteArray titleBlock(int title)
{
    const QByteArray text = "StreamTitle='Artist " + QByteArray::number(title) + " - Song "
        + QByteArray::number(title * 3) + "';StreamUrl='';";
    const int length = int((text.size() + 15) / 16);
    return char(length) + text + QByteArray(length * 16 - text.size(), '\0');
}

// Audio with a block after every kMetaint bytes: a new title every four blocks, empty between.
QByteArray icyInterleave(const QByteArray &audio)
{
    QByteArray out;
    out.reserve(audio.size() + audio.size() / 100);
    int block = 0;
    for (qsizetype at = 0; at < audio.size(); at += kMetaint, ++block) {
        out += QByteArrayView(audio).sliced(at, std::min<qsizetype>(kMetaint, audio.size() - at));
        out += block % 4 == 0 ? titleBlock(block / 4) : QByteArray(1, '\0');
    }
    return out;
}

QByteArray oggPage(char flags, qint64 granule, quint32 serial, const QByteArray &packet)
{
    QByteArray table;
    for (qsizetype left = packet.size();; left -= 255) {
        table += char(std::min<qsizetype>(255, left));
        if (left < 255)
            break;
    }
    QByteArray page("OggS", 4);
    page += char(0);
    page += flags;
    char number[8];
    qToLittleEndian<qint64>(granule, number);
    page.append(number, 8);
    qToLittleEndian<quint32>(serial, number);
    page.append(number, 4);
    page += QByteArray(8, '\0');
    page += char(table.size());
    return page + table + packet;
}

// Chains of a Vorbis-like stream: two header pages, then pages of about 4 kB; a new chain (a
// new track) every pagesPerChain pages.
QByteArray oggStream(qsizetype size, int pagesPerChain)
{
    QByteArray out;
    out.reserve(size + 8192);
    quint32 serial = 1;
    int page = 0;
    while (out.size() < size) {
        if (page % pagesPerChain == 0) {
            ++serial;
            out += oggPage(0x02, 0, serial, QByteArrayLiteral("\x01vorbis") + QByteArray(23, 'i'));
            out += oggPage(0, 0, serial, QByteArrayLiteral("\x03vorbis") + QByteArray(40, 'c'));
        }
        out += oggPage(0, 1024 * (page % pagesPerChain + 1), serial, QByteArray(4000, char(page)));
        ++page;
    }
    return out;
}

const QByteArray &mp3Station()
{
    static const QByteArray body = [] {
        QByteArray audio(qsizetype(kMetaint) * kSeconds, Qt::Uninitialized);
        for (qsizetype i = 0; i < audio.size(); ++i)
            audio[i] = char((i * 7) & 0xff);
        return icyInterleave(audio);
    }();
    return body;
}

const QByteArray &oggIcyStation()
{
    static const QByteArray body = icyInterleave(oggStream(qsizetype(kMetaint) * kSeconds, 1 << 30));
    return body;
}

const QByteArray &oggChainStation()
{
    // A track every 60 pages: about 15 seconds at 128 kbit/s.
    static const QByteArray body = oggStream(qsizetype(kMetaint) * kSeconds, 60);
    return body;
}

void capture(benchmark::State &state, const QByteArray &body, std::optional<qint64> metaint, bool ogg)
{
    const qsizetype chunk = state.range(0);
    NullSink sink(state.range(1) != 0);
    for (auto _ : state) {
        StreamCapture capture(sink, metaint, ogg);
        for (qsizetype at = 0; at < body.size(); at += chunk)
            capture.feed(QByteArrayView(body).sliced(at, std::min(chunk, body.size() - at)));
        capture.finish();
        benchmark::DoNotOptimize(capture.totalBytes());
    }
    benchmark::DoNotOptimize(sink.bytes);
    state.counters["files"] = double(sink.files) / double(state.iterations());
    state.SetBytesProcessed(qint64(state.iterations()) * body.size());
}

void mp3WithIcyTitles(benchmark::State &state)
{
    capture(state, mp3Station(), kMetaint, false);
}

void oggWithIcyTitles(benchmark::State &state)
{
    capture(state, oggIcyStation(), kMetaint, true);
}

void oggChainsWithoutIcy(benchmark::State &state)
{
    capture(state, oggChainStation(), std::nullopt, true);
}

} // namespace

// Arguments: the chunk size; whether the sink copies the bytes.
BENCHMARK(mp3WithIcyTitles)->ArgsProduct({{1460, 16384}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(oggWithIcyTitles)->ArgsProduct({{1460, 16384}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(oggChainsWithoutIcy)->ArgsProduct({{1460, 16384}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
