/*
 * Builds search settings: named networks replace only the scan's own list, while the provider
 * hands out the plain defaults.
 */
#include "cast/speaker_search.h"

namespace wavelorn {

SpeakerSearch speakerSearchFor(const QStringList &networks)
{
    SpeakerSearch search;
    search.scan.networksToScan = networks;
    return search;
}

const Provider<SpeakerSearch> speakerSearchProvider{QStringLiteral("speakerSearch"),
                                                    [](Ref &) { return SpeakerSearch{}; }};

} // namespace wavelorn
