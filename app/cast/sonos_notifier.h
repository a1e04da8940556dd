#pragma once

#include "cast/koru_time_bridge.h"
#include "cast/sonos_state.h"
#include "cast/speaker_search.h"
#include "core/generation.h"
#include "core/notifier.h"
#include "core/registry.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace wavelorn {

// The output choice: the speakers found on the network and the one audio goes to. Selecting a
// target only publishes it; the playback controller moves what plays.
class SonosNotifier : public Notifier<SonosState>
{
    Q_OBJECT
    Q_PROPERTY(wavelorn::SonosState state READ state NOTIFY stateChanged)
public:
    explicit SonosNotifier(Registry &registry);
    ~SonosNotifier() override;

    void selectTarget(const OutputTarget &target);
    QCoro::Task<> discoverSpeakers();

    Q_INVOKABLE void selectTargetById(const QString &id);
    Q_INVOKABLE void scanForSpeakers() { discoverSpeakers(); }

protected:
    void onDispose() override;

private:
    QCoro::Task<std::optional<QList<koru::Koru *>>> findSpeakers();

    SpeakerSearch m_search;
    // koru runs on the app's scheduler for as long as speakers can be used.
    std::unique_ptr<KoruTimeAttachment> m_time;
    AliveFlag m_alive;
    GenerationCounter m_searches;
};

extern const NotifierProvider<SonosNotifier> sonosProvider;

} // namespace wavelorn
