#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>

namespace wavelorn {

// "1:05", "1:02:05": whole seconds, clamped to 0..2^31.
QString formatClock(qint64 ms);
// "1:05.3": tenths of a second (rounded) under the total minutes.
QString formatClockTenths(qint64 ms);

// The clock texts for screens; a negative time means unknown and shows "--:--".
class TimeFormat : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    Q_INVOKABLE static QString clock(double ms, bool tenths = false);
};

} // namespace wavelorn
