#pragma once

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace wavelorn::devservice {

// Thrown by handlers; the router turns it into a JSON error body {"error": message}.
class ApiError : public std::runtime_error
{
public:
    ApiError(int status, const std::string &message) : std::runtime_error(message), m_status(status) {}
    ApiError &withHeader(std::string name, std::string value)
    {
        m_headers.emplace_back(std::move(name), std::move(value));
        return *this;
    }
    int status() const { return m_status; }
    const std::vector<std::pair<std::string, std::string>> &headers() const { return m_headers; }

private:
    int m_status;
    std::vector<std::pair<std::string, std::string>> m_headers;
};

} // namespace wavelorn::devservice
