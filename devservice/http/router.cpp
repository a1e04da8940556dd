/*
 * Splits request paths into decoded segments and hands each request to the first route whose
 * method and segments fit. Patterns and request paths go through the same splitter, so both treat
 * slashes alike, but only request segments are percent-decoded. Refusals are thrown as ApiError
 * for the caller to answer.
 */
#include "http/router.h"

#include "http/api_error.h"
#include "http/json_reply.h"

#include <QUrl>

#include <set>

namespace wavelorn::devservice {

namespace {

bool isHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

std::string decodeSegment(const std::string &raw)
{
    for (std::size_t i = 0; i < raw.size(); ++i) {
        // QByteArray::fromPercentEncoding does not report broken escapes, so they are caught
        // first. "%4" fails the length test, since 0 + 2 >= 2, and "%zz" fails isHex.
        if (raw[i] == '%' && (i + 2 >= raw.size() || !isHex(raw[i + 1]) || !isHex(raw[i + 2])))
            throw ApiError(400, "malformed percent-encoding in path");
    }
    const QByteArray decoded = QByteArray::fromPercentEncoding(QByteArray::fromStdString(raw));
    if (decoded.contains('\0'))
        throw ApiError(400, "path contains a NUL byte");
    return decoded.toStdString();
}

// "/a//b" gives "a", "" and "b", so a doubled slash is kept as an empty segment. "/" gives one
// empty segment, which the size test below leaves in place.
std::vector<std::string> splitRaw(const std::string &path)
{
    std::vector<std::string> parts;
    std::size_t start = 1; // after the leading "/"
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    // "/api/radio/tags/" names the same resource as "/api/radio/tags".
    if (parts.size() > 1 && parts.back().empty())
        parts.pop_back();
    return parts;
}

} // namespace

std::vector<std::string> pathSegments(const std::string &target)
{
    const std::string path = target.substr(0, target.find('?'));
    if (path.empty() || path.front() != '/')
        throw ApiError(400, "request target must be an absolute path");
    std::vector<std::string> segments;
    // Splitting comes before decoding: "/a%2Fb/c?x=1" gives "a/b" and "c".
    for (const std::string &raw : splitRaw(path))
        segments.push_back(decodeSegment(raw));
    return segments;
}

// A literal segment gets no preference over a placeholder, so a route with a fixed name must be
// added before one with "{id}" in the same place.
void Router::add(const std::string &method, const std::string &pattern, RouteHandler handler)
{
    m_routes.push_back(Route{method, splitRaw(pattern), std::move(handler)});
}

// The contents of params count only when this returns true; a failed match can leave some behind.
bool Router::matches(const Route &route, const std::vector<std::string> &segments, PathParams &params)
{
    if (route.segments.size() != segments.size())
        return false;
    params.clear();
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const std::string &want = route.segments[i];
        if (!want.empty() && want.front() == '{') {
            // A placeholder needs a non-empty segment, so "/a//b" does not match "/a/{id}/b".
            if (segments[i].empty())
                return false;
            params.push_back(segments[i]);
        } else if (want != segments[i]) {
            return false;
        }
    }
    return true;
}

void Router::handle(const httplib::Request &req, httplib::Response &res) const
{
    // Works on the raw target, because req.path is already decoded and an encoded slash could no
    // longer be told from a separator.
    const std::vector<std::string> segments = pathSegments(req.target);
    const std::string method = req.method == "HEAD" ? std::string("GET") : req.method;
    std::set<std::string> allowed;
    PathParams params;
    for (const Route &route : m_routes) {
        if (!matches(route, segments, params))
            continue;
        if (route.method != method) {
            // The search goes on, since a later route may have the same path with the right
            // method.
            allowed.insert(route.method);
            continue;
        }
        route.handler(req, res, params);
        return;
    }
    if (allowed.empty())
        throw ApiError(404, "no such endpoint: " + req.path.substr(0, 200));
    // The set is sorted and free of duplicates: a PUT to a path with GET and DELETE routes gets
    // "DELETE, GET".
    std::string allow;
    for (const std::string &m : allowed)
        allow += (allow.empty() ? "" : ", ") + m;
    throw ApiError(405, "method " + req.method + " is not allowed here").withHeader("Allow", allow);
}

} // namespace wavelorn::devservice
