#pragma once

#include "catalogue/radio_station.h"

#include <QObject>
#include <QQmlEngine>

namespace wavelorn {

// Where a station's place label leads: `Router.push("PlaceScreen", Places.openFor(station))`
// when the answer is not empty.
class PlacesBridge : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Places)
    QML_SINGLETON
public:
    using QObject::QObject;

    // The PlaceScreen properties for the station (place, title, trail); empty when its country
    // code is unusable.
    Q_INVOKABLE static QVariantMap openFor(const wavelorn::RadioStation &station);
};

} // namespace wavelorn
