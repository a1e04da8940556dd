#pragma once

#include "core/registry.h"
#include "recording/recording.h"

#include <functional>
#include <optional>

namespace wavelorn {

// Plays a recording with the recordings shown around it as the context for previous and next.
using RecordingPlaybackHook = std::function<void(const QString &recordingId, const QList<Recording> &context)>;

// Empty until the player can play recordings: the screens then offer no play action.
extern const Provider<RecordingPlaybackHook> recordingPlaybackHookProvider;
// The id of the recording in the player; none while it holds none.
extern const Provider<std::optional<QString>> nowPlayingRecordingProvider;

} // namespace wavelorn
