#pragma once

#include "core/registry.h"
#include "podcast/podcast_api.h"

#include <memory>

namespace wavelorn {

// Rebuilt when the base URL, the access token (the bearer token) or the authenticated client
// changes.
extern const Provider<std::shared_ptr<PodcastApi>> podcastApiProvider;

} // namespace wavelorn
