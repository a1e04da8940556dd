#pragma once

#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

namespace wavelorn {

// One station of the catalogue (or of the listener's own stations, which carry a version).
// Fields are named as the service's JSON keys. Texts are never absent: a missing key reads "".
struct RadioStation
{
    Q_GADGET
    Q_PROPERTY(QString stationuuid MEMBER stationuuid CONSTANT)
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(QString url MEMBER url CONSTANT)
    Q_PROPERTY(QString url_resolved MEMBER url_resolved CONSTANT)
    Q_PROPERTY(QString favicon MEMBER favicon CONSTANT)
    Q_PROPERTY(QString homepage MEMBER homepage CONSTANT)
    Q_PROPERTY(QString country MEMBER country CONSTANT)
    Q_PROPERTY(QString countrycode MEMBER countrycode CONSTANT)
    Q_PROPERTY(QString city MEMBER city CONSTANT)
    Q_PROPERTY(QString region MEMBER region CONSTANT)
    Q_PROPERTY(QString iso_3166_2 MEMBER iso_3166_2 CONSTANT)
    Q_PROPERTY(QString tags MEMBER tags CONSTANT)
    Q_PROPERTY(QString codec MEMBER codec CONSTANT)
    Q_PROPERTY(int bitrate MEMBER bitrate CONSTANT)
    Q_PROPERTY(QString description MEMBER description CONSTANT)
    Q_PROPERTY(QString version READ versionText CONSTANT)
    Q_PROPERTY(bool isOwn READ isOwn CONSTANT)
    Q_PROPERTY(QString playUrl READ playUrl CONSTANT)
    Q_PROPERTY(QString placeLabel READ placeLabel CONSTANT)
    Q_PROPERTY(QStringList tagList READ tagList CONSTANT)

public:
    QString stationuuid;
    QString name;
    QString url;
    QString url_resolved;
    QString favicon;
    QString homepage;
    QString country;
    QString countrycode;
    QString city;
    QString region;
    QString iso_3166_2;
    QString tags;
    QString codec;
    int bitrate = 0;
    QString description;
    std::optional<QString> version;

    // Raises FormatError when a field has the wrong JSON type.
    static RadioStation fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    // Lists as QML hands them over and receives them; entries that are no station are skipped.
    static QList<RadioStation> listFromVariants(const QVariantList &list);
    static QVariantList toVariants(const QList<RadioStation> &stations);

    QString playUrl() const { return url_resolved.isEmpty() ? url : url_resolved; }
    QStringList tagList() const;
    // "city, region, country" without empty parts, parts named in omit, or repeats.
    QString placeLabelOmitting(const QStringList &omit) const;
    QString placeLabel() const { return placeLabelOmitting({}); }
    // The listener's own stations are the ones with a version.
    bool isOwn() const { return version.has_value(); }
    QString versionText() const { return version.value_or(QString()); }

    // The fields an edit may change; stationuuid, city, region, iso_3166_2 and version stay.
    struct Changes
    {
        std::optional<QString> name, url, url_resolved, favicon, homepage, country, countrycode, tags, codec;
        std::optional<int> bitrate;
        std::optional<QString> description;
    };
    RadioStation copyWith(const Changes &changes) const;

    // Every field equal; operator== only asks whether it is the same station.
    bool identical(const RadioStation &other) const;
    // Two records are the same station when their ids are equal.
    friend bool operator==(const RadioStation &a, const RadioStation &b) { return a.stationuuid == b.stationuuid; }
};

} // namespace wavelorn

Q_DECLARE_METATYPE(wavelorn::RadioStation)
