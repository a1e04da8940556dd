#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace wavelorn {

struct CommandLine
{
    QString serviceBaseUrl;
    QString identityBaseUrl;
    // --speakers: networks probed for speakers besides this computer's (development speakers on
    // 127.0.0.x).
    QStringList speakerNetworks;
    // --alarm-fired: the desktop's timer of this alarm (or its snooze) is due.
    std::optional<int> alarmFired;
    // Set when the program should print this and exit without starting the app.
    std::optional<QString> output;
    int exitCode = 0;
};

QString versionLine();
CommandLine parseCommandLine(const QStringList &arguments);

} // namespace wavelorn
