/*
 * Turns the service's JSON document into a RemoteConfig and back into the form kept in the cache.
 * Decoding first refuses a newer schema, then reads each part by itself, so one bad value does not
 * cost the others. Flags and texts are looked up by the names known here, and anything else in the
 * document is ignored. Lookups and toJson work on what the document set, with built-in values
 * standing in for the rest.
 */
#include "config/remote_config.h"

#include <cmath>
#include <limits>

namespace wavelorn {

namespace {

// Shared by fromJson and toJson, so that the cached form is read back under the same keys.
const QLatin1String kSchemaVersion("schemaVersion");
const QLatin1String kFlags("flags");
const QLatin1String kCopy("copy");
const QLatin1String kTtlSeconds("ttlSeconds");
const QLatin1String kVersion("version");
const QLatin1String kTheme("theme");
const QLatin1String kNav("nav");

// Only a whole number above 1 counts as newer. 2 is refused, while 1, 1.5, the string "2" and a
// missing value let decoding go on.
bool isNewerSchema(const QJsonValue &value)
{
    if (!value.isDouble())
        return false;
    const double schema = value.toDouble();
    return std::isfinite(schema) && schema == std::floor(schema) && schema > 1;
}

Duration ttlFrom(const QJsonValue &value)
{
    // The upper cap only keeps absurd numbers from overflowing; no service means them.
    constexpr double kMaxSeconds = std::numeric_limits<qint32>::max();
    if (!value.isDouble())
        return RemoteConfig::kDefaultTtl;
    const double seconds = value.toDouble();
    // Too short a time falls back to the default and is not raised to the minimum: 59 gives 900 s,
    // 60 gives 60 s.
    if (!std::isfinite(seconds) || seconds < 60)
        return RemoteConfig::kDefaultTtl;
    // The cast drops fractions, so 90.7 becomes 90 s. The cap has to come before it, as converting
    // a double beyond the integer's range is undefined.
    return std::chrono::seconds(qint64(std::min(seconds, kMaxSeconds)));
}

QString listOrNone(const QStringList &items)
{
    return items.isEmpty() ? QStringLiteral("none") : items.join(QLatin1Char(','));
}

} // namespace

const QStringList &RemoteConfig::knownFlags()
{
    static const QStringList names{
        QStringLiteral("podcasts"),  QStringLiteral("recordings"), QStringLiteral("liveRecording"),
        QStringLiteral("scheduledRecordings"), QStringLiteral("micRecording"), QStringLiteral("uploads"),
        QStringLiteral("sonosCast"), QStringLiteral("remoteControl"), QStringLiteral("alarms"),
        QStringLiteral("hlsPrefetch")};
    return names;
}

const QMap<QString, QString> &RemoteConfig::defaultCopy()
{
    static const QMap<QString, QString> texts{
        {QStringLiteral("about.tagline"), QStringLiteral("An audio player with a focus on internet radio.")},
        {QStringLiteral("about.notice"), QString()},
    };
    return texts;
}

QString RemoteConfig::text(const QString &key) const
{
    // Looks for the key itself, not for a non-empty value, so the document can blank a text by
    // sending an empty string.
    if (const auto it = copy.constFind(key); it != copy.cend())
        return *it;
    // A key without a built-in text gives an empty string.
    return defaultCopy().value(key);
}

std::optional<RemoteConfig> RemoteConfig::fromJson(const QJsonObject &document, std::optional<QDateTime> fetchedAt)
{
    if (isNewerSchema(document.value(kSchemaVersion)))
        return std::nullopt;

    RemoteConfig config;
    if (const QJsonValue flags = document.value(kFlags); flags.isObject()) {
        const QJsonObject map = flags.toObject();
        // Walks the known names, not the document's, so an unknown flag is never stored. A value
        // that is not a boolean, such as 0 or "false", leaves the feature on.
        for (const QString &name : knownFlags())
            if (const QJsonValue value = map.value(name); value.isBool())
                config.flags.insert(name, value.toBool());
    }
    if (const QJsonValue copy = document.value(kCopy); copy.isObject()) {
        const QJsonObject map = copy.toObject();
        for (auto it = defaultCopy().cbegin(); it != defaultCopy().cend(); ++it)
            if (const QJsonValue value = map.value(it.key()); value.isString())
                config.copy.insert(it.key(), value.toString());
    }
    config.ttl = ttlFrom(document.value(kTtlSeconds));
    config.version = VersionGate::fromJson(document.value(kVersion));
    config.theme = ThemeOverride::fromJson(document.value(kTheme));
    config.nav = NavConfig::fromJson(document.value(kNav));
    // A decoded configuration always has a fetch time; only a default-constructed one lacks it,
    // and the notifier treats that one as stale.
    config.fetchedAt = fetchedAt ? *fetchedAt : QDateTime::currentDateTimeUtc();
    return config;
}

QJsonObject RemoteConfig::toJson() const
{
    // Written as 1 so that isNewerSchema accepts the document when the cache is loaded.
    QJsonObject document{{kSchemaVersion, 1}};
    QJsonObject flagMap;
    for (auto it = flags.cbegin(); it != flags.cend(); ++it)
        flagMap.insert(it.key(), it.value());
    document.insert(kFlags, flagMap);
    if (!copy.isEmpty()) {
        QJsonObject copyMap;
        for (auto it = copy.cbegin(); it != copy.cend(); ++it)
            copyMap.insert(it.key(), it.value());
        document.insert(kCopy, copyMap);
    }
    if (!theme.isEmpty())
        document.insert(kTheme, theme.toJson());
    if (!nav.isDefault())
        document.insert(kNav, nav.toJson());
    // Stored in whole seconds, the unit ttlFrom reads.
    document.insert(kTtlSeconds, qint64(std::chrono::duration_cast<std::chrono::seconds>(ttl).count()));
    document.insert(kVersion, version.toJson());
    return document;
}

QString RemoteConfig::summary() const
{
    // Lists only flags switched off, since on is the normal state. With podcasts and alarms off
    // the line starts "off=alarms,podcasts", as QMap iterates in key order.
    QStringList off;
    for (auto it = flags.cbegin(); it != flags.cend(); ++it)
        if (!it.value())
            off.append(it.key());

    QStringList themeParts;
    for (auto it = theme.colorTokens.cbegin(); it != theme.colorTokens.cend(); ++it)
        themeParts.append(it.key());
    for (auto it = theme.sizeTokens.cbegin(); it != theme.sizeTokens.cend(); ++it)
        themeParts.append(it.key());
    // The prefix keeps the two brightness maps apart when both override the same token.
    for (auto it = theme.light.cbegin(); it != theme.light.cend(); ++it)
        themeParts.append(QStringLiteral("light.") + it.key());
    for (auto it = theme.dark.cbegin(); it != theme.dark.cend(); ++it)
        themeParts.append(QStringLiteral("dark.") + it.key());

    QStringList sections;
    for (const BrowseSection &section : nav.browseSections)
        sections.append(section.id());
    const QString navText = QStringLiteral("drawer=%1 homeTabs=%2 browse=%3")
                                .arg(nav.drawer.join(QLatin1Char(',')), nav.homeTabs.join(QLatin1Char(',')),
                                     sections.join(QLatin1Char(',')));

    // One arg call with all the values replaces the placeholders in a single pass, so a "%1"
    // inside a section's source is not taken for a placeholder.
    return QStringLiteral("off=%1 min=%2 rec=%3 copy=%4 theme=%5 nav={%6}")
        .arg(listOrNone(off), version.minimum.value_or(QStringLiteral("none")),
             version.recommended.value_or(QStringLiteral("none")), listOrNone(copy.keys()), listOrNone(themeParts),
             navText);
}

} // namespace wavelorn
