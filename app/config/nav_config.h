#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QStringList>

#include <optional>

namespace wavelorn {

// One section of the browse screen: a fixed list (top voted, countries, tags) or the stations
// of one tag or country.
struct BrowseSection
{
    Q_GADGET
    Q_PROPERTY(QString kind MEMBER kind CONSTANT)
    Q_PROPERTY(QString title READ titleOrEmpty CONSTANT)
    Q_PROPERTY(QString source READ sourceOrEmpty CONSTANT)
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString label READ label CONSTANT)

public:
    QString kind;
    std::optional<QString> title;
    std::optional<QString> source; // the tag or country code of a "tag" or "country" section

    static const QStringList &kinds();

    // "kind", or "kind:source" when a source is set.
    QString id() const;
    QString label() const;

    // None for a section the client cannot show.
    static std::optional<BrowseSection> fromJson(const QJsonValue &json);
    QJsonObject toJson() const;

    QString titleOrEmpty() const { return title.value_or(QString()); }
    QString sourceOrEmpty() const { return source.value_or(QString()); }

    friend bool operator==(const BrowseSection &, const BrowseSection &) = default;
};

// The order of the drawer entries, the home tabs and the browse sections.
struct NavConfig
{
    Q_GADGET
    Q_PROPERTY(QStringList drawer MEMBER drawer CONSTANT)
    Q_PROPERTY(QStringList homeTabs MEMBER homeTabs CONSTANT)

public:
    QStringList drawer = defaultDrawer();
    QStringList homeTabs = defaultHomeTabs();
    QList<BrowseSection> browseSections = defaultBrowseSections();

    static const QStringList &drawerIds();
    static const QStringList &homeTabIds();
    static QStringList defaultDrawer() { return drawerIds(); }
    static QStringList defaultHomeTabs() { return homeTabIds(); }
    static QList<BrowseSection> defaultBrowseSections();

    bool isDefault() const { return *this == NavConfig(); }

    static NavConfig fromJson(const QJsonValue &json);
    // Only the lists that differ from the default.
    QJsonObject toJson() const;

    friend bool operator==(const NavConfig &, const NavConfig &) = default;
};

} // namespace wavelorn
