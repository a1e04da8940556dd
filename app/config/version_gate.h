#pragma once

#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QString>

#include <optional>

namespace wavelorn {

enum class UpdateSeverity { None, Recommended, Required };

// "1", "1.2", ... up to four groups of digits; anything else is not a version.
bool isVersionText(const QString &text);
// Compares group by group as integers of any length (a missing group or one that is not a
// number counts as 0): negative, zero or positive like strcmp. 1.2 == 1.2.0, 1.10 > 1.9.
int compareVersions(const QString &a, const QString &b);

// The versions below which the service nudges or forces an update.
struct VersionGate
{
    Q_GADGET
    Q_PROPERTY(QString minimum READ minimumOrEmpty CONSTANT)
    Q_PROPERTY(QString recommended READ recommendedOrEmpty CONSTANT)
    Q_PROPERTY(QString message READ messageOrEmpty CONSTANT)

public:
    std::optional<QString> minimum;
    std::optional<QString> recommended;
    std::optional<QString> message;
    QMap<QString, QString> storeUrl; // platform name -> link

    // The document's link for the platform, else the built-in one, else none.
    std::optional<QString> storeUrlFor(const QString &platform) const;
    // The link compiled in for a platform (the product's download page for desktops).
    static std::optional<QString> builtInStoreUrl(const QString &platform);

    bool isEmpty() const { return !minimum && !recommended && !message && storeUrl.isEmpty(); }

    static VersionGate fromJson(const QJsonValue &json);
    QJsonObject toJson() const;

    QString minimumOrEmpty() const { return minimum.value_or(QString()); }
    QString recommendedOrEmpty() const { return recommended.value_or(QString()); }
    QString messageOrEmpty() const { return message.value_or(QString()); }

    friend bool operator==(const VersionGate &, const VersionGate &) = default;
};

UpdateSeverity updateSeverity(const VersionGate &gate, const QString &appVersion);

} // namespace wavelorn
