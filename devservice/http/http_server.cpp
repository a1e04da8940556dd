#include "http/http_server.h"

#include "core/log.h"
#include "faults/fault_injector.h"
#include "http/api_error.h"
#include "http/json_reply.h"

#include <charconv>
#include <limits>
#include <memory>
#include <optional>

#include <sys/socket.h>

namespace wavelorn::devservice {

namespace {

// Long paths are refused before any pattern matching runs on them.
constexpr std::size_t kMaxPathLength = 2048;
constexpr std::size_t kMaxBodyBytes = 1 << 20;
// What the library itself let through in form bodies.
constexpr std::size_t kMaxFormBytes = 8192;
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

// A declared Content-Length: nullopt without one, UINT64_MAX when it is no number.
std::optional<std::uint64_t> declaredLength(const httplib::Request &req)
{
    if (!req.has_header("Content-Length"))
        return std::nullopt;
    const std::string text = req.get_header_value("Content-Length");
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        return std::numeric_limits<std::uint64_t>::max();
    return value;
}

// The library parses a multipart body itself when asked to read one, and its parser drops a part
// whose boundary straddles two reads; it has no raw reading of such a body. While it reads, it
// is shown no Content-Type. (The request is the library's own, mutable object.)
bool readRaw(const httplib::Request &req, const httplib::ContentReader &reader, const httplib::ContentReceiver &receiver)
{
    httplib::Headers &headers = const_cast<httplib::Request &>(req).headers;
    std::vector<httplib::Headers::node_type> hidden;
    for (auto it = headers.find("Content-Type"); it != headers.end(); it = headers.find("Content-Type"))
        hidden.push_back(headers.extract(it));
    struct Restore
    {
        httplib::Headers &headers;
        std::vector<httplib::Headers::node_type> &hidden;
        ~Restore()
        {
            for (auto &node : hidden)
                headers.insert(std::move(node));
        }
    } restore{headers, hidden};
    return reader(receiver);
}

// The library keeps a connection open after an answer it wrote in full, even with the rest of
// a request body unread (which it would then take for the next request). A content provider
// that fails after writing everything makes it close the connection instead.
void closeAfterReply(httplib::Response &res)
{
    if (!res.has_header("Connection"))
        res.set_header("Connection", "close");
    if (res.content_provider_ || res.body.empty())
        return;
    auto body = std::make_shared<std::string>(std::move(res.body));
    const std::string type = res.get_header_value("Content-Type");
    res.body.clear();
    res.headers.erase("Content-Type");
    res.set_content_provider(body->size(), type, [body](std::size_t offset, std::size_t length, httplib::DataSink &sink) {
        sink.write(body->data() + offset, length);
        return false;
    });
}

bool isFormBody(const httplib::Request &req)
{
    return req.get_header_value("Content-Type").rfind("application/x-www-form-urlencoded", 0) == 0;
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
    // Bodies are read here rather than by the library: its cap is one for all routes and leaves
    // chunked bodies unbounded.
    auto reading = [this](const httplib::Request &req, httplib::Response &res, const httplib::ContentReader &reader) {
        PathParams params;
        if (const UploadRoute *route = uploadRouteFor(req, params))
            serveUpload(*route, params, req, res, reader);
        else
            serveWithBody(req, res, reader);
    };
    // One catch-all per method; the router does the real matching on decoded segments.
    m_server.Get(".*", handler);
    m_server.Post(".*", reading);
    m_server.Put(".*", reading);
    m_server.Patch(".*", reading);
    m_server.Delete(".*", reading);
    m_server.Options(".*", handler);

    // A client that waits for "100 Continue" before sending an upload hears of its size at once.
    m_server.set_expect_100_continue_handler([this](const httplib::Request &req, httplib::Response &res) {
        return refuseOversizedUpload(req, res) ? 413 : 100;
    });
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

int HttpServer::bind(const std::string &address, int port)
{
    if (port == 0)
        m_port = m_server.bind_to_any_port(address);
    else
        m_port = m_server.bind_to_port(address, port) ? port : -1;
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

void HttpServer::addUploadRoute(const std::string &method, const std::string &pattern, std::uint64_t maxBodyBytes,
                                UploadHandler handler)
{
    m_uploads.push_back(UploadRoute{method, pathSegments(pattern), maxBodyBytes, std::move(handler)});
    // The library's own cap only backs ours up: it must let the largest upload through.
    std::uint64_t largest = kMaxBodyBytes;
    for (const UploadRoute &route : m_uploads)
        largest = std::max(largest, route.maxBodyBytes);
    m_server.set_payload_max_length(std::size_t(largest));
}

const HttpServer::UploadRoute *HttpServer::uploadRouteFor(const httplib::Request &req, PathParams &params) const
{
    if (m_uploads.empty())
        return nullptr;
    std::vector<std::string> segments;
    try {
        segments = pathSegments(req.target);
    } catch (const ApiError &) {
        return nullptr; // the router answers for a malformed path
    }
    for (const UploadRoute &route : m_uploads) {
        if (route.method != req.method || route.segments.size() != segments.size())
            continue;
        params.clear();
        bool matches = true;
        for (std::size_t i = 0; i < segments.size() && matches; ++i) {
            const std::string &want = route.segments[i];
            const bool placeholder = !want.empty() && want.front() == '{';
            if (placeholder && !segments[i].empty())
                params.push_back(segments[i]);
            else if (placeholder || want != segments[i])
                matches = false;
        }
        if (matches)
            return &route;
    }
    return nullptr;
}

void HttpServer::serveWithBody(const httplib::Request &req, httplib::Response &res, const httplib::ContentReader &reader)
{
    const std::optional<std::uint64_t> declared = declaredLength(req);
    bool tooLarge = declared && *declared > kMaxBodyBytes;
    std::string body;
    // A body of declared length is read to its end even when refused, so the connection stays
    // in step; a chunked one may never end.
    const bool complete = readRaw(req, reader, [&](const char *data, std::size_t size) {
        if (body.size() + size > kMaxBodyBytes)
            tooLarge = true;
        if (tooLarge)
            return bool(declared);
        body.append(data, size);
        return true;
    });
    if (tooLarge || !complete) {
        if (tooLarge)
            sendError(res, 413, reasonText(413));
        else
            sendError(res, 400, "the request body broke off");
        if (!complete)
            closeAfterReply(res);
        return;
    }
    httplib::Request withBody = req;
    withBody.body = std::move(body);
    // As the library did for forms: their fields join the query's.
    if (isFormBody(withBody)) {
        if (withBody.body.size() > kMaxFormBytes) {
            sendError(res, 413, reasonText(413));
            return;
        }
        for (auto &[key, value] : parseForm(withBody.body))
            withBody.params.emplace(std::move(key), std::move(value));
    }
    serve(withBody, res);
}

bool HttpServer::refuseOversizedUpload(const httplib::Request &req, httplib::Response &res) const
{
    PathParams params;
    const UploadRoute *route = uploadRouteFor(req, params);
    const auto declared = declaredLength(req);
    if (!route || !declared || *declared <= route->maxBodyBytes)
        return false;
    sendError(res, 413, "the upload is larger than the " + std::to_string(route->maxBodyBytes / (1024 * 1024))
                            + " MiB this service takes");
    // Whatever of the body is on its way is never read.
    closeAfterReply(res);
    return true;
}

void HttpServer::serveUpload(const UploadRoute &route, const PathParams &params, const httplib::Request &req,
                             httplib::Response &res, const httplib::ContentReader &reader)
{
    if (refuseOversizedUpload(req, res))
        return;
    UploadBody body;
    body.contentType = req.get_header_value("Content-Type");
    bool started = false;
    bool complete = false;
    // After a refusal the rest of the body is still read, and dropped: most clients read the
    // answer only once they have sent everything, and the connection stays in step.
    const auto readBody = [&](const UploadBody::Receiver &receiver) {
        started = true;
        std::uint64_t total = 0;
        bool stopped = false;
        complete = readRaw(req, reader, [&](const char *data, std::size_t size) {
            total += size;
            if (total > route.maxBodyBytes) {
                body.overCap = true;
                return false;
            }
            stopped = stopped || !receiver(data, size);
            return true;
        });
        return complete && !stopped;
    };
    body.read = readBody;
    respond(res, [&] {
        if (!m_faults.apply(req, res))
            route.handler(req, res, params, body);
    });
    if (!started)
        readBody([](const char *, std::size_t) { return false; });
    if (!complete)
        closeAfterReply(res);
}

void HttpServer::serve(const httplib::Request &req, httplib::Response &res)
{
    respond(res, [&] {
        if (!m_faults.apply(req, res))
            m_router.handle(req, res);
    });
}

void HttpServer::respond(httplib::Response &res, const std::function<void()> &handle)
{
    try {
        handle();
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
