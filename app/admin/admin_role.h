#pragma once

#include "core/qml_registry.h"

#include <QQmlEngine>

namespace wavelorn {

// Whether the signed-in listener holds the administrator role, for screens that offer an
// administrator's way in (the station detail's "Edit as admin").
class AdminRole : public RegistryBound
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isAdmin READ isAdmin NOTIFY isAdminChanged)
public:
    using RegistryBound::RegistryBound;
    bool isAdmin() const { return m_isAdmin; }

Q_SIGNALS:
    void isAdminChanged();

protected:
    void bind(Registry &registry) override;

private:
    void update();
    bool m_isAdmin = false;
    Subscription m_subscription;
};

} // namespace wavelorn
