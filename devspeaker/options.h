#pragma once

#include <QString>

#include <optional>

namespace wavelorn::devspeaker {

struct Options
{
    QString address;
    QString name = QStringLiteral("Dev Speaker");
    QString uid; // empty: made from the address
    QString sink = QStringLiteral("fakesink sync=true");
    QString logFile;
    int port = 1400;
    int ssdpPort = 1900;
    int volume = 20;
    int reportInterval = 5;
    bool multicast = true;
    bool help = false;
};

// nullopt with a message on bad arguments.
std::optional<Options> parseOptions(const QStringList &arguments, QString &error);
QString usage();
// "RINCON_00DE" + the address in hex + "01400": stable per address, as a speaker's is per device.
QString uidForAddress(const QString &address);

} // namespace wavelorn::devspeaker
