#pragma once

#include "platform/alarm_services.h"
#include "platform/audio_engine.h"
#include "platform/clipboard.h"
#include "platform/crash_reporter.h"
#include "platform/media_session.h"
#include "platform/preferences.h"
#include "platform/secure_storage.h"

#include <QUrl>

#include <functional>
#include <memory>

namespace wavelorn {

class Scheduler;

struct PackageInfo
{
    QString appName;
    QString version;
    QString buildNumber; // the commit the binary was built from
    QString buildDate;
};

class UrlLauncher
{
public:
    virtual ~UrlLauncher() = default;
    // Opens the URL in the system browser; false when nothing could open it.
    virtual bool open(const QUrl &url) = 0;
};

// The operating system's side of the app: registered by the host before the entry runs and
// handed to it as platformProvider's value. A service this platform has none of stays empty.
struct PlatformServices
{
    std::shared_ptr<Preferences> preferences;
    std::shared_ptr<SecureStorage> secureStorage;
    std::shared_ptr<UrlLauncher> urlLauncher;
    std::shared_ptr<CrashReporter> crashReporter;
    std::shared_ptr<Clipboard> clipboard;
    std::function<QString()> localTimeZoneName;
    std::function<std::unique_ptr<AudioEngine>(Scheduler &)> createAudioEngine;
    // Null when the desktop has no media session (no session bus).
    std::function<std::unique_ptr<MediaSession>()> createMediaSession;
    PackageInfo packageInfo;
    // Null when the desktop keeps no timers for a closed app (no systemd user manager): alarms
    // then ring only while the app runs.
    std::function<std::unique_ptr<AlarmTimers>()> createAlarmTimers;
    std::shared_ptr<AlarmPort> alarmPort;
    std::shared_ptr<AlarmNotifications> alarmNotifications;
};

} // namespace wavelorn
