/*
 * Starts both providers empty: an empty std::function, which must be tested because calling it
 * throws std::bad_function_call, and an empty optional.
 */
#include "recording/recording_playback_hook.h"

namespace wavelorn {

const Provider<RecordingPlaybackHook> recordingPlaybackHookProvider{QStringLiteral("recordingPlaybackHook"),
                                                                    [](Ref &) { return RecordingPlaybackHook(); }};

const Provider<std::optional<QString>> nowPlayingRecordingProvider{
    QStringLiteral("nowPlayingRecording"), [](Ref &) { return std::optional<QString>(); }};

} // namespace wavelorn
