/*
 * Turns the alarms into rows for a QML list and passes its on/off switches back to the notifier.
 * The rows are rebuilt whole whenever the list or a snooze changes, so they hold no state of their
 * own. A switch goes through the notifier's save, and the new rows come back through the
 * subscription.
 */
#include "alarms/alarms_screen_model.h"

#include "alarms/alarms_notifier.h"
#include "core/errors.h"

#include <QLocale>
#include <QPointer>

namespace wavelorn {

QString AlarmsScreenModel::timeText(int hour, int minute)
{
    return timeOfDayText(QTime(hour, minute));
}

// Null until the model is bound, which setEnabled checks; update() runs only after binding.
AlarmsNotifier *AlarmsScreenModel::notifier() const
{
    return registry() ? registry()->read(alarmsProvider.notifier()) : nullptr;
}

void AlarmsScreenModel::bind(Registry &registry)
{
    m_subscriptions.push_back(registry.listen(alarmsProvider, [this](const auto &, const auto &) { update(); }));
    // Snooze ends are kept by the scheduler outside AlarmsState, so the subscription above does
    // not report them.
    connect(&notifier()->scheduler(), &AlarmScheduler::snoozesChanged, this, &AlarmsScreenModel::update);
    update();
}

void AlarmsScreenModel::update()
{
    AlarmsNotifier *alarms = notifier();
    QVariantList rows;
    for (const Alarm &a : alarms->state().alarms) {
        QString subtitle = QStringLiteral("%1 \u00b7 %2").arg(daysLabel(a.days), a.station.name);
        // A one-time alarm is off while its snooze runs: the listener still learns it will ring.
        if (const auto until = alarms->scheduler().snoozedUntil(a.id))
            subtitle
                += QStringLiteral(" \u00b7 ") + tr("Snoozed until %1").arg(timeOfDayText(until->toLocalTime().time()));
        rows.append(QVariantMap { { QStringLiteral("id"), a.id },
            { QStringLiteral("time"), timeText(a.hour, a.minute) }, { QStringLiteral("subtitle"), subtitle },
            { QStringLiteral("enabled"), a.enabled }, { QStringLiteral("alarm"), QVariant::fromValue(a) } });
    }
    m_rows = rows;
    m_loaded = alarms->state().loaded;
    m_modeNote = alarms->ringsWhenClosed() ? QString() : tr("Alarms ring while Wavelorn is running");
    Q_EMIT changed();
}

void AlarmsScreenModel::setEnabled(int id, bool enabled)
{
    AlarmsNotifier *alarms = notifier();
    const std::optional<Alarm> alarm = alarms ? alarms->alarm(id) : std::nullopt;
    // Ignores an unknown alarm and a switch already in that position, which saves a needless
    // write.
    if (!alarm || alarm->enabled == enabled)
        return;
    // Everything is passed as a parameter, because a coroutine copies those into its frame, while
    // captures would die with the temporary lambda. The QPointer turns null if the screen closes
    // during the save.
    [](QPointer<AlarmsScreenModel> self, AlarmsNotifier *alarms, Alarm changed) -> QCoro::Task<> {
        try {
            co_await alarms->save(changed);
        } catch (...) {
            const QString message = tr("Save failed: %1").arg(errorText(std::current_exception()));
            if (self) {
                Q_EMIT self->failed(message);
                // The switch shows what is stored again.
                self->update();
            }
        }
    }(this, alarms, alarm->copyWith(enabled));
}

} // namespace wavelorn
