/*
 * Opens, plays and shows the history of single queue candidates, found by fid among the loaded
 * items. Station and log requests run as coroutines that yield while the service answers, then
 * report by signal or by rebuilding the rows. Playing takes one of two paths: a candidate with a
 * stationuuid has its catalogue station fetched first, while one without is played from a station
 * built on the spot.
 */
#include "admin/candidate_queue_model.h"

#include "admin/admin_text.h"
#include "admin/candidate_text.h"
#include "admin/playing_station.h"
#include "catalogue/radio_providers.h"
#include "platform/platform_providers.h"
#include "playback/audio_notifier.h"

// The candidate queue's listening, station pages and history.
namespace wavelorn {

using admintext::tr;

void CandidateQueueModel::viewStation(qint64 fid)
{
    const StationCandidate *c = find(fid);
    if (c && c->stationuuid && !c->stationuuid->isEmpty())
        openStation(*c->stationuuid);
}

QCoro::Task<> CandidateQueueModel::openStation(QString uuid)
{
    std::shared_ptr<RadioApi> api = registry()->read(radioApiProvider);
    // The model can be destroyed while the request is pending, so after co_await its signals are
    // sent only if this has not expired.
    const std::weak_ptr<bool> alive = m_alive;
    try {
        const RadioStation station = co_await api->station(uuid);
        if (!alive.expired())
            Q_EMIT stationOpened(QVariant::fromValue(station));
    } catch (...) {
        if (!alive.expired())
            Q_EMIT notice(tr("Could not load station: %1").arg(wavelorn::errorText(std::current_exception())), 4000);
    }
}

bool CandidateQueueModel::isPlaying(const StationCandidate &c) const
{
    if (!registry())
        return false;
    // A candidate plays under its catalogue uuid or under a temporary id, so both are compared;
    // fid 42 matches "candidate-42". The form must stay equal to the one in temporaryStation().
    const QString id = playingStationId(registry()->read(audioPlayerProvider));
    return !id.isEmpty() && (id == QStringLiteral("candidate-%1").arg(c.fid()) || (c.stationuuid && id == *c.stationuuid));
}

void CandidateQueueModel::listen(qint64 fid)
{
    const StationCandidate *c = find(fid);
    if (!c || !registry())
        return;
    if (isPlaying(*c)) {
        registry()->read(audioPlayerProvider.notifier())->stopPlayback();
        return;
    }
    if (!(c->stationuuid && !c->stationuuid->isEmpty()) && !(c->stream_url && !c->stream_url->isEmpty()))
        return;
    // From here on requestAdd() skips its confirmation for this fid, and the card drops its
    // listening warning.
    m_listened.insert(fid);
    updateRows();
    playCandidate(*c);
}

// Takes the candidate by value because the queue can replace its items while the coroutine waits.
QCoro::Task<> CandidateQueueModel::playCandidate(StationCandidate candidate)
{
    AudioNotifier *player = registry()->read(audioPlayerProvider.notifier());
    QPointer<AudioNotifier> guard(player);
    if (candidate.stationuuid && !candidate.stationuuid->isEmpty()) {
        std::shared_ptr<RadioApi> api = registry()->read(radioApiProvider);
        const std::weak_ptr<bool> alive = m_alive;
        try {
            const RadioStation station = co_await api->station(*candidate.stationuuid);
            // The player may be gone by the time the station arrives; the QPointer is null then.
            if (guard)
                co_await guard->play(station);
        } catch (...) {
            if (!alive.expired())
                Q_EMIT notice(tr("Could not load station: %1").arg(wavelorn::errorText(std::current_exception())), 4000);
        }
        co_return;
    }
    const RadioStation station = candidatetext::temporaryStation(candidate);
    co_await player->play(station);
}

void CandidateQueueModel::toggleHistory(qint64 fid)
{
    Card &card = m_cards[fid];
    card.historyShown = !card.historyShown;
    updateRows();
    if (card.historyShown)
        loadHistory(fid);
}

QCoro::Task<> CandidateQueueModel::loadHistory(qint64 fid)
{
    std::shared_ptr<AdminApi> api = registry()->read(adminApiProvider);
    const std::weak_ptr<bool> alive = m_alive;
    std::optional<QList<CandidateLogEntry>> entries;
    QString failure;
    try {
        entries = co_await api->candidateLog(fid);
    } catch (...) {
        failure = wavelorn::errorText(std::current_exception());
    }
    if (alive.expired())
        co_return;
    Card &card = m_cards[fid];
    // A failed load clears earlier entries and sets the error; a successful one stores the entries
    // and clears the error.
    card.history = entries;
    card.historyError = failure;
    updateRows();
}

void CandidateQueueModel::copyHistory(qint64 fid)
{
    const Card card = m_cards.value(fid);
    if (!registry() || !card.history)
        return;
    if (const auto &clipboard = registry()->read(platformProvider)->clipboard)
        clipboard->setText(candidatetext::historyText(*card.history));
}

} // namespace wavelorn
