/*
 * Turns the shared recording state and a configuration flag into the values a record button shows.
 * bind() subscribes to both sources; they and a change of station run update(), which recomputes
 * everything from the registry and signals what differs. The ticker holds no time of its own: it
 * only signals that elapsedText() should be read again. toggle() commands the recorder and sets no
 * field here, so its effect comes back through the subscription.
 */
#include "recording/record_button_model.h"

#include "account/account_providers.h"
#include "config/config_providers.h"
#include "core/core_providers.h"
#include "recording/recording_notifier_providers.h"

namespace wavelorn {

namespace {
const QString flagName = QStringLiteral("liveRecording");
}

void RecordButtonModel::bind(Registry &registry)
{
    m_scheduler = registry.read(schedulerProvider);
    m_subscriptions.push_back(
        registry.listen(activeRecordingProvider, [this](const auto &, const auto &) { update(); }));
    m_subscriptions.push_back(
        registry.listen(flagProvider(flagName), [this](const auto &, const auto &) { update(); }));
    update();
}

void RecordButtonModel::setStationuuid(const QString &stationuuid)
{
    if (stationuuid == m_stationuuid)
        return;
    m_stationuuid = stationuuid;
    Q_EMIT stationuuidChanged();
    update();
}

void RecordButtonModel::update()
{
    // A station set before there is a registry is only stored; the update() at the end of bind()
    // catches up.
    if (!registry())
        return;
    const ActiveRecordingState state = registry()->read(activeRecordingProvider);
    const bool available = registry()->read(flagProvider(flagName));
    const bool recording = state.isRecording();
    // Without a station there is nothing to match, even if the capture's own station id were empty
    // too.
    const bool recordingThis = !m_stationuuid.isEmpty() && state.isRecording(m_stationuuid);
    const std::optional<qint64> startedAtMs
        = recordingThis && state.startedAt ? std::optional<qint64>(state.startedAt->toMSecsSinceEpoch()) : std::nullopt;
    // Compared before m_startedAtMs is overwritten below. Also true when the capture ends, so that
    // the text is cleared.
    const bool elapsedMoved = startedAtMs != m_startedAtMs;
    if (available != m_available || recording != m_recording || recordingThis != m_recordingThis) {
        m_available = available;
        m_recording = recording;
        m_recordingThis = recordingThis;
        Q_EMIT changed();
    }
    m_startedAtMs = startedAtMs;
    if (elapsedMoved)
        m_ticker.cancel(); // a new capture ticks on its own seconds
    updateTicker();
    if (elapsedMoved)
        Q_EMIT elapsedTextChanged();
}

void RecordButtonModel::updateTicker()
{
    if (!m_startedAtMs) {
        m_ticker.cancel();
        return;
    }
    // update() also runs for changes such as byte counts, so a ticker already in step is left
    // alone.
    if (m_ticker.isActive())
        return;
    // Ticks on the whole seconds of the capture, so the text turns when its seconds do.
    const qint64 elapsed = std::max<qint64>(0, m_scheduler->clock().nowMs() - *m_startedAtMs);
    // Between 1 and 1000, never 0: 3250 ms elapsed gives 750, exactly 4000 gives 1000.
    const Duration first(1000 - elapsed % 1000);
    m_ticker
        = Timer(m_scheduler.get(),
                m_scheduler->schedule(first, std::chrono::seconds(1), this, [this]() { Q_EMIT elapsedTextChanged(); }));
}

QString RecordButtonModel::elapsedText() const
{
    if (!m_startedAtMs || !m_scheduler)
        return {};
    return formatElapsed(m_scheduler->clock().nowMs() - *m_startedAtMs);
}

QString RecordButtonModel::formatElapsed(qint64 ms)
{
    // A clock set back shows 00:00 rather than a negative time; 65999 ms is 65 seconds, shown as
    // 01:05.
    const qint64 seconds = std::max<qint64>(0, ms) / 1000;
    return QStringLiteral("%1:%2")
        .arg(seconds / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

void RecordButtonModel::toggle(const RadioStation &station)
{
    if (!registry())
        return;
    auto *recorder = registry()->read(activeRecordingProvider.notifier());
    // Stopping comes before the login check, so a listener who has been logged out meanwhile can
    // still stop.
    if (recorder->state().isRecording(station.stationuuid)) {
        recorder->stopRecording();
        return;
    }
    if (!registry()->read(storeProvider.notifier())->isOidcAuthenticated()) {
        Q_EMIT messageRequested(tr("Please log in to record"));
        return;
    }
    recorder->startRecording(station);
}

} // namespace wavelorn
