/*
 * Holds the session state and publishes each change as a new value made with copyWith. It starts
 * from the storage defaults, and hydrate later replaces user and settings with the stored ones.
 * User and theme changes are published first and stored afterwards, while token changes touch
 * memory alone.
 */
#include "account/vaultline_notifier.h"

#include "account/account_logging.h"
#include "core/errors.h"

#include <QPointer>

namespace wavelorn {

namespace {

// The arguments are taken by value so that they live in the coroutine and outlast the caller, even
// the notifier itself.
QCoro::Task<> saveUserDetached(std::shared_ptr<StorageService> storage, UserState user)
{
    try {
        // No caller awaits this task, so a failure that got past the catch would go unnoticed.
        co_await storage->saveUser(std::move(user));
    } catch (...) {
        qCWarning(lcAccount).noquote() << QStringLiteral("saving the user failed: %1")
                                             .arg(errorText(std::current_exception()));
    }
}

} // namespace

// The base class is initialised before the members, so storage is read here before it is moved
// into m_storage.
VaultlineNotifier::VaultlineNotifier(std::shared_ptr<StorageService> storage, std::shared_ptr<const Clock> clock,
                                     QObject *parent)
    : Notifier<VaultlineState>(initialState(*storage), parent), m_storage(std::move(storage)),
      m_clock(std::move(clock))
{
}

VaultlineState VaultlineNotifier::initialState(const StorageService &storage)
{
    VaultlineState state;
    state.settings = storage.defaultSettings();
    return state;
}

QCoro::Task<> VaultlineNotifier::hydrate()
{
    // The notifier may be destroyed while the user loads. The guarded pointer detects that, and
    // the local storage pointer stays valid without any member.
    QPointer<VaultlineNotifier> self(this);
    const std::shared_ptr<StorageService> storage = m_storage;
    UserState user;
    try {
        user = co_await storage->loadUser();
    } catch (...) {
        qCWarning(lcAccount).noquote() << QStringLiteral("hydrate: loadUser failed, using default (%1)")
                                             .arg(errorText(std::current_exception()));
    }
    if (!self)
        co_return;
    const SettingsState settings = storage->loadSettings();
    // The current state is read after the await, so tokens set during loading are kept.
    setState(state().copyWith({.user = user, .settings = settings, .hydrated = true}));
}

void VaultlineNotifier::setOidcTokens(const QString &accessToken, const std::optional<QDateTime> &expiry,
                                      const std::optional<QString> &refreshToken)
{
    // None means "keep" in the changes, so a refresh that returns just an access token can pass
    // its empty optionals straight through.
    setState(state().copyWith(
        {.accessToken = accessToken, .refreshToken = refreshToken, .tokenExpiry = expiry, .signedOut = false}));
}

void VaultlineNotifier::clearOidcTokens()
{
    // Passing none would keep the tokens, hence the clear flags. User, settings and signedOut stay
    // as they are.
    setState(state().copyWith({.clearAccessToken = true, .clearRefreshToken = true, .clearTokenExpiry = true}));
}

void VaultlineNotifier::setUser(const UserState &user)
{
    setState(state().copyWith({.user = user}));
    saveUserDetached(m_storage, user);
}

void VaultlineNotifier::clearUser()
{
    // Going through setUser also overwrites the stored user with the empty one, so the old one
    // does not return at the next hydration.
    setUser(UserState());
}

void VaultlineNotifier::setSignedOut()
{
    // A repeated call must not notify listeners again. Tokens are not removed here; that is the
    // task of clearOidcTokens.
    if (state().signedOut)
        return;
    setState(state().copyWith({.signedOut = true}));
}

void VaultlineNotifier::setThemeMode(SettingsState::ThemeMode mode)
{
    const SettingsState settings{m_storage->serviceBaseUrl(), mode};
    setState(state().copyWith({.settings = settings}));
    m_storage->saveSettings(settings);
}

bool VaultlineNotifier::isOidcAuthenticated() const
{
    return state().isOidcAuthenticated(*m_clock);
}

} // namespace wavelorn
