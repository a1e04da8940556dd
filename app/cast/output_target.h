#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>

namespace koru {
class Koru;
}

namespace wavelorn {

// Where audio plays: this device, or one speaker (by its IP address). Targets are the same
// when their ids are.
class OutputTarget
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(bool isSpeaker READ isSpeaker CONSTANT)
public:
    QString id;
    QString name;
    // Null exactly for this device. koru keeps one object per address for the whole process.
    koru::Koru *speaker = nullptr;

    static OutputTarget local();
    static OutputTarget forSpeaker(koru::Koru &speaker, const QString &name);
    bool isSpeaker() const { return speaker != nullptr; }

    friend bool operator==(const OutputTarget &a, const OutputTarget &b) { return a.id == b.id; }
};

} // namespace wavelorn

Q_DECLARE_METATYPE(wavelorn::OutputTarget)
