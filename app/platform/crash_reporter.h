#pragma once

#include <QString>

#include <exception>

namespace wavelorn {

// Receives uncaught errors and captured failures (playback start failures).
class CrashReporter
{
public:
    virtual ~CrashReporter() = default;
    virtual void captureException(const std::exception_ptr &error, const QString &context) = 0;
};

} // namespace wavelorn
