/*
 * Builds the JSON and HTML answers that route handlers send and turns their raw input into checked
 * values. The JSON senders end in sendDocument, so they share one serialisation and content type.
 * On the input side, queryPage rests on queryInt, which rests on queryText. Bad query values and
 * JSON bodies leave as an ApiError with status 400, while form parsing refuses nothing.
 */
#include "http/json_reply.h"

#include "http/api_error.h"

#include <QJsonDocument>
#include <QUrl>

#include <charconv>

namespace wavelorn::devservice {

namespace {

void sendDocument(httplib::Response &res, int status, const QJsonDocument &doc)
{
    res.status = status;
    const QByteArray bytes = doc.toJson(QJsonDocument::Compact);
    res.set_content(bytes.constData(), std::size_t(bytes.size()), "application/json");
}

} // namespace

void sendJson(httplib::Response &res, int status, const QJsonObject &body)
{
    sendDocument(res, status, QJsonDocument(body));
}

void sendJson(httplib::Response &res, int status, const QJsonArray &body)
{
    sendDocument(res, status, QJsonDocument(body));
}

void sendError(httplib::Response &res, int status, const std::string &message)
{
    sendJson(res, status, QJsonObject{{QStringLiteral("error"), qs(message)}});
}

void sendHtml(httplib::Response &res, int status, const std::string &html)
{
    res.status = status;
    res.set_content(html, "text/html; charset=utf-8");
}

// Reads the bytes as UTF-8, which is what QString::fromStdString assumes.
QString qs(const std::string &text)
{
    return QString::fromStdString(text);
}

// Works in one pass over the input, so the "&" of an entity just written is not escaped again:
// "<b>" becomes "&lt;b&gt;". Both quote characters are covered, which lets the result stand inside
// a quoted attribute. UTF-8 sequences pass through unchanged.
std::string escapeHtml(const std::string &text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

std::optional<std::string> queryText(const httplib::Request &req, const char *name, std::size_t maxLength)
{
    // An absent parameter gives nullopt, but "name=" gives an empty string, and queryInt relies on
    // the difference.
    if (!req.has_param(name))
        return std::nullopt;
    std::string value = req.get_param_value(name);
    // The length is counted in bytes of the decoded value, not in characters.
    if (value.size() > maxLength)
        throw ApiError(400, std::string("query parameter '") + name + "' is too long");
    return value;
}

int queryInt(const httplib::Request &req, const char *name, int fallback, int min, int max)
{
    // An absent parameter takes the fallback as it is, without a check against min and max.
    const auto text = queryText(req, name, 32);
    if (!text)
        return fallback;
    long long value = 0;
    const char *begin = text->data();
    const char *end = begin + text->size();
    const auto [ptr, ec] = std::from_chars(begin, end, value);
    // The ptr check refuses trailing text such as "12x", and ec covers both non-numbers and values
    // too large for long long. "limit=" is refused too and does not mean the default.
    if (text->empty() || ec != std::errc() || ptr != end)
        throw ApiError(400, std::string("query parameter '") + name + "' must be a whole number");
    if (value < min)
        throw ApiError(400, std::string("query parameter '") + name + "' must be at least " + std::to_string(min));
    // Oversized limits are capped rather than refused, as catalogue services usually do.
    return int(std::min<long long>(value, max));
}

Page queryPage(const httplib::Request &req, int defaultLimit)
{
    Page page;
    // With these bounds limit=5000 becomes 1000, limit=0 is accepted and limit=-1 is a 400.
    page.limit = queryInt(req, "limit", defaultLimit, 0, 1000);
    page.offset = queryInt(req, "offset", 0, 0, 10'000'000);
    return page;
}

QJsonObject jsonBody(const httplib::Request &req)
{
    if (req.body.find_first_not_of(" \t\r\n") == std::string::npos)
        return {};
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(req.body), &error);
    if (error.error != QJsonParseError::NoError)
        throw ApiError(400, "body is not valid JSON: " + error.errorString().toStdString());
    // Valid JSON with an array at the top, such as [1], gets past the parser and is refused here.
    if (!doc.isObject())
        throw ApiError(400, "body must be a JSON object");
    return doc.object();
}

// Keeps repeated keys in the order sent and leaves the choice between them to the caller. "a=1&&b"
// gives a with "1" and b with an empty value, as empty pairs are skipped.
std::vector<std::pair<std::string, std::string>> parseForm(const std::string &body)
{
    std::vector<std::pair<std::string, std::string>> fields;
    std::size_t start = 0;
    while (start <= body.size()) {
        std::size_t end = body.find('&', start);
        if (end == std::string::npos)
            end = body.size();
        const std::string pair = body.substr(start, end - start);
        if (!pair.empty()) {
            const std::size_t eq = pair.find('=');
            auto decode = [](std::string text) {
                // "+" must become a space before percent-decoding, or a literal plus sent as "%2B"
                // would turn into a space too.
                for (char &c : text)
                    if (c == '+')
                        c = ' ';
                return QUrl::fromPercentEncoding(QByteArray::fromStdString(text)).toStdString();
            };
            std::string key = decode(pair.substr(0, eq));
            std::string value = eq == std::string::npos ? std::string() : decode(pair.substr(eq + 1));
            fields.emplace_back(std::move(key), std::move(value));
        }
        start = end + 1;
    }
    return fields;
}

// Runs to the end without stopping at a match, so the last value wins. A missing key gives an
// empty string, just like an empty value; formHas tells them apart.
std::string formValue(const std::vector<std::pair<std::string, std::string>> &form, const std::string &key)
{
    std::string value;
    for (const auto &[k, v] : form)
        if (k == key)
            value = v;
    return value;
}

bool formHas(const std::vector<std::pair<std::string, std::string>> &form, const std::string &key)
{
    for (const auto &field : form)
        if (field.first == key)
            return true;
    return false;
}

} // namespace wavelorn::devservice
