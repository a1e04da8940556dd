#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace wavelorn::devservice {

struct Options
{
    int port = 8787;
    // The IPv4 address to listen on; another than loopback lets speakers on the network in.
    std::string listen = "127.0.0.1";
    QString portFile;
    QString dataDir;
    QString configFile;
    QString adminTokenFile;
    bool autoApprove = false;
    std::int64_t accessTokenTtl = 900;
    std::int64_t refreshTokenTtl = 30 * 24 * 3600;
    int titleInterval = 20;
    int hlsSegment = 4;
    int hlsWindow = 600;
    int keepaliveTimeout = 180;
    int hlsMaxSessions = 8;
    std::int64_t maxUploadMiB = 500;
    bool icecast = true;
    std::string clientId = "271828182845904523";
    std::string username = "dev";
    std::vector<std::string> faults;
    std::vector<std::string> podcastAllowHosts;
    std::vector<std::string> admins; // development users holding the administrator role
    bool help = false;
};

// nullopt with a message on bad arguments.
std::optional<Options> parseOptions(int argc, char **argv, std::string &error);
std::string usage();
// Dotted IPv4, as inet_pton reads it ("127.0.0.1", "0.0.0.0"); no names.
bool isIpv4Address(const std::string &text);
bool isLoopbackAddress(const std::string &ipv4);

} // namespace wavelorn::devservice
