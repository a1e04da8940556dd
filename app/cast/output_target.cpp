/*
 * Builds targets for this device, with the fixed id "local", and for speakers, whose address
 * replaces an empty name.
 */
#include "cast/output_target.h"

#include "koru.h"

namespace wavelorn {

OutputTarget OutputTarget::local()
{
    return OutputTarget{QStringLiteral("local"), QStringLiteral("This device"), nullptr};
}

OutputTarget OutputTarget::forSpeaker(koru::Koru &speaker, const QString &name)
{
    return OutputTarget{speaker.ipAddress(), name.isEmpty() ? speaker.ipAddress() : name, &speaker};
}

} // namespace wavelorn
