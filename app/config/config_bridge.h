/*
 * Gives QML one singleton through which to read the configuration. Nearly every getter computes
 * its answer from the notifier's current state, so a binding is up to date once it re-evaluates on
 * changed. The update severity is the exception: it is a stored copy, filled by a registry
 * subscription and announced by severityChanged.
 */
#pragma once

#include "config/remote_config_notifier.h"
#include "core/registry.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>

namespace wavelorn {

// What screens see of the remote configuration: flags, texts, navigation and the update gate.
class ConfigBridge : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Config)
    QML_SINGLETON
    Q_PROPERTY(wavelorn::NavConfig nav READ nav NOTIFY changed)
    Q_PROPERTY(QVariantList browseSections READ browseSections NOTIFY changed)
    Q_PROPERTY(wavelorn::VersionGate versionGate READ versionGate NOTIFY changed)
    Q_PROPERTY(bool updateRequired READ updateRequired NOTIFY severityChanged)
    Q_PROPERTY(bool updateRecommended READ updateRecommended NOTIFY severityChanged)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY refreshingChanged)
    // The store link of this platform; empty when there is none.
    Q_PROPERTY(QString storeUrl READ storeUrl NOTIFY changed)
    Q_PROPERTY(QString productSiteUrl READ productSiteUrl CONSTANT)
public:
    explicit ConfigBridge(Registry &registry, QObject *parent = nullptr);
    static ConfigBridge *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);

    NavConfig nav() const { return config().nav; }
    QVariantList browseSections() const;
    VersionGate versionGate() const { return config().version; }
    bool updateRequired() const { return m_severity == UpdateSeverity::Required; }
    bool updateRecommended() const { return m_severity == UpdateSeverity::Recommended; }
    bool refreshing() const { return m_notifier && m_notifier->isRefreshing(); }
    QString storeUrl() const;
    static QString productSiteUrl();

    // A name missing from the document reads as true, and so does a misspelled one.
    Q_INVOKABLE bool flag(const QString &name) const { return config().flag(name); }
    Q_INVOKABLE QString text(const QString &key) const { return config().text(key); }
    // A second call while a fetch runs joins it.
    Q_INVOKABLE void refresh();

Q_SIGNALS:
    // Emitted for any new state, whichever part of the configuration differs.
    void changed();
    void severityChanged();
    void refreshingChanged();

private:
    // With the notifier gone this is a default configuration: flags read as on and navigation has
    // its built-in order.
    RemoteConfig config() const { return m_notifier ? m_notifier->state() : RemoteConfig(); }

    // Not owned; it turns null when the notifier is destroyed, which config() and refreshing()
    // test for.
    QPointer<RemoteConfigNotifier> m_notifier;
    UpdateSeverity m_severity = UpdateSeverity::None;
    Subscription m_severitySubscription;
};

} // namespace wavelorn
