#pragma once

#include "core/qml_registry.h"

#include <QQmlEngine>
#include <QRect>

namespace wavelorn {

// The app root's application-wide reactions: playback and recording notices become snack bars,
// an expired session shows the sign-in banner, a recommended update nudges once, and the window
// keeps its place across runs.
class AppRootModel : public RegistryBound
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool sessionBannerVisible READ sessionBannerVisible NOTIFY sessionBannerVisibleChanged)
    // While true the ring screen lies above everything.
    Q_PROPERTY(bool alarmRinging READ alarmRinging NOTIFY alarmRingingChanged)
public:
    using RegistryBound::RegistryBound;

    bool sessionBannerVisible() const { return m_sessionBanner; }
    bool alarmRinging() const { return m_alarmRinging; }

    // "Sign in" of the session banner: hides it and starts sign-in; a failure is ignored.
    Q_INVOKABLE void signInFromBanner();
    Q_INVOKABLE void dismissSessionBanner();

    // The window's last geometry; an empty rectangle when none was kept.
    Q_INVOKABLE QRect savedWindowGeometry() const;
    Q_INVOKABLE void saveWindowGeometry(const QRect &geometry);

    // The nudge's text for a gate; the default sentence with the download line when it has none.
    static QString nudgeText(const QString &gateMessage, const QString &productSite);

Q_SIGNALS:
    void sessionBannerVisibleChanged();
    void alarmRingingChanged();
    // Replaces the current snack bar. 0 ms keeps it until dismissed; an action opens actionUrl.
    void snackRequested(const QString &text, int durationMs, const QString &actionText, const QUrl &actionUrl);

protected:
    void bind(Registry &registry) override;

private:
    void listenToPlayback(Registry &registry);
    void showNotice(const QString &text);
    void onSeverity(int severity);
    void setSessionBanner(bool visible);

    bool m_sessionBanner = false;
    bool m_alarmRinging = false;
    std::vector<Subscription> m_subscriptions;
};

} // namespace wavelorn
