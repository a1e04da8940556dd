/*
 * Turns the navigation part of a JSON document into ordered lists of drawer entries, home tabs and
 * browse sections, and writes such lists back. Reading is tolerant: unusable or repeated elements
 * are dropped one by one, and a list with nothing left takes its default, so each list read has at
 * least one entry. Writing leaves out lists equal to their default, which reading then fills in
 * again.
 */
#include "config/nav_config.h"
#include <QCoreApplication>

#include <QJsonArray>

namespace wavelorn {

namespace {

// None for a non-string as well as for blank text, so a title of "  " counts as absent and the
// label falls back to the built-in text.
std::optional<QString> trimmedText(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

// Known ids in the document's order, each once; the default when nothing usable is left.
QStringList idList(const QJsonValue &value, const QStringList &known, const QStringList &fallback)
{
    QStringList ids;
    if (value.isArray()) {
        for (const QJsonValue &element : value.toArray()) {
            const QString id = element.toString();
            // The string check is needed because toString() turns other JSON types into an empty
            // string. With the drawer ids, ["about", "x", "about", "radio"] gives ["about",
            // "radio"]; known ids that the document leaves out are not added back.
            if (element.isString() && known.contains(id) && !ids.contains(id))
                ids.append(id);
        }
    }
    return ids.isEmpty() ? fallback : ids;
}

} // namespace

const QStringList &BrowseSection::kinds()
{
    static const QStringList names{QStringLiteral("topVoted"), QStringLiteral("countries"), QStringLiteral("tags"),
                                   QStringLiteral("tag"), QStringLiteral("country")};
    return names;
}

// Serves as the key for spotting duplicates in NavConfig::fromJson. The title is not part of it,
// so two "tag" sections with source "jazz" are the same section even under different titles.
QString BrowseSection::id() const
{
    return source ? kind + QLatin1Char(':') + *source : kind;
}

QString BrowseSection::label() const
{
    if (title)
        return *title;
    // Translated on each call rather than stored, so the text follows the translators installed at
    // that moment.
    if (kind == QLatin1String("topVoted"))
        return QCoreApplication::translate("BrowseScreen", "Top Voted");
    if (kind == QLatin1String("countries"))
        return QCoreApplication::translate("BrowseScreen", "Countries");
    if (kind == QLatin1String("tags"))
        return QCoreApplication::translate("BrowseScreen", "Tags");
    return source.value_or(kind);
}

std::optional<BrowseSection> BrowseSection::fromJson(const QJsonValue &json)
{
    if (!json.isObject())
        return std::nullopt;
    const QJsonObject object = json.toObject();
    const QJsonValue kind = object.value(QLatin1String("kind"));
    if (!kind.isString() || !kinds().contains(kind.toString()))
        return std::nullopt;
    BrowseSection section;
    section.kind = kind.toString();
    section.source = trimmedText(object.value(QLatin1String("source")));
    section.title = trimmedText(object.value(QLatin1String("title")));
    // Runs after trimming, so a blank source also rejects a "tag" or "country" section. Other
    // kinds keep a source if given one, and it then becomes part of their id.
    const bool needsSource = section.kind == QLatin1String("tag") || section.kind == QLatin1String("country");
    if (needsSource && !section.source)
        return std::nullopt;
    return section;
}

QJsonObject BrowseSection::toJson() const
{
    QJsonObject object{{QLatin1String("kind"), kind}};
    if (title)
        object.insert(QLatin1String("title"), *title);
    if (source)
        object.insert(QLatin1String("source"), *source);
    return object;
}

const QStringList &NavConfig::drawerIds()
{
    static const QStringList ids{QStringLiteral("radio"), QStringLiteral("podcasts"), QStringLiteral("alarms"),
                                 QStringLiteral("settings"), QStringLiteral("about")};
    return ids;
}

const QStringList &NavConfig::homeTabIds()
{
    static const QStringList ids{QStringLiteral("browse"), QStringLiteral("myStations"), QStringLiteral("recordings")};
    return ids;
}

QList<BrowseSection> NavConfig::defaultBrowseSections()
{
    return {BrowseSection{QStringLiteral("topVoted"), std::nullopt, std::nullopt},
            BrowseSection{QStringLiteral("countries"), std::nullopt, std::nullopt},
            BrowseSection{QStringLiteral("tags"), std::nullopt, std::nullopt}};
}

NavConfig NavConfig::fromJson(const QJsonValue &json)
{
    NavConfig nav;
    if (!json.isObject())
        return nav;
    const QJsonObject object = json.toObject();
    nav.drawer = idList(object.value(QLatin1String("drawer")), drawerIds(), defaultDrawer());
    nav.homeTabs = idList(object.value(QLatin1String("homeTabs")), homeTabIds(), defaultHomeTabs());

    QList<BrowseSection> sections;
    QStringList seen;
    const QJsonValue list = object.value(QLatin1String("browseSections"));
    if (list.isArray()) {
        for (const QJsonValue &element : list.toArray()) {
            std::optional<BrowseSection> section = BrowseSection::fromJson(element);
            if (!section || seen.contains(section->id()))
                continue;
            // The id must be taken before the move below, which may leave the section's strings
            // empty. The first of several sections with the same id wins.
            seen.append(section->id());
            sections.append(std::move(*section));
        }
    }
    nav.browseSections = sections.isEmpty() ? defaultBrowseSections() : sections;
    return nav;
}

QJsonObject NavConfig::toJson() const
{
    QJsonObject object;
    // The comparison includes order, so a mere reordering of the default entries is written out
    // too.
    if (drawer != defaultDrawer())
        object.insert(QLatin1String("drawer"), QJsonArray::fromStringList(drawer));
    if (homeTabs != defaultHomeTabs())
        object.insert(QLatin1String("homeTabs"), QJsonArray::fromStringList(homeTabs));
    if (browseSections != defaultBrowseSections()) {
        QJsonArray sections;
        for (const BrowseSection &section : browseSections)
            sections.append(section.toJson());
        object.insert(QLatin1String("browseSections"), sections);
    }
    return object;
}

} // namespace wavelorn
