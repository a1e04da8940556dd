/*
 * Presents one level of a place hierarchy: its child places, its titles and the station lists it
 * leads to. setPlace and bind both end in listen, whose results land in m_node, m_loading and
 * m_error; body, name and the other getters are worked out from these on each call. The child list
 * holds its own filtered copy of the node's children, so a change of node, trail or filter text
 * must pass through refreshChildren to reach the rows. The expanded key is also held twice, and
 * toggle and refreshChildren bring the child list's copy up to date.
 */
#include "catalogue/place_level_model.h"

#include "catalogue/radio_providers.h"
#include "catalogue/place_rules.h"
#include "catalogue/station_text.h"

namespace wavelorn {

QVariant PlaceChildListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const PlaceChild &child = m_children[index.row()];
    switch (role) {
    case KeyRole:
        return child.key();
    case Qt::DisplayRole:
    case NameRole:
        return child.name;
    case SubtitleRole:
        return placeRules::childSubtitle(child);
    case CountRole:
        return child.stationcount;
    case IsRegionRole:
        return child.isRegion();
    case ExpandedRole:
        // m_expanded is an optional, so with nothing expanded this is false for every row, even
        // one with an empty key.
        return m_expanded == child.key();
    case PlaceRole:
        // The child's place is derived from the parent's, which is why setChildren takes the
        // parent along with the rows.
        return QVariant::fromValue(placeRules::childPlace(m_parent, child));
    // With a level trail of A, B, a city C gives C, A, B, while a region gives just A, B.
    case OmitRole:
        // A city lists its stations without its own name and the names above it.
        return child.isRegion() ? m_levelTrail : QStringList{child.name} + m_levelTrail;
    default:
        return {};
    }
}

QHash<int, QByteArray> PlaceChildListModel::roleNames() const
{
    return {{KeyRole, "key"},           {NameRole, "name"},         {SubtitleRole, "subtitle"},
            {CountRole, "stationcount"}, {IsRegionRole, "isRegion"}, {ExpandedRole, "expanded"},
            {PlaceRole, "place"},       {OmitRole, "omit"}};
}

void PlaceChildListModel::setChildren(const PlaceRef &parent, const QStringList &levelTrail,
                                      const QList<PlaceChild> &children)
{
    // Compared before m_children is overwritten; the signal waits until the reset has ended, so
    // handlers read the new count.
    const bool countChanges = children.size() != m_children.size();
    beginResetModel();
    m_parent = parent;
    m_levelTrail = levelTrail;
    m_children = children;
    endResetModel();
    if (countChanges)
        Q_EMIT countChanged();
}

void PlaceChildListModel::setExpanded(const std::optional<QString> &key)
{
    if (key == m_expanded)
        return;
    m_expanded = key;
    // One row may close while another opens, so the whole range is reported, limited to
    // ExpandedRole. An empty list is skipped because it has no first or last index.
    if (!m_children.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_children.size()) - 1), {ExpandedRole});
}

PlaceLevelModel::PlaceLevelModel(QObject *parent) : RegistryBound(parent), m_children(new PlaceChildListModel(this)) {}

void PlaceLevelModel::setPlace(const PlaceRef &place)
{
    if (place == m_place)
        return;
    m_place = place;
    // The node and the expanded key belong to the earlier place. They go before inputChanged, so
    // that no handler sees the new place with the old node.
    m_node.reset();
    m_expanded.reset();
    Q_EMIT inputChanged();
    listen();
}

void PlaceLevelModel::setTitle(const QString &title)
{
    if (title == m_title)
        return;
    m_title = title;
    Q_EMIT inputChanged();
    Q_EMIT changed();
}

void PlaceLevelModel::setTrail(const QStringList &trail)
{
    if (trail == m_trail)
        return;
    m_trail = trail;
    Q_EMIT inputChanged();
    // The child rows hold the level trail from the last refresh and use it for OmitRole, so they
    // are filled again.
    refreshChildren();
    Q_EMIT changed();
}

void PlaceLevelModel::setNested(bool nested)
{
    if (nested == m_nested)
        return;
    m_nested = nested;
    Q_EMIT inputChanged();
    Q_EMIT changed();
}

PlaceLevelModel::Body PlaceLevelModel::body() const
{
    // The order matters: a place that cannot be drilled into is flat without any fetch, and a
    // node, once there, outranks an error. Loading is what remains.
    if (!m_place.canDrill())
        return Body::Flat;
    if (m_node)
        return placeRules::showsTree(*m_node) ? Body::Tree : Body::Flat;
    if (!m_error.isEmpty())
        return Body::Error;
    return Body::Loading;
}

