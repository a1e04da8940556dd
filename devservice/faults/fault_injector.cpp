/*
 * Holds a list of test faults and, for each request passed to apply(), decides whether one of them
 * answers it, delays it or leaves it alone. Faults come from a JSON body or a command-line option,
 * are checked while being parsed, and then sit in m_faults in the order they were added, so the
 * earliest match wins. Handler threads and the admin calls share that list under m_mutex, which
 * take() releases before any waiting starts.
 */
#include "faults/fault_injector.h"

#include "http/json_reply.h"

#include <chrono>

namespace wavelorn::devservice {

namespace {

const char *modeName(Fault::Mode mode)
{
    switch (mode) {
    case Fault::Mode::Status: return "status";
    case Fault::Mode::Delay: return "delay";
    case Fault::Mode::Stall: return "stall";
    case Fault::Mode::Drop: return "drop";
    }
    return "status";
}

std::optional<Fault::Mode> modeFromName(const std::string &name)
{
    // "error" is accepted as a second name for status; modeName() reports such a fault as
    // "status".
    if (name == "status" || name == "error")
        return Fault::Mode::Status;
    if (name == "delay")
        return Fault::Mode::Delay;
    if (name == "stall")
        return Fault::Mode::Stall;
    if (name == "drop")
        return Fault::Mode::Drop;
    return std::nullopt;
}

bool validPath(const std::string &path)
{
    return !path.empty() && path.front() == '/' && path.size() <= 512;
}

constexpr int kDefaultStallMs = 120'000;
constexpr int kMaxWaitMs = 600'000;

} // namespace

// The method compares case-sensitively, so it has to be stored in upper case, as fromJson() does.
bool Fault::matches(const std::string &m, const std::string &p) const
{
    if (!method.empty() && method != m)
        return false;
    if (!path.empty() && path.back() == '*')
        return p.compare(0, path.size() - 1, path, 0, path.size() - 1) == 0;
    return p == path;
}

// Writes only the values the mode uses, so a drop shows neither status nor delay. A remaining of
// -1 is passed on as it is.
QJsonObject Fault::toJson() const
{
    QJsonObject o{{QStringLiteral("id"), id},
                  {QStringLiteral("path"), qs(path)},
                  {QStringLiteral("mode"), QString::fromLatin1(modeName(mode))},
                  {QStringLiteral("remaining"), remaining}};
    if (!method.empty())
        o.insert(QStringLiteral("method"), qs(method));
    if (mode == Mode::Status)
        o.insert(QStringLiteral("status"), status);
    if (mode == Mode::Delay || mode == Mode::Stall)
        o.insert(QStringLiteral("delayMs"), delayMs);
    return o;
}

std::optional<Fault> Fault::fromJson(const QJsonObject &json, std::string &error)
{
    Fault fault;
    fault.path = json.value(QStringLiteral("path")).toString().toStdString();
    if (!validPath(fault.path)) {
        error = "'path' must be a path starting with '/'";
        return std::nullopt;
    }
    // A missing or non-string mode falls back to "status"; an unknown name is an error.
    const auto mode = modeFromName(json.value(QStringLiteral("mode")).toString(QStringLiteral("status")).toStdString());
    if (!mode) {
        error = "'mode' must be one of status, delay, stall, drop";
        return std::nullopt;
    }
    fault.mode = *mode;
    fault.method = json.value(QStringLiteral("method")).toString().toUpper().toStdString();
    // The range check runs for every mode, so a delay fault carrying status 200 is refused too.
    fault.status = json.value(QStringLiteral("status")).toInt(500);
    if (fault.status < 400 || fault.status > 599) {
        error = "'status' must be between 400 and 599";
        return std::nullopt;
    }
    // Needs fault.mode to be set already, because the default depends on it: 120000 for a stall,
    // 1000 otherwise.
    fault.delayMs = json.value(QStringLiteral("delayMs")).toInt(fault.mode == Mode::Stall ? kDefaultStallMs : 1000);
    if (fault.delayMs < 0 || fault.delayMs > kMaxWaitMs) {
        error = "'delayMs' must be between 0 and 600000";
        return std::nullopt;
    }
    const int count = json.value(QStringLiteral("count")).toInt(0);
    // A count that is missing, zero or negative means no limit.
    fault.remaining = count > 0 ? count : -1;
    return fault;
}

std::optional<Fault> Fault::fromOption(const std::string &option, std::string &error)
{
    // Splits at the last '=', so the path may contain one: "/a=b=delay:200" gives path "/a=b",
    // mode "delay" and value 200.
    const std::size_t eq = option.rfind('=');
    if (eq == std::string::npos) {
        error = "expected PATH=MODE[:VALUE]";
        return std::nullopt;
    }
    Fault fault;
    fault.path = option.substr(0, eq);
    if (!validPath(fault.path)) {
        error = "the path must start with '/'";
        return std::nullopt;
    }
    const std::string rest = option.substr(eq + 1);
    const std::size_t colon = rest.find(':');
    const std::string name = rest.substr(0, colon);
    const std::string value = colon == std::string::npos ? std::string() : rest.substr(colon + 1);
    // -1 stands for "no value given", which selects the defaults further down.
    int number = -1;
    if (!value.empty()) {
        try {
            number = std::stoi(value);
        } catch (const std::exception &) {
            error = "the value after ':' must be a number";
            return std::nullopt;
        }
    }
    // A leading digit means the mode is a status code, as in "/api/x=503".
    if (!name.empty() && std::isdigit(static_cast<unsigned char>(name.front()))) {
        fault.mode = Mode::Status;
        fault.status = std::atoi(name.c_str());
        if (fault.status < 400 || fault.status > 599) {
            error = "the status must be between 400 and 599";
            return std::nullopt;
        }
        return fault;
    }
    const auto mode = modeFromName(name);
    if (!mode) {
        error = "the mode must be a status code, delay, stall or drop";
        return std::nullopt;
    }
    fault.mode = *mode;
    // Too long a wait is cut to the limit here, where fromJson() refuses it: 700000 becomes
    // 600000.
    fault.delayMs = number >= 0 ? std::min(number, kMaxWaitMs) : (fault.mode == Mode::Stall ? kDefaultStallMs : 1000);
    // "status:503" or "error:503" sets the code; without a value in range the default 500 stays.
    if (fault.mode == Mode::Status && number >= 400 && number <= 599)
        fault.status = number;
    return fault;
}

int FaultInjector::add(Fault fault)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    fault.id = m_nextId++;
    m_faults.push_back(fault);
    return fault.id;
}

