// The native host: owns the process, the application object and the main window; registers the
// platform services in their fixed order and hands over to the application module's entry.
#include "cast/speaker_search.h"
#include "core/app_identity.h"
#include "core/core_providers.h"
#include "core/scheduler.h"
#include "core/timing_trace.h"
#include "platform/platform_providers.h"
#include "platform/platform_services.h"
#include "platform_registration.h"
#include "services/scene_graph_backend.h"
#include "shell/app_entry.h"
#include "shell/command_line.h"

#include <QGuiApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    wavelorn::traceTiming("main");
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // Answered before any window exists, so it works without a display.
    const wavelorn::CommandLine commandLine = wavelorn::parseCommandLine(arguments);
    if (commandLine.output) {
        std::fputs(commandLine.output->toUtf8().constData(), commandLine.exitCode ? stderr : stdout);
        return commandLine.exitCode;
    }

    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Wavelorn"));
    QGuiApplication::setOrganizationName(QStringLiteral("Wavelorn"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Wavelorn"));
    // The window's application id: docks find the desktop entry and icon by it.
    QGuiApplication::setDesktopFileName(QString::fromLatin1(wavelorn::appId));
    QGuiApplication::setQuitOnLastWindowClosed(true);
    wavelorn::chooseSceneGraphBackend();

    // A due alarm goes to the app that runs already; without one, this run rings it.
    if (commandLine.alarmFired && wavelorn::handOffFiredAlarm(*commandLine.alarmFired))
        return 0;

    // One scheduler for the whole run, shared by the platform services and the app; declared
    // first, it outlives everything that uses it.
    const auto scheduler = std::make_shared<wavelorn::QtScheduler>();
    auto platform = std::make_shared<wavelorn::PlatformServices>();
    wavelorn::registerPlatformServices(*platform, *scheduler);
    if (commandLine.alarmFired && platform->alarmPort)
        platform->alarmPort->deliver(*commandLine.alarmFired);
    return wavelorn::runEntry({
        wavelorn::platformProvider.overrideWithValue(std::shared_ptr<const wavelorn::PlatformServices>(platform)),
        wavelorn::schedulerProvider.overrideWithValue(std::shared_ptr<wavelorn::Scheduler>(scheduler)),
        wavelorn::serviceBaseUrlProvider.overrideWithValue(wavelorn::serviceBaseUrlFrom(commandLine.serviceBaseUrl)),
        wavelorn::identityBaseUrlProvider.overrideWithValue(wavelorn::serviceBaseUrlFrom(commandLine.identityBaseUrl)),
        wavelorn::speakerSearchProvider.overrideWithValue(wavelorn::speakerSearchFor(commandLine.speakerNetworks)),
    });
}