QString PlaceLevelModel::name() const
{
    if (!m_place.canDrill())
        return placeRules::leafTitle(m_place, m_title);
    // Until the node arrives an empty one stands in, leaving the title and the country code to
    // supply the name.
    return placeRules::nodeName(m_node.value_or(PlaceNode()), m_title, m_place.cc());
}

QString PlaceLevelModel::screenTitle() const
{
    return name();
}

QString PlaceLevelModel::subtitle() const
{
    return placeRules::joinTrail(m_trail);
}

QString PlaceLevelModel::allStationsLabel() const
{
    return StationText::allStationsLabel(name());
}

QVariantMap PlaceLevelModel::collection(const QString &title, const QString &subtitle, const QStringList &omit,
                                        const PlaceRef &place)
{
    return {{QStringLiteral("title"), title},
            {QStringLiteral("subtitle"), subtitle},
            {QStringLiteral("omit"), omit},
            {QStringLiteral("listKind"), QStringLiteral("byPlace")},
            {QStringLiteral("listPlace"), QVariant::fromValue(place)}};
}

QVariantMap PlaceLevelModel::allStations() const
{
    // A nested level shows its trail as the subtitle and omits the trail plus its own name; a
    // level on its own uses levelTrail for both.
    if (m_nested)
        return collection(name(), subtitle(), m_trail + QStringList{name()}, m_place);
    return collection(name(), placeRules::joinTrail(levelTrail()), levelTrail(), m_place);
}

QVariantMap PlaceLevelModel::flat() const
{
    // A place that cannot be drilled into omits only the trail it was given; one that can, but has
    // no tree to show, omits its level trail.
    if (!m_place.canDrill())
        return collection(name(), subtitle(), m_trail, m_place);
    return collection(name(), subtitle(), levelTrail(), m_place);
}

bool PlaceLevelModel::showsFilter() const
{
    // Counts the node's children before filtering, so the field does not vanish as typing narrows
    // the list.
    return m_node && m_node->children.size() >= placeRules::childFilterThreshold;
}

void PlaceLevelModel::setFilterText(const QString &text)
{
    if (text == m_filterText)
        return;
    m_filterText = text;
    Q_EMIT filterTextChanged();
    refreshChildren();
    Q_EMIT changed();
}

void PlaceLevelModel::toggle(const QString &key)
{
    m_expanded = placeRules::toggled(m_expanded, key);
    // The child list is updated before the signal, so handlers find ExpandedRole already current.
    m_children->setExpanded(m_expanded);
    Q_EMIT expandedChanged();
}

bool PlaceLevelModel::showsOther() const
{
    return m_node && placeRules::showsOther(*m_node, m_filterText);
}

QString PlaceLevelModel::otherHeading() const
{
    return placeRules::otherHeading(m_place);
}

PlaceRef PlaceLevelModel::otherPlace() const
{
    return placeRules::otherPlace(m_place);
}

void PlaceLevelModel::setNode(const PlaceNode &node)
{
    // m_node must be set before refreshChildren, which takes the children from it.
    m_node = node;
    m_loading = false;
    m_error.clear();
    refreshChildren();
    Q_EMIT changed();
}

void PlaceLevelModel::refreshChildren()
{
    // Without a node the list is empty, which clears the rows of an earlier place.
    const QList<PlaceChild> children = m_node ? m_node->children : QList<PlaceChild>();
    m_children->setChildren(m_place, levelTrail(), placeRules::filterChildren(children, m_filterText));
    // setChildren leaves the child list's expanded key alone, so a key reset by setPlace reaches
    // it only here.
    m_children->setExpanded(m_expanded);
}

void PlaceLevelModel::bind(Registry &)
{
    // A place set before binding could not be listened to yet, so listen runs again now that the
    // registry is there.
    listen();
}

void PlaceLevelModel::listen()
{
    // Dropped here rather than by the assignment below, so that the early return does not keep the
    // earlier place's subscription.
    m_subscription = Subscription();
    m_loading = true;
    m_error.clear();
    // With no registry, nothing to drill into or no country code, no provider is asked; the
    // refresh still clears old rows.
    if (!isBound() || !m_place.canDrill() || m_place.cc().isEmpty()) {
        refreshChildren();
        Q_EMIT changed();
        return;
    }
    m_subscription = registry()->listen(
        placesProvider(m_place),
        [this](const auto &, const AsyncValue<PlaceNode> &next) {
            if (const PlaceNode *node = next.valueOrNull()) {
                setNode(*node);
                return;
            }
            // A node left in place would make body go on showing it instead of the loading or
            // error state.
            m_node.reset();
            m_loading = next.isLoading();
            m_error = next.hasError() ? next.errorMessage() : QString();
            refreshChildren();
            Q_EMIT changed();
        },
        true);
}

} // namespace wavelorn
