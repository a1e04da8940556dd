#pragma once

#include "catalogue/radio_station.h"
#include "core/qml_registry.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QQmlEngine>

namespace wavelorn {

// The listener's own copy of one station, for the screens that show a station: the detail
// screen prefers it, the now-playing star shows whether there is one. Also removes it, or adds
// a station, reporting the end by signal.
class OwnStation : public RegistryBound
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString stationuuid READ stationuuid WRITE setStationuuid NOTIFY changed)
    // The copy, or null when the listener has none.
    Q_PROPERTY(QVariant copy READ copy NOTIFY changed)
    Q_PROPERTY(bool exists READ exists NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
public:
    explicit OwnStation(QObject *parent = nullptr);

    QString stationuuid() const { return m_stationuuid; }
    void setStationuuid(const QString &id);
    QVariant copy() const;
    bool exists() const { return m_copy.has_value(); }
    bool busy() const { return m_busy; }

    // Deletes the listener's station with this id; removed() or failed("Delete failed: ...").
    Q_INVOKABLE void remove();
    // The star: removes the copy when there is one, else adds the station as it is.
    Q_INVOKABLE void toggle(const QVariant &station);

Q_SIGNALS:
    void changed();
    void busyChanged();
    void removed();
    void added();
    void failed(const QString &message);

protected:
    void bind(Registry &registry) override;

private:
    void refresh();
    void setBusy(bool busy);
    // Waits for a change of the list, then reports its end: done() on success, else failed() with
    // the error in the failure text.
    static QCoro::Task<> finish(QPointer<OwnStation> self, QCoro::Task<> change, void (OwnStation::*done)(),
                                QString failure);

    QString m_stationuuid;
    std::optional<RadioStation> m_copy;
    bool m_busy = false;
    Subscription m_list;
};

} // namespace wavelorn
