/*
 * A value snapshot of the output choice, readable from QML. A new state is made with copyWith,
 * which leaves the original untouched, and operator== tells whether two snapshots differ in
 * anything a screen would show. The properties are CONSTANT because a snapshot is replaced as a
 * whole, not updated in place.
 */
#pragma once

#include "cast/output_target.h"

#include <QList>
#include <QVariantList>

#include <optional>

namespace wavelorn {

// The speakers the listener can pick (this device first), the one in use, and whether a search
// runs.
class SonosState
{
    Q_GADGET
    Q_PROPERTY(QVariantList speakers READ speakerValues CONSTANT)
    Q_PROPERTY(wavelorn::OutputTarget activeTarget MEMBER activeTarget CONSTANT)
    Q_PROPERTY(bool isDiscovering MEMBER isDiscovering CONSTANT)
public:
    QList<OutputTarget> speakers{OutputTarget::local()};
    OutputTarget activeTarget = OutputTarget::local();
    bool isDiscovering = false;

    // An unset field keeps its old value: with only isDiscovering set to true, the speakers and
    // the active target stay as they were.
    struct Changes
    {
        std::optional<QList<OutputTarget>> speakers;
        std::optional<OutputTarget> activeTarget;
        std::optional<bool> isDiscovering;
    };
    SonosState copyWith(const Changes &changes) const
    {
        SonosState next = *this;
        if (changes.speakers)
            next.speakers = *changes.speakers;
        if (changes.activeTarget)
            next.activeTarget = *changes.activeTarget;
        if (changes.isDiscovering)
            next.isDiscovering = *changes.isDiscovering;
        return next;
    }
    // Boxes each target in a QVariant, in list order, since QML reads the list as plain variants;
    // it is rebuilt on each call.
    QVariantList speakerValues() const
    {
        QVariantList values;
        for (const OutputTarget &t : speakers)
            values << QVariant::fromValue(t);
        return values;
    }

    // Targets compare by id only: a list whose names changed must still be published.
    friend bool operator==(const SonosState &a, const SonosState &b)
    {
        if (a.isDiscovering != b.isDiscovering || !(a.activeTarget == b.activeTarget)
            || a.activeTarget.name != b.activeTarget.name || a.speakers.size() != b.speakers.size())
            return false;
        // Sizes are equal by now, so one index fits both lists. Order counts: [A, B] differs from
        // [B, A].
        for (qsizetype i = 0; i < a.speakers.size(); ++i)
            if (!(a.speakers[i] == b.speakers[i]) || a.speakers[i].name != b.speakers[i].name)
                return false;
        return true;
    }
};

} // namespace wavelorn

Q_DECLARE_METATYPE(wavelorn::SonosState)
