/*
 * Holds the table of platform services and walks it once per call to fill a PlatformServices. Each
 * row either installs something into that struct or states why nothing is installed. Some rows
 * create their object during registration, others only store a function that creates it later, so
 * the scheduler passed in has to outlive the services.
 */
#include "platform_registration.h"

#include "alarms/dbus_alarm_port.h"
#include "alarms/desktop_alarm_notifications.h"
#include "alarms/systemd_alarm_timers.h"
#include "core/logging.h"
#include "gst/gst_audio_engine.h"
#include "mpris/mpris_media_session.h"
#include "services/desktop_services.h"
#include "services/file_crash_reporter.h"
#include "services/gui_clipboard.h"
#include "services/keychain_secure_storage.h"
#include "services/settings_preferences.h"

namespace wavelorn {

// The table is built on the first call and shared by reference from then on.
const QList<PlatformRegistration> &platformRegistrations()
{
    // Rows run in list order; the leading number is only logged, so moving a row means renumbering
    // it too. A row sets either the install function or the reason and leaves the other null. The
    // install lambdas capture nothing, which is what lets them convert to plain function pointers.
    static const QList<PlatformRegistration> table{
        {1, "background audio / media session",
         [](PlatformServices &s, Scheduler &) {
             // Only a factory is stored, so the bus is not touched until someone calls it. The
             // return type is spelled out to turn the MPRIS pointer, null included, into the
             // interface's type.
             s.createMediaSession = []() -> std::unique_ptr<MediaSession> { return MprisMediaSession::create(); };
         },
         nullptr},
        {2, "audio session configuration", nullptr,
         "PipeWire and PulseAudio route each app's streams without an audio session category"},
        {3, "network connectivity", nullptr, "nothing in the app reads connectivity; requests fail and say so"},
        {4, "file picker", nullptr, "screens use Qt Quick Dialogs' FileDialog directly"},
        {5, "OAuth / OpenID Connect authorisation", nullptr,
         "sign-in runs its own loopback listener and opens the system browser through the URL launcher"},
        {6, "local notifications and background alarms",
         [](PlatformServices &s, Scheduler &scheduler) {
             // Unlike the timers below, the notifications and the port are created right here,
             // during registration.
             s.alarmNotifications = DesktopAlarmNotifications::create();
             s.alarmPort = DbusAlarmPort::create();
             // The scheduler is captured by reference and used on each later call, so it must
             // still be alive then.
             s.createAlarmTimers = [&scheduler]() {
                 return SystemdAlarmTimers::create(QDBusConnection::sessionBus(), scheduler);
             };
         },
         nullptr},
        {7, "secure storage (keychain)",
         [](PlatformServices &s, Scheduler &scheduler) {
             // The storage also keeps a reference to the scheduler for its whole life.
             s.secureStorage = std::make_shared<KeychainSecureStorage>(scheduler, QStringLiteral("Wavelorn"));
         },
         nullptr},
        {8, "local time-zone name", [](PlatformServices &s, Scheduler &) { s.localTimeZoneName = systemTimeZoneName; },
         nullptr},
        {9, "audio playback engine",
         [](PlatformServices &s, Scheduler &) { s.createAudioEngine = createGstAudioEngine; }, nullptr},
        {10, "network information (Wi-Fi / local address)", nullptr,
         "speaker discovery reads QNetworkInterface directly"},
        {11, "package information", [](PlatformServices &s, Scheduler &) { s.packageInfo = buildPackageInfo(); },
         nullptr},
        {12, "microphone recorder", nullptr, "the GStreamer microphone recorder arrives with microphone recordings"},
        {13, "crash reporter",
         [](PlatformServices &s, Scheduler &) { s.crashReporter = std::make_shared<FileCrashReporter>(); }, nullptr},
        {14, "share sheet", nullptr, "Linux desktops have no share sheet; links go to the clipboard"},
        {15, "preferences store",
         [](PlatformServices &s, Scheduler &) { s.preferences = std::make_shared<SettingsPreferences>(); }, nullptr},
        {16, "SQLite database", nullptr, "nothing on this client keeps its data in SQLite"},
        {17, "URL launcher (system browser)",
         [](PlatformServices &s, Scheduler &) { s.urlLauncher = std::make_shared<DesktopUrlLauncher>(); }, nullptr},
        {18, "clipboard", [](PlatformServices &s, Scheduler &) { s.clipboard = std::make_shared<GuiClipboard>(); },
         nullptr},
    };
    return table;
}

void registerPlatformServices(PlatformServices &services, Scheduler &scheduler)
{
    // A row without an install function leaves its field in services as it was, so callers must
    // cope with whatever the struct starts with there. The debug log then shows one line per row
    // either way.
    for (const auto &row : platformRegistrations()) {
        if (row.install) {
            row.install(services, scheduler);
            qCDebug(lcPlatform) << row.order << row.service << "registered";
        } else {
            qCDebug(lcPlatform) << row.order << row.service << "none here:" << row.noneBecause;
        }
    }
}

bool handOffFiredAlarm(int id)
{
    // Goes straight to a static function and needs neither the table nor a filled
    // PlatformServices.
    return DbusAlarmPort::handOff(id);
}

} // namespace wavelorn
