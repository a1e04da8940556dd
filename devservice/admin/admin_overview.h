#pragma once

#include "admin/candidate_store.h"
#include "admin/dup_store.h"

#include <QJsonObject>

namespace wavelorn::devservice {

// The admin home's snapshot, counted from the tables: "generated_at", "dups" (the duplicate
// stats), "candidates" (counts per status and the resolver's last day), "catalog" (rows, sources,
// why rows are unlisted), "overrides" and "health" (the probe results).
QJsonObject adminOverview(Database &db, CandidateStore &candidates, DupStore &dups, std::int64_t now);

} // namespace wavelorn::devservice
