/*
 * Mirrors the handoff candidate from its provider into banner text, and either dismisses the
 * banner or starts playback from the candidate and then dismisses it.
 */
#include "handoff/handoff_banner_model.h"

#include "handoff/handoff_providers.h"
#include "playback/audio_notifier.h"

namespace wavelorn {

QString HandoffBannerModel::text() const
{
    return m_candidate ? handoff::bannerText(*m_candidate) : QString();
}

void HandoffBannerModel::dismiss()
{
    if (std::exchange(m_dismissed, true))
        return;
    Q_EMIT changed();
}

void HandoffBannerModel::continuePlaying()
{
    if (!shown() || !registry())
        return;
    // A copy stays valid even if the listener replaces m_candidate during the call below.
    const QJsonObject nowPlaying = m_candidate->nowPlaying;
    registry()->read(audioPlayerProvider.notifier())->playFromNowPlaying(nowPlaying);
    dismiss();
}

void HandoffBannerModel::bind(Registry &registry)
{
    // The final true runs the listener during this call, so a candidate already known is picked up
    // without waiting for a change.
    m_subscription = registry.listen(
        handoffCandidateProvider,
        [this](const auto &, const AsyncValue<std::optional<HandoffCandidate>> &next) {
            // Loading and failures show nothing.
            std::optional<HandoffCandidate> candidate = next.hasValue() ? *next.valueOrNull() : std::nullopt;
            if (candidate == m_candidate)
                return;
            m_candidate = std::move(candidate);
            Q_EMIT changed();
        },
        true);
}

} // namespace wavelorn
