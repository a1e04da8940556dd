#pragma once

#include <QList>
#include <QMap>
#include <QString>

namespace koru {

// A resource of a DIDL-Lite object: where the audio is and how it is served.
struct DidlResource
{
    QString uri;
    QString protocolInfo;
};

// A DIDL-Lite item as speakers take it with a URI. Extra fields are reached with operator[];
// only those with a known element ("creator", "write_status") are written.
class DidlObject
{
public:
    explicit DidlObject(QString title, QString itemClass = QStringLiteral("object"));

    QString title;
    QString parentId = QStringLiteral("R:0/0");
    QString itemId = QStringLiteral("R:0/0/0");
    bool restricted = true;
    QString desc = QStringLiteral("SA_RINCON65031_");
    QList<DidlResource> resources;

    const QString &itemClass() const { return m_itemClass; }
    QString &operator[](const QString &field) { return m_extra[field]; }
    QString operator[](const QString &field) const { return m_extra.value(field); }
    const QMap<QString, QString> &extraFields() const { return m_extra; }

private:
    QString m_itemClass;
    QMap<QString, QString> m_extra;
};

class DidlAudioBroadcast : public DidlObject
{
public:
    explicit DidlAudioBroadcast(QString title)
        : DidlObject(std::move(title), QStringLiteral("object.item.audioItem.audioBroadcast"))
    {
    }
};

// The DIDL-Lite document of the objects: no XML declaration, no indentation.
QString toDidlString(const QList<DidlObject> &objects);

} // namespace koru
