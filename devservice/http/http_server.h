#pragma once

#include "http/router.h"

#include <httplib.h>

#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace wavelorn::devservice {

class FaultInjector;

// The body of a request to an upload route, read by its handler as it arrives.
struct UploadBody
{
    using Receiver = std::function<bool(const char *data, std::size_t size)>;

    std::string contentType; // as sent
    // Hands the raw body (a multipart one too) to the receiver piece by piece. False when the
    // receiver stopped (the rest is read and dropped), the body broke off, or it grew past the
    // route's cap (overCap then). At most once.
    std::function<bool(const Receiver &)> read;
    bool overCap = false;
};
using UploadHandler = std::function<void(const httplib::Request &, httplib::Response &, const PathParams &, UploadBody &)>;

// cpp-httplib on 127.0.0.1 with a thread pool large enough for endless and stalled responses.
// Every request goes through the fault injector, then the router; each gets one log line.
// Request bodies are read here, at most 1 MiB, but for upload routes.
class HttpServer
{
public:
    HttpServer(const Router &router, FaultInjector &faults);
    ~HttpServer();

    // A route (pattern as the router's) whose handler reads the body itself, up to maxBodyBytes.
    // A larger declared body is refused (413) before any of it is read, and the connection
    // closes after the answer; so does it for a chunked body once it grows past the cap. A body
    // the handler refuses otherwise is read to its end, and dropped. Add routes before start().
    void addUploadRoute(const std::string &method, const std::string &pattern, std::uint64_t maxBodyBytes,
                        UploadHandler handler);

    // Binds address:port (0 picks a free one) and starts listening; the bound port, or -1.
    int bind(const std::string &address, int port);
    void start();
    void stop();
    int port() const { return m_port; }

private:
    struct UploadRoute
    {
        std::string method;
        std::vector<std::string> segments;
        std::uint64_t maxBodyBytes = 0;
        UploadHandler handler;
    };

    void serve(const httplib::Request &req, httplib::Response &res);
    void respond(httplib::Response &res, const std::function<void()> &handle);
    void serveWithBody(const httplib::Request &req, httplib::Response &res, const httplib::ContentReader &reader);
    void serveUpload(const UploadRoute &route, const PathParams &params, const httplib::Request &req,
                     httplib::Response &res, const httplib::ContentReader &reader);
    bool refuseOversizedUpload(const httplib::Request &req, httplib::Response &res) const;
    const UploadRoute *uploadRouteFor(const httplib::Request &req, PathParams &params) const;
    void logRequest(const httplib::Request &req, const httplib::Response &res) const;

    const Router &m_router;
    FaultInjector &m_faults;
    std::vector<UploadRoute> m_uploads;
    httplib::Server m_server;
    std::thread m_thread;
    int m_port = -1;
    socket_t m_socket = socket_t(-1);
};

} // namespace wavelorn::devservice
