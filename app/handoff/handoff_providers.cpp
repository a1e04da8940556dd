/*
 * Produces the handoff offer for a signed-in listener, or nothing. The local checks on token and
 * playback come first, then the service's record is fetched, and candidateFrom decides with this
 * device's id and the current time.
 */
#include "handoff/handoff_providers.h"

#include "account/account_providers.h"
#include "core/core_providers.h"
#include "core/errors.h"
#include "handoff/handoff_logging.h"
#include "playback/audio_notifier.h"
#include "podcast/podcast_api_provider.h"

namespace wavelorn {

const FutureProvider<std::optional<HandoffCandidate>> handoffCandidateProvider{
    QStringLiteral("handoffCandidate"),
    [](Ref &ref) -> QCoro::Task<std::optional<HandoffCandidate>> {
        const std::optional<QString> token =
            ref.select(storeProvider, [](const VaultlineState &state) { return state.accessToken; });
        if (!token)
            co_return std::nullopt;
        // Read once, not watched: playback that starts later does not rebuild this provider.
        if (ref.read(audioPlayerProvider).status == PlayStatus::Playing)
            co_return std::nullopt;
        // Everything needed from ref is taken before the first co_await; the shared pointers keep
        // both objects alive while the coroutine is suspended.
        Registry &registry = ref.registry();
        const std::shared_ptr<PodcastApi> api = ref.read(podcastApiProvider);
        const std::shared_ptr<Scheduler> scheduler = ref.read(schedulerProvider);
        NowPlayingRecord record;
        try {
            record = co_await api->getNowPlaying(*token);
        } catch (...) {
            // An offer, not a feature the listener asked for: its failure shows nothing.
            qCInfo(lcHandoff).noquote() << "no handoff offer:" << errorText(std::current_exception());
            co_return std::nullopt;
        }
        // Without an item the answer is already none, so the device identity is not waited for.
        if (!record.item)
            co_return std::nullopt;
        const DeviceIdentity device = co_await registry.future(deviceIdentityProvider);
        // The service's clock where it told it: this device's own may be off.
        const QDateTime now = record.serverTime.value_or(scheduler->clock().now());
        co_return handoff::candidateFrom(record, device.id, now);
    },
    Lifetime::AutoDispose};

} // namespace wavelorn
