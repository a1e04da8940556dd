/*
 * The sink looks up the recordings library each time a finished capture arrives, so building this
 * provider does not build the library.
 */
#include "recording/recording_notifier_providers.h"

#include "recording/recordings_library_notifier.h"
#include "recording/recordings_providers.h"

namespace wavelorn {

const Provider<std::function<void(Recording)>> recordingUploadSinkProvider{
    QStringLiteral("recordingUploadSink"), [](Ref &ref) {
        // Holds the registry by reference, not the Ref, which only serves the build; the registry
        // must outlive the sink.
        return std::function<void(Recording)>([&registry = ref.registry()](const Recording &recording) {
            registry.read(recordingsLibraryProvider.notifier())->uploadRecording(recording);
        });
    }};

const NotifierProvider<RecordingNotifier> activeRecordingProvider{
    QStringLiteral("activeRecording"), [](Ref &ref) { return std::make_unique<RecordingNotifier>(ref.registry()); }};

} // namespace wavelorn
