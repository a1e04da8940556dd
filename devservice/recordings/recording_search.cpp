/*
 * Finds a query in a recording's fields and cuts the snippet to show for it. containsPattern()
 * serves a rough filter in the database; findInRecording() then goes through a row's fields in
 * order and passes the first match's position to snippetAround(). Positions and lengths there
 * count UTF-16 units.
 */
#include "recordings/recording_search.h"

#include <utility>
#include <vector>

namespace wavelorn::devservice {

namespace {

// Characters of context on each side of a match.
constexpr qsizetype kSnippetContext = 30;
const QString kSnippetEllipsis = QStringLiteral("\u2026");

} // namespace

// For example 50%_a becomes %50\%\_a%. Going byte by byte suits UTF-8, where these ASCII
// characters never occur inside a longer sequence.
std::string containsPattern(const std::string &query)
{
    std::string pattern = "%";
    for (char c : query) {
        if (c == '%' || c == '_' || c == '\\')
            pattern += '\\';
        pattern += c;
    }
    return pattern + '%';
}

QString snippetAround(const QString &source, qsizetype at, qsizetype length)
{
    QString text = source;
    // Replaced one for one, so at and length still fit.
    for (QChar &c : text)
        if (c.unicode() < 0x20)
            c = QLatin1Char(' ');
    // A match of 5 at 100 in a long text gives 70 to 135 before the cuts below.
    qsizetype start = std::max<qsizetype>(0, at - kSnippetContext);
    qsizetype end = std::min(text.size(), at + length + kSnippetContext);
    // Cut at word ends where there is one in the context.
    if (const qsizetype space = text.indexOf(QLatin1Char(' '), start); start > 0 && space >= 0 && space < at)
        start = space + 1;
    // A space inside the match does not count, so the match stays whole.
    if (const qsizetype space = text.lastIndexOf(QLatin1Char(' '), end); end < text.size() && space >= at + length)
        end = space;
    // Never cut a character that takes two UTF-16 units.
    if (start > 0 && text.at(start).isLowSurrogate())
        --start;
    if (end < text.size() && text.at(end).isLowSurrogate())
        ++end;
    const QString marked = QStringLiteral("**") + text.mid(at, length) + QStringLiteral("**");
    return (start > 0 ? kSnippetEllipsis : QString()) + text.mid(start, at - start) + marked
        + text.mid(at + length, end - at - length) + (end < text.size() ? kSnippetEllipsis : QString());
}

std::optional<SearchHit> findInRecording(const Recording &r, const QString &query)
{
    // indexOf() would find an empty query at 0 in the first field.
    if (query.isEmpty())
        return std::nullopt;
    std::vector<std::pair<const char *, QString>> fields{
        {"trackTitle", QString::fromStdString(r.trackTitle)},
        {"artist", QString::fromStdString(r.artist)},
        {"album", QString::fromStdString(r.album)},
    };
    // One entry per tag, so no match runs across two tags.
    for (const std::string &tag : r.tags)
        fields.emplace_back("tags", QString::fromStdString(tag));
    fields.emplace_back("description", QString::fromStdString(r.description));
    fields.emplace_back("stationName", QString::fromStdString(r.stationName));
    for (const auto &[name, text] : fields) {
        const qsizetype at = text.indexOf(query, 0, Qt::CaseInsensitive);
        if (at >= 0)
            return SearchHit{name, snippetAround(text, at, query.size())};
    }
    return std::nullopt;
}

} // namespace wavelorn::devservice
