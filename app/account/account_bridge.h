#pragma once

#include "core/registry.h"

#include <QObject>
#include <QQmlEngine>
#include <QUrl>

namespace wavelorn {

// What screens see of the account: who is signed in, the theme mode, and sign-in, sign-out and
// account deletion as fire-and-forget calls that report their end by signal.
class AccountBridge : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Account)
    QML_SINGLETON
    Q_PROPERTY(bool authenticated READ authenticated NOTIFY changed)
    Q_PROPERTY(QString username READ username NOTIFY changed)
    // 0 system, 1 light, 2 dark
    Q_PROPERTY(int themeMode READ themeMode NOTIFY changed)
    Q_PROPERTY(bool loginInProgress READ loginInProgress NOTIFY loginInProgressChanged)
public:
    explicit AccountBridge(Registry &registry, QObject *parent = nullptr);
    static AccountBridge *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);

    bool authenticated() const;
    QString username() const;
    int themeMode() const;
    bool loginInProgress() const { return m_loginInProgress; }

    Q_INVOKABLE void setThemeMode(int mode);
    Q_INVOKABLE void login();
    Q_INVOKABLE void logout();
    Q_INVOKABLE void deleteAccount();
    // The identity provider's account pages, opened in the system browser.
    Q_INVOKABLE bool openPasswordPage();
    Q_INVOKABLE bool openSecurityPage();
    QUrl passwordPageUrl() const;
    QUrl securityPageUrl() const;

Q_SIGNALS:
    void changed();
    void loginInProgressChanged();
    // error is empty on success.
    void loginFinished(const QString &error);
    void logoutFinished();
    void deleteAccountFinished(const QString &error);

private:
    bool openUrl(const QUrl &url);

    Registry &m_registry;
    bool m_loginInProgress = false;
    Subscription m_storeSubscription;
};

} // namespace wavelorn
