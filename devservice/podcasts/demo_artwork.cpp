/*
 * Paints a square cover picture for a demo show and encodes it as a PNG in memory. The show's seed
 * feeds one random generator, which picks the hue, the centre of the rings and the bar heights.
 * Each pixel is then layered from a vertical gradient, rings, a centre dot and bars. The rows go
 * through zlib compression and are wrapped in length-prefixed, checksummed chunks.
 */
#include "podcasts/demo_artwork.h"

#include "podcasts/podcast_demo_random.h"

#include <QtEndian>

#include <array>
#include <cmath>

namespace wavelorn::devservice {

namespace {

// Channels run from 0 to 1 and become bytes only when a pixel is written.
struct ArtworkColour
{
    double r = 0, g = 0, b = 0;
};

// The hue is in degrees, wraps at 360 and must not be negative, since it selects the sector index.
// Hue 400 with saturation 0.75 and value 0.25 wraps to 40: c is 0.1875, x 0.125 and m 0.0625,
// giving 0.25, 0.1875, 0.0625.
ArtworkColour artworkFromHsv(double hue, double saturation, double value)
{
    const double h = std::fmod(hue, 360.0) / 60.0;
    const double c = value * saturation;
    const double x = c * (1.0 - std::fabs(std::fmod(h, 2.0) - 1.0));
    const double m = value - c;
    const std::array<ArtworkColour, 6> sectors{{{c, x, 0}, {x, c, 0}, {0, c, x}, {0, x, c}, {x, 0, c}, {c, 0, x}}};
    const ArtworkColour &s = sectors[std::size_t(std::min(5, int(h)))];
    return ArtworkColour{s.r + m, s.g + m, s.b + m};
}

// t is not clamped; the callers keep it between 0 and 1, so the channels stay in range.
ArtworkColour mixArtworkColours(const ArtworkColour &a, const ArtworkColour &b, double t)
{
    return ArtworkColour{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// The CRC-32 that PNG chunks carry, a byte at a time through a table built on the first call.
quint32 pngCrc(const QByteArray &bytes)
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    quint32 crc = 0xffffffffu;
    for (char byte : bytes)
        crc = table[(crc ^ quint8(byte)) & 0xff] ^ (crc >> 8);
    return crc ^ 0xffffffffu;
}

void appendPngNumber(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToBigEndian(value, bytes);
    out.append(bytes, 4);
}

void appendPngChunk(QByteArray &png, const char *type, const QByteArray &data)
{
    // The length counts the data alone, while the checksum also covers the four type letters.
    appendPngNumber(png, quint32(data.size()));
    const QByteArray typed = QByteArray(type, 4) + data;
    png += typed;
    appendPngNumber(png, pngCrc(typed));
}

} // namespace

QByteArray demoArtworkPng(const DemoShow &show)
{
    // The order of the draws is part of the picture: a draw added or moved shifts the values of
    // those after it.
    PodcastDemoRandom random(show.seed);
    const double hue = double(random.below(360));
    const ArtworkColour top = artworkFromHsv(hue, 0.65, 0.55);
    const ArtworkColour bottom = artworkFromHsv(hue + 40.0, 0.75, 0.25);
    const ArtworkColour ink = artworkFromHsv(hue + 180.0, 0.25, 0.98);
    const double cx = kDemoArtworkSize * random.between(0.3, 0.7);
    const double cy = kDemoArtworkSize * random.between(0.28, 0.45);
    std::array<double, 24> bars{};
    for (double &bar : bars)
        bar = random.between(0.15, 1.0);

    const int size = kDemoArtworkSize;
    QByteArray raw;
    // Each row is one filter byte plus three bytes per pixel.
    raw.reserve(qsizetype(size) * (size * 3 + 1));
    for (int y = 0; y < size; ++y) {
        raw.append('\0'); // no filter on this row
        for (int x = 0; x < size; ++x) {
            ArtworkColour colour = mixArtworkColours(top, bottom, double(y) / size);
            // Rings spreading from a point, like a broadcast.
            const double distance = std::hypot(x - cx, y - cy);
            // Distance from the nearest ring line; the lines lie at 19, 57, 95, 133 and 171
            // pixels. At 57, fmod gives 19 and ring is 0.
            const double ring = std::fabs(std::fmod(distance, 38.0) - 19.0);
            if (distance < 200.0 && ring < 3.0)
                colour = mixArtworkColours(colour, ink, 0.55 * (1.0 - distance / 200.0) * (1.0 - ring / 3.0) + 0.1);
            if (distance < 12.0)
                colour = ink;
            // A waveform along the lower third.
            const int column = x * int(bars.size()) / size;
            const double centre = size * 0.75;
            const double half = bars[std::size_t(column)] * size * 0.12;
            // Leaves the first third of each column empty to separate the bars. With a size of 480
            // a column is 20 pixels wide, and its first 7 stay clear.
            const bool gap = (x * int(bars.size())) % size < size / 3;
            if (!gap && std::fabs(y - centre) < half)
                colour = mixArtworkColours(colour, ink, 0.85);
            raw.append(char(std::lround(colour.r * 255.0)));
            raw.append(char(std::lround(colour.g * 255.0)));
            raw.append(char(std::lround(colour.b * 255.0)));
        }
    }

    QByteArray header;
    appendPngNumber(header, quint32(size));
    appendPngNumber(header, quint32(size));
    header.append(char(8)); // bits per channel
    header.append(char(2)); // RGB
    header.append(3, '\0'); // deflate, adaptive filtering, no interlace
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    // PNG wants IHDR first and IEND last.
    appendPngChunk(png, "IHDR", header);
    // qCompress gives a zlib stream behind four bytes of length.
    appendPngChunk(png, "IDAT", qCompress(raw, 9).mid(4));
    appendPngChunk(png, "IEND", QByteArray());
    return png;
}

} // namespace wavelorn::devservice
