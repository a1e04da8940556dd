#pragma once

#include "cast/sonos_notifier.h"
#include "config/remote_config_notifier.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QVariantList>

namespace wavelorn {

// What screens see of the output choice: the rows of the speaker picker, the output in use,
// and whether casting is offered at all (the "sonosCast" flag).
class SpeakersBridge : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Speakers)
    QML_SINGLETON
    Q_PROPERTY(bool available READ available NOTIFY changed)
    Q_PROPERTY(bool discovering READ discovering NOTIFY changed)
    // Each row: id, name, icon ("this-device" or "speaker"), active.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(QString activeName READ activeName NOTIFY changed)
    Q_PROPERTY(bool onSpeaker READ onSpeaker NOTIFY changed)
    Q_PROPERTY(QString outputIcon READ outputIcon NOTIFY changed)
public:
    SpeakersBridge(SonosNotifier *sonos, RemoteConfigNotifier *config, QObject *parent = nullptr);
    static SpeakersBridge *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);

    bool available() const;
    bool discovering() const { return state().isDiscovering; }
    QVariantList rows() const;
    QString activeName() const { return state().activeTarget.name; }
    bool onSpeaker() const { return state().activeTarget.isSpeaker(); }
    QString outputIcon() const { return onSpeaker() ? QStringLiteral("speaker") : QStringLiteral("this-device"); }

    Q_INVOKABLE void select(const QString &id);
    Q_INVOKABLE void scan();

Q_SIGNALS:
    void changed();

private:
    SonosState state() const { return m_sonos ? m_sonos->state() : SonosState(); }

    QPointer<SonosNotifier> m_sonos;
    QPointer<RemoteConfigNotifier> m_config;
};

} // namespace wavelorn
