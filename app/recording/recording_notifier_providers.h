#pragma once

#include "core/registry.h"
#include "recording/recording.h"
#include "recording/recording_notifier.h"

#include <functional>

namespace wavelorn {

// Where finished stream recordings go, fire and forget: the recordings library uploads them (and
// then removes the staged file). Tests put their own sink here.
extern const Provider<std::function<void(Recording)>> recordingUploadSinkProvider;
// The capture in progress. Kept alive: a recording runs on whichever screen is shown.
extern const NotifierProvider<RecordingNotifier> activeRecordingProvider;

} // namespace wavelorn