void FaultInjector::clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_faults.clear();
}

QJsonArray FaultInjector::list() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    QJsonArray array;
    for (const Fault &fault : m_faults)
        array.append(fault.toJson());
    return array;
}

// Finds the first match and uses up one of its requests under a single lock, so two threads can't
// both take the last one.
std::optional<Fault> FaultInjector::take(const std::string &method, const std::string &path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto it = m_faults.begin(); it != m_faults.end(); ++it) {
        if (!it->matches(method, path))
            continue;
        // Copied first, because erase() destroys the element. With remaining 1 the countdown
        // reaches 0 and the fault goes; -1 fails the first test and is not counted down.
        Fault hit = *it;
        if (it->remaining > 0 && --it->remaining == 0)
            m_faults.erase(it);
        return hit;
    }
    return std::nullopt;
}

bool FaultInjector::apply(const httplib::Request &req, httplib::Response &res)
{
    // The admin endpoints stay reachable whatever is injected.
    if (req.path.rfind("/_dev/", 0) == 0)
        return false;
    // Works on a copy, so clear() can run during a long stall but doesn't shorten it.
    const auto fault = take(req.method, req.path);
    if (!fault)
        return false;
    switch (fault->mode) {
    case Fault::Mode::Status:
        sendError(res, fault->status, "injected fault");
        return true;
    // Returning false lets the real handler answer after the wait; the fault's count was already
    // reduced by take().
    case Fault::Mode::Delay:
        m_shutdown.waitFor(std::chrono::milliseconds(fault->delayMs));
        return false;
    case Fault::Mode::Stall:
        // Nothing is written until the wait ends; by then the client has long given up.
        m_shutdown.waitFor(std::chrono::milliseconds(fault->delayMs));
        sendError(res, 503, "injected stall ended");
        return true;
    case Fault::Mode::Drop:
        // Promise a body and close the connection before any of it is written.
        res.status = 200;
        res.set_header("Connection", "close");
        res.set_content_provider(
            1024, "application/json", [](std::size_t, std::size_t, httplib::DataSink &) { return false; });
        return true;
    }
    return false;
}

} // namespace wavelorn::devservice
