/*
 * Runs a development service for tests that need both an administrator and a listener. start() has
 * to succeed first, because the other methods use the service and tokens it stores. Requests then
 * go through call(), which ok() wraps with a status check and JSON decoding, while publicList()
 * fetches directly.
 */
#include "admin_fixture.h"

#include <QTest>

namespace wavelorn::testing {

bool AdminService::start(QStringList extraArguments)
{
    const QStringList common = QStringList{QStringLiteral("--no-icecast"), QStringLiteral("--admin"), QStringLiteral("dev")}
        + extraArguments;
    m_service = std::make_unique<DevService>(QStringList{QStringLiteral("--user"), QStringLiteral("bo")} + common);
    if (!m_service->start())
        return false;
    m_listener = signIn(*m_service).access;
    if (m_service->stop() != 0)
        return false;
    // The first run had --user bo, which gave the listener's token. Dropping it before the restart
    // makes the next sign-in yield the administrator's.
    m_service->setArguments(common);
    if (!m_service->start())
        return false;
    m_admin = signIn(*m_service).access;
    return true;
}

HttpResponse AdminService::call(const QByteArray &method, const QString &path, const std::optional<QJsonValue> &body,
                                const QByteArray &token)
{
    std::optional<QByteArray> bytes;
    // A body that is neither object nor array goes out as [], since toArray() gives an empty array
    // for other types.
    if (body)
        bytes = body->isObject() ? QJsonDocument(body->toObject()).toJson(QJsonDocument::Compact)
                                 : QJsonDocument(body->toArray()).toJson(QJsonDocument::Compact);
    // The word admin is replaced by the stored token; an empty token sends no bearer header.
    const QByteArray bearerToken = token == "admin" ? m_admin : token;
    return m_service->send(method, path, bytes, bearerToken.isEmpty() ? HttpHeaders{} : bearer(bearerToken));
}

QJsonValue AdminService::ok(const QByteArray &method, const QString &path, const std::optional<QJsonValue> &body, int expected)
{
    const HttpResponse r = call(method, path, body);
    if (r.status != expected) {
        qWarning().noquote() << method << path << "answered" << r.status << r.body;
        // Undefined marks a wrong status, which keeps it apart from Null, an expected answer
        // without a body.
        return QJsonValue(QJsonValue::Undefined);
    }
    if (r.body.isEmpty())
        return QJsonValue(QJsonValue::Null);
    const QJsonDocument doc = json(r);
    return doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
}

QJsonArray AdminService::publicList(const QString &path)
{
    return jsonArray(m_service->get(path));
}

QStringList AdminService::publicIds(const QString &path)
{
    return idsOf(publicList(path));
}

QStringList idsOf(const QJsonArray &stations)
{
    QStringList ids;
    for (const QJsonValue &s : stations)
        ids << s[QStringLiteral("stationuuid")].toString();
    return ids;
}

} // namespace wavelorn::testing
