/*
 * Feeds a filterable list of countries or tags from the registry and works out which page a tapped
 * row opens. The kind picks the provider in bind; each result goes through apply and the matching
 * rowsOf into m_rows. Views see those rows through m_filter, so row numbers coming from QML are
 * filtered ones and targetAt maps them back before it looks up a row.
 */
#include "catalogue/named_count_source.h"

#include "catalogue/radio_providers.h"

namespace wavelorn {

QVariant NamedCountModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case NameRole:
        return row.name;
    case CodeRole:
        return row.code;
    case CountRole:
        return row.stationcount;
    default:
        return {};
    }
}

QHash<int, QByteArray> NamedCountModel::roleNames() const
{
    // The filter model finds its label by the role name "name", set in the NamedCountSource
    // constructor, so the two must change together.
    return {{NameRole, "name"}, {CodeRole, "code"}, {CountRole, "stationcount"}};
}

void NamedCountModel::setRows(const QList<Row> &rows)
{
    // The rows are swapped as a whole inside a reset, with no comparison of old and new.
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

// Both models are children of this object and live as long as it does.
NamedCountSource::NamedCountSource(QObject *parent)
    : RegistryBound(parent), m_rows(new NamedCountModel(this)), m_filter(new FilterableListModel(this))
{
    m_filter->setLabelRole("name");
    m_filter->setThreshold(filterThreshold);
    m_filter->setSourceModel(m_rows);
}

void NamedCountSource::setKind(const QString &kind)
{
    if (kind == m_kind)
        return;
    m_kind = kind;
    Q_EMIT kindChanged();
    // Without a registry only the kind is stored; bind reads it when it runs later. With one, the
    // subscription is switched at once.
    if (registry())
        bind(*registry());
}

QList<NamedCountModel::Row> NamedCountSource::rowsOf(const QList<RadioCountry> &countries)
{
    QList<NamedCountModel::Row> rows;
    for (const RadioCountry &c : countries) {
        // A country without a code is kept, since targetFor has a page for it.
        if (c.stationcount > 0)
            rows.append({c.name, c.countrycode, c.stationcount});
    }
    return rows;
}

QList<NamedCountModel::Row> NamedCountSource::rowsOf(const QList<RadioTag> &tags)
{
    QList<NamedCountModel::Row> rows;
    for (const RadioTag &t : tags) {
        // Tags have no country code, so the code stays empty.
        if (!t.name.isEmpty() && t.stationcount > 0)
            rows.append({t.name, QString(), t.stationcount});
    }
    return rows;
}

QVariantMap NamedCountSource::targetFor(const QString &kind, const NamedCountModel::Row &row)
{
    // The row's name serves both as the title shown and as the key the station list is fetched by.
    const auto collection = [&](const QString &listKind) {
        return QVariantMap{{QStringLiteral("page"), QStringLiteral("StationCollectionScreen")},
                           {QStringLiteral("properties"),
                            QVariantMap{{QStringLiteral("title"), row.name},
                                        {QStringLiteral("listKind"), listKind},
                                        {QStringLiteral("listKey"), row.name}}}};
    };
    if (kind == QLatin1String("tags"))
        return collection(QStringLiteral("byTag"));
    // A PlaceRef is built from the country code, so a country without one opens a plain station
    // list by its name.
    if (row.code.isEmpty())
        return collection(QStringLiteral("byCountry"));
    return {{QStringLiteral("page"), QStringLiteral("PlaceScreen")},
            {QStringLiteral("properties"),
             QVariantMap{{QStringLiteral("place"), QVariant::fromValue(PlaceRef(row.code))},
                         {QStringLiteral("title"), row.name},
                         {QStringLiteral("trail"), QStringList()}}}};
}

QVariantMap NamedCountSource::targetAt(int filteredRow) const
{
    // If the filter keeps only the third source row, filtered row 0 maps to source row 2. A row
    // out of range gives an invalid index and so an empty map.
    const QModelIndex source = m_filter->mapToSource(m_filter->index(filteredRow, 0));
    if (!source.isValid())
        return {};
    return targetFor(m_kind, m_rows->rows().at(source.row()));
}

template<typename T>
void NamedCountSource::apply(const AsyncValue<QList<T>> &next)
{
    m_loading = next.isLoading();
    m_error = next.hasError() ? next.errorMessage() : QString();
    // The rows follow valueOrNull alone: whenever it is null, while loading or after a failure,
    // the list is emptied.
    if (const auto *list = next.valueOrNull())
        m_rows->setRows(rowsOf(*list));
    else
        m_rows->setRows({});
    Q_EMIT changed();
}

void NamedCountSource::bind(Registry &registry)
{
    // Any kind other than "tags", the initial empty one included, listens to the countries.
    if (m_kind == QLatin1String("tags")) {
        m_subscription = registry.listen(
            tagsProvider, [this](const auto &, const AsyncValue<QList<RadioTag>> &next) { apply(next); }, true);
    } else {
        m_subscription = registry.listen(
            countriesProvider, [this](const auto &, const AsyncValue<QList<RadioCountry>> &next) { apply(next); },
            true);
    }
}

} // namespace wavelorn
