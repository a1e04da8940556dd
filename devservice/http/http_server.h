#pragma once

#include "http/router.h"

#include <httplib.h>

#include <string>
#include <thread>

namespace wavelorn::devservice {

class FaultInjector;

// cpp-httplib on 127.0.0.1 with a thread pool large enough for endless and stalled responses.
// Every request goes through the fault injector, then the router; each gets one log line.
class HttpServer
{
public:
    HttpServer(const Router &router, FaultInjector &faults);
    ~HttpServer();

    // Binds 127.0.0.1:port (0 picks a free one) and starts listening; the bound port, or -1.
    int bind(int port);
    void start();
    void stop();
    int port() const { return m_port; }

private:
    void serve(const httplib::Request &req, httplib::Response &res);
    void logRequest(const httplib::Request &req, const httplib::Response &res) const;

    const Router &m_router;
    FaultInjector &m_faults;
    httplib::Server m_server;
    std::thread m_thread;
    int m_port = -1;
    socket_t m_socket = socket_t(-1);
};

} // namespace wavelorn::devservice
