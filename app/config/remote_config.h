#pragma once

#include "config/nav_config.h"
#include "config/theme_override.h"
#include "config/version_gate.h"
#include "core/clock.h"

#include <QDateTime>
#include <QJsonObject>
#include <QMap>
#include <QObject>

#include <optional>

namespace wavelorn {

// The configuration document of the service: feature flags, copy texts, theme overrides,
// navigation and the version gate. Decoded value by value: whatever is missing or invalid keeps
// its built-in default, so no document can break the client.
struct RemoteConfig
{
    Q_GADGET
    Q_PROPERTY(wavelorn::VersionGate version MEMBER version CONSTANT)
    Q_PROPERTY(wavelorn::NavConfig nav MEMBER nav CONSTANT)

public:
    static constexpr Duration kDefaultTtl = std::chrono::seconds(900);
    static constexpr Duration kMinimumTtl = std::chrono::seconds(60);

    QMap<QString, bool> flags;
    VersionGate version;
    QMap<QString, QString> copy;
    ThemeOverride theme;
    NavConfig nav;
    Duration ttl = kDefaultTtl;
    std::optional<QDateTime> fetchedAt;

    static const QStringList &knownFlags();
    // Copy keys and their built-in texts.
    static const QMap<QString, QString> &defaultCopy();

    // Features are on unless the document switches them off.
    Q_INVOKABLE bool flag(const QString &name) const { return flags.value(name, true); }
    Q_INVOKABLE QString text(const QString &key) const;

    // None when the document is of a newer schema than this client understands. Without a fetch
    // time the document counts as fetched now (by the system clock).
    static std::optional<RemoteConfig> fromJson(const QJsonObject &document,
                                                std::optional<QDateTime> fetchedAt = std::nullopt);
    // The form kept in the cache; fetched at is kept beside it.
    QJsonObject toJson() const;

    // A one-line summary for the log.
    QString summary() const;

    friend bool operator==(const RemoteConfig &, const RemoteConfig &) = default;
};

} // namespace wavelorn
