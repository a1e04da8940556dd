#pragma once

#include "core/shutdown_signal.h"

#include <QJsonArray>
#include <QJsonObject>

#include <httplib.h>

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace wavelorn::devservice {

// Faults the app's tests ask for: a route answers with an error status, answers late, never
// answers, or drops the connection.
struct Fault
{
    enum class Mode { Status, Delay, Stall, Drop };

    int id = 0;
    std::string method; // empty: any
    std::string path;   // exact, or a prefix when it ends with "*"
    Mode mode = Mode::Status;
    int status = 500;
    int delayMs = 0;    // Delay: before answering; Stall: how long to hold the request
    int remaining = -1; // requests left to affect; -1: until cleared

    bool matches(const std::string &method, const std::string &path) const;
    QJsonObject toJson() const;
    // From {"path", "mode", "method", "status", "delayMs", "count"}; nullopt with a reason.
    static std::optional<Fault> fromJson(const QJsonObject &json, std::string &error);
    // From the command line: "PATH=MODE[:VALUE]", MODE a status code, "delay", "stall" or "drop".
    static std::optional<Fault> fromOption(const std::string &option, std::string &error);
};

class FaultInjector
{
public:
    explicit FaultInjector(const ShutdownSignal &shutdown) : m_shutdown(shutdown) {}

    int add(Fault fault);
    void clear();
    QJsonArray list() const;

    // Applies the first matching fault. True when that settled the response (error, stall, drop);
    // false when the request should be served (no fault, or after a delay).
    bool apply(const httplib::Request &req, httplib::Response &res);

private:
    std::optional<Fault> take(const std::string &method, const std::string &path);

    const ShutdownSignal &m_shutdown;
    mutable std::mutex m_mutex;
    std::vector<Fault> m_faults;
    int m_nextId = 1;
};

} // namespace wavelorn::devservice
