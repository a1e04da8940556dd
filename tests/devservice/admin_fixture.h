#pragma once

#include "devservice_harness.h"

#include <QJsonArray>
#include <QJsonObject>

namespace wavelorn::testing {

// One service with the administrator role for "dev" (signed in) and a token of "bo", a listener
// without it, signed in on an earlier run of the same service.
class AdminService
{
public:
    // Starts both runs; false (with the log printed) when the service does not start.
    bool start(QStringList extraArguments = {});
    int stop() { return m_service->stop(); }

    DevService &service() { return *m_service; }
    const QByteArray &admin() const { return m_admin; }
    const QByteArray &listener() const { return m_listener; }

    HttpResponse call(const QByteArray &method, const QString &path, const std::optional<QJsonValue> &body = {},
                      const QByteArray &token = QByteArray("admin"));
    // As the administrator; fails the test on another status than expected.
    QJsonValue ok(const QByteArray &method, const QString &path, const std::optional<QJsonValue> &body = {},
                  int expected = 200);
    QJsonArray publicList(const QString &path);
    QStringList publicIds(const QString &path);

private:
    std::unique_ptr<DevService> m_service;
    QByteArray m_admin;
    QByteArray m_listener;
};

QStringList idsOf(const QJsonArray &stations);

} // namespace wavelorn::testing
