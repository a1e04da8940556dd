/*
 * Accepts or refuses redirect addresses on this machine and appends answer parameters to them.
 * Both functions work on plain text and keep no state.
 */
#include "identity/redirect_uri.h"

#include <QUrl>

namespace wavelorn::devservice {

bool isLoopbackRedirect(const std::string &uri)
{
    // Size and control characters are checked on the raw text, before parsing.
    if (uri.empty() || uri.size() > 512)
        return false;
    for (char c : uri)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f)
            return false;
    const QUrl url(QString::fromStdString(uri), QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("http") || url.port() <= 0 || !url.userInfo().isEmpty()
        || url.hasFragment())
        return false;
    const QString host = url.host();
    return host == QLatin1String("127.0.0.1") || host == QLatin1String("localhost") || host == QLatin1String("::1");
}

std::string withQuery(const std::string &uri, const std::vector<std::pair<std::string, std::string>> &params)
{
    auto encode = [](const std::string &text) {
        return QUrl::toPercentEncoding(QString::fromStdString(text)).toStdString();
    };
    std::string out = uri;
    // A URI with a query continues it: /cb?x=1 plus code=a&b gives /cb?x=1&code=a%26b.
    char separator = out.find('?') == std::string::npos ? '?' : '&';
    for (const auto &[key, value] : params) {
        out += separator + encode(key) + '=' + encode(value);
        separator = '&';
    }
    return out;
}

} // namespace wavelorn::devservice
