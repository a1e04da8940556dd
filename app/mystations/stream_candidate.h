#pragma once

#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>

namespace wavelorn {

// One stream the service found behind a web site or stream address.
struct StreamCandidate
{
    Q_GADGET
    Q_PROPERTY(QString url MEMBER url CONSTANT)
    Q_PROPERTY(QString type MEMBER type CONSTANT)
    Q_PROPERTY(int bitrate MEMBER bitrate CONSTANT)
    Q_PROPERTY(QString codec MEMBER codec CONSTANT)
    // "MP3", its address, and "128kbps" when the bitrate is known: the sheet's three parts.
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString bitrateText READ bitrateText CONSTANT)
public:
    QString url;   // "" when the service gave none
    QString type;  // a codec or playlist kind
    int bitrate = 0;
    QString codec; // "" when unknown

    QString title() const { return type.toUpper(); }
    QString bitrateText() const;

    friend bool operator==(const StreamCandidate &, const StreamCandidate &) = default;
};

// What discovery found: the candidates and the site's name and icon, each "" when not found.
struct StreamDiscoveryResult
{
    QList<StreamCandidate> streams;
    QString name;
    QString favicon;

    // Lenient, as the service's crawler output is: wrong-typed fields read as absent and entries
    // that are no object are skipped. Raises FormatError only when streams is not a list.
    static StreamDiscoveryResult fromJson(const QJsonObject &json);
};

} // namespace wavelorn

Q_DECLARE_METATYPE(wavelorn::StreamCandidate)
