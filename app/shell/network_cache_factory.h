#pragma once

#include <QQmlNetworkAccessManagerFactory>
#include <QString>

namespace wavelorn {

// Gives the QML engine network managers that keep what they fetch (station logos) in a disk
// cache, so lists do not fetch the same images on every visit or run.
class NetworkCacheFactory : public QQmlNetworkAccessManagerFactory
{
public:
    // cacheDir empty: "images" under the user's cache location.
    explicit NetworkCacheFactory(QString cacheDir = {});
    QNetworkAccessManager *create(QObject *parent) override;

    QString cacheDir() const { return m_cacheDir; }
    static constexpr qint64 maximumCacheSize = 50 * 1024 * 1024;

private:
    QString m_cacheDir;
};

// The one factory of the process (engines do not own their factory).
NetworkCacheFactory *networkCacheFactory();

} // namespace wavelorn
