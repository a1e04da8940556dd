/*
 * Loads the seed tables from tab-separated data files and checks them against each other.
 * Countries are read first, then subdivisions, then cities, because each step validates its codes
 * against the sets the earlier ones filled. Every table read also adds its content to one digest
 * text, which is hashed at the end into the fingerprint. A missing file or a rejected row throws,
 * so a caller never receives partly loaded data.
 */
#include "catalogue/seed_data.h"

#include "core/data_files.h"
#include "core/secrets.h"

#include <QString>

#include <map>
#include <set>
#include <stdexcept>

namespace wavelorn::devservice {

namespace {

// Text that is no number, or is too large for an int, makes std::stoi throw; the empty catch lets
// that case fall through to the same error as zero or a negative value.
int toWeight(const std::string &text, const char *file, int line)
{
    try {
        const int value = std::stoi(text);
        if (value > 0)
            return value;
    } catch (const std::exception &) {
    }
    throw std::runtime_error(std::string(file) + ":" + std::to_string(line) + ": weight must be a positive number");
}

// Empty pieces are dropped and the rest trimmed: "jazz, blues,,soul" gives three entries.
std::vector<std::string> splitList(const std::string &text)
{
    std::vector<std::string> out;
    for (const QString &piece : QString::fromStdString(text).split(QLatin1Char(','), Qt::SkipEmptyParts))
        out.push_back(piece.trimmed().toStdString());
    return out;
}
} // namespace

// The column count is a minimum. Extra cells are kept, so the line number has no fixed index and
// must be taken with back().
std::vector<std::vector<std::string>> readTable(const char *name, std::size_t columns, std::string *digestInput)
{
    const auto bytes = DataFiles::read(QString::fromLatin1(name));
    if (!bytes)
        throw std::runtime_error(std::string("missing data file ") + name);
    // Taken from the raw bytes before parsing, so even an edited comment changes the digest.
    if (digestInput)
        *digestInput += std::string(name) + '\n' + bytes->toStdString();
    std::vector<std::vector<std::string>> rows;
    int lineNumber = 0;
    for (const QByteArray &raw : bytes->split('\n')) {
        // Counted before the skip below, so reported numbers match the file as an editor shows it.
        ++lineNumber;
        // Trimming also removes a carriage return and any tabs at the ends, so a row whose last
        // required cell is blank comes out one column short and is rejected.
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList cells = line.split(QLatin1Char('\t'));
        if (std::size_t(cells.size()) < columns)
            throw std::runtime_error(std::string(name) + ":" + std::to_string(lineNumber) + ": expected "
                                     + std::to_string(columns) + " tab-separated columns");
        std::vector<std::string> row;
        for (const QString &cell : cells)
            row.push_back(cell.trimmed().toStdString());
        row.push_back(std::to_string(lineNumber));
        rows.push_back(std::move(row));
    }
    return rows;
}

SeedData loadSeedData()
{
    std::string digest;
    SeedData data;
    std::set<std::string> countryCodes;
    for (const auto &row : readTable("countries.tsv", 4, &digest)) {
        data.countries.push_back(SeedCountry{row[0], row[1], toWeight(row[2], "countries.tsv", std::stoi(row.back())), row[3]});
        countryCodes.insert(row[0]);
    }
    std::set<std::string> regionCodes;
    for (const auto &row : readTable("subdivisions.tsv", 3, &digest)) {
        const std::string country = row[0].substr(0, 2);
        // The length test comes first so that index 2 exists. "DE-BE" passes when "DE" is a known
        // country.
        if (row[0].size() < 4 || row[0][2] != '-' || !countryCodes.count(country))
            throw std::runtime_error("subdivisions.tsv:" + row.back() + ": " + row[0] + " names no known country");
        data.subdivisions.push_back(Subdivision{row[0], row[1], row[2]});
        regionCodes.insert(row[0]);
    }
    for (const auto &row : readTable("cities.tsv", 3, &digest)) {
        // A code longer than two characters is a region: "DE-BE" is stored with country "DE" and
        // region "DE-BE", while a bare "DE" leaves the region empty.
        const bool isRegion = row[0].size() > 2;
        if (isRegion ? !regionCodes.count(row[0]) : !countryCodes.count(row[0]))
            throw std::runtime_error("cities.tsv:" + row.back() + ": unknown place " + row[0]);
        data.cities.push_back(SeedCity{row[0].substr(0, 2), isRegion ? row[0] : std::string(), row[1],
                                       toWeight(row[2], "cities.tsv", std::stoi(row.back()))});
    }
    for (const auto &row : readTable("tags.tsv", 4, &digest))
        data.tags.push_back(SeedTag{row[0], toWeight(row[1], "tags.tsv", std::stoi(row.back())), row[2], splitList(row[3])});
    for (const auto &row : readTable("name_parts.tsv", 3, &digest))
        data.nameParts.push_back(NamePart{row[0], row[1], row[2]});
    // Depends on the order of the reads above as well as on their content, so reordering them
    // changes the fingerprint.
    data.fingerprint = sha256Hex(digest);
    return data;
}

} // namespace wavelorn::devservice
