#pragma once

#include <QJsonArray>
#include <QJsonObject>

#include <httplib.h>

#include <optional>
#include <string>

namespace wavelorn::devservice {

void sendJson(httplib::Response &res, int status, const QJsonObject &body);
void sendJson(httplib::Response &res, int status, const QJsonArray &body);
void sendError(httplib::Response &res, int status, const std::string &message);
void sendHtml(httplib::Response &res, int status, const std::string &html);

QString qs(const std::string &text);
std::string escapeHtml(const std::string &text);

// Query values, checked: a bad value is a 400 with a message naming the parameter.
std::optional<std::string> queryText(const httplib::Request &req, const char *name, std::size_t maxLength = 200);
int queryInt(const httplib::Request &req, const char *name, int fallback, int min, int max);

struct Page
{
    int limit = 100;
    int offset = 0;
};
Page queryPage(const httplib::Request &req, int defaultLimit = 100);

// The body as a JSON object; 400 when it is not one (an empty body counts as {}).
QJsonObject jsonBody(const httplib::Request &req);

// Parses application/x-www-form-urlencoded text; the last value of a repeated key wins.
std::vector<std::pair<std::string, std::string>> parseForm(const std::string &body);
std::string formValue(const std::vector<std::pair<std::string, std::string>> &form, const std::string &key);
bool formHas(const std::vector<std::pair<std::string, std::string>> &form, const std::string &key);

} // namespace wavelorn::devservice
