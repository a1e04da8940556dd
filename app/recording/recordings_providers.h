#pragma once

#include "core/registry.h"
#include "recording/folders_notifier.h"
#include "recording/recordings_api.h"
#include "recording/recordings_library_notifier.h"

#include <memory>
#include <optional>

namespace wavelorn {

// Rebuilt whenever the account store changes, with the access token as bearer token.
extern const Provider<std::shared_ptr<RecordingsApi>> recordingsApiProvider;
// Both kept alive for the whole run: the recorder hands its files to the library at any time.
extern const NotifierProvider<RecordingsLibraryNotifier> recordingsLibraryProvider;
extern const NotifierProvider<FoldersNotifier> foldersProvider;
// The folder the recordings screen shows; none is the top level. New uploads are filed there.
extern const StateProvider<std::optional<QString>> currentFolderProvider;

} // namespace wavelorn
