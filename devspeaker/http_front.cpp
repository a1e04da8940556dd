/*
 * Puts the speaker on HTTP. The constructor registers the routes, bind takes the port, start runs
 * the accept loop on a thread, and stop ends it; start relies on the socket that bind left open.
 * The three SOAP paths share control, which parses the request, passes it to the speaker and wraps
 * the outcome. Handlers run on cpp-httplib's worker threads, so calls into the speaker can
 * overlap.
 */
#include "http_front.h"

#include "log.h"
#include "speaker.h"

namespace wavelorn::devspeaker {

namespace {

const char *const xmlType = "text/xml; charset=\"utf-8\"";
// The version 83.1-61210 also stands in the device description, the group state and the search
// answer in identity.cpp; change them together or the speaker contradicts itself.
const char *const serverHeader = "Linux UPnP/1.0 Sonos/83.1-61210 (wavelorn-devspeaker)";

} // namespace

HttpFront::HttpFront(Speaker &speaker) : m_speaker(speaker)
{
    m_server.set_payload_max_length(1024 * 1024);
    // Not cpp-httplib's SO_REUSEPORT: a second speaker on this address would silently take half
    // of the connections.
    m_server.set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char *>(&yes), sizeof yes);
    });
    m_server.set_default_headers({{"Server", serverHeader}});
    m_server.Get("/xml/device_description.xml", [this](const httplib::Request &, httplib::Response &res) {
        const QByteArray body = deviceDescription(m_speaker.identity());
        res.set_content(body.constData(), size_t(body.size()), xmlType);
    });
    m_server.Post("/MediaRenderer/AVTransport/Control",
                  [this](const httplib::Request &req, httplib::Response &res) { control("AVTransport", req, res); });
    m_server.Post("/MediaRenderer/RenderingControl/Control",
                  [this](const httplib::Request &req, httplib::Response &res) { control("RenderingControl", req, res); });
    m_server.Post("/ZoneGroupTopology/Control",
                  [this](const httplib::Request &req, httplib::Response &res) { control("ZoneGroupTopology", req, res); });
    m_server.Post("/dev/stop", [this](const httplib::Request &, httplib::Response &res) {
        m_speaker.stopFromOutside();
        res.set_content("stopped\n", "text/plain");
    });
    m_server.Get("/dev/status", [this](const httplib::Request &, httplib::Response &res) {
        res.set_content(m_speaker.statusText().toStdString(), "text/plain; charset=utf-8");
    });
    m_server.set_logger([](const httplib::Request &req, const httplib::Response &res) {
        std::string action;
        if (const std::string header = req.get_header_value("SOAPACTION"); !header.empty()) {
            const auto hash = header.find('#');
            // For a header of "urn:schemas-upnp-org:service:AVTransport:1#Play", the text between
            // the hash and the closing quote is Play. Without a closing quote the count is huge
            // and substr stops at the end of the string.
            if (hash != std::string::npos)
                action = header.substr(hash + 1, header.find('"', hash) - hash - 1);
        }
        // Controllers poll their Get actions every second; those lines would bury the rest.
        if (res.status == 200 && action.rfind("Get", 0) == 0)
            return;
        // A separating space only before an action (no std::string::insert: GCC 12 at -O2 takes
        // it for an oversized copy).
        const QString shown = action.empty() ? QString() : QLatin1Char(' ') + QString::fromStdString(action).left(60);
        logLine(QStringLiteral("%1 %2%3 -> %4")
                    .arg(QString::fromStdString(req.method), QString::fromStdString(req.path).left(200), shown)
                    .arg(res.status));
    });
}

HttpFront::~HttpFront()
{
    // A std::thread destroyed while joinable ends the process, so the listener is joined first.
    stop();
}

void HttpFront::control(const char *service, const httplib::Request &req, httplib::Response &res)
{
    QString error;
    const auto request = parseSoapRequest(QByteArray::fromStdString(req.get_header_value("SOAPACTION")),
                                          QByteArray::fromStdString(req.body), error);
    SoapOutcome outcome;
    if (!request) {
        logLine(QStringLiteral("bad control request to %1: %2").arg(QLatin1String(service), error));
        // 402 is for a request that does not parse; 401 below is for a parsed one sent to another
        // service's path, such as a RenderingControl action posted to the AVTransport path.
        outcome = SoapOutcome::fault(402, QStringLiteral("Invalid Args"));
    } else if (request->service != QLatin1String(service)) {
        outcome = SoapOutcome::fault(401, QStringLiteral("Invalid Action"));
    } else {
        outcome = m_speaker.handle(*request);
    }
    QByteArray body;
    if (outcome.faultCode != 0) {
        // UPnP sends SOAP faults with HTTP status 500; the UPnP code itself travels in the body.
        res.status = 500;
        body = faultEnvelope(outcome.faultCode, outcome.faultDescription);
    } else {
        body = resultEnvelope(request->serviceUrn, request->action, outcome.results);
    }
    res.set_content(body.constData(), size_t(body.size()), xmlType);
}

bool HttpFront::bind(const QString &address, int port)
{
    return m_server.bind_to_port(address.toStdString(), port);
}

void HttpFront::start()
{
    m_thread = std::thread([this]() { m_server.listen_after_bind(); });
}

void HttpFront::stop()
{
    // Not started, or stopped already: this lets the destructor run after an explicit stop.
    if (!m_thread.joinable())
        return;
    // This makes listen_after_bind return; a join without it would wait for ever.
    m_server.stop();
    m_thread.join();
}

} // namespace wavelorn::devspeaker
