/*
 * Keeps the configuration in force and decides when to fetch another. At start the cached document
 * is published first, then a fetch follows if it is missing or too old. Fetches go through
 * m_flight, and a success is applied to the state and then saved with its time. Failures are
 * logged and leave the state alone, so its old fetch time makes the next refreshIfStale try again.
 */
#include "config/remote_config_notifier.h"

#include "config/config_logging.h"
#include "core/errors.h"

#include <QJsonDocument>
#include <QPointer>

namespace wavelorn {

const QString RemoteConfigNotifier::kCacheKey = QStringLiteral("remote_config.json");
const QString RemoteConfigNotifier::kFetchedAtKey = QStringLiteral("remote_config.fetched_at");
const QString RemoteConfigNotifier::kNudgedVersionKey = QStringLiteral("remote_config.nudged_version");

RemoteConfigNotifier::RemoteConfigNotifier(Dependencies dependencies, QObject *parent)
    : Notifier(RemoteConfig{}, parent), m_deps(std::move(dependencies))
{
}

QCoro::Task<> RemoteConfigNotifier::init()
{
    // Has to come first: the staleness check reads the fetch time that the cache supplies.
    loadCache();
    co_await refreshIfStale();
}

bool RemoteConfigNotifier::isStale() const
{
    const auto &fetchedAt = state().fetchedAt;
    if (!fetchedAt)
        return true;
    // Relies on Duration counting milliseconds. With the default of 900 s, an age of 900000 ms is
    // already stale.
    return m_deps.scheduler->clock().nowMs() - fetchedAt->toMSecsSinceEpoch() >= state().ttl.count();
}

QCoro::Task<> RemoteConfigNotifier::refreshIfStale()
{
    if (isStale())
        co_await refresh();
}

QCoro::Task<> RemoteConfigNotifier::refresh()
{
    co_await m_flight.run([this]() { return fetch(); });
}

void RemoteConfigNotifier::loadCache()
{
    if (!m_deps.preferences)
        return;
    try {
        const std::optional<QString> cached = m_deps.preferences->string(kCacheKey);
        if (!cached)
            return;
        // The cache goes through the same parser as a response, so damaged text raises and is
        // caught below, with the defaults still in force.
        const QJsonObject document = ConfigApi::parsePayload(cached->toUtf8());
        std::optional<QDateTime> fetchedAt;
        if (const std::optional<QVariant> stored = m_deps.preferences->value(kFetchedAtKey)) {
            bool ok = false;
            const qint64 ms = stored->toLongLong(&ok);
            if (ok)
                fetchedAt = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
        }
        // Without a fetch time the cache counts as fetched just now, so it is not refetched at once.
        std::optional<RemoteConfig> config =
            RemoteConfig::fromJson(document, fetchedAt ? *fetchedAt : m_deps.scheduler->clock().now());
        // A cache of a newer schema gives no configuration. The state then has no fetch time, and
        // init goes on to fetch.
        if (config && mounted())
            setState(std::move(*config));
    } catch (...) {
        qCWarning(lcConfig).noquote() << QStringLiteral("[remote-config] cache unreadable: %1")
                                             .arg(errorText(std::current_exception()));
    }
}

QCoro::Task<> RemoteConfigNotifier::fetch()
{
    // The notifier can be destroyed while this coroutine is suspended, so self is tested after
    // each await before a member is used.
    QPointer<RemoteConfigNotifier> self(this);
    QString appVersion;
    try {
        appVersion = co_await m_deps.appVersion();
    } catch (...) {
        qCDebug(lcConfig).noquote() << QStringLiteral("[remote-config] no application version; not fetching: %1")
                                           .arg(errorText(std::current_exception()));
        co_return;
    }
    if (!self || !self->mounted())
        co_return;

    try {
        const std::shared_ptr<ConfigApi> api = m_deps.api();
        // A local copy keeps the scheduler alive across the await, since its clock is read before
        // self is tested again.
        const std::shared_ptr<Scheduler> scheduler = m_deps.scheduler;
        const QJsonObject document = co_await api->fetch(appVersion, m_deps.platform);
        // Taken once the response is here, so the time to live does not include the request.
        const QDateTime fetchedAt = scheduler->clock().now();
        std::optional<RemoteConfig> config = RemoteConfig::fromJson(document, fetchedAt);
        if (!config) {
            qCWarning(lcConfig) << "[remote-config] newer schema than this build; ignoring";
            co_return;
        }
        if (!self || !self->mounted())
            co_return;
        setState(*config);
        qCInfo(lcConfig).noquote() << QStringLiteral("[remote-config] applied: ") + config->summary();
        // Saved after it is applied, so a write that raises still leaves the new configuration in
        // force for this run.
        save(*config, fetchedAt);
    } catch (...) {
        qCWarning(lcConfig).noquote() << QStringLiteral("[remote-config] fetch failed, keeping current: %1")
                                             .arg(errorText(std::current_exception()));
    }
}

void RemoteConfigNotifier::save(const RemoteConfig &config, const QDateTime &fetchedAt)
{
    if (!m_deps.preferences)
        return;
    const QByteArray json = QJsonDocument(config.toJson()).toJson(QJsonDocument::Compact);
    m_deps.preferences->setValue(kCacheKey, QString::fromUtf8(json));
    // Kept under its own key because toJson leaves the fetch time out.
    m_deps.preferences->setValue(kFetchedAtKey, fetchedAt.toMSecsSinceEpoch());
}

bool RemoteConfigNotifier::shouldNudge(const QString &version)
{
    try {
        if (!m_deps.preferences)
            return false;
        // Only the last version is remembered: 2.1.0 gives true, then false, and a later 2.2.0
        // gives true again.
        if (m_deps.preferences->string(kNudgedVersionKey) == version)
            return false;
        // Stored before answering true. If the write raises, the answer is false, so a nudge that
        // could not be remembered is not shown.
        m_deps.preferences->setValue(kNudgedVersionKey, version);
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace wavelorn
