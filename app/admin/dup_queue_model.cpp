/*
 * Turns a queue of duplicate-station groups into list rows and carries out the decisions on them:
 * confirm, reject, undo, and copying single fields onto the canonical station. The groups in
 * m_state come from the provider selected by m_key; the local choices for a group sit in m_cards
 * under its id and so outlast a reload of the queue. A change to either, to the cursor or to the
 * playing station leads to updateRows, which rebuilds the rows. Decisions go through act, which
 * sends the call, swaps the answered group into the queue and refreshes the counts.
 */
#include "admin/dup_queue_model.h"

#include "admin/admin_json.h"
#include "admin/admin_text.h"
#include "admin/playing_station.h"
#include "catalogue/radio_providers.h"
#include "playback/audio_notifier.h"

#include <algorithm>

namespace wavelorn {

namespace {

struct MetaField
{
    const char *label;
    const char *key;
    bool adoptable;
};

// The order here is the order of the rows. A key serves both to read a member's JSON and, for
// adoptable fields, as the field name that adopt sends. "geo" stands for two coordinates, which
// metaText joins.
const MetaField kMetaFields[] = {
    {"Name", "name", true},          {"Favicon", "favicon", true},        {"Homepage", "homepage", true},
    {"Country", "country", true},    {"Code", "countrycode", true},       {"State", "state", true},
    {"Region code", "iso_3166_2", true}, {"Region", "region", false},     {"City", "city", true},
    {"Location", "geo", true},       {"Language", "language", true},      {"Tags", "tags", true},
    {"Description", "description", true}, {"Stream URL", "url_resolved", true}, {"Codec", "codec", false},
    {"Bitrate", "bitrate", false},   {"Votes", "votes", false},           {"Health", "health_status", false},
};

QString statusTone(const QString &status)
{
    if (status == QLatin1String("pending"))
        return QStringLiteral("tertiary");
    if (status == QLatin1String("confirmed") || status == QLatin1String("auto_merged"))
        return QStringLiteral("primary");
    if (status == QLatin1String("rejected"))
        return QStringLiteral("error");
    return QStringLiteral("outline");
}

QString metaText(const QJsonObject &member, const QString &key)
{
    if (key == QLatin1String("geo")) {
        const auto lat = adminjson::anyText(member.value(QLatin1String("geo_lat")));
        const auto lon = adminjson::anyText(member.value(QLatin1String("geo_long")));
        // Both coordinates are needed: "52.5" and "13.4" give "52.5, 13.4". With one missing, the
        // text of a "geo" value is used, or nothing.
        if (lat && lon)
            return QStringLiteral("%1, %2").arg(*lat, *lon);
        return adminjson::anyText(member.value(key)).value_or(QString());
    }
    const QJsonValue value = member.value(key);
    if (value.isArray())
        return adminjson::textList(value).join(QStringLiteral(", "));
    return adminjson::anyText(value).value_or(QString());
}

} // namespace

DupQueueModel::DupQueueModel(QObject *parent) : RegistryBound(parent), m_rows(new AdminRowsModel(this)) {}

void DupQueueModel::bind(Registry &registry)
{
    m_subscriptions.push_back(registry.listen(
        dupStatsProvider,
        [this](const auto &, const AsyncValue<QList<DupStat>> &next) {
            m_stats = next.value().value_or(QList<DupStat>());
            Q_EMIT changed();
        },
        true));
    // Narrowed to the id of the playing station, the only part of the player state that the rows
    // show.
    m_subscriptions.push_back(registry.listenSelect(audioPlayerProvider, &playingStationId,
                                                          [this](const auto &, const auto &) { updateRows(); }));
    follow();
}

// Subscribes for the current m_key, so it has to run after each change to it; until then m_state
// still follows the former filter. The new subscription takes the place of the old one.
void DupQueueModel::follow()
{
    if (!registry())
        return;
    m_queueSubscription = registry()->listen(
        dupQueueProvider(m_key),
        [this](const auto &, const PagedState<DupGroup> &next) {
            m_state = next;
            // A shorter list pulls the cursor back to its last row: cursor 7 with 5 groups becomes
            // 4. An empty list gives 0, so the cursor does not go negative here.
            if (m_cursor >= m_state.items.size())
                m_cursor = std::max(0, int(m_state.items.size()) - 1);
            updateRows();
        },
        true);
}

QVariantList DupQueueModel::classes() const
{
    QVariantList list;
    for (const char *klass : {"exact_url_named", "near_name", "exact_url"}) {
        const QString k = QString::fromLatin1(klass);
        QString label = dupClassLabel(k);
        for (const DupStat &stat : m_stats)
            if (stat.klass == k && stat.status == QLatin1String("pending"))
                label += QStringLiteral(" (%1)").arg(admintext::count(stat.groups));
        list.append(QVariantMap{{QStringLiteral("klass"), k}, {QStringLiteral("label"), label}});
    }
    return list;
}

QStringList DupQueueModel::statuses() const
{
    return {QStringLiteral("pending"),     QStringLiteral("confirmed"), QStringLiteral("rejected"),
            QStringLiteral("auto_merged"), QStringLiteral("undone"),    QStringLiteral("all")};
}

QString DupQueueModel::canonicalOf(const DupGroup &group) const
{
    // The user's choice, if there is one, wins over the canonical that came with the group.
    // value() reads a default card for an unknown id without adding it to m_cards.
    return m_cards.value(group.id).canonical.value_or(group.canonical);
}

// Counts the members that would be merged into the canonical one: five members with two excluded
// give 2.
int DupQueueModel::mergeCount(const DupGroup &group) const
{
    const QString canonical = canonicalOf(group);
    const QSet<QString> excluded = m_cards.value(group.id).excluded;
    return int(std::count_if(group.members.cbegin(), group.members.cend(), [&](const DupMember &m) {
        return m.stationuuid != canonical && !excluded.contains(m.stationuuid);
    }));
}

QVariantList DupQueueModel::metadataRows(const DupGroup &group, const Card &card) const
{
    if (!card.metadata)
        return {};
    const QString canonical = canonicalOf(group);
    QList<QJsonObject> members = *card.metadata;
    // Puts the canonical station in the first column and keeps the others in their order. The
    // header and each field row walk this same list, which keeps cells under their station.
    std::stable_partition(members.begin(), members.end(), [&](const QJsonObject &m) {
        return m.value(QLatin1String("stationuuid")).toString() == canonical;
    });
    QVariantList rows;
    QVariantList header;
    for (const QJsonObject &m : members) {
        const QString uuid = m.value(QLatin1String("stationuuid")).toString();
        const QString name = m.value(QLatin1String("name")).toString();
        header.append(QVariantMap{{QStringLiteral("text"), uuid == canonical ? QStringLiteral("★ ") + name : name},
                                  {QStringLiteral("uuid"), uuid},
                                  {QStringLiteral("adoptable"), false}});
    }
    rows.append(QVariantMap{{QStringLiteral("label"), admintext::tr("Field")}, {QStringLiteral("header"), true},
                            {QStringLiteral("cells"), header}});
    for (const MetaField &field : kMetaFields) {
        QVariantList cells;
        for (const QJsonObject &m : members) {
            const QString uuid = m.value(QLatin1String("stationuuid")).toString();
            // A value can be adopted only from a station other than the canonical, which would
            // otherwise be copied onto itself.
            cells.append(QVariantMap{{QStringLiteral("text"), metaText(m, QString::fromLatin1(field.key))},
                                     {QStringLiteral("uuid"), uuid},
                                     {QStringLiteral("adoptable"), field.adoptable && uuid != canonical}});
        }
        rows.append(QVariantMap{{QStringLiteral("label"), admintext::tr(field.label)},
                                {QStringLiteral("field"), QString::fromLatin1(field.key)},
                                {QStringLiteral("header"), false},
                                {QStringLiteral("cells"), cells}});
    }
    return rows;
}

// Rebuilds each row from m_state, m_cards, m_cursor and the player, so a method that changes one
// of them calls this afterwards instead of patching rows.
void DupQueueModel::updateRows()
{
    QList<QVariantMap> rows;
    for (qsizetype i = 0; i < m_state.items.size(); ++i) {
        const DupGroup &g = m_state.items[i];
        const Card card = m_cards.value(g.id);
        const QString canonical = canonicalOf(g);
        QVariantList members;
        for (const DupMember &m : g.members)
            members.append(QVariantMap{{QStringLiteral("uuid"), m.stationuuid},
                                       {QStringLiteral("name"), m.name.isEmpty() ? admintext::tr("(no name)") : m.name},
                                       {QStringLiteral("url"), m.url},
                                       {QStringLiteral("votes"), admintext::tr("%1 votes").arg(m.votes)},
                                       {QStringLiteral("bitrate"), QStringLiteral("%1k").arg(m.bitrate)},
                                       {QStringLiteral("canonical"), m.stationuuid == canonical},
                                       {QStringLiteral("excluded"), card.excluded.contains(m.stationuuid)},
                                       {QStringLiteral("playing"), isPlaying(m.stationuuid)}});
        const int n = mergeCount(g);
        rows.append(QVariantMap{
            {QStringLiteral("key"), g.id},
            {QStringLiteral("id"), g.id},
            {QStringLiteral("idText"), QStringLiteral("#%1").arg(g.id)},
            {QStringLiteral("classLabel"), dupClassLabel(g.klass)},
            {QStringLiteral("countText"), admintext::tr("%1 stations").arg(g.members.size())},
            {QStringLiteral("status"), g.status},
            {QStringLiteral("statusTone"), statusTone(g.status)},
            {QStringLiteral("notes"), g.notes.value_or(QString())},
            {QStringLiteral("decided"), g.decided_at ? admintext::tr("decided %1").arg(admintext::localMinute(g.decided_at)) : QString()},
            {QStringLiteral("members"), members},
            {QStringLiteral("confirmText"), admintext::tr("Confirm · merge %1").arg(n)},
            {QStringLiteral("canConfirm"), g.canConfirm() && n > 0 && !card.busy},
            {QStringLiteral("pending"), g.pending()},
            {QStringLiteral("merged"), g.merged()},
            {QStringLiteral("current"), i == m_cursor},
            {QStringLiteral("busy"), card.busy},
            {QStringLiteral("metadataShown"), card.metadataShown},
            {QStringLiteral("metadata"), metadataRows(g, card)},
            {QStringLiteral("metadataError"), card.metadataError},
        });
    }
    m_rows->setRows(std::move(rows));
    Q_EMIT changed();
}

// The pointer leads into m_state.items and is good only until the next queue update replaces
// m_state, so callers use it at once and do not keep it across co_await.
const DupGroup *DupQueueModel::find(qint64 id) const
{
    for (const DupGroup &g : m_state.items)
        if (g.id == id)
            return &g;
    return nullptr;
}

// Returns true when the key is used up, which includes a command that does not fit the current
// group, such as "c" on one that cannot be confirmed.
bool DupQueueModel::handleKey(const QString &text)
{
    // The size test matters because contains() looks for a substring: "jk" and an empty text would
    // both match.
    if (text.size() != 1 || !QStringLiteral("jkcru/").contains(text))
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
    if (m_cursor < 0 || m_cursor >= m_state.items.size())
        return true;
    const DupGroup &g = m_state.items[m_cursor];
    if (m_cards.value(g.id).busy)
        return true;
    if (key == QLatin1Char('c') && g.canConfirm() && mergeCount(g) > 0)
        confirm(g.id);
    else if (key == QLatin1Char('r') && g.pending())
        requestReject(g.id);
    else if (key == QLatin1Char('u') && g.merged())
        undo(g.id);
    return true;
}

void DupQueueModel::moveCursor(int delta)
{
    setCursor(m_cursor + delta);
}

// Clamps the index, so with 20 groups a step past the end stays at 19. An empty list is handled
// apart, because std::clamp needs its upper bound not to be below the lower one, and size - 1
// would be -1.
void DupQueueModel::setCursor(int index)
{
    const int size = int(m_state.items.size());
    const int next = size == 0 ? 0 : std::clamp(index, 0, size - 1);
    if (next != m_cursor) {
        m_cursor = next;
        updateRows();
    }
    // Sent even if the cursor stays, so a row that was scrolled away can come back into view.
    if (size > 0)
        Q_EMIT scrollToRequested(m_cursor);
    if (size > 0 && m_cursor >= size - nearEnd && registry())
        loadMore();
}

void DupQueueModel::chooseClass(const QString &klass)
{
    m_key.klass = klass;
    // Reset before follow, because its listener builds the rows from m_cursor.
    m_cursor = 0;
    follow();
}

void DupQueueModel::chooseStatus(const QString &status)
{
    m_key.status = status;
    m_cursor = 0;
    follow();
}

void DupQueueModel::submitSearch(const QString &text)
{
    m_key.search = text.trimmed();
    m_cursor = 0;
    follow();
}

void DupQueueModel::refresh()
{
    if (!registry())
        return;
    m_cursor = 0;
    registry()->invalidate(dupQueueProvider(m_key));
    registry()->invalidate(dupStatsProvider);
}

void DupQueueModel::loadMore()
{
    if (registry())
        registry()->read(dupQueueProvider(m_key).notifier())->loadMore();
}

void DupQueueModel::chooseCanonical(qint64 id, const QString &uuid)
{
    Card &card = m_cards[id];
    card.canonical = uuid;
    // The canonical station cannot also be left out of the merge; toggleExcluded keeps the same
    // rule by refusing it.
    card.excluded.remove(uuid);
    updateRows();
}

void DupQueueModel::toggleExcluded(qint64 id, const QString &uuid)
{
    const DupGroup *g = find(id);
    if (!g || uuid == canonicalOf(*g))
        return;
    Card &card = m_cards[id];
    if (!card.excluded.remove(uuid))
        card.excluded.insert(uuid);
    updateRows();
}

void DupQueueModel::confirm(qint64 id)
{
    const DupGroup *g = find(id);
    if (!g || !g->canConfirm() || mergeCount(*g) == 0)
        return;
    const Card card = m_cards.value(id);
    QStringList exclude(card.excluded.cbegin(), card.excluded.cend());
    // The set has no fixed order; sorting makes the request the same for the same choice.
    exclude.sort();
    const std::optional<QString> canonical = card.canonical;
    act(id, admintext::tr("confirmed"),
        [id, canonical, exclude](AdminApi &api) { return api.confirmDup(id, canonical, exclude); });
}

// Only asks for the prompt; the call is made by reject, once the notes are known.
void DupQueueModel::requestReject(qint64 id)
{
    Q_EMIT rejectPromptRequested(id, admintext::tr("Reject #%1").arg(id));
}

void DupQueueModel::reject(qint64 id, const QString &notes)
{
    const QString text = notes.trimmed();
    act(id, admintext::tr("rejected"), [id, text](AdminApi &api) { return api.rejectDup(id, text); });
}

void DupQueueModel::undo(qint64 id)
{
    act(id, admintext::tr("undone"), [id](AdminApi &api) { return api.undoDup(id); });
}

// Parameters are taken by value, since the coroutine can go on after the caller has returned. The
// busy mark is set for the length of the call and blocks the keyboard commands and the confirm
// button for this group.
QCoro::Task<> DupQueueModel::act(qint64 id, QString verb, std::function<QCoro::Task<DupGroup>(AdminApi &)> call)
{
    if (!registry())
        co_return;
    std::shared_ptr<AdminApi> api = registry()->read(adminApiProvider);
    // Kept to find out after the call whether the user has moved to another filter; if so, the
    // answer does not belong to the queue now shown and the cursor stays put.
    const DupQueueKey key = m_key;
    const std::weak_ptr<bool> alive = m_alive;
    m_cards[id].busy = true;
    updateRows();
    std::optional<DupGroup> updated;
    QString failure;
    try {
        updated = co_await call(*api);
    } catch (...) {
        failure = wavelorn::errorText(std::current_exception());
    }
    if (alive.expired())
        co_return;
    // Looked up again, because a reference held across co_await could dangle once other cards are
    // added.
    m_cards[id].busy = false;
    if (!updated) {
        updateRows();
        Q_EMIT notice(admintext::tr("%1 failed: %2").arg(verb, failure), 4000);
        co_return;
    }
    if (key == m_key)
        registry()->read(dupQueueProvider(key).notifier())->replaceWhere([id](const DupGroup &g) { return g.id == id; },
                                                                          *updated);
    registry()->invalidate(dupStatsProvider);
    Q_EMIT notice(QStringLiteral("#%1 %2 → %3").arg(id).arg(verb, updated->status), 2000);
    // The group was replaced rather than removed, so one decided in the pending view keeps its row
    // and a step of one reaches the next group.
    if (key == m_key && m_key.status == QLatin1String("pending") && updated->status != QLatin1String("pending"))
        moveCursor(1);
    else
        updateRows();
}

void DupQueueModel::toggleMetadata(qint64 id)
{
    Card &card = m_cards[id];
    card.metadataShown = !card.metadataShown;
    // The card opens at once with whatever metadata it already holds; each opening then loads it
    // anew.
    updateRows();
    if (card.metadataShown)
        loadMetadata(id);
}

QCoro::Task<> DupQueueModel::loadMetadata(qint64 id)
{
    std::shared_ptr<AdminApi> api = registry()->read(adminApiProvider);
    const std::weak_ptr<bool> alive = m_alive;
    std::optional<QList<QJsonObject>> members;
    QString failure;
    try {
        members = co_await api->dupMembers(id);
    } catch (...) {
        failure = wavelorn::errorText(std::current_exception());
    }
    if (alive.expired())
        co_return;
    Card &card = m_cards[id];
    // A failure clears the rows of an earlier load and leaves the error in their place; a success
    // clears the error.
    card.metadata = members;
    card.metadataError = members ? QString() : admintext::tr("Could not load metadata: %1").arg(failure);
    updateRows();
}

void DupQueueModel::adopt(qint64 id, const QString &field, const QString &fromUuid)
{
    const DupGroup *g = find(id);
    // The canonical is fixed here, before the request, so a later choice in the card does not
    // change its target.
    if (g && registry())
        runAdopt(id, canonicalOf(*g), field, fromUuid);
}

QCoro::Task<> DupQueueModel::runAdopt(qint64 id, QString canonical, QString field, QString from)
{
    std::shared_ptr<AdminApi> api = registry()->read(adminApiProvider);
    const std::weak_ptr<bool> alive = m_alive;
    QString failure;
    bool done = false;
    try {
        const QStringList fields{field};
        co_await api->adopt(canonical, fields, from);
        done = true;
    } catch (...) {
        failure = wavelorn::errorText(std::current_exception());
    }
    if (alive.expired())
        co_return;
    if (!done) {
        Q_EMIT notice(admintext::tr("Adopt failed: %1").arg(failure), 4000);
        co_return;
    }
    Q_EMIT notice(admintext::tr("Adopted %1 onto the canonical").arg(field), 2000);
    loadMetadata(id);
}

bool DupQueueModel::isPlaying(const QString &uuid) const
{
    // An empty uuid is refused, so a station without an id cannot match a player that has none
    // either.
    return registry() && !uuid.isEmpty() && playingStationId(registry()->read(audioPlayerProvider)) == uuid;
}

void DupQueueModel::listen(const QString &uuid)
{
    if (!registry())
        return;
    if (isPlaying(uuid)) {
        registry()->read(audioPlayerProvider.notifier())->stopPlayback();
        return;
    }
    fetchStation(uuid, true);
}

void DupQueueModel::openStation(const QString &uuid)
{
    if (registry())
        fetchStation(uuid, false);
}

QCoro::Task<> DupQueueModel::fetchStation(QString uuid, bool play)
{
    std::shared_ptr<RadioApi> api = registry()->read(radioApiProvider);
    // The player can be destroyed while the station is being fetched, in which case nothing is
    // played.
    QPointer<AudioNotifier> player(registry()->read(audioPlayerProvider.notifier()));
    const std::weak_ptr<bool> alive = m_alive;
    try {
        const RadioStation station = co_await api->station(uuid);
        if (alive.expired())
            co_return;
        if (!play)
            Q_EMIT stationOpened(QVariant::fromValue(station));
        else if (player)
            co_await player->play(station);
    } catch (...) {
        // Also reached when play throws, after a second co_await, so the model's life is tested
        // again.
        if (!alive.expired())
            Q_EMIT notice(admintext::tr("Could not load station: %1").arg(wavelorn::errorText(std::current_exception())), 4000);
    }
}

} // namespace wavelorn
