/*
 * Turns the command line into an Options value, starting from the defaults in the struct and
 * overwriting what the arguments name. Options that take a value sit in a table from name to
 * setter, and each setter both stores the value and says whether it is acceptable. The parse loop
 * splits "--name=value", handles the plain flags itself and looks the rest up in the table. It
 * stops at the first bad argument with a message in error and no Options, so a caller never sees
 * half-parsed settings.
 */
#include "options.h"

#include <arpa/inet.h>

#include <functional>
#include <map>
#include <type_traits>

namespace wavelorn::devservice {

namespace {

// Accepts a whole decimal number within min and max, both included, and writes out only on
// success. std::stoll throws when the text has no number or one too large for long long, so an
// empty value ends in the catch as a plain false.
bool toNumber(const std::string &text, std::int64_t min, std::int64_t max, std::int64_t &out)
{
    try {
        std::size_t used = 0;
        const long long value = std::stoll(text, &used);
        // stoll stops quietly at the first character it cannot use: "80x" gives 80 with used at 2,
        // and comparing that with the length of 3 rejects it.
        if (used != text.size() || value < min || value > max)
            return false;
        out = value;
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

} // namespace

bool isIpv4Address(const std::string &text)
{
    in_addr parsed{};
    // inet_pton returns 1 only for a complete dotted address; malformed text gives 0.
    return inet_pton(AF_INET, text.c_str(), &parsed) == 1;
}

// Compares the prefix only, so the text must already have passed isIpv4Address. The whole
// 127.x.x.x range counts, not just 127.0.0.1.
bool isLoopbackAddress(const std::string &ipv4)
{
    return ipv4.rfind("127.", 0) == 0;
}

// The defaults and ranges in this text are written by hand. A changed default in Options or a new
// entry in parseOptions has to be repeated here.
std::string usage()
{
    return "Usage: wavelorn-devservice [options]\n"
           "The local backend of Wavelorn: station catalogue, client configuration, a development\n"
           "identity provider, and demo streams on a private Icecast. Listens on 127.0.0.1 unless told.\n\n"
           "  --port N               port to listen on (default 8787; 0 picks a free one)\n"
           "  --listen ADDRESS       the IPv4 address to listen on (default 127.0.0.1); another one, or\n"
           "                         0.0.0.0 for all, lets speakers on the network fetch what the app casts.\n"
           "                         This service has no real security: only on a network you trust\n"
           "  --port-file PATH       write the bound port there once listening\n"
           "  --data-dir DIR         where the database lives (default $XDG_DATA_HOME/wavelorn-devservice)\n"
           "  --config FILE          the client configuration document (default devservice/data/config.json)\n"
           "  --auto-approve         sign the development user in without showing the sign-in page\n"
           "  --access-token-ttl S   access token lifetime in seconds (default 900)\n"
           "  --refresh-token-ttl S  refresh token lifetime in seconds (default 2592000)\n"
           "  --title-interval S     seconds between stream title announcements (default 20)\n"
           "  --hls-segment S        HLS segment length in seconds (default 4)\n"
           "  --hls-window S         how far back HLS playlists reach, in seconds (default 600)\n"
           "  --keepalive-timeout S  HLS and relay sessions without a keepalive for this long end (default 180)\n"
           "  --hls-max-sessions N   HLS packaging sessions at once (default 8)\n"
           "  --max-upload-mb N      largest recording upload in MiB (default 500)\n"
           "  --no-icecast           catalogue and identity only: no Icecast, no demo streams\n"
           "  --client-id ID         the public client id the identity provider accepts\n"
           "  --user NAME            the development user's name (default dev)\n"
           "  --admin USER           USER holds the administrator role of the catalogue administration\n"
           "                         (repeatable; nobody does otherwise)\n"
           "  --admin-token-file P   where to write this run's admin token (default: the run folder)\n"
           "  --fault PATH=MODE      make a route fail: MODE is a status (500), delay[:ms], stall[:ms] or drop;\n"
           "                         PATH may end with * (repeatable)\n"
           "  --podcast-allow-host HOST[:PORT]\n"
           "                         also fetch podcast feeds and transcripts from this host (any port, or\n"
           "                         that one); only this service's own are fetched otherwise (repeatable)\n"
           "  --help                 show this text\n";
}

std::optional<Options> parseOptions(int argc, char **argv, std::string &error)
{
    Options o;
    // Scratch space shared by the numeric setters. They hold references to it and to o, so the
    // table must not outlive this call.
    std::int64_t number = 0;
    // Builds a setter for one numeric field. The range is also what keeps the cast below from
    // losing digits, so max must fit the field's type: 65535 for an int port, for example.
    auto numberInto = [&](auto &target, std::int64_t min, std::int64_t max) {
        return [&target, &number, min, max](const std::string &v) {
            if (!toNumber(v, min, max, number))
                return false;
            // decltype(target) is a reference type here; stripping the reference gives the field's
            // own type to convert to.
            target = std::remove_reference_t<decltype(target)>(number);
            return true;
        };
    };
    // Stores first and judges afterwards, as several setters below do. That does no harm, because
    // a refusal makes parseOptions return nullopt and o is dropped.
    auto text = [](QString &target) {
        return [&target](const std::string &v) {
            target = QString::fromStdString(v);
            return !v.empty();
        };
    };
    // Setters that assign let the last occurrence of a repeated option win; those that push_back
    // collect every occurrence.
    const std::map<std::string, std::function<bool(const std::string &)>> withValue{
        {"--port", numberInto(o.port, 0, 65535)},
        {"--port-file", text(o.portFile)},
        {"--listen", [&o](const std::string &v) {
             o.listen = v;
             return isIpv4Address(v);
         }},
        {"--data-dir", text(o.dataDir)},
        {"--config", text(o.configFile)},
        {"--admin-token-file", text(o.adminTokenFile)},
        {"--access-token-ttl", numberInto(o.accessTokenTtl, 1, 10LL * 365 * 24 * 3600)},
        {"--refresh-token-ttl", numberInto(o.refreshTokenTtl, 1, 10LL * 365 * 24 * 3600)},
        {"--title-interval", numberInto(o.titleInterval, 1, 3600)},
        {"--hls-segment", numberInto(o.hlsSegment, 1, 60)},
        {"--hls-window", numberInto(o.hlsWindow, 2, 24 * 3600)},
        {"--keepalive-timeout", numberInto(o.keepaliveTimeout, 1, 24 * 3600)},
        {"--hls-max-sessions", numberInto(o.hlsMaxSessions, 1, 64)},
        {"--max-upload-mb", numberInto(o.maxUploadMiB, 1, 1024 * 1024)},
        {"--client-id", [&o](const std::string &v) { o.clientId = v; return !v.empty(); }},
        {"--user", [&o](const std::string &v) { o.username = v; return !v.empty() && v.size() <= 64; }},
        {"--admin", [&o](const std::string &v) {
             o.admins.push_back(v);
             // The length is counted in bytes, so a name with non-ASCII letters reaches 64 sooner.
             // The same limit holds for --user.
             return !v.empty() && v.size() <= 64;
         }},
        {"--fault", [&o](const std::string &v) { o.faults.push_back(v); return true; }},
        {"--podcast-allow-host", [&o](const std::string &v) {
             o.podcastAllowHosts.push_back(v);
             // A host and port only, never a whole address.
             return !v.empty() && v.find_first_of("/@?# ") == std::string::npos;
         }},
    };
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string value;
        bool hasValue = false;
        // Splits at the first "=" only, so that a value may contain one: "--fault=/api/x=500"
        // becomes the name --fault and the value "/api/x=500".
        if (const std::size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            hasValue = true;
        }
        if (arg == "--help" || arg == "-h") {
            // Parsing goes on after this, so a bad option later on the line still gives an error
            // instead of the help text.
            o.help = true;
        } else if (arg == "--auto-approve") {
            o.autoApprove = true;
        } else if (arg == "--no-icecast") {
            o.icecast = false;
        } else if (const auto it = withValue.find(arg); it != withValue.end()) {
            // hasValue rather than an empty value decides whether to look further: "--port="
            // carries an empty value, which the setter refuses, and does not swallow the next
            // argument.
            if (!hasValue) {
                if (i + 1 >= argc) {
                    error = arg + " needs a value";
                    return std::nullopt;
                }
                // Takes the next argument whatever it looks like and moves i past it, so the loop
                // does not read it as an option. "--port --help" therefore fails with a bad value.
                value = argv[++i];
            }
            if (!it->second(value)) {
                error = "bad value for " + arg + ": " + value;
                return std::nullopt;
            }
        } else {
            error = "unknown option " + arg;
            return std::nullopt;
        }
    }
    return o;
}

} // namespace wavelorn::devservice
