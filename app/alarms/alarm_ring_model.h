#pragma once

#include "core/qml_registry.h"
#include "core/scheduler.h"

#include <QQmlEngine>
#include <QVariant>

namespace wavelorn {

// The ring screen's ringing alarm, a clock that moves every 20 seconds, Snooze and Dismiss.
class AlarmRingModel : public RegistryBound {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString clockText READ clockText NOTIFY clockChanged)
    Q_PROPERTY(QString stationName READ stationName NOTIFY alarmChanged)
    Q_PROPERTY(QString stationFavicon READ stationFavicon NOTIFY alarmChanged)
    Q_PROPERTY(QString snoozeText READ snoozeText NOTIFY alarmChanged)
    // Said while the backup tone plays in place of the station; empty otherwise.
    Q_PROPERTY(QString toneNote READ toneNote NOTIFY toneChanged)
public:
    static constexpr Duration clockRefresh = 20s;

    using RegistryBound::RegistryBound;

    QString clockText() const { return m_clockText; }
    QString stationName() const { return m_stationName; }
    QString stationFavicon() const { return m_favicon; }
    QString snoozeText() const { return m_snoozeText; }
    QString toneNote() const { return m_toneNote; }

    Q_INVOKABLE void snooze();
    Q_INVOKABLE void dismiss();

Q_SIGNALS:
    void clockChanged();
    void alarmChanged();
    void toneChanged();

protected:
    void bind(Registry &registry) override;

private:
    void tick();
    void update();
    void updateTone();

    QString m_clockText;
    QString m_stationName;
    QString m_favicon;
    QString m_snoozeText;
    QString m_toneNote;
    Timer m_clock;
    std::vector<Subscription> m_subscriptions;
};

} // namespace wavelorn
