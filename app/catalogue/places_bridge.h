#pragma once

#include "catalogue/radio_station.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>

namespace wavelorn {

// Opens the place screen of a station's location (its place label's tap).
class PlacesBridge : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Places)
    QML_SINGLETON
public:
    explicit PlacesBridge(QQmlEngine *engine = nullptr, QObject *parent = nullptr);
    static PlacesBridge *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);

    // The PlaceScreen properties for the station (place, title, trail); empty when its country
    // code is unusable.
    Q_INVOKABLE static QVariantMap targetFor(const wavelorn::RadioStation &station);
    // Opens PlaceScreen through the router; false when the station leads nowhere.
    Q_INVOKABLE bool openFor(const wavelorn::RadioStation &station);

private:
    QPointer<QQmlEngine> m_engine;
};

} // namespace wavelorn
