#pragma once

#include <stdexcept>
#include <QString>

namespace wavelorn {

// The speaker could not be reached or refused what it was sent; carries the cause.
class SonosUnreachableException : public std::runtime_error
{
public:
    explicit SonosUnreachableException(const QString &cause)
        : std::runtime_error(QStringLiteral("SonosUnreachableException(%1)").arg(cause).toStdString())
    {
    }
};

// This station cannot go to a speaker: a plain-HTTP stream the service could not package.
class SonosCastUnavailableException : public std::runtime_error
{
public:
    SonosCastUnavailableException() : std::runtime_error("SonosCastUnavailableException") {}
};

} // namespace wavelorn
