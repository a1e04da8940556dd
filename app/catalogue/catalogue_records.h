#pragma once

#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>

namespace wavelorn {

// The small records of the catalogue. Every count is read leniently (see json::lenientCount).

struct RadioCountry
{
    Q_GADGET
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(QString countrycode MEMBER countrycode CONSTANT)
    Q_PROPERTY(int stationcount MEMBER stationcount CONSTANT)

public:
    QString name;
    QString countrycode; // upper case
    int stationcount = 0;

    static RadioCountry fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    friend bool operator==(const RadioCountry &, const RadioCountry &) = default;
};

struct RadioTag
{
    Q_GADGET
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(int stationcount MEMBER stationcount CONSTANT)

public:
    QString name;
    int stationcount = 0;

    static RadioTag fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    friend bool operator==(const RadioTag &, const RadioTag &) = default;
};

// One child of a place node: a region when it has a code, else a city.
struct PlaceChild
{
    Q_GADGET
    Q_PROPERTY(QString code READ codeText CONSTANT)
    Q_PROPERTY(QString city READ cityText CONSTANT)
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(QString type READ typeText CONSTANT)
    Q_PROPERTY(int stationcount MEMBER stationcount CONSTANT)
    Q_PROPERTY(bool isRegion READ isRegion CONSTANT)
    Q_PROPERTY(QString key READ key CONSTANT)

public:
    std::optional<QString> code; // ISO 3166-2 code of a region
    std::optional<QString> city; // the service's key of a city
    QString name;
    std::optional<QString> type; // "State", "Province", ...
    int stationcount = 0;

    static PlaceChild fromJson(const QJsonObject &json);
    QJsonObject toJson() const;

    bool isRegion() const { return code.has_value(); }
    // Tells the children of one level apart: the code, else the city, else the name.
    QString key() const { return code ? *code : city ? *city : name; }
    QString codeText() const { return code.value_or(QString()); }
    QString cityText() const { return city.value_or(QString()); }
    QString typeText() const { return type.value_or(QString()); }
    friend bool operator==(const PlaceChild &, const PlaceChild &) = default;
};

// The content of a country or region: its children and the stations that belong to none of them.
struct PlaceNode
{
    Q_GADGET
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(int stationcount MEMBER stationcount CONSTANT)
    Q_PROPERTY(int other MEMBER other CONSTANT)

public:
    QString name;
    int stationcount = 0;
    QList<PlaceChild> children;
    int other = 0;

    // The reply's countrycode and code are not kept.
    static PlaceNode fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    friend bool operator==(const PlaceNode &, const PlaceNode &) = default;
};

} // namespace wavelorn

Q_DECLARE_METATYPE(wavelorn::RadioCountry)
Q_DECLARE_METATYPE(wavelorn::RadioTag)
Q_DECLARE_METATYPE(wavelorn::PlaceChild)
Q_DECLARE_METATYPE(wavelorn::PlaceNode)
