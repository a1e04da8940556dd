#pragma once

#include "admin/admin_api.h"
#include "catalogue/paged_list_controller.h"
#include "core/registry.h"

#include <memory>

namespace wavelorn {

using CandidateQueue = PagedListController<StationCandidate>;
using DupQueue = PagedListController<DupGroup>;
using AdminStationList = PagedListController<QJsonObject>;

namespace admin {
constexpr int pageSize = 50;
} // namespace admin

// Rebuilt when the base URL, the access token or the authenticated client changes.
extern const Provider<std::shared_ptr<AdminApi>> adminApiProvider;
// False unless signed in; any failure of the question counts as not an administrator.
extern const FutureProvider<bool> isAdminProvider;
extern const FutureProvider<QJsonObject> adminOverviewProvider;
extern const FutureProvider<QList<CandidateStat>> candidateStatsProvider;
extern const FutureProvider<QList<DupStat>> dupStatsProvider;
extern const Family<NotifierProvider<CandidateQueue>, CandidateQueueKey> candidateQueueProvider;
extern const Family<NotifierProvider<DupQueue>, DupQueueKey> dupQueueProvider;
// Keyed by the list's name: overrides, hidden, merged, promoted, promotable.
extern const Family<NotifierProvider<AdminStationList>, QString> editorialListProvider;
extern const Family<NotifierProvider<AdminStationList>, QString> adminStationSearchProvider;
extern const Family<FutureProvider<QJsonObject>, QString> stationInspectorProvider;

// Whether the answer of isAdminProvider is in and says yes.
bool isAdministrator(Registry &registry);

} // namespace wavelorn
