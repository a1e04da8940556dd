/*
 * Connects the registry to the administration service: one shared client, the question whether the
 * user is an administrator, and the lists and objects loaded through that client. The loaders
 * watch the client, so a new base URL, access token or authenticated client replaces it and makes
 * them load again. The role question is the exception: it depends on the user's identity and the
 * base URL, and merely reads the client. Paged lists are given a fetch function that owns a share
 * of the client and a copy of the list's key, so each page is asked with the same filters.
 */
#include "admin/admin_providers.h"

#include "account/account_providers.h"
#include "account/auth_providers.h"
#include "admin/admin_logging.h"
#include "core/core_providers.h"

namespace wavelorn {

const Provider<std::shared_ptr<AdminApi>> adminApiProvider{
    QStringLiteral("adminApi"), [](Ref &ref) {
        // Selecting just the token keeps other changes of the store from rebuilding the client
        // and, with it, everything that watches the client.
        const std::optional<QString> token =
            ref.select(storeProvider, [](const VaultlineState &store) { return store.accessToken; });
        auto api = std::make_shared<AdminApi>(ref.watch(serviceBaseUrlProvider), ref.watch(authClientProvider));
        api->setBearerToken(token);
        return api;
    }};

const FutureProvider<bool> isAdminProvider{
    QStringLiteral("isAdmin"), [](Ref &ref) -> QCoro::Task<bool> {
        // Who is signed in, not the token itself: a refreshed token asks nothing again.
        const auto who = ref.select(storeProvider, [](const VaultlineState &store) {
            // With a token, the identity is the OIDC subject, else the user id, else "?", so a
            // signed-in user with neither id is still asked about. Without a token it is empty,
            // which gives false below without a request.
            return store.accessToken ? store.user.oidcSub.value_or(store.user.userId.value_or(QStringLiteral("?")))
                                     : QString();
        });
        // The value is not needed here; watching it makes the question run again when the service
        // changes, since the reading of the client below does not.
        ref.watch(serviceBaseUrlProvider);
        if (who.isEmpty())
            co_return false;
        // Read, not watched: the client is rebuilt for each new token, and watching it would
        // repeat the question on every refresh.
        std::shared_ptr<AdminApi> api = ref.read(adminApiProvider);
        try {
            co_return co_await api->isAdmin();
        } catch (...) {
            // The exception ends here, so the provider finishes with the value false instead of an
            // error.
            qCInfo(lcAdmin).noquote() << QStringLiteral("admin role unknown: %1").arg(errorText(std::current_exception()));
        }
        co_return false;
    }};

const FutureProvider<QJsonObject> adminOverviewProvider{
    QStringLiteral("adminOverview"),
    [](Ref &ref) -> QCoro::Task<QJsonObject> {
        std::shared_ptr<AdminApi> api = ref.watch(adminApiProvider);
        co_return co_await api->overview();
    },
    Lifetime::AutoDispose};

const FutureProvider<QList<CandidateStat>> candidateStatsProvider{
    QStringLiteral("candidateStats"),
    [](Ref &ref) -> QCoro::Task<QList<CandidateStat>> {
        std::shared_ptr<AdminApi> api = ref.watch(adminApiProvider);
        co_return co_await api->candidateStats();
    },
    Lifetime::AutoDispose};

const FutureProvider<QList<DupStat>> dupStatsProvider{
    QStringLiteral("dupStats"),
    [](Ref &ref) -> QCoro::Task<QList<DupStat>> {
        std::shared_ptr<AdminApi> api = ref.watch(adminApiProvider);
        co_return co_await api->dupStats();
    },
    Lifetime::AutoDispose};

const Family<NotifierProvider<CandidateQueue>, CandidateQueueKey> candidateQueueProvider{
    QStringLiteral("candidateQueue"),
    [](Ref &ref, const CandidateQueueKey &key) {
        std::shared_ptr<AdminApi> api = ref.watch(adminApiProvider);
        // Pages are fetched after this function has returned, so the lambda captures the client
        // and the key by value; a captured reference to the key could dangle.
        return std::make_unique<CandidateQueue>(
            [api, key](int limit, int offset) { return api->listCandidates(limit, offset, key.search, key.status); },
            admin::pageSize);
    },
    Lifetime::AutoDispose};

const Family<NotifierProvider<DupQueue>, DupQueueKey> dupQueueProvider{
    QStringLiteral("dupQueue"),
    [](Ref &ref, const DupQueueKey &key) {
        std::shared_ptr<AdminApi> api = ref.watch(adminApiProvider);
        return std::make_unique<DupQueue>(
            [api, key](int limit, int offset) { return api->listDups(key.klass, limit, offset, key.search, key.status); },
            admin::pageSize);
    },
    Lifetime::AutoDispose};

const Family<NotifierProvider<AdminStationList>, QString> editorialListProvider{
    QStringLiteral("editorialList"),
    [](Ref &ref, const QString &list) {
        std::shared_ptr<AdminApi> api = ref.watch(adminApiProvider);
        return std::make_unique<AdminStationList>(
            [api, list](int limit, int offset) { return api->listStations(list, limit, offset); }, admin::pageSize);
    },
    Lifetime::AutoDispose};

const Family<NotifierProvider<AdminStationList>, QString> adminStationSearchProvider{
    QStringLiteral("adminStationSearch"),
    [](Ref &ref, const QString &text) {
        std::shared_ptr<AdminApi> api = ref.watch(adminApiProvider);
        return std::make_unique<AdminStationList>(
            [api, text](int limit, int offset) { return api->searchAllStations(text, limit, offset); }, admin::pageSize);
    },
    Lifetime::AutoDispose};

const Family<FutureProvider<QJsonObject>, QString> stationInspectorProvider{
    QStringLiteral("stationInspector"),
    [](Ref &ref, const QString &uuid) -> QCoro::Task<QJsonObject> {
        std::shared_ptr<AdminApi> api = ref.watch(adminApiProvider);
        // A coroutine keeps a reference parameter as a reference, so the key is copied into the
        // frame, where it outlives the suspension.
        const QString id = uuid;
        co_return co_await api->inspector(id);
    },
    Lifetime::AutoDispose};

bool isAdministrator(Registry &registry)
{
    // While the answer is pending or absent there is no value to dereference, and the result is
    // false; callers that need the later answer must listen to the provider.
    const AsyncValue<bool> value = registry.read(isAdminProvider);
    return value.hasValue() && *value.valueOrNull();
}

} // namespace wavelorn
