#pragma once

#include "core/qml_registry.h"
#include "core/scheduler.h"

#include <QPointer>
#include <QQmlEngine>

namespace wavelorn {

class AudioNotifier;

// The sleep timer's chip, button and sheet: what they show (redrawn every second while one of
// them is shown and a timer runs) and what their rows do.
class SleepTimerModel : public RegistryBound
{
    Q_OBJECT
    QML_ELEMENT
    // Set while the chip, button or sheet is shown: the remaining time then counts down.
    Q_PROPERTY(bool ticking MEMBER m_ticking WRITE setTicking NOTIFY tickingChanged)
    Q_PROPERTY(bool active READ active NOTIFY changed)
    Q_PROPERTY(bool timerRunning READ timerRunning NOTIFY changed)
    Q_PROPERTY(bool atEndOfEpisode READ atEndOfEpisode NOTIFY changed)
    Q_PROPERTY(bool episodeLoaded READ episodeLoaded NOTIFY changed)
    // The remaining time ("12m"), "ep" for the end of the episode, "" when nothing is set.
    Q_PROPERTY(QString remainingText READ remainingText NOTIFY changed)
    Q_PROPERTY(QString heading READ heading NOTIFY changed)
    Q_PROPERTY(QList<int> choices READ choices CONSTANT)
public:
    explicit SleepTimerModel(QObject *parent = nullptr);
    ~SleepTimerModel() override;

    void setTicking(bool ticking);
    bool active() const { return timerRunning() || atEndOfEpisode(); }
    bool timerRunning() const;
    bool atEndOfEpisode() const;
    bool episodeLoaded() const;
    QString remainingText() const;
    QString heading() const;
    static QList<int> choices() { return {15, 30, 45, 60}; }

    Q_INVOKABLE static QString choiceLabel(int minutes);
    Q_INVOKABLE void choose(int minutes);
    Q_INVOKABLE void extend();
    Q_INVOKABLE void cancel();
    Q_INVOKABLE void endOfEpisode();

Q_SIGNALS:
    void changed();
    void tickingChanged();

protected:
    void bind(Registry &registry) override;

private:
    void updateTicker();

    QPointer<AudioNotifier> m_player;
    Scheduler *m_scheduler = nullptr;
    bool m_ticking = false;
    Timer m_ticker;
};

} // namespace wavelorn
