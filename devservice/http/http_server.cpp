#include "http/http_server.h"

#include "core/log.h"
#include "faults/fault_injector.h"
#include "http/api_error.h"
#include "http/json_reply.h"

#include <sys/socket.h>

namespace wavelorn::devservice {

namespace {

// Long paths are refused before any pattern matching runs on them.
constexpr std::size_t kMaxPathLength = 2048;
constexpr std::size_t kMaxBodyBytes = 1 << 20;
constexpr int kThreads = 48;
// Room for a burst of connections (players, tests, the app's parallel requests).
constexpr int kListenBacklog = 128;

std::string reasonText(int status)
{
    switch (status) {
    case 400: return "bad request";
    case 401: return "unauthorized";
    case 404: return "not found";
    case 405: return "method not allowed";
    case 413: return "request body too large";
    case 414: return "request target too long";
    case 416: return "range not satisfiable";
    default: return status >= 500 ? "internal error" : "request refused";
    }
}

// Header values go into the log: keep them short and printable.
std::string printable(const std::string &text, std::size_t max = 40)
{
    std::string out;
    for (char c : text.substr(0, max))
        out += (c >= 0x20 && c < 0x7f) ? c : '?';
    return out;
}

} // namespace

HttpServer::HttpServer(const Router &router, FaultInjector &faults) : m_router(router), m_faults(faults)
{
    m_server.new_task_queue = [] { return new httplib::ThreadPool(kThreads); };
    m_server.set_payload_max_length(kMaxBodyBytes);
    m_server.set_tcp_nodelay(true);
    // The library's default shares the port (SO_REUSEPORT): a second service would listen beside
    // this one and the kernel would split connections between them. Reusing a port left in
    // TIME_WAIT is fine; sharing a port in use is not.
    m_server.set_socket_options([this](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
        m_socket = sock;
    });
    m_server.set_keep_alive_max_count(100);
    m_server.set_keep_alive_timeout(2);
    m_server.set_read_timeout(10);
    m_server.set_write_timeout(10);

    m_server.set_pre_routing_handler([this](const httplib::Request &req, httplib::Response &res) {
        if (req.path.size() > kMaxPathLength) {
            sendError(res, 414, "request target too long");
            return httplib::Server::HandlerResponse::Handled;
        }
        // A request without Content-Length or Transfer-Encoding has no body (RFC 9112 §6.3); served
        // here, as the library would otherwise wait for one until its read timeout.
        const bool mayHaveBody = req.method == "POST" || req.method == "PUT" || req.method == "PATCH";
        if (mayHaveBody && !req.has_header("Content-Length") && !req.has_header("Transfer-Encoding")) {
            serve(req, res);
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    auto handler = [this](const httplib::Request &req, httplib::Response &res) { serve(req, res); };
    // One catch-all per method; the router does the real matching on decoded segments.
    m_server.Get(".*", handler);
    m_server.Post(".*", handler);
    m_server.Put(".*", handler);
    m_server.Patch(".*", handler);
    m_server.Delete(".*", handler);
    m_server.Options(".*", handler);

    m_server.set_error_handler([](const httplib::Request &, httplib::Response &res) {
        if (res.body.empty() && !res.has_header("Content-Type"))
            sendError(res, res.status, reasonText(res.status));
    });
    m_server.set_exception_handler([](const httplib::Request &, httplib::Response &res, std::exception_ptr) {
        sendError(res, 500, "internal error");
    });
    m_server.set_logger([this](const httplib::Request &req, const httplib::Response &res) { logRequest(req, res); });
}

HttpServer::~HttpServer()
{
    stop();
}

int HttpServer::bind(int port)
{
    if (port == 0)
        m_port = m_server.bind_to_any_port("127.0.0.1");
    else
        m_port = m_server.bind_to_port("127.0.0.1", port) ? port : -1;
    // The library listens with a backlog of 5; listening again on the bound socket raises it.
    if (m_port > 0 && m_socket != socket_t(-1))
        ::listen(m_socket, kListenBacklog);
    return m_port;
}

void HttpServer::start()
{
    m_thread = std::thread([this] { m_server.listen_after_bind(); });
}

void HttpServer::stop()
{
    if (m_thread.joinable()) {
        m_server.stop();
        m_thread.join();
    }
}

void HttpServer::serve(const httplib::Request &req, httplib::Response &res)
{
    try {
        if (m_faults.apply(req, res))
            return;
        m_router.handle(req, res);
    } catch (const ApiError &error) {
        sendError(res, error.status(), error.what());
        for (const auto &[name, value] : error.headers())
            res.set_header(name, value);
    } catch (const std::exception &error) {
        logLine(std::string("handler failed: ") + error.what());
        sendError(res, 500, "internal error");
    }
}

void HttpServer::logRequest(const httplib::Request &req, const httplib::Response &res) const
{
    // The path only: queries carry codes, tokens and "session" values.
    std::string line = req.method + ' ' + printable(req.path, 200) + ' ' + std::to_string(res.status);
    if (req.has_header("X-App-Version") || req.has_header("X-App-Platform"))
        line += " app=" + printable(req.get_header_value("X-App-Version")) + '/'
            + printable(req.get_header_value("X-App-Platform"));
    logLine(line);
}

} // namespace wavelorn::devservice
