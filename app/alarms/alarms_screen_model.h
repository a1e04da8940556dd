#pragma once

#include "core/qml_registry.h"

#include <QQmlEngine>
#include <QVariantList>

namespace wavelorn {

class AlarmsNotifier;

// The alarm list's rows and its switches.
class AlarmsScreenModel : public RegistryBound {
    Q_OBJECT
    QML_ELEMENT
    // Each: {id, time, subtitle, enabled, alarm}
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
    // What the listener should know about when alarms can ring; empty when they always can.
    Q_PROPERTY(QString modeNote READ modeNote NOTIFY changed)
public:
    using RegistryBound::RegistryBound;

    QVariantList rows() const { return m_rows; }
    bool loaded() const { return m_loaded; }
    QString modeNote() const { return m_modeNote; }

    // Saves a copy of the alarm switched on or off; a failure comes back through failed().
    Q_INVOKABLE void setEnabled(int id, bool enabled);
    static QString timeText(int hour, int minute);

Q_SIGNALS:
    void changed();
    void failed(const QString &message);

protected:
    void bind(Registry &registry) override;

private:
    void update();
    AlarmsNotifier *notifier() const;

    QVariantList m_rows;
    bool m_loaded = false;
    QString m_modeNote;
    std::vector<Subscription> m_subscriptions;
};

} // namespace wavelorn
