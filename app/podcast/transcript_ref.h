#pragma once

#include <QJsonObject>
#include <QMetaType>
#include <QString>

namespace wavelorn {

// Where an episode's transcript file lies and in which format (a MIME type or a format word).
struct TranscriptRef
{
    Q_GADGET
    Q_PROPERTY(QString url MEMBER url CONSTANT)
    Q_PROPERTY(QString type MEMBER type CONSTANT)
    Q_PROPERTY(QString language MEMBER language CONSTANT)
public:
    QString url;
    QString type;
    QString language;

    // Every key optional; missing, null or of another type reads "".
    static TranscriptRef fromJson(const QJsonObject &json);
    QJsonObject toJson() const;

    friend bool operator==(const TranscriptRef &, const TranscriptRef &) = default;
};

size_t qHash(const TranscriptRef &ref, size_t seed = 0) noexcept;

} // namespace wavelorn

Q_DECLARE_METATYPE(wavelorn::TranscriptRef)
