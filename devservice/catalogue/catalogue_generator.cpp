/*
 * Invents a radio catalogue from seed lists of countries, cities, tags and name parts. Each
 * country receives stations in proportion to its weight, and each station is built in a fixed
 * order: uuid, place, tags, name, addresses, then popularity. Later steps use earlier ones, since
 * names need the place and addresses need the name. One random generator feeds all of this, so
 * adding, removing or moving a single draw changes everything generated after it. Near copies of
 * finished stations are appended at the end, giving duplicate detection something to find.
 */
#include "catalogue/catalogue_generator.h"

#include <QString>

#include <cmath>
#include <cstdio>
#include <map>
#include <set>

namespace wavelorn::devservice {

namespace {

// SplitMix64: tiny, and identical everywhere (std:: distributions are not).
class Random
{
public:
    explicit Random(std::uint64_t seed) : m_state(seed) {}
    std::uint64_t next()
    {
        std::uint64_t z = (m_state += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    // Gives 0 to n-1. For n of 0 or less it returns 0 without drawing a number, so the sequence
    // does not advance.
    int below(int n) { return n <= 0 ? 0 : int(next() % std::uint64_t(n)); }
    // Keeps the top 53 bits, as many as a double holds exactly, so the result is at least 0 and
    // stays below 1.
    double unit() { return double(next() >> 11) / double(1ULL << 53); }
    bool chance(int percent) { return below(100) < percent; }
    // The list must not be empty, because below(0) gives 0 and index 0 would not exist. parts()
    // guarantees this for the name parts.
    template <typename T> const T &pick(const std::vector<T> &items) { return items[std::size_t(below(int(items.size())))]; }
    // Walks the list, subtracting weights from the roll until it drops below zero. With weights
    // 30, 8 and 6 a roll of 35 becomes 5 and then -3, which selects the second item. The last item
    // is returned if all weights are 0, so the list needs at least one entry. The result refers
    // into the list, which has to outlive it.
    template <typename T, typename Weight> const T &weighted(const std::vector<T> &items, Weight weightOf)
    {
        int total = 0;
        for (const T &item : items)
            total += weightOf(item);
        int roll = below(total);
        for (const T &item : items) {
            roll -= weightOf(item);
            if (roll < 0)
                return item;
        }
        return items.back();
    }

private:
    std::uint64_t m_state;
};

struct Codec
{
    const char *name;
    int bitrate;
    const char *extension;
    int weight;
};

// The weights add up to 81, so MP3 at 128 comes up in about 37 of 100 stations. Reordering the
// rows changes which codec a given roll selects. A bitrate of 0 means no fixed rate.
const std::vector<Codec> kCodecs{
    {"MP3", 128, "mp3", 30}, {"MP3", 192, "mp3", 8}, {"MP3", 320, "mp3", 6}, {"MP3", 64, "mp3", 4},
    {"MP3", 96, "mp3", 3},   {"AAC", 128, "aac", 8}, {"AAC", 96, "aac", 5},  {"AAC", 64, "aac", 5},
    {"AAC+", 48, "aac", 4},  {"AAC+", 64, "aac", 3}, {"OGG", 128, "ogg", 3}, {"OGG", 160, "ogg", 1},
    {"FLAC", 0, "flac", 1},
};

// Forms a version 4 uuid: the third group starts with the digit 4, and setting the top bits of the
// fourth keeps it between 8000 and bfff. The text has 36 characters and a terminator, which fit in
// the 40 bytes. The two draws are separate statements so that their order is fixed.
std::string uuidFrom(Random &rng)
{
    const std::uint64_t hi = rng.next();
    const std::uint64_t lo = rng.next();
    char text[40];
    std::snprintf(text, sizeof text, "%08x-%04x-4%03x-%04x-%012llx", unsigned(hi >> 32), unsigned((hi >> 16) & 0xffff),
                  unsigned(hi & 0x0fff), unsigned(0x8000 | ((lo >> 48) & 0x3fff)),
                  static_cast<unsigned long long>(lo & 0xffffffffffffULL));
    return text;
}

// Makes a host name part from a station name. Decomposition splits an accented letter into its
// base letter and a mark, and the mark is dropped, so "Radio São Paulo" gives "radio-sao-paulo".
// Other letters, spaces, hyphens and dots become one hyphen at most, and remaining symbols vanish:
// "Rock & Roll" gives "rock-roll". A name with no Latin letters or digits ends up empty and falls
// back to "station".
std::string slugOf(const std::string &name)
{
    const QString folded = QString::fromStdString(name).normalized(QString::NormalizationForm_KD).toLower();
    std::string slug;
    for (const QChar c : folded) {
        const char16_t u = c.unicode();
        if ((u >= 'a' && u <= 'z') || (u >= '0' && u <= '9'))
            slug += char(u);
        else if (c.isLetterOrNumber() || c.isSpace() || c == QLatin1Char('-') || c == QLatin1Char('.'))
            if (!slug.empty() && slug.back() != '-')
                slug += '-';
    }
    while (!slug.empty() && slug.back() == '-')
        slug.pop_back();
    return slug.empty() ? std::string("station") : slug;
}

class Generator
{
public:
    // Indexes the seed lists by the keys used later, such as "language/kind" for name parts. The
    // seed itself is kept by reference and must outlive the generator.
    Generator(const SeedData &seed, std::uint64_t randomSeed) : m_seed(seed), m_rng(randomSeed)
    {
        for (const NamePart &part : seed.nameParts)
            m_parts[part.language + '/' + part.kind].push_back(part.text);
        for (const SeedCity &city : seed.cities)
            m_cities[city.countrycode].push_back(city);
        for (const Subdivision &sub : seed.subdivisions)
            m_subdivisions[sub.code] = sub;
    }

    CatalogueData run(int stationCount)
    {
        CatalogueData data;
        // The sum divides every country's share below, so at least one country needs a weight
        // above 0.
        int totalWeight = 0;
        for (const SeedCountry &country : m_seed.countries)
            totalWeight += country.weight;
        for (const SeedCountry &country : m_seed.countries) {
            // The code "--" stands for stations without a country: they are generated like the
            // rest but add no entry to the country list.
            if (country.code != "--")
                data.countries.push_back(Country{country.code, country.name});
            // With 100 stations wanted, a country holding 1 of 50 weight would get 2 and is raised
            // to 3. This minimum, the rounding and the planted copies mean the total can differ
            // from stationCount.
            const int count = std::max(3, int(std::lround(double(stationCount) * country.weight / totalWeight)));
            for (int i = 0; i < count; ++i)
                data.stations.push_back(station(country));
        }
        data.subdivisions = m_seed.subdivisions;
        plantDuplicates(data.stations);
        return data;
    }

private:
    // Copies of some stations, from a generator of their own so the stations above stay as they were.
    void plantDuplicates(std::vector<Station> &stations)
    {
        Random rng(m_rng.next() ^ 0xd0b1'e5ULL);
        // Fixed before any copy is added, so that copies are drawn from the original stations and
        // not from other copies.
        const std::size_t originals = stations.size();
        auto copyOf = [&](const Station &original) {
            Station s = original;
            s.stationuuid = uuidFrom(rng);
            s.votes = original.votes / 3;
            s.clickcount = original.clickcount / 3;
            if (rng.chance(50))
                s.favicon.clear();
            return s;
        };
        static const char *const kRenames[] = {" (HQ)", " Live", " - Stream 2", " Online"};
        for (int group = 0; group < 30; ++group) {
            // This reference becomes invalid when push_back at the end of the round makes the
            // vector grow. It is therefore taken anew each round and not used after that call.
            const Station &original = stations[std::size_t(rng.below(int(originals)))];
            Station copy = copyOf(original);
            // Thirty rounds over three cases give ten copies of each kind.
            switch (group % 3) {
            case 0: // the same stream under the same name, listed twice upstream
                if (rng.chance(50))
                    copy.homepage.clear();
                break;
            case 1: // the same stream under another name
                copy.name = original.name + kRenames[rng.below(4)];
                break;
            default: { // nearly the same name, another stream
                QString name = QString::fromStdString(original.name);
                // "Radio One" becomes "RADIO ONE" or "Radio-One", and half of the results also get
                // an exclamation mark.
                name = rng.chance(50) ? name.toUpper() : name.replace(QLatin1Char(' '), QLatin1Char('-'));
                copy.name = name.toStdString() + (rng.chance(50) ? "!" : "");
                // The slug uses the copy's own uuid digits, so its address differs from the
                // original's. url_resolved is cleared below because it would still lead to the
                // original's stream.
                const std::string slug = slugOf(original.name) + '-' + copy.stationuuid.substr(0, 4);
                copy.url = "http://relay." + slug + ".example/stream.mp3";
                copy.url_resolved.clear();
                break;
            }
            }
            stations.push_back(std::move(copy));
        }
    }

    // Joins the parts of one language with those filed under "*", which suit every language. If
    // neither exists it supplies one plain word, so the result is never empty and can go straight
    // to pick.
    std::vector<std::string> parts(const std::string &language, const std::string &kind) const
    {
        std::vector<std::string> out;
        for (const std::string &lang : {language, std::string("*")}) {
            const auto it = m_parts.find(lang + '/' + kind);
            if (it != m_parts.end())
                out.insert(out.end(), it->second.begin(), it->second.end());
        }
        if (out.empty())
            out.push_back(kind == "prefix" ? "Radio" : kind == "suffix" ? "FM" : "Wave");
        return out;
    }

    // Leaves countrycode empty for "--", and leaves city and region empty when the seed has no
    // cities for the country.
    void place(Station &s, const SeedCountry &country)
    {
        if (country.code == "--") {
            s.country = country.name;
            return;
        }
        s.country = country.name;
        s.countrycode = country.code;
        const auto it = m_cities.find(country.code);
        if (it == m_cities.end())
            return;
        const SeedCity &city = m_rng.weighted(it->second, [](const SeedCity &c) { return c.weight; });
        const int roll = m_rng.below(100);
        // Some stations know their city but not their region, some neither, some only the region.
        const bool keepRegion = !city.regionCode.empty() && roll >= 9;
        // One roll settles both fields. For a city with a region code, 0 to 5 keeps just the city,
        // 6 to 8 neither, 9 to 12 just the region, and 13 to 99 both. For a city without one, the
        // city is kept from 15 upwards.
        const bool keepCity = city.regionCode.empty() ? roll >= 15 : (roll < 6 || roll >= 13);
        if (keepRegion) {
            s.iso_3166_2 = city.regionCode;
            s.region = m_subdivisions[city.regionCode].name;
        }
        if (keepCity)
            s.city = city.name;
    }

    // Draws all the parts before choosing a pattern, so every call takes six numbers whichever
    // pattern wins.
    std::string name(const SeedCountry &country, const Station &s, const SeedTag &tag)
    {
        const std::string prefix = m_rng.pick(parts(country.language, "prefix"));
        const std::string suffix = m_rng.pick(parts(country.language, "suffix"));
        const std::string word = m_rng.pick(parts(country.language, "word"));
        // Falls back from city to region to the drawn word, so the patterns that name a place are
        // never left with a gap.
        const std::string place = s.city.empty() ? (s.region.empty() ? word : s.region) : s.city;
        char frequency[16];
        std::snprintf(frequency, sizeof frequency, "%d.%d", 87 + m_rng.below(21), m_rng.below(10));
        switch (m_rng.below(7)) {
        case 0: return prefix + ' ' + place;
        case 1: return place + ' ' + tag.label + ' ' + suffix;
        case 2: return word + ' ' + suffix;
        case 3: return prefix + ' ' + word;
        case 4: return tag.label + ' ' + word;
        case 5: return std::string(frequency) + ' ' + word;
        default: return prefix + ' ' + tag.label;
        }
    }

    Station station(const SeedCountry &country)
    {
        Station s;
        s.stationuuid = uuidFrom(m_rng);
        place(s, country);
        const SeedTag &tag = m_rng.weighted(m_seed.tags, [](const SeedTag &t) { return t.weight; });
        // The main tag comes first, followed by each related tag with a chance of 35 in 100.
        std::vector<std::string> tags{tag.tag};
        for (const std::string &related : tag.related)
            if (m_rng.chance(35))
                tags.push_back(related);
        if (!s.city.empty() && m_rng.chance(20))
            tags.push_back("local");
        for (const std::string &t : tags)
            s.tags += (s.tags.empty() ? "" : ",") + t;

        // Tries up to six names until one is new within the country; the same name in two
        // countries is allowed. insert() reports through second whether the name was new. If all
        // six are taken, the last one stays although it repeats.
        for (int attempt = 0; attempt < 6; ++attempt) {
            s.name = name(country, s, tag);
            if (m_names.insert(s.countrycode + '/' + s.name).second)
                break;
        }
        // The four uuid digits keep stations with equal names on different hosts in nearly all
        // cases.
        const std::string slug = slugOf(s.name) + '-' + s.stationuuid.substr(0, 4);
        const Codec &codec = m_rng.weighted(kCodecs, [](const Codec &c) { return c.weight; });
        s.codec = codec.name;
        s.bitrate = codec.bitrate;
        if (m_rng.chance(10)) {
            s.url = "http://" + slug + ".example/listen.pls";
        } else {
            s.url = "http://stream." + slug + ".example/live." + codec.extension;
        }
        // The draw comes first in the condition, so it is used up for playlists too. A .pls
        // address always gets a resolved one, since it names a playlist and not the stream. A
        // bitrate of 0 would give the file name "0", so 900 is used in its place.
        if (m_rng.chance(70) || s.url.find(".pls") != std::string::npos)
            s.url_resolved = "https://cdn" + std::to_string(1 + m_rng.below(4)) + ".wavecast.example/" + slug + '/'
                + std::to_string(codec.bitrate ? codec.bitrate : 900) + '.' + codec.extension;
        if (m_rng.chance(85))
            s.homepage = "https://www." + slug + ".example/";
        if (m_rng.chance(50)) {
            const std::string where = s.city.empty() ? s.country : s.city;
            switch (m_rng.below(3)) {
            case 0: s.description = tag.label + " from " + where; break;
            case 1: s.description = tag.label + " around the clock"; break;
            default: s.description = "Your station for " + where; break;
            }
        }
        // The exponential makes low counts common and high ones rare: a draw of 0 gives 0 votes,
        // 0.5 gives 69, and values close to 1 give about 4900.
        s.votes = std::int64_t(std::exp(m_rng.unit() * 8.5)) - 1;
        // Clicks are one to four times the votes plus up to 39, so a station without votes can
        // still have some.
        s.clickcount = std::int64_t(double(s.votes) * (1.0 + m_rng.unit() * 3.0)) + m_rng.below(40);
        return s;
    }

    const SeedData &m_seed;
    Random m_rng;
    std::map<std::string, std::vector<std::string>> m_parts;
    std::map<std::string, std::vector<SeedCity>> m_cities;
    std::map<std::string, Subdivision> m_subdivisions;
    // Holds "countrycode/name" for the whole run, which is how station() notices a repeated name.
    std::set<std::string> m_names;
};

} // namespace

// Builds a new generator for each call, so no names or random state carry over from an earlier
// one.
CatalogueData generateCatalogue(const SeedData &seed, int stationCount, std::uint64_t randomSeed)
{
    return Generator(seed, randomSeed).run(stationCount);
}

} // namespace wavelorn::devservice
