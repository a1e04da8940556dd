/*
 * Mirrors the administrator answer into a bool property: binding subscribes and updates once, and
 * later updates signal only when the value flips.
 */
#include "admin/admin_role.h"

#include "admin/admin_providers.h"

namespace wavelorn {

void AdminRole::bind(Registry &registry)
{
    m_subscription = registry.listen(isAdminProvider, [this](const auto &, const auto &) { update(); });
    update();
}

void AdminRole::update()
{
    const bool next = isAdministrator(*registry());
    if (next == m_isAdmin)
        return;
    m_isAdmin = next;
    Q_EMIT isAdminChanged();
}

} // namespace wavelorn
