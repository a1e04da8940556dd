#pragma once

#include "account/account_providers.h"
#include "account/auth_providers.h"
#include "fake_secure_storage.h"
#include "api/http_client.h"
#include "async_test.h"
#include "core/core_providers.h"
#include "core/virtual_time.h"
#include "platform/platform_providers.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QMap>
#include <QPointer>
#include <QTcpSocket>
#include <QUrlQuery>

#include <functional>

namespace wavelorn::testing {

class MemoryPreferences final : public Preferences
{
public:
    QMap<QString, QVariant> values;
    std::optional<QVariant> value(const QString &key) const override
    {
        // The contains check keeps a stored null QVariant apart from a key that was never set;
        // values.value alone gives a null QVariant for both.
        return values.contains(key) ? std::optional<QVariant>(values.value(key)) : std::nullopt;
    }
    void setValue(const QString &key, const QVariant &value) override { values.insert(key, value); }
    void remove(const QString &key) override { values.remove(key); }
};

// Stands in for the system browser: it visits the authorize URL with a real HTTP client and
// follows the redirects to the app's loopback listener, as a browser would.
class BrowserDouble final : public UrlLauncher
{
public:
    bool available = true;
    bool hold = false;                       // remember the URL, visit it only on release()
    std::function<QUrl(QUrl)> rewrite;       // tamper with the authorize URL before the visit
    QList<QString> strayPaths;               // fetched from the loopback first (an icon...)
    std::function<QUrl(const QUrl &)> callbackInstead; // skip the provider: call the loopback directly

    QList<QUrl> opened;
    QList<HttpResponse> pages; // every answer the loopback gave, in order
    // Failed visits count too, so a test can wait on this number and then look at pages to learn
    // how the visit went.
    int visitsEnded = 0;

    explicit BrowserDouble() : m_client(std::make_unique<QtHttpClient>(m_scheduler)) {}

    // Returns without waiting for the answers: visit runs up to its first suspension and goes on
    // from the event loop. The URL is recorded first because redirectUri and sentState read the
    // last entry of opened.
    bool open(const QUrl &url) override
    {
        if (!available)
            return false;
        opened << url;
        if (!hold)
            visit(url);
        return true;
    }
    void release() { visit(opened.last()); }

    // The loopback address the app asked the provider to redirect to.
    QUrl redirectUri() const
    {
        return QUrl(QUrlQuery(opened.last()).queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded));
    }
    QString sentState() const { return QUrlQuery(opened.last()).queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded); }
    quint16 loopbackPort() const { return quint16(redirectUri().port()); }

    // Follows redirects itself, as a browser does, and gives the last answer with its address.
    QCoro::Task<HttpResponse> get(QUrl url)
    {
        // Sends five requests at most, so four redirects can be followed; if the fifth answer is
        // one more redirect, the call throws.
        for (int hop = 0; hop < 5; ++hop) {
            HttpRequest request;
            request.url = url;
            request.followRedirects = false;
            HttpResponse response = co_await m_client->send(std::move(request));
            const std::optional<QByteArray> location = response.headers.value("Location");
            if (response.status / 100 != 3 || !location) {
                response.url = url;
                co_return response;
            }
            url = url.resolved(QUrl::fromEncoded(*location));
        }
        throw AppError(QStringLiteral("too many redirects"));
    }

private:
    // Nobody awaits this task, so failures are caught and logged here instead of being lost with
    // it. A failure skips the remaining fetches, which leaves pages shorter.
    QCoro::Task<> visit(QUrl url)
    {
        try {
            const QUrl redirect(QUrlQuery(url).queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded));
            QUrl loopback(QStringLiteral("http://127.0.0.1"));
            loopback.setPort(redirect.port());
            // Iterates the member itself across suspensions, so strayPaths has to stay unchanged
            // until the visit ends.
            for (const QString &path : std::as_const(strayPaths)) {
                QUrl stray = loopback;
                stray.setPath(path);
                pages << co_await get(stray);
            }
            QUrl target = callbackInstead ? callbackInstead(url) : (rewrite ? rewrite(url) : url);
            pages << co_await get(target);
        } catch (const std::exception &e) {
            qWarning("the browser double failed: %s", e.what());
        }
        ++visitsEnded;
    }

    // Declared before m_client, which is built from it and has to be destroyed first.
    QtScheduler m_scheduler;
    std::unique_ptr<QtHttpClient> m_client;
};

