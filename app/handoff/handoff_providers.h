#pragma once

#include "core/registry.h"
#include "handoff/handoff_candidate.h"

#include <optional>

namespace wavelorn {

// What another of the listener's devices played last, to continue here; none while signed out,
// while this device plays, or when there is nothing recent from elsewhere. Rebuilt when the
// access token changes; read once per home screen otherwise.
extern const FutureProvider<std::optional<HandoffCandidate>> handoffCandidateProvider;

} // namespace wavelorn
