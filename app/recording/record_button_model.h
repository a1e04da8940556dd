#pragma once

#include "catalogue/radio_station.h"
#include "core/qml_registry.h"
#include "core/scheduler.h"

#include <QQmlEngine>

namespace wavelorn {

// What the record button of a station and the player bar's badge show, and the button's tap:
// stop while this station records, else start when signed in, else ask the listener to log in.
// While this station records, a one-second ticker on the app's scheduler moves the elapsed time.
class RecordButtonModel : public RegistryBound
{
    Q_OBJECT
    QML_ELEMENT
    // The station of the button; "" for the badge, which only asks whether anything records.
    Q_PROPERTY(QString stationuuid READ stationuuid WRITE setStationuuid NOTIFY stationuuidChanged)
    // The remote configuration's "liveRecording" flag.
    Q_PROPERTY(bool available READ available NOTIFY changed)
    Q_PROPERTY(bool recording READ recording NOTIFY changed)
    Q_PROPERTY(bool recordingThis READ recordingThis NOTIFY changed)
    // "mm:ss" since this station's capture started; "" while it does not record.
    Q_PROPERTY(QString elapsedText READ elapsedText NOTIFY elapsedTextChanged)
public:
    using RegistryBound::RegistryBound;

    const QString &stationuuid() const { return m_stationuuid; }
    void setStationuuid(const QString &stationuuid);
    bool available() const { return m_available; }
    bool recording() const { return m_recording; }
    bool recordingThis() const { return m_recordingThis; }
    QString elapsedText() const;

    Q_INVOKABLE void toggle(const wavelorn::RadioStation &station);

    // Minutes are not wrapped into hours: 125:07.
    static QString formatElapsed(qint64 ms);

Q_SIGNALS:
    void stationuuidChanged();
    void changed();
    void elapsedTextChanged();
    // A short message for the listener ("Please log in to record").
    void messageRequested(const QString &text);

protected:
    void bind(Registry &registry) override;

private:
    void update();
    void updateTicker();

    QString m_stationuuid;
    bool m_available = false;
    bool m_recording = false;
    bool m_recordingThis = false;
    std::optional<qint64> m_startedAtMs;
    std::shared_ptr<Scheduler> m_scheduler;
    Timer m_ticker;
    std::vector<Subscription> m_subscriptions;
};

} // namespace wavelorn
