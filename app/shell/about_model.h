/*
 * Declares the model that QML binds to for the About screen: getters return members cached by
 * update, and one changed signal covers the values that can change.
 */
#pragma once

#include "core/qml_registry.h"

#include <QQmlEngine>
#include <QUrl>

namespace wavelorn {

// What the About screen shows: version and build, the configurable tagline and notice, and the
// product site's legal pages.
class AboutModel : public RegistryBound
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString versionLine READ versionLine NOTIFY changed)
    Q_PROPERTY(QString buildLine READ buildLine CONSTANT)
    Q_PROPERTY(QString tagline READ tagline NOTIFY changed)
    Q_PROPERTY(QString notice READ notice NOTIFY changed)
    Q_PROPERTY(QUrl privacyUrl READ privacyUrl CONSTANT)
    Q_PROPERTY(QUrl termsUrl READ termsUrl CONSTANT)
public:
    using RegistryBound::RegistryBound;

    bool loading() const { return m_version.isEmpty(); }
    // Without a version this is only the label, so a screen should look at loading first.
    QString versionLine() const { return tr("Version %1").arg(m_version); }
    QString buildLine() const;
    QString tagline() const { return m_tagline; }
    QString notice() const { return m_notice; }
    // Exposed as a constant property, like termsUrl and buildLine: QML does not read it again, so
    // the value must stay the same while running.
    QUrl privacyUrl() const;
    QUrl termsUrl() const;

Q_SIGNALS:
    void changed();

protected:
    void bind(Registry &registry) override;

private:
    void update();

    QString m_version;
    QString m_tagline;
    QString m_notice;
    std::vector<Subscription> m_subscriptions;
};

} // namespace wavelorn
