#pragma once

#include <QString>
#include <exception>
#include <string>

namespace wavelorn {

// Every failure the app raises carries a message fit for the screen; the subclass tells callers
// which rule applies (a time-out, an unreachable host, an HTTP status, a bad document).
class AppError : public std::exception
{
public:
    explicit AppError(QString message) : m_message(std::move(message)), m_utf8(m_message.toStdString()) {}
    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.c_str(); }

private:
    QString m_message;
    std::string m_utf8;
};

class TimeoutError : public AppError
{
public:
    using AppError::AppError;
};

// The host could not be reached: refused, unknown, reset before an answer.
class NetworkError : public AppError
{
public:
    using AppError::AppError;
};

class HttpError : public AppError
{
public:
    HttpError(int status, QString message) : AppError(std::move(message)), m_status(status) {}
    int status() const noexcept { return m_status; }

private:
    int m_status;
};

// A document that does not have the shape we need (bad JSON, wrong type).
class FormatError : public AppError
{
public:
    using AppError::AppError;
};

// A source the player cannot play (not audio, broken container).
class UnplayableError : public AppError
{
public:
    using AppError::AppError;
};

// The text of any caught exception, for logs and notices.
QString errorText(const std::exception_ptr &error);
QString errorText(const std::exception &error);

} // namespace wavelorn
