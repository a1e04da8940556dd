#pragma once

#include "catalogue/catalogue_records.h"
#include "catalogue/place_ref.h"
#include "catalogue/radio_station.h"

#include <QStringList>

#include <optional>

namespace wavelorn::placeRules {

// From this many children on, a level offers its filter field.
constexpr int childFilterThreshold = 40;

// Where a station's place label leads: the deepest valid level of its location.
struct PlaceTarget
{
    PlaceRef place;
    QString title;
    QStringList trail;
    friend bool operator==(const PlaceTarget &, const PlaceTarget &) = default;
};
std::optional<PlaceTarget> openFor(const RadioStation &station);

// "Bavaria › Germany"
QString joinTrail(const QStringList &trail);

// A node is shown as a tree only when drilling down tells the listener something: two or more
// children, or one child beside stations that belong to none.
bool showsTree(const PlaceNode &node);
// The node's own name, else the title it was opened with, else the country code.
QString nodeName(const PlaceNode &node, const QString &title, const QString &cc);
// The second line of a child row: its kind of subdivision, left out for the common ones.
QString childSubtitle(const PlaceChild &child);
// The place a child row opens: the region for a region, the city one level deeper otherwise.
PlaceRef childPlace(const PlaceRef &parent, const PlaceChild &child);
// The expanded key after tapping a row: the tapped one, or none when it was expanded already.
std::optional<QString> toggled(const std::optional<QString> &expanded, const QString &key);
// The children whose name contains the filter (trimmed, ignoring case), in the given order.
QList<PlaceChild> filterChildren(const QList<PlaceChild> &children, const QString &filter);

// The stations of a node that belong to no child: shown under their own heading while no
// filter narrows the children.
bool showsOther(const PlaceNode &node, const QString &filter);
QString otherHeading(const PlaceRef &place);
PlaceRef otherPlace(const PlaceRef &place);

// The title of a place that cannot be drilled into (a city).
QString leafTitle(const PlaceRef &place, const QString &title);

} // namespace wavelorn::placeRules
