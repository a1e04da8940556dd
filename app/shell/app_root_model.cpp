/*
 * Turns application-wide state into what the root window shows, and keeps that window's geometry
 * in the preferences. bind() subscribes to the providers; their callbacks either request a snack
 * or change a member and emit its signal when the value really differs. One-time notices go
 * through showNotice() and are then cleared at the notifier they came from. The functions outside
 * bind() that need the registry check for it first and do nothing, or return an empty rectangle,
 * without it.
 */
#include "shell/app_root_model.h"

#include "account/auth_providers.h"
#include "alarms/alarms_notifier.h"
#include "account/auth_service.h"
#include "config/config_bridge.h"
#include "config/config_providers.h"
#include "platform/platform_name.h"
#include "core/errors.h"
#include "core/logging.h"
#include "platform/platform_providers.h"
#include "playback/audio_notifier.h"
#include "recording/recording_notifier_providers.h"

#include <QCoro/QCoroTask>
#include <QUrl>

namespace wavelorn {

namespace {
// Used for both reading and writing; under another key, geometry saved earlier is no longer found.
const QString geometryKey = QStringLiteral("window.geometry");
constexpr int nudgeDurationMs = 8000;
}

void AppRootModel::bind(Registry &registry)
{
    // Caught here so that a throw from the player does not keep the subscriptions below from being
    // made.
    try {
        listenToPlayback(registry);
    } catch (...) {
        // A platform without an audio engine has no playback notices to show.
        qCWarning(lcShell).noquote() << QStringLiteral("no playback notices: %1").arg(errorText(std::current_exception()));
    }
    // A capture that ended by itself says so once.
    m_subscriptions.push_back(registry.listenSelect(
        activeRecordingProvider, [](const ActiveRecordingState &s) { return s.notice(); },
        [this](const auto &, const QString &notice) {
            // Clearing the notice below makes the selected text empty, which can call this
            // listener again; the check ends that round.
            if (notice.isEmpty())
                return;
            showNotice(notice);
            this->registry()->read(activeRecordingProvider.notifier())->clearNotice();
        }));
    m_subscriptions.push_back(registry.listen(
        sessionExpiredProvider, [this](const auto &, const bool &expired) { setSessionBanner(expired); }));
    m_subscriptions.push_back(registry.listen(
        updateSeverityProvider, [this](const auto &, const UpdateSeverity &s) { onSeverity(int(s)); }, true));
    // Takes over a session that had already expired before bind(); the listener above handles
    // later changes.
    setSessionBanner(registry.read(sessionExpiredProvider));
    m_subscriptions.push_back(registry.listen(
        ringingAlarmProvider,
        [this](const auto &, const std::optional<Alarm> &alarm) {
            // One alarm replacing another leaves the flag true, so nothing is emitted; only the
            // change between ringing and silent counts.
            if (m_alarmRinging == alarm.has_value())
                return;
            m_alarmRinging = alarm.has_value();
            Q_EMIT alarmRingingChanged();
        },
        true));
}

void AppRootModel::listenToPlayback(Registry &registry)
{
    m_subscriptions.push_back(registry.listenSelect(
        audioPlayerProvider, [](const PlayerState &s) { return s.errorNoticeText(); },
        [this](const auto &, const QString &notice) {
            if (notice.isEmpty())
                return;
            showNotice(notice);
            this->registry()->read(audioPlayerProvider.notifier())->clearErrorNotice();
        }));
    // Selected apart from the error text, so that showing and clearing one notice leaves the other
    // alone.
    m_subscriptions.push_back(registry.listenSelect(
        audioPlayerProvider, [](const PlayerState &s) { return s.takeoverNoticeText(); },
        [this](const auto &, const QString &notice) {
            if (notice.isEmpty())
                return;
            showNotice(notice);
            this->registry()->read(audioPlayerProvider.notifier())->clearTakeoverNotice();
        }));
}

void AppRootModel::showNotice(const QString &text)
{
    Q_EMIT snackRequested(text, 4000, QString(), QUrl());
}

void AppRootModel::setSessionBanner(bool visible)
{
    // Dismissing changes only this member, not the provider. The banner therefore stays away until
    // the provider's listener reports an expired session again.
    if (visible == m_sessionBanner)
        return;
    m_sessionBanner = visible;
    Q_EMIT sessionBannerVisibleChanged();
}

void AppRootModel::signInFromBanner()
{
    // Taken down before the sign-in starts, whatever its outcome.
    setSessionBanner(false);
    if (!registry())
        return;
    // The coroutine can outlast this function, so it captures nothing and holds the service
    // through its own shared pointer parameter until the login has ended.
    auto login = [](std::shared_ptr<AuthService> auth) -> QCoro::Task<> {
        try {
            co_await auth->loginOidc();
        } catch (...) {
            // The banner's sign-in has nowhere to show a failure; the banner returns if needed.
        }
    };
    login(registry()->read(authServiceProvider));
}

void AppRootModel::dismissSessionBanner()
{
    setSessionBanner(false);
}

QString AppRootModel::nudgeText(const QString &gateMessage, const QString &productSite)
{
    // A message from the version gate replaces the whole text, product site included.
    if (!gateMessage.isEmpty())
        return gateMessage;
    return tr("A new version of Wavelorn is available. ") + tr("Download the latest Wavelorn from ") + productSite
           + QStringLiteral(".");
}

void AppRootModel::onSeverity(int severity)
{
    if (UpdateSeverity(severity) != UpdateSeverity::Recommended || !registry())
        return;
    auto *config = registry()->read(remoteConfigProvider.notifier());
    const VersionGate gate = config->state().version;
    // A gate may name no recommended version, so that is checked before it is dereferenced;
    // shouldNudge() then decides for that particular version.
    if (!gate.recommended || !config->shouldNudge(*gate.recommended))
        return;
    const QString text = nudgeText(gate.messageOrEmpty(), ConfigBridge::productSiteUrl());
    // With a store link for the running platform the snack carries an "Update" action and a
    // duration of 0. Without one it has no action and is given 8000 ms.
    const auto store = gate.storeUrlFor(runningPlatformName());
    if (store)
        Q_EMIT snackRequested(text, 0, tr("Update"), QUrl(*store));
    else
        Q_EMIT snackRequested(text, nudgeDurationMs, QString(), QUrl());
}

QRect AppRootModel::savedWindowGeometry() const
{
    if (!registry())
        return {};
    const auto prefs = registry()->read(preferencesProvider);
    const auto value = prefs ? prefs->string(geometryKey) : std::nullopt;
    if (!value)
        return {};
    // The stored form is "x,y,width,height". "40,30,1280,800" gives that rectangle; "40,30,1280"
    // fails on the count, and a part that is not a whole number fails in the loop. Each failure
    // returns a null rectangle, never a half-read one.
    const QStringList parts = value->split(QLatin1Char(','));
    if (parts.size() != 4)
        return {};
    int numbers[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        numbers[i] = parts[i].toInt(&ok);
        if (!ok)
            return {};
    }
    // Only the size has a lower limit: "40,30,90,800" is refused for its width. Negative positions
    // pass, since a screen left of or above the primary one has them.
    if (numbers[2] < 100 || numbers[3] < 100)
        return {};
    return QRect(numbers[0], numbers[1], numbers[2], numbers[3]);
}

void AppRootModel::saveWindowGeometry(const QRect &geometry)
{
    // An invalid rectangle, one without a positive width and height, leaves the last saved
    // geometry in place.
    if (!registry() || !geometry.isValid())
        return;
    if (const auto prefs = registry()->read(preferencesProvider)) {
        // The order has to match what savedWindowGeometry() reads back.
        prefs->setValue(geometryKey, QStringLiteral("%1,%2,%3,%4")
                                         .arg(geometry.x())
                                         .arg(geometry.y())
                                         .arg(geometry.width())
                                         .arg(geometry.height()));
    }
}

} // namespace wavelorn
