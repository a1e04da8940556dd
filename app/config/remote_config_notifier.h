#pragma once

#include "config/config_api.h"
#include "config/remote_config.h"
#include "core/notifier.h"
#include "core/scheduler.h"
#include "core/single_flight.h"
#include "platform/preferences.h"

#include <functional>
#include <memory>

namespace wavelorn {

// Publishes the configuration in force: the cached document at start, then a fresh one whenever
// the cached one has outlived its time to live. No failure reaches the listener; the current
// configuration simply stays.
class RemoteConfigNotifier : public Notifier<RemoteConfig>
{
    Q_OBJECT
    Q_PROPERTY(wavelorn::RemoteConfig state READ state NOTIFY stateChanged)

public:
    struct Dependencies
    {
        std::shared_ptr<Scheduler> scheduler;
        std::shared_ptr<Preferences> preferences; // none: nothing is cached or remembered
        std::function<std::shared_ptr<ConfigApi>()> api;
        // Raises when the version cannot be had; the fetch then does not happen.
        std::function<QCoro::Task<QString>()> appVersion;
        QString platform;
    };

    static const QString kCacheKey;
    static const QString kFetchedAtKey;
    static const QString kNudgedVersionKey;

    explicit RemoteConfigNotifier(Dependencies dependencies, QObject *parent = nullptr);

    // Once at start: the cached document, then a refresh when it is stale.
    QCoro::Task<> init();
    // On every resume.
    QCoro::Task<> refreshIfStale();
    // One fetch at a time; callers during a fetch wait for that one. Never raises.
    QCoro::Task<> refresh();
    bool isRefreshing() const { return m_flight.isPending(); }
    bool isStale() const;

    // True once per recommended version: the first time it is asked about.
    Q_INVOKABLE bool shouldNudge(const QString &version);

private:
    void loadCache();
    QCoro::Task<> fetch();
    void save(const RemoteConfig &config, const QDateTime &fetchedAt);

    Dependencies m_deps;
    SingleFlight<void> m_flight;
};

} // namespace wavelorn
