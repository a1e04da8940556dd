/*
 * Translates route names into page URLs and passes requests for navigation and messages on as
 * signals; it holds no page stack and no history. openRoute() tries the public routes through
 * resolve() and then, for an administrator, resolveAdmin(), while replaceRoute() knows only the
 * latter. The two resolvers check no rights, so their callers must. Without a registry, public
 * pages and messages still work, but administration routes and links are refused.
 */
#include "shell/router.h"

#include "admin/admin_providers.h"
#include "catalogue/place_ref.h"
#include "core/logging.h"
#include "core/qml_registry.h"
#include "platform/platform_providers.h"

#include <QHash>

namespace wavelorn {

namespace {

// Named routes and their pages. Pages of features that are not part of the app yet are absent:
// their routes lead nowhere until they land.
const QHash<QString, QString> &namedRoutes()
{
    // Built on first use and then shared; keys match exactly, so "/about/" is not found in this
    // table.
    static const QHash<QString, QString> routes{
        {QStringLiteral("/about"), QStringLiteral("AboutScreen")},
        {QStringLiteral("/alarms"), QStringLiteral("AlarmsScreen")},
        {QStringLiteral("/settings"), QStringLiteral("SettingsScreen")},
        {QStringLiteral("/recordings"), QStringLiteral("RecordingsScreen")},
        {QStringLiteral("/podcasts"), QStringLiteral("PodcastsScreen")},
    };
    return routes;
}

// The administration's pages: they open only for an administrator.
const QHash<QString, QString> &adminRoutes()
{
    // A table of its own, because resolve() makes no check of who is asking and must not find
    // these pages among the named routes.
    static const QHash<QString, QString> routes{
        {QStringLiteral("/admin"), QStringLiteral("AdminHomeScreen")},
        {QStringLiteral("/admin/dups"), QStringLiteral("DupQueueScreen")},
        {QStringLiteral("/admin/candidates"), QStringLiteral("CandidateQueueScreen")},
        {QStringLiteral("/admin/stations"), QStringLiteral("EditorialListsScreen")},
        {QStringLiteral("/admin/config"), QStringLiteral("ConfigEditorScreen")},
    };
    return routes;
}

QUrl pageUrl(const QString &page)
{
    // The name must equal the QML file's name: "AboutScreen" becomes
    // qrc:/Wavelorn/App/AboutScreen.qml. Nothing here checks that the file exists.
    return QUrl(QStringLiteral("qrc:/Wavelorn/App/%1.qml").arg(page));
}

} // namespace

Router::Router(Registry *registry, QObject *parent) : QObject(parent), m_registry(registry) {}

Router *Router::create(QQmlEngine *, QJSEngine *jsEngine)
{
    // Made without a parent, since the QML engine takes ownership of the singleton.
    return new Router(registryOf(jsEngine));
}

void Router::push(const QString &page, const QVariantMap &properties)
{
    Q_EMIT pushRequested(pageUrl(page), properties);
}

Router::Target Router::resolve(const QString &routeName)
{
    // value() gives an empty string for an unknown key, which is why an empty page means "not
    // found" throughout. Named routes win over place routes.
    if (const auto page = namedRoutes().value(routeName); !page.isEmpty())
        return {page, {}};
    if (const auto place = PlaceRef::fromRoute(routeName)) {
        return {QStringLiteral("PlaceScreen"),
                {{QStringLiteral("place"), QVariant::fromValue(*place)},
                 {QStringLiteral("routeName"), routeName}}};
    }
    return {};
}

Router::Target Router::resolveAdmin(const QString &routeName)
{
    if (const auto page = adminRoutes().value(routeName); !page.isEmpty())
        return {page, {}};
    return {};
}

bool Router::openRoute(const QString &name)
{
    Target target = resolve(name);
    // The role is read at each call, so a change applies to the next one. For anyone else
    // "/admin/dups" ends like an unknown name, with false.
    if (target.page.isEmpty() && m_registry && isAdministrator(*m_registry))
        target = resolveAdmin(name);
    if (target.page.isEmpty()) {
        qCDebug(lcShell) << "no page for route" << name;
        return false;
    }
    push(target.page, target.properties);
    return true;
}

bool Router::replaceRoute(const QString &name)
{
    if (!m_registry || !isAdministrator(*m_registry))
        return false;
    // Public routes are not tried: "/settings" returns false even for an administrator.
    const Target target = resolveAdmin(name);
    if (target.page.isEmpty())
        return false;
    Q_EMIT replaceRequested(pageUrl(target.page), target.properties);
    return true;
}

void Router::back()
{
    Q_EMIT backRequested();
}

void Router::popToFirst()
{
    Q_EMIT popToFirstRequested();
}

void Router::showMessage(const QString &text, int durationMs)
{
    Q_EMIT messageRequested(text, durationMs);
}

void Router::showActionMessage(const QString &text, int durationMs, const QString &actionText, const QString &page,
                               const QVariantMap &properties)
{
    // The page goes out as its bare component name, not as a URL from pageUrl() as in push().
    Q_EMIT actionMessageRequested(text, durationMs, actionText, page, properties);
}

void Router::hideMessage()
{
    Q_EMIT messageHideRequested();
}

bool Router::openUrl(const QUrl &url)
{
    if (!m_registry || !url.isValid())
        return false;
    const auto platform = m_registry->read(platformProvider);
    // A platform without a launcher gives false rather than a null call.
    return platform->urlLauncher && platform->urlLauncher->open(url);
}

} // namespace wavelorn
