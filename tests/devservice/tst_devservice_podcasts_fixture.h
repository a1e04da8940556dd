#pragma once

#include "devservice_harness.h"

#include <memory>
#include <optional>

namespace wavelorn::testing {

QByteArray compactJson(const QJsonObject &body);

// A service with two signed-in listeners, ada and bo (one user per run: ada's run first, then
// bo's on the same data), and the calls the podcast tests make.
class PodcastsFixture
{
public:
    // `extra`: further options of both runs.
    bool start(const QStringList &extra = {});
    int stop();

    DevService &service() { return *m_service; }
    const QByteArray &ada() const { return m_ada; }
    const QByteArray &bo() const { return m_bo; }

    HttpResponse call(const QByteArray &method, const QString &path, const std::optional<QJsonObject> &body = {},
                      const QByteArray &token = {});
    // A test control, with the admin token.
    HttpResponse control(const QByteArray &method, const QString &path, const std::optional<QJsonObject> &body = {});

    // The whole catalogue, by title.
    QJsonArray shows();
    // A demo show's feed address on this service.
    QString feedUrl(const QString &slug) const;
    // The catalogue's show of that demo feed; empty when it is not in the catalogue.
    QJsonObject show(const QString &slug);
    QJsonArray episodes(const QString &showId);
    // The shortest episode of a demo show whose audio address ends with the extension.
    QJsonObject shortestEpisode(const QString &slug, const QString &extension);
    // A path of this service from an absolute address of it.
    QString pathOf(const QString &url) const;

private:
    std::unique_ptr<DevService> m_service;
    QByteArray m_ada;
    QByteArray m_bo;
};

} // namespace wavelorn::testing
