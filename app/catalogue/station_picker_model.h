#pragma once

#include "catalogue/station_array_model.h"
#include "core/qml_registry.h"

#include <QQmlEngine>

namespace wavelorn {

// The two sections of the station picker: the listener's own stations, then the top voted ones
// that are not among them.
class StationPickerModel : public RegistryBound
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(wavelorn::StationArrayModel *own READ own CONSTANT)
    Q_PROPERTY(wavelorn::StationArrayModel *topVoted READ topVoted CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    // Neither section has a station (and nothing is loading).
    Q_PROPERTY(bool empty READ empty NOTIFY changed)
public:
    explicit StationPickerModel(QObject *parent = nullptr);

    StationArrayModel *own() const { return m_own; }
    StationArrayModel *topVoted() const { return m_top; }
    bool loading() const { return m_loading; }
    bool empty() const { return !m_loading && m_own->count() == 0 && m_top->count() == 0; }

    // The top voted stations without the listener's own (by stationuuid).
    static QList<RadioStation> withoutOwn(const QList<RadioStation> &topVoted, const QList<RadioStation> &own);

Q_SIGNALS:
    void changed();

protected:
    void bind(Registry &registry) override;

private:
    void update();

    StationArrayModel *m_own;
    StationArrayModel *m_top;
    QList<RadioStation> m_topVoted;
    bool m_loading = true;
    Subscription m_subscription;
    Subscription m_ownSubscription;
};

} // namespace wavelorn
