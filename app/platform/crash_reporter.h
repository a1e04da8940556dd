#pragma once

#include <QString>

#include <exception>

namespace wavelorn {

struct CrashReporterSettings
{
    QString dsn; // where reports go; empty keeps them on disk only
    QString environment = QStringLiteral("production");
    double tracesSampleRate = 0.0;
};

// Receives uncaught errors and captured failures (playback start failures).
class CrashReporter
{
public:
    virtual ~CrashReporter() = default;
    // Installs the handlers for uncaught exceptions and fatal signals; called first by the entry.
    virtual void start(const CrashReporterSettings &settings) = 0;
    virtual void captureException(const std::exception_ptr &error, const QString &context) = 0;
};

} // namespace wavelorn
