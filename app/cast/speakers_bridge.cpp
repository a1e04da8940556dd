/*
 * Turns the speaker and remote-config notifiers into rows and flags for QML, and passes picks and
 * scans back to the speaker notifier. A state change in either one emits the same changed signal,
 * so bound properties are read again. Either pointer may be null, which gives default values or a
 * call that does nothing.
 */
#include "cast/speakers_bridge.h"

#include "cast/cast_logging.h"
#include "config/config_providers.h"
#include "core/errors.h"
#include "core/qml_registry.h"

#include <QVariantMap>

namespace wavelorn {

SpeakersBridge::SpeakersBridge(SonosNotifier *sonos, RemoteConfigNotifier *config, QObject *parent)
    : QObject(parent), m_sonos(sonos), m_config(config)
{
    if (m_sonos)
        connect(m_sonos, &SonosNotifier::stateChanged, this, &SpeakersBridge::changed);
    if (m_config)
        connect(m_config, &RemoteConfigNotifier::stateChanged, this, &SpeakersBridge::changed);
}

SpeakersBridge *SpeakersBridge::create(QQmlEngine *, QJSEngine *jsEngine)
{
    SonosNotifier *sonos = nullptr;
    RemoteConfigNotifier *config = nullptr;
    // A failed lookup is logged and does not reach the QML engine. If only the config read throws,
    // sonos is already set: rows still work, but available() stays false.
    try {
        Registry &registry = requireRegistry(jsEngine);
        sonos = registry.read(sonosProvider.notifier());
        config = registry.read(remoteConfigProvider.notifier());
    } catch (...) {
        qCWarning(lcCast).noquote() << "no speakers on screen:" << errorText(std::current_exception());
    }
    return new SpeakersBridge(sonos, config);
}

bool SpeakersBridge::available() const
{
    return m_sonos && m_config && m_config->state().flag(QStringLiteral("sonosCast"));
}

QVariantList SpeakersBridge::rows() const
{
    // One copy serves the whole loop, so each row is compared with the same active target. Without
    // a notifier it is the default state: one row, this device, active.
    const SonosState now = state();
    QVariantList out;
    for (const OutputTarget &target : now.speakers)
        out << QVariantMap{{QStringLiteral("id"), target.id},
                           {QStringLiteral("name"), target.name},
                           {QStringLiteral("icon"), target.isSpeaker() ? QStringLiteral("speaker") : QStringLiteral("this-device")},
                           {QStringLiteral("active"), target == now.activeTarget}};
    return out;
}

void SpeakersBridge::select(const QString &id)
{
    if (m_sonos)
        m_sonos->selectTargetById(id);
}

void SpeakersBridge::scan()
{
    if (m_sonos)
        m_sonos->scanForSpeakers();
}

} // namespace wavelorn
