#pragma once

#include "core/registry.h"
#include "mystations/my_stations_api.h"
#include "mystations/my_stations_notifier.h"

#include <memory>

namespace wavelorn {

// Rebuilt whenever the account store changes, with the access token as bearer token.
extern const Provider<std::shared_ptr<MyStationsApi>> myStationsApiProvider;
// Kept alive: the detail screens, the picker and the now-playing star read it too.
extern const NotifierProvider<MyStationsNotifier> myStationsProvider;

} // namespace wavelorn
