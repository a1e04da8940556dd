/*
 * Keeps the rows on screen in step with the paged queue, the statistics and the player, and
 * carries out the administrator's actions. A change of filter or search alters m_key and
 * subscribes again; each queue state that arrives is stored, the cursor is pulled into range and
 * the rows are rebuilt. Actions on one candidate that change it go through act(), which marks the
 * card busy, awaits the service and writes the answer back, while bulk actions go through
 * runBulk(). Code that changes cursor, selection or card state has to be followed by updateRows(),
 * since the view reads the built rows.
 */
#include "admin/candidate_queue_model.h"

#include "admin/candidate_text.h"
#include "admin/playing_station.h"
#include "catalogue/radio_providers.h"
#include "platform/platform_providers.h"
#include "playback/audio_notifier.h"

#include "admin/admin_text.h"

#include <QCoreApplication>

#include <algorithm>

namespace wavelorn {

using admintext::tr;

CandidateQueueModel::CandidateQueueModel(QObject *parent) : RegistryBound(parent), m_rows(new AdminRowsModel(this)) {}

// The statistics and player subscriptions are collected for the life of the model. The queue's is
// held apart because follow() replaces it whenever the key changes.
void CandidateQueueModel::bind(Registry &registry)
{
    m_subscriptions.push_back(registry.listen(
        candidateStatsProvider,
        [this](const auto &, const AsyncValue<QList<CandidateStat>> &next) {
            // Until a value is there, the filter labels leave the count off instead of showing a
            // zero.
            m_statsKnown = next.hasValue();
            m_stats = next.value().value_or(QList<CandidateStat>());
            Q_EMIT changed();
        },
        true));
    m_subscriptions.push_back(registry.listenSelect(audioPlayerProvider, &playingStationId,
                                                          [this](const auto &, const auto &) { updateRows(); }));
    follow();
}

// Subscribes to the queue for the current key, and assigning the result replaces the subscription
// for the previous key. Without a registry the changed key is simply kept, and it takes effect
// when bind() calls this.
void CandidateQueueModel::follow()
{
    if (!registry())
        return;
    m_queueSubscription = registry()->listen(
        candidateQueueProvider(m_key),
        [this](const auto &, const PagedState<StationCandidate> &next) {
            m_state = next;
            // A shorter list can leave the cursor past its end: cursor 7 with 5 items becomes 4,
            // and with no items it becomes 0.
            if (m_cursor >= m_state.items.size())
                m_cursor = std::max(0, int(m_state.items.size()) - 1);
            updateRows();
        },
        true);
}

QVariantList CandidateQueueModel::filters() const
{
    QVariantList list;
    for (const QString &status : candidateStatusFilters())
        list.append(QVariantMap{{QStringLiteral("status"), status},
                                {QStringLiteral("label"), candidatetext::filterLabel(status, m_stats, m_statsKnown)}});
    return list;
}

// Rebuilds a row for each loaded item from the candidate's texts plus the state held here by fid.
// The keys inserted below must differ from those of candidatetext::card(), as insert() overwrites
// an equal key. The closing changed() also refreshes properties such as cursor and selectedCount,
// so callers need no signal of their own.
void CandidateQueueModel::updateRows()
{
    QList<QVariantMap> rows;
    rows.reserve(m_state.items.size());
    for (qsizetype i = 0; i < m_state.items.size(); ++i) {
        const StationCandidate &c = m_state.items[i];
        QVariantMap row = candidatetext::card(c, m_listened.contains(c.fid()));
        // value() gives a default Card for an unknown fid without adding an entry to the hash.
        const Card card = m_cards.value(c.fid());
        row.insert(QStringLiteral("key"), c.fid());
        row.insert(QStringLiteral("selected"), m_selection.contains(c.fid()));
        row.insert(QStringLiteral("current"), i == m_cursor);
        row.insert(QStringLiteral("busy"), card.busy);
        row.insert(QStringLiteral("resolving"), card.resolving);
        row.insert(QStringLiteral("playing"), isPlaying(c));
        row.insert(QStringLiteral("historyShown"), card.historyShown);
        row.insert(QStringLiteral("historyLoaded"), card.history.has_value());
        row.insert(QStringLiteral("history"), card.history ? candidatetext::historyRows(*card.history) : QVariantList());
        row.insert(QStringLiteral("historyError"), card.historyError);
        rows.append(row);
    }
    m_rows->setRows(std::move(rows));
    Q_EMIT changed();
}

const StationCandidate *CandidateQueueModel::find(qint64 fid) const
{
    for (const StationCandidate &c : m_state.items)
        if (c.fid() == fid)
            return &c;
    return nullptr;
}

// The bounds check covers the empty list, where the cursor is 0 but there is no item to point to.
const StationCandidate *CandidateQueueModel::current() const
{
    if (m_cursor < 0 || m_cursor >= m_state.items.size())
        return nullptr;
    return &m_state.items[m_cursor];
}

// The result tells whether the key belongs to the queue, not whether something happened: an action
// key is taken even with no current row, with a busy card, or when the candidate's state rules the
// action out. Matching is case-sensitive, so "J" is refused, as is text of any length but one.
bool CandidateQueueModel::handleKey(const QString &text)
{
    if (text.size() != 1 || !QStringLiteral("jkxpnswer/").contains(text))
        return false;
    const QChar key = text.front();
    if (key == QLatin1Char('/')) {
        Q_EMIT focusSearchRequested();
        return true;
    }
    if (key == QLatin1Char('j') || key == QLatin1Char('k')) {
        moveCursor(key == QLatin1Char('j') ? 1 : -1);
        return true;
    }
    // The search and cursor keys were handled above, so they keep working while the current card
    // waits for its action.
    const StationCandidate *c = current();
    if (!c || m_cards.value(c->fid()).busy)
        return true;
    const qint64 fid = c->fid();
    switch (key.unicode()) {
    case 'x':
        if (!c->linked())
            toggleSelected(fid);
        break;
    case 'p':
        if (c->held())
            requestAdd(fid);
        break;
    case 'n':
        if (c->canResolve())
            resolve(fid);
        break;
    case 's':
        if (!c->linked())
            requestStream(fid);
        break;
    case 'w':
        if (!c->linked())
            requestWebsite(fid);
        break;
    case 'e':
        if (c->linked() && c->stationuuid && !c->stationuuid->isEmpty())
            editStation(fid);
        break;
    case 'r':
        if (c->canReject())
            requestReject(fid);
        break;
    default: break;
    }
    return true;
}

void CandidateQueueModel::moveCursor(int delta)
{
    setCursor(m_cursor + delta);
}

// Clamps the index, so a step beyond either end stays on the first or last row. The scroll request
// goes out even when the cursor does not move, which lets the screen bring the row back into view
// after it was scrolled away.
void CandidateQueueModel::setCursor(int index)
{
    const int size = int(m_state.items.size());
    const int next = size == 0 ? 0 : std::clamp(index, 0, size - 1);
    if (next != m_cursor) {
        m_cursor = next;
        updateRows();
    }
    if (size > 0)
        Q_EMIT scrollToRequested(m_cursor);
    // With 50 items, loading starts at index 45, since 50 - 5 = 45; with five items or fewer, each
    // index qualifies.
    if (size > 0 && m_cursor >= size - nearEnd)
        loadMore();
}

// The selection goes together with the cursor because bulk actions work on fids and could
// otherwise include rows of the previous filter. Nothing is rebuilt here, so callers go on to
// follow() or updateRows().
void CandidateQueueModel::resetCursor()
{
    m_cursor = 0;
    m_selection.clear();
}

void CandidateQueueModel::chooseFilter(const QString &status)
{
    if (status == m_key.status)
        return;
    m_key.status = status;
    resetCursor();
    follow();
}

// Unlike chooseFilter(), this does not stop at an unchanged value: submitting the same text again
// still resets the cursor and the selection.
void CandidateQueueModel::submitSearch(const QString &text)
{
    m_key.search = text.trimmed();
    resetCursor();
    follow();
}

void CandidateQueueModel::refresh()
{
    if (!registry())
        return;
    resetCursor();
    registry()->invalidate(candidateQueueProvider(m_key));
    registry()->invalidate(candidateStatsProvider);
    updateRows();
}

void CandidateQueueModel::loadMore()
{
    if (registry())
        registry()->read(candidateQueueProvider(m_key).notifier())->loadMore();
}

void CandidateQueueModel::toggleSelected(qint64 fid)
{
    const StationCandidate *c = find(fid);
    if (!c || c->linked())
        return;
    // remove() returns false for a fid that was not selected, which makes this pair a toggle.
    if (!m_selection.remove(fid))
        m_selection.insert(fid);
    updateRows();
}

// Adds to the existing selection and covers the items loaded so far, not later pages. Linked
// candidates are left out, as in toggleSelected().
void CandidateQueueModel::selectAllLoaded()
{
    for (const StationCandidate &c : m_state.items)
        if (!c.linked())
            m_selection.insert(c.fid());
    updateRows();
}

void CandidateQueueModel::clearSelection()
{
    m_selection.clear();
    updateRows();
}

// A candidate already listened to is added at once. For others the screen has to confirm and then
// call add() itself, as nothing is remembered here about the open question.
void CandidateQueueModel::requestAdd(qint64 fid)
{
    const StationCandidate *c = find(fid);
    if (!c)
        return;
    if (m_listened.contains(fid))
        add(fid);
    else
        Q_EMIT confirmAddRequested(fid, tr("Add %1 without listening?").arg(c->title()),
                                   candidatetext::addWithoutListeningText(*c));
}

void CandidateQueueModel::add(qint64 fid)
{
    act(fid, tr("added"), [fid](AdminApi &api) { return api.promoteCandidate(fid); }, false);
}

void CandidateQueueModel::resolve(qint64 fid)
{
    act(fid, tr("resolved"), [fid](AdminApi &api) { return api.resolveCandidate(fid); }, false);
}

void CandidateQueueModel::requestReject(qint64 fid)
{
    if (const StationCandidate *c = find(fid))
        Q_EMIT promptRequested(QStringLiteral("reject"), fid, tr("Reject %1").arg(c->title()), tr("Why (optional)"),
                               QString(), tr("Reject"));
}

void CandidateQueueModel::reject(qint64 fid, const QString &notes)
{
    const QString text = notes.trimmed();
    act(fid, tr("rejected"), [fid, text](AdminApi &api) { return api.rejectCandidate(fid, text); }, false);
}

void CandidateQueueModel::requestStream(qint64 fid)
{
    if (const StationCandidate *c = find(fid))
        Q_EMIT promptRequested(QStringLiteral("stream"), fid, tr("Set stream for %1").arg(c->title()),
                               tr("Stream URL (verified live before promoting)"), c->stream_url.value_or(QString()),
                               tr("Verify & promote"));
}

void CandidateQueueModel::setStream(qint64 fid, const QString &url)
{
    const QString text = url.trimmed();
    if (text.isEmpty())
        return;
    act(fid, tr("stream set"), [fid, text](AdminApi &api) { return api.setCandidateStream(fid, text); }, true);
}

void CandidateQueueModel::requestWebsite(qint64 fid)
{
    const StationCandidate *c = find(fid);
    if (!c)
        return;
    // The label tells what an empty answer will do: with an override it goes back to the
    // candidate's own website, without one it changes nothing. setWebsite() has to keep to the
    // same two meanings.
    const bool overridden = c->website_override.has_value();
    const QString label = overridden
        ? tr("Website URL (empty = back to Wikidata's %1)").arg(c->website.value_or(QString()))
        : tr("Website URL (replaces Wikidata's for the resolvers; empty = keep)");
    Q_EMIT promptRequested(QStringLiteral("website"), fid, tr("Website for %1").arg(c->title()), label,
                           overridden ? *c->website_override : c->website.value_or(QString()), tr("Save & resolve now"));
}

void CandidateQueueModel::setWebsite(qint64 fid, const QString &url)
{
    const StationCandidate *c = find(fid);
    if (!c)
        return;
    const QString text = url.trimmed();
    // Without an override, an empty answer or the website already known changes nothing, so no
    // request is made. With an override, empty text has a meaning: it is sent as nullopt to clear
    // the override.
    if (!c->website_override && (text.isEmpty() || text == c->website.value_or(QString())))
        return;
    const std::optional<QString> sent = text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    // Both calls share one act(), so the card stays busy across them, and resolving starts after
    // the website call has completed. The candidate that resolving returns is the one shown.
    act(
        fid, sent ? tr("website set, resolved") : tr("website cleared, resolved"),
        [fid, sent](AdminApi &api) -> QCoro::Task<StationCandidate> {
            co_await api.setCandidateWebsite(fid, sent);
            co_return co_await api.resolveCandidate(fid);
        },
        true, !sent);
}

// Runs one service call for a candidate and reports the outcome. The call is taken by value so
// that the lambda and its captures live in this coroutine's frame until the awaited work ends. A
// failure leaves updated empty: the busy flags are cleared, the error is shown and the selection
// is kept. A success also refreshes the statistics and drops the fid from the selection.
QCoro::Task<> CandidateQueueModel::act(qint64 fid, QString verb,
                                       std::function<QCoro::Task<StationCandidate>(AdminApi &)> call, bool withDetail,
                                       bool)
{
    if (!registry())
        co_return;
    std::shared_ptr<AdminApi> api = registry()->read(adminApiProvider);
    // Kept to notice a change of filter or search during the wait.
    const CandidateQueueKey key = m_key;
    // The wording of the verb decides this: "resolved" and "website set, resolved" show the card
    // as resolving, "stream set" does not. A new action that resolves needs the same word in its
    // verb.
    const bool resolving = verb.contains(tr("resolved"));
    m_cards[fid].busy = true;
    m_cards[fid].resolving = resolving;
    updateRows();
    const std::weak_ptr<bool> alive = m_alive;
    std::optional<StationCandidate> updated;
    QString failure;
    try {
        updated = co_await call(*api);
    } catch (...) {
        failure = wavelorn::errorText(std::current_exception());
    }
    if (alive.expired())
        co_return;
    m_cards[fid].busy = false;
    m_cards[fid].resolving = false;
    if (!updated) {
        updateRows();
        Q_EMIT notice(tr("%1 failed: %2").arg(verb, failure), 4000);
        co_return;
    }
    // Once the key has changed, the answer belongs to a list no longer shown, so the item is not
    // replaced here and the cursor is not moved on below.
    if (key == m_key)
        registry()->read(candidateQueueProvider(key).notifier())->replaceWhere(
            [fid](const StationCandidate &c) { return c.fid() == fid; }, *updated);
    registry()->invalidate(candidateStatsProvider);
    m_selection.remove(fid);
    QString text = QStringLiteral("%1 %2 → %3").arg(updated->title(), verb, candidateStatusLabel(updated->status));
    QString detail;
    // The notice gets a second line: address, codec and bitrate after setting a stream, the stream
    // address alone after a website change. With a detail it stays up for 6 seconds instead of 3.
    if (withDetail)
        detail = verb == tr("stream set") ? candidatetext::streamDetail(*updated) : updated->stream_url.value_or(QString());
    if (!detail.isEmpty())
        text += QLatin1Char('\n') + detail;
    Q_EMIT notice(text, detail.isEmpty() ? 3000 : 6000);
    // An open history is fetched again so that it can show what this action logged.
    if (m_cards.value(fid).historyShown)
        loadHistory(fid);
    // A candidate whose status no longer fits the filter is dealt with, so the cursor steps on:
    // under "resolved", a new status of "rejected" moves it from row 3 to row 4. Under "all" it
    // stays.
    if (key == m_key && m_key.status != QLatin1String("all") && updated->status != m_key.status)
        moveCursor(1);
    else
        updateRows();
}

void CandidateQueueModel::editStation(qint64 fid)
{
    const StationCandidate *c = find(fid);
    if (c && c->stationuuid && !c->stationuuid->isEmpty())
        Q_EMIT editStationRequested(*c->stationuuid);
}

void CandidateQueueModel::requestBulkAdd()
{
    int unheard = 0;
    for (qint64 fid : std::as_const(m_selection))
        if (!m_listened.contains(fid))
            ++unheard;
    const QString text = unheard > 0
        ? tr("%1 of them have not been listened to. Only held rows can be added; others are reported as skipped.").arg(unheard)
        : tr("All of them have been listened to.");
    Q_EMIT confirmBulkAddRequested(tr("Add %1 candidates to the catalog?").arg(m_selection.size()), text);
}

void CandidateQueueModel::requestBulkReject()
{
    Q_EMIT promptRequested(QStringLiteral("bulkReject"), 0, tr("Reject %1 candidates").arg(m_selection.size()),
                           tr("Why (optional)"), QString(), tr("Reject all"));
}

void CandidateQueueModel::bulk(const QString &action, const QString &notes)
{
    // One bulk run at a time: a second request is dropped while the first is pending, as is one
    // with nothing selected.
    if (m_bulkRunning || m_selection.isEmpty())
        return;
    QList<qint64> fids(m_selection.cbegin(), m_selection.cend());
    // A QSet has no defined order, so sorting makes the request repeatable: 9, 2 and 5 go out as
    // 2, 5, 9.
    std::sort(fids.begin(), fids.end());
    runBulk(action, fids, notes.trimmed());
}

// A QCoro task starts at once and runs to its first suspension inside bulk(), so m_bulkRunning is
// set before another click can be handled. The fids are a copy, and later changes to the selection
// do not alter the request.
QCoro::Task<> CandidateQueueModel::runBulk(QString action, QList<qint64> fids, QString notes)
{
    std::shared_ptr<AdminApi> api = registry()->read(adminApiProvider);
    m_bulkRunning = true;
    Q_EMIT changed();
    const std::weak_ptr<bool> alive = m_alive;
    std::optional<BulkResult> result;
    QString failure;
    try {
        result = co_await api->bulkCandidates(action, fids, notes);
    } catch (...) {
        failure = wavelorn::errorText(std::current_exception());
    }
    if (alive.expired())
        co_return;
    m_bulkRunning = false;
    // The selection is kept on failure, so the same action can be tried again without choosing the
    // rows anew.
    if (!result) {
        Q_EMIT changed();
        Q_EMIT notice(tr("Bulk %1 failed: %2").arg(action, failure), 4000);
        co_return;
    }
    m_selection.clear();
    // Many rows may have changed, so the queue is invalidated as a whole instead of being patched
    // item by item as in act().
    registry()->invalidate(candidateQueueProvider(m_key));
    registry()->invalidate(candidateStatsProvider);
    updateRows();
    Q_EMIT notice(candidatetext::bulkSummary(action, *result), result->failed.isEmpty() ? 3000 : 8000);
}

} // namespace wavelorn
