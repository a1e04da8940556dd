#pragma once

#include "platform/crash_reporter.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QSet>

#include <memory>

namespace wavelorn {

// Our own small crash reporter: uncaught exceptions, std::terminate and fatal signals leave a
// report file in the reports folder (XDG state dir); captured failures do too. When a DSN is
// set, reports left by earlier runs are posted there at start and removed once accepted.
class FileCrashReporter final : public CrashReporter
{
public:
    explicit FileCrashReporter(QString reportDir = defaultReportDir());
    ~FileCrashReporter() override;

    void start(const CrashReporterSettings &settings) override;
    void captureException(const std::exception_ptr &error, const QString &context) override;

    QString reportDir() const { return m_reportDir; }
    QStringList pendingReports() const;
    static QString defaultReportDir();

private:
    QString writeReport(const QString &kind, const QString &body) const;
    void uploadPending();

    QString m_reportDir;
    CrashReporterSettings m_settings;
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::shared_ptr<QSet<QString>> m_uploading = std::make_shared<QSet<QString>>();
};

} // namespace wavelorn
