/*
 * Checks a configuration document and describes the first problem found, with the path of the bad
 * value. configDocumentProblem tests the top-level numbers, then hands the sections that are
 * present to their checkers in a fixed order and stops at the first message. Optional keys may be
 * missing, but for a key that is checked an explicit null is not the same as a missing one and is
 * refused, except in the texts of a browse section. isVersionText and compareVersions hold the
 * version rules, which ClientConfigStore uses too.
 */
#include "config/config_document_check.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QStringList>

#include <cmath>

namespace wavelorn::devservice {

namespace {

using Problem = std::optional<std::string>;

std::string at(const QString &path)
{
    return "'" + path.toStdString() + "'";
}

// Takes six or eight hex digits after the #, in either case; the short form #FFF is refused.
bool isColour(const QJsonValue &value)
{
    static const QRegularExpression pattern(QStringLiteral("^#([0-9a-fA-F]{6}|[0-9a-fA-F]{8})$"));
    return value.isString() && pattern.match(value.toString()).hasMatch();
}

// Flag names are free, so only the values are checked. The text "true" and the number 1 are
// refused, since isBool does not convert.
Problem checkFlags(const QJsonValue &value)
{
    if (!value.isObject())
        return at(QStringLiteral("flags")) + " must be an object of flag names to true or false";
    const QJsonObject flags = value.toObject();
    for (auto it = flags.begin(); it != flags.end(); ++it)
        if (!it.value().isBool())
            return at(QStringLiteral("flags.") + it.key()) + " must be true or false";
    return std::nullopt;
}

Problem checkCopy(const QJsonValue &value)
{
    if (!value.isObject())
        return at(QStringLiteral("copy")) + " must be an object of texts";
    const QJsonObject copy = value.toObject();
    for (auto it = copy.begin(); it != copy.end(); ++it)
        if (!it.value().isString())
            return at(QStringLiteral("copy.") + it.key()) + " must be a text";
    return std::nullopt;
}

Problem checkVersion(const QJsonValue &value)
{
    if (!value.isObject())
        return at(QStringLiteral("version")) + " must be an object";
    const QJsonObject version = value.toObject();
    for (const char *key : {"minimum", "recommended"}) {
        const QJsonValue v = version.value(QLatin1String(key));
        // Both versions are optional, but one that is given must have the form compareVersions
        // reads part by part; 1.3-beta is refused, not cut down to 1.3.
        if (!v.isUndefined() && !(v.isString() && isVersionText(v.toString())))
            return at(QStringLiteral("version.") + QLatin1String(key)) + " must be a version such as 1.3.50";
    }
    if (const QJsonValue message = version.value(QLatin1String("message")); !message.isUndefined() && !message.isString())
        return at(QStringLiteral("version.message")) + " must be a text";
    if (const QJsonValue store = version.value(QLatin1String("storeUrl")); !store.isUndefined()) {
        if (!store.isObject())
            return at(QStringLiteral("version.storeUrl")) + " must be an object of platform names to links";
        const QJsonObject links = store.toObject();
        for (auto it = links.begin(); it != links.end(); ++it)
            if (!it.value().isString())
                return at(QStringLiteral("version.storeUrl.") + it.key()) + " must be a text";
    }
    return std::nullopt;
}

// Checks the tokens first, then the light and dark palettes, each of which may be absent on its
// own. Keys not listed here are passed over, not refused.
Problem checkTheme(const QJsonValue &value)
{
    if (!value.isObject())
        return at(QStringLiteral("theme")) + " must be an object";
    const QJsonObject theme = value.toObject();
    struct Size
    {
        const char *name;
        double max;
    };
    static const QStringList colours{QStringLiteral("accent"),  QStringLiteral("accent2"), QStringLiteral("accent3"),
                                     QStringLiteral("error"),   QStringLiteral("onAccent"),
                                     QStringLiteral("playerBarBackground")};
    // Each size runs from 0 to its own maximum, both ends included: a radius of 40 passes and 41
    // does not, while radiusLarge goes up to 60.
    static const Size sizes[] = {{"borderWidth", 8}, {"shadowOffset", 12}, {"radius", 40}, {"radiusLarge", 60}};
    if (const QJsonValue tokens = theme.value(QLatin1String("tokens")); !tokens.isUndefined()) {
        if (!tokens.isObject())
            return at(QStringLiteral("theme.tokens")) + " must be an object";
        const QJsonObject map = tokens.toObject();
        for (const QString &name : colours)
            if (map.contains(name) && !isColour(map.value(name)))
                return at(QStringLiteral("theme.tokens.") + name) + " must be a colour such as #FFD54F or #80FFD54F";
        for (const Size &size : sizes) {
            const QJsonValue v = map.value(QLatin1String(size.name));
            // isDouble turns away numbers sent as text, such as "8".
            if (!v.isUndefined() && !(v.isDouble() && std::isfinite(v.toDouble()) && v.toDouble() >= 0 && v.toDouble() <= size.max))
                return at(QStringLiteral("theme.tokens.") + QLatin1String(size.name)) + " must be a number from 0 to "
                    + QString::number(size.max).toStdString();
        }
    }
    for (const char *brightness : {"light", "dark"}) {
        const QJsonValue palette = theme.value(QLatin1String(brightness));
        if (palette.isUndefined())
            continue;
        const QString path = QStringLiteral("theme.") + QLatin1String(brightness);
        if (!palette.isObject())
            return at(path) + " must be an object";
        for (const char *key : {"ink", "paper", "tabStrip"}) {
            const QJsonValue v = palette.toObject().value(QLatin1String(key));
            if (!v.isUndefined() && !isColour(v))
                return at(path + QLatin1Char('.') + QLatin1String(key)) + " must be a colour such as #FFD54F";
        }
    }
    return std::nullopt;
}

Problem checkNav(const QJsonValue &value)
{
    if (!value.isObject())
        return at(QStringLiteral("nav")) + " must be an object";
    const QJsonObject nav = value.toObject();
    // Only the shape is checked here: the ids must be texts but are not compared with a known set,
    // and an empty list passes.
    for (const char *key : {"drawer", "homeTabs"}) {
        const QJsonValue list = nav.value(QLatin1String(key));
        if (list.isUndefined())
            continue;
        if (!list.isArray())
            return at(QStringLiteral("nav.") + QLatin1String(key)) + " must be a list of ids";
        for (const QJsonValue &id : list.toArray())
            if (!id.isString())
                return at(QStringLiteral("nav.") + QLatin1String(key)) + " must hold texts only";
    }
    const QJsonValue sections = nav.value(QLatin1String("browseSections"));
    if (sections.isUndefined())
        return std::nullopt;
    if (!sections.isArray())
        return at(QStringLiteral("nav.browseSections")) + " must be a list of sections";
    static const QStringList kinds{QStringLiteral("topVoted"), QStringLiteral("countries"), QStringLiteral("tags"),
                                   QStringLiteral("tag"), QStringLiteral("country")};
    // Counts from 0, so a bad kind in the second section is reported at
    // nav.browseSections[1].kind.
    int index = 0;
    for (const QJsonValue &section : sections.toArray()) {
        const QString path = QStringLiteral("nav.browseSections[%1]").arg(index++);
        if (!section.isObject())
            return at(path) + " must be an object";
        const QJsonObject s = section.toObject();
        const QJsonValue kind = s.value(QLatin1String("kind"));
        if (!kind.isString() || !kinds.contains(kind.toString()))
            return at(path + QStringLiteral(".kind")) + " must be one of topVoted, countries, tags, tag, country";
        // null is let through here as if the key were missing, unlike in the other checks.
        for (const char *key : {"title", "source"})
            if (const QJsonValue v = s.value(QLatin1String(key)); !v.isUndefined() && !v.isNull() && !v.isString())
                return at(path + QLatin1Char('.') + QLatin1String(key)) + " must be a text";
        const bool needsSource = kind.toString() == QLatin1String("tag") || kind.toString() == QLatin1String("country");
        // A source that is missing, null or blank reads as an empty text here, so tag and country
        // sections are refused for it although the loop above let it pass.
        if (needsSource && s.value(QLatin1String("source")).toString().trimmed().isEmpty())
            return at(path + QStringLiteral(".source")) + " is needed for a " + kind.toString().toStdString() + " section";
    }
    return std::nullopt;
}

} // namespace

bool isVersionText(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9]+(\\.[0-9]+){0,3}$"));
    return pattern.match(text).hasMatch();
}

