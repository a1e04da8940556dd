/*
 * Links recordings to the audio player both ways: one provider turns an id and its surrounding
 * list into a play call, the other reads back the held recording's id.
 */
#include "recording/recording_playback_hook.h"

#include "playback/audio_notifier.h"

namespace wavelorn {

const Provider<RecordingPlaybackHook> recordingPlaybackHookProvider{
    QStringLiteral("recordingPlaybackHook"), [](Ref &ref) {
        // The returned hook keeps this pointer, so it must not be called after the registry is
        // gone.
        Registry *registry = &ref.registry();
        return RecordingPlaybackHook([registry](const QString &recordingId, const QList<Recording> &context) {
            // The first match plays; an id missing from the context does nothing.
            for (const Recording &recording : context) {
                if (recording.id == recordingId) {
                    registry->read(audioPlayerProvider.notifier())->playRecordingFromList(recording, context);
                    return;
                }
            }
        });
    }};

const Provider<std::optional<QString>> nowPlayingRecordingProvider{
    QStringLiteral("nowPlayingRecording"), [](Ref &ref) {
        return ref.select(audioPlayerProvider, [](const PlayerState &state) {
            return state.recording ? std::optional<QString>(state.recording->id) : std::nullopt;
        });
    }};

} // namespace wavelorn
