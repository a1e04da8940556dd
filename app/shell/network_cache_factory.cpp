/*
 * Builds network managers for the QML engine, each with its own disk cache object, while all of
 * one factory's caches share a directory and a size limit.
 */
#include "shell/network_cache_factory.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QStandardPaths>

namespace wavelorn {

NetworkCacheFactory::NetworkCacheFactory(QString cacheDir) : m_cacheDir(std::move(cacheDir))
{
    // Qt derives this location from the application's name, so the name must be set before the
    // first networkCacheFactory() call.
    if (m_cacheDir.isEmpty())
        m_cacheDir = QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).filePath(QStringLiteral("images"));
}

QNetworkAccessManager *NetworkCacheFactory::create(QObject *parent)
{
    // Called on the engine's loader threads as well: everything made here is per manager.
    auto *manager = new QNetworkAccessManager(parent);
    // Parented to the manager, so both are deleted together.
    auto *cache = new QNetworkDiskCache(manager);
    cache->setCacheDirectory(m_cacheDir);
    cache->setMaximumCacheSize(maximumCacheSize);
    manager->setCache(cache);
    return manager;
}

NetworkCacheFactory *networkCacheFactory()
{
    static NetworkCacheFactory factory;
    return &factory;
}

} // namespace wavelorn
