/*
 * Feeds the editorial lists screen from one paged source at a time: the chosen list, or the
 * station search once the search text is long enough. The source's state arrives in a listener, is
 * stored, and is turned into display rows, after which the view is told to read everything again.
 * Promote and unpromote run as coroutines that mark their station busy, wait for the server, and
 * then correct the lists affected. Whatever changes which source applies must call follow()
 * afterwards, or the rows keep coming from the old one.
 */
#include "admin/editorial_lists_model.h"

#include "admin/admin_text.h"
#include "admin/editorial_rows.h"

namespace wavelorn {

// The rows model is a child of this object, so Qt deletes it with its parent.
EditorialListsModel::EditorialListsModel(QObject *parent) : RegistryBound(parent), m_rows(new AdminRowsModel(this)) {}

void EditorialListsModel::bind(Registry &)
{
    follow();
}

const NotifierProvider<AdminStationList> &EditorialListsModel::source() const
{
    // The trimmed text is the search key, so "jazz" and "jazz " lead to the same search.
    return searching() ? adminStationSearchProvider(m_search.trimmed()) : editorialListProvider(m_list);
}

void EditorialListsModel::follow()
{
    if (!registry())
        return;
    // Assigning here replaces the previous subscription, so the model holds one for the source now
    // in use.
    m_subscription = registry()->listen(
        source(),
        [this](const auto &, const PagedState<QJsonObject> &next) {
            m_state = next;
            updateRows();
        },
        true);
}

void EditorialListsModel::updateRows()
{
    QList<QVariantMap> rows;
    // Search results belong to no list, so they get an empty list key and editorial::row adds no
    // details specific to a list.
    const QString list = searching() ? QString() : m_list;
    for (const QJsonObject &station : m_state.items) {
        QVariantMap row = editorial::row(list, station);
        // The busy mark is worked out from m_busy at each rebuild, which is why the coroutines
        // call updateRows() after changing that set.
        row.insert(QStringLiteral("busy"), m_busy.contains(row.value(QStringLiteral("uuid")).toString()));
        rows.append(row);
    }
    m_rows->setRows(std::move(rows));
    Q_EMIT changed();
}

void EditorialListsModel::setSearchText(const QString &text)
{
    if (text == m_search)
        return;
    // Both old values must be taken before m_search is overwritten. Going from "a" to "ab" starts
    // a search and follows a new source; going from "ab" to "ab " changes only the field's text
    // and keeps the current one.
    const bool wasSearching = searching();
    const QString before = m_search.trimmed();
    m_search = text;
    if (searching() != wasSearching || (searching() && before != m_search.trimmed()))
        follow();
    Q_EMIT changed();
}

void EditorialListsModel::setHelpShown(bool shown)
{
    if (shown == m_helpShown)
        return;
    m_helpShown = shown;
    Q_EMIT changed();
}

QString EditorialListsModel::explanation() const
{
    return editorial::info(m_list).explanation;
}

QString EditorialListsModel::subtitle() const
{
    return editorial::info(m_list).subtitle;
}

QString EditorialListsModel::emptyText() const
{
    // An empty message tells the view to show none: while loading, with items present, or after an
    // error, "nothing here" would be misleading.
    if (m_state.isLoading || !m_state.items.isEmpty() || m_state.hasError())
        return QString();
    return searching() ? admintext::tr("No station matches \"%1\"").arg(m_search.trimmed()) : admintext::tr("Nothing here");
}

QVariantList EditorialListsModel::lists() const
{
    QVariantList result;
    for (const editorial::ListInfo &list : editorial::lists())
        result.append(QVariantMap{{QStringLiteral("key"), list.key}, {QStringLiteral("label"), list.label}});
    return result;
}

void EditorialListsModel::chooseList(const QString &list)
{
    m_list = list;
    // Without clearing the search, source() would go on choosing the search over the newly picked
    // list.
    m_search.clear();
    follow();
    Q_EMIT changed();
}

void EditorialListsModel::refresh()
{
    if (registry())
        registry()->invalidate(source());
}

void EditorialListsModel::loadMore()
{
    if (registry())
        registry()->read(source().notifier())->loadMore();
}

void EditorialListsModel::promote(const QString &uuid)
{
    if (!registry() || m_busy.contains(uuid))
        return;
    // The name is looked up now because the success message needs it after the station's row has
    // been removed. It stays empty if no row has this uuid.
    QString name;
    for (const QVariantMap &row : m_rows->rows())
        if (row.value(QStringLiteral("uuid")).toString() == uuid)
            name = row.value(QStringLiteral("name")).toString();
    runPromote(uuid, name);
}

QCoro::Task<> EditorialListsModel::runPromote(QString uuid, QString name)
{
    std::shared_ptr<AdminApi> api = registry()->read(adminApiProvider);
    const std::weak_ptr<bool> alive = m_alive;
    // Chosen before the wait, so if the user switches lists meanwhile, the station is still
    // removed from the one where the action began.
    const NotifierProvider<AdminStationList> &from = source();
    m_busy.insert(uuid);
    updateRows();
    std::optional<QJsonObject> answer;
    QString failure;
    try {
        answer = co_await api->promoteUserStation(uuid);
    } catch (...) {
        failure = wavelorn::errorText(std::current_exception());
    }
    // The model may have been destroyed during the wait, so this check must come before any use of
    // its members, including registry().
    if (alive.expired())
        co_return;
    m_busy.remove(uuid);
    if (!answer) {
        updateRows();
        Q_EMIT notice(admintext::tr("Promote failed: %1").arg(failure), 4000);
        co_return;
    }
    registry()->read(from.notifier())->removeWhere(
        [uuid](const QJsonObject &s) { return s.value(QLatin1String("stationuuid")).toString() == uuid; });
    // The promoted list has gained a station, so its provider is invalidated rather than patched
    // here.
    registry()->invalidate(editorialListProvider(QStringLiteral("promoted")));
    const QJsonObject probe = answer->value(QLatin1String("probe")).toObject();
    QString status = probe.value(QLatin1String("status")).toVariant().toString();
    if (status.isEmpty())
        status = QStringLiteral("?");
    // Both values go in with one arg() call, so a station name that itself contains "%2" is left
    // as it is. A missing status shows as "probe: ?".
    QString text = admintext::tr("Promoted \"%1\" — probe: %2").arg(name, status);
    const QString detail = probe.value(QLatin1String("detail")).toVariant().toString();
    if (!detail.isEmpty())
        text += QStringLiteral(" (%1)").arg(detail);
    updateRows();
    Q_EMIT promoted(text, uuid);
}

void EditorialListsModel::unpromote(const QString &uuid)
{
    if (registry() && !m_busy.contains(uuid))
        runUnpromote(uuid);
}

QCoro::Task<> EditorialListsModel::runUnpromote(QString uuid)
{
    std::shared_ptr<AdminApi> api = registry()->read(adminApiProvider);
    const std::weak_ptr<bool> alive = m_alive;
    const NotifierProvider<AdminStationList> &from = source();
    m_busy.insert(uuid);
    updateRows();
    QString failure;
    // This call yields no value to test, so a flag records that the wait ended without an
    // exception.
    bool done = false;
    try {
        co_await api->unpromoteUserStation(uuid);
        done = true;
    } catch (...) {
        failure = wavelorn::errorText(std::current_exception());
    }
    if (alive.expired())
        co_return;
    m_busy.remove(uuid);
    if (!done) {
        updateRows();
        Q_EMIT notice(admintext::tr("Unpromote failed: %1").arg(failure), 4000);
        co_return;
    }
    registry()->read(from.notifier())->removeWhere(
        [uuid](const QJsonObject &s) { return s.value(QLatin1String("stationuuid")).toString() == uuid; });
    // Mirrors runPromote: the station leaves the source it was acted on in, and the promotable
    // list is invalidated because it may now belong there.
    registry()->invalidate(editorialListProvider(QStringLiteral("promotable")));
    updateRows();
}

} // namespace wavelorn
