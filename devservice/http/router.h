#pragma once

#include <httplib.h>

#include <functional>
#include <string>
#include <vector>

namespace wavelorn::devservice {

// The decoded path segments a pattern's "{...}" placeholders matched, in order.
using PathParams = std::vector<std::string>;
using RouteHandler = std::function<void(const httplib::Request &, httplib::Response &, const PathParams &)>;

// Matches decoded path segments against patterns such as "/api/radio/stations/{id}/similar".
// Routes are tried in the order they were added; an unknown path is a 404 and a known path with
// another method a 405, both with a JSON error body.
class Router
{
public:
    void add(const std::string &method, const std::string &pattern, RouteHandler handler);
    void handle(const httplib::Request &req, httplib::Response &res) const;

private:
    struct Route
    {
        std::string method;
        std::vector<std::string> segments;
        RouteHandler handler;
    };
    static bool matches(const Route &route, const std::vector<std::string> &segments, PathParams &params);

    std::vector<Route> m_routes;
};

// The path part of a raw request target split at "/" and percent-decoded segment by segment, so
// that an encoded "/" stays inside its segment. Throws ApiError(400) on malformed input.
std::vector<std::string> pathSegments(const std::string &target);

} // namespace wavelorn::devservice