// Whether anything still accepts connections at 127.0.0.1:port.
inline bool acceptsConnections(quint16 port, const QHostAddress &address = QHostAddress::LocalHost)
{
    QTcpSocket socket;
    socket.connectToHost(address, port);
    // Blocks for up to two seconds and needs no running event loop; a refused or timed-out
    // connection gives false.
    const bool connected = socket.waitForConnected(2000);
    socket.abort();
    return connected;
}

// A registry wired like the app's, with memory-backed platform services, a virtual clock and
// the given service and identity-provider addresses.
struct AuthFixture
{
    std::shared_ptr<VirtualScheduler> scheduler = std::make_shared<VirtualScheduler>();
    std::shared_ptr<FakeSecureStorage> secure = std::make_shared<FakeSecureStorage>();
    std::shared_ptr<MemoryPreferences> preferences = std::make_shared<MemoryPreferences>();
    std::shared_ptr<BrowserDouble> browser = std::make_shared<BrowserDouble>();
    std::unique_ptr<Registry> registry;

    // Calling it again replaces the registry but keeps storage, preferences and browser, so a test
    // can model a restart of the app with its data still there.
    void build(const QString &serviceUrl, const QString &identityUrl)
    {
        auto platform = std::make_shared<PlatformServices>();
        platform->secureStorage = secure;
        platform->preferences = preferences;
        platform->urlLauncher = browser;
        registry = std::make_unique<Registry>(std::vector<Override>{
            schedulerProvider.overrideWithValue(scheduler),
            serviceBaseUrlProvider.overrideWithValue(serviceUrl),
            platformProvider.overrideWithValue(std::shared_ptr<const PlatformServices>(platform)),
            oidcSettingsProvider.overrideWithValue(OidcSettings{identityUrl, QStringLiteral("271828182845904523"),
                                                                {QStringLiteral("openid"), QStringLiteral("profile"),
                                                                 QStringLiteral("email"), QStringLiteral("offline_access")}}),
        });
    }

    AuthService &auth() { return *registry->read(authServiceProvider); }
    VaultlineNotifier &store() { return *registry->read(storeProvider.notifier()); }
    VaultlineState state() { return registry->read(storeProvider); }
    bool sessionExpired() { return registry->read(sessionExpiredProvider); }
    void setSessionExpired(bool expired) { registry->read(sessionExpiredProvider.notifier()).setState(expired); }
    std::shared_ptr<SyncApi> syncApi() { return registry->read(syncApiProvider); }
    std::shared_ptr<HttpClient> authClient() { return registry->read(authClientProvider); }

    // Looks into the map directly, so it adds nothing to secure->calls and ignores failing keys.
    // The entry is a JSON object: {"refreshToken":"abc"} gives abc. A missing or empty entry gives
    // none, while an object without that field gives an empty string.
    std::optional<QString> storedRefreshToken()
    {
        const auto stored = secure->values.value(QStringLiteral("vaultline-refresh-token"));
        if (stored.isEmpty())
            return std::nullopt;
        return QJsonDocument::fromJson(stored.toUtf8()).object().value(QLatin1String("refreshToken")).toString();
    }
};

// Every message logged while it exists, to prove secrets stay out of the log.
class LogCapture
{
public:
    // Only one capture may exist at a time: qInstallMessageHandler takes a plain function pointer,
    // so the lambda cannot capture this and finds its target through statics. Messages are also
    // passed on to the earlier handler.
    LogCapture()
    {
        s_lines = &m_lines;
        m_previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &message) {
            if (s_lines)
                *s_lines << message;
            if (s_previous)
                s_previous(type, context, message);
        });
        s_previous = m_previous;
    }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        s_lines = nullptr;
        s_previous = nullptr;
    }
    const QStringList &lines() const { return m_lines; }
    // Compares case-sensitively within single messages, so a secret split over two of them is not
    // found.
    bool mentions(const QString &secret) const
    {
        for (const QString &line : m_lines)
            if (line.contains(secret))
                return true;
        return false;
    }

private:
    QStringList m_lines;
    QtMessageHandler m_previous = nullptr;
    static inline QStringList *s_lines = nullptr;
    static inline QtMessageHandler s_previous = nullptr;
};

} // namespace wavelorn::testing
