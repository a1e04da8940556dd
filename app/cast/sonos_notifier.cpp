/*
 * Keeps the playback targets and the active one in its state and searches the network for
 * speakers. A search takes a ticket, finds the speakers, asks each for its name and then publishes
 * the whole list at once. Disposal or a newer search can come during a wait, so the alive flag or
 * the ticket is checked before members are used again.
 */
#include "cast/sonos_notifier.h"

#include "cast/cast_logging.h"
#include "core/core_providers.h"
#include "core/errors.h"
#include "koru.h"

namespace wavelorn {

const NotifierProvider<SonosNotifier> sonosProvider{
    QStringLiteral("sonos"), [](Ref &ref) { return std::make_unique<SonosNotifier>(ref.registry()); }};

SonosNotifier::SonosNotifier(Registry &registry)
    : Notifier(SonosState{}),
      m_search(registry.read(speakerSearchProvider)),
      m_time(std::make_unique<KoruTimeAttachment>(*registry.read(schedulerProvider)))
{
}

SonosNotifier::~SonosNotifier()
{
    dispose();
}

void SonosNotifier::onDispose()
{
    // Waiting searches are outdated first; dropping m_time then takes koru off the app's
    // scheduler.
    m_alive.kill();
    m_searches.bump();
    m_time.reset();
}

void SonosNotifier::selectTarget(const OutputTarget &target)
{
    setState(state().copyWith({.activeTarget = target}));
}

// An id that is not listed leaves the active target as it is.
void SonosNotifier::selectTargetById(const QString &id)
{
    for (const OutputTarget &target : state().speakers) {
        if (target.id == id) {
            selectTarget(target);
            return;
        }
    }
}

QCoro::Task<std::optional<QList<koru::Koru *>>> SonosNotifier::findSpeakers()
{
    // Taken before the wait, so the check afterwards needs no member of a notifier that may be
    // gone.
    const auto alive = m_alive.watch();
    std::optional<QList<koru::Koru *>> found = co_await koru::discover(m_search.discover);
    if (!AliveFlag::alive(alive))
        co_return std::nullopt;
    // The scan is the fallback for a discovery that found nothing.
    if (!found || found->isEmpty())
        found = co_await koru::scanNetwork(m_search.scanThreads, m_search.scanTimeoutSeconds, m_search.scan);
    co_return found;
}

QCoro::Task<> SonosNotifier::discoverSpeakers()
{
    const auto ticket = m_searches.start();
    setState(state().copyWith({.isDiscovering = true}));
    try {
        const std::optional<QList<koru::Koru *>> found = co_await findSpeakers();
        // An outdated search leaves isDiscovering alone, since a newer one may have set it.
        if (ticket.superseded())
            co_return;
        QList<OutputTarget> targets{OutputTarget::local()};
        for (koru::Koru *speaker : found.value_or(QList<koru::Koru *>())) {
            QString name;
            try {
                name = co_await speaker->playerName();
            } catch (...) {
                // A speaker that fails to give its name stays in the list under its address.
                qCInfo(lcCast).noquote() << QStringLiteral("no name for %1: %2")
                                                .arg(speaker->ipAddress(), errorText(std::current_exception()));
            }
            if (ticket.superseded())
                co_return;
            targets << OutputTarget::forSpeaker(*speaker, name);
        }
        setState(state().copyWith({.speakers = targets, .isDiscovering = false}));
    } catch (...) {
        if (ticket.superseded())
            co_return;
        qCWarning(lcCast).noquote() << "speaker search failed:" << errorText(std::current_exception());
        // Only the flag changes, so speakers from an earlier search stay listed.
        setState(state().copyWith({.isDiscovering = false}));
    }
}

} // namespace wavelorn