// Compares part by part as numbers, so 1.10 is newer than 1.9. Missing parts count as 0, which
// makes 1.3 and 1.3.0 equal. A part that is no number also counts as 0, so text from outside needs
// isVersionText first. The result is -1, 0 or 1.
int compareVersions(const QString &a, const QString &b)
{
    const QStringList left = a.split(QLatin1Char('.'));
    const QStringList right = b.split(QLatin1Char('.'));
    for (qsizetype i = 0; i < std::max(left.size(), right.size()); ++i) {
        const qlonglong x = i < left.size() ? left[i].toLongLong() : 0;
        const qlonglong y = i < right.size() ? right[i].toLongLong() : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

std::optional<std::string> configDocumentProblem(const QJsonObject &document)
{
    if (const QJsonValue schema = document.value(QLatin1String("schemaVersion")); !schema.isUndefined()) {
        // JSON numbers are read as doubles here, so a whole number is known by its floor: 1.0
        // passes and 1.5 does not.
        if (!schema.isDouble() || schema.toDouble() != std::floor(schema.toDouble()))
            return at(QStringLiteral("schemaVersion")) + " must be a whole number";
        if (schema.toDouble() > 1)
            return "schemaVersion " + std::to_string(schema.toInteger()) + " is newer than the clients read (1); they would ignore the whole document";
    }
    // The bound is inclusive: 60 passes and 59.9 does not. There is no upper limit.
    if (const QJsonValue ttl = document.value(QLatin1String("ttlSeconds")); !ttl.isUndefined()
        && !(ttl.isDouble() && std::isfinite(ttl.toDouble()) && ttl.toDouble() >= 60))
        return at(QStringLiteral("ttlSeconds")) + " must be a number of at least 60";
    // Pairs each key with its checker. The order of the array decides which problem is reported
    // when several sections are wrong: a bad flag is named before a bad theme.
    const struct
    {
        const char *key;
        Problem (*check)(const QJsonValue &);
    } sections[] = {{"flags", checkFlags}, {"copy", checkCopy}, {"version", checkVersion}, {"theme", checkTheme},
                    {"nav", checkNav}};
    for (const auto &section : sections)
        if (const QJsonValue v = document.value(QLatin1String(section.key)); !v.isUndefined())
            if (Problem problem = section.check(v))
                return problem;
    // Only the list itself is checked, not its items.
    if (const QJsonValue overrides = document.value(QLatin1String("overrides")); !overrides.isUndefined() && !overrides.isArray())
        return at(QStringLiteral("overrides")) + " must be a list";
    return std::nullopt;
}

} // namespace wavelorn::devservice
