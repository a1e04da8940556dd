#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <exception>
#include <string>

namespace koru {

// Base of everything koru throws: a message fit for a log line or a notice.
class Error : public std::exception
{
public:
    explicit Error(QString message) : m_message(std::move(message)), m_utf8(m_message.toStdString()) {}
    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.c_str(); }

private:
    QString m_message;
    std::string m_utf8;
};

// The speaker did not answer within the time limit.
class TimeoutError : public Error
{
public:
    using Error::Error;
};

// The speaker could not be reached, or the connection broke before a whole answer.
class NetworkError : public Error
{
public:
    using Error::Error;
};

// An HTTP status other than the two a SOAP endpoint uses (200 and 500).
class HttpError : public Error
{
public:
    HttpError(int status, QString message, QUrl url)
        : Error(std::move(message)), m_status(status), m_url(std::move(url))
    {
    }
    int status() const noexcept { return m_status; }
    const QUrl &url() const noexcept { return m_url; }

private:
    int m_status;
    QUrl m_url;
};

class KoruException : public Error
{
public:
    using Error::Error;
};

// A UPnP fault: the message is the standard text of the code, or the speaker's description.
class KoruUPnPException : public KoruException
{
public:
    KoruUPnPException(QString message, int errorCode, QString errorDescription)
        : KoruException(std::move(message)), m_errorCode(errorCode), m_errorDescription(std::move(errorDescription))
    {
    }
    int errorCode() const noexcept { return m_errorCode; }
    const QString &errorDescription() const noexcept { return m_errorDescription; }

private:
    int m_errorCode;
    QString m_errorDescription;
};

// A reply that is neither a result nor a UPnP fault; keeps the raw bytes for diagnosis.
class UnknownKoruException : public KoruException
{
public:
    explicit UnknownKoruException(QByteArray reply)
        : KoruException(QStringLiteral("UnknownKoruException: ") + QString::fromUtf8(reply)), m_reply(std::move(reply))
    {
    }
    const QByteArray &reply() const noexcept { return m_reply; }

private:
    QByteArray m_reply;
};

} // namespace koru
