#pragma once

#include "core/providers.h"
#include "discovery.h"
#include "network_scan.h"

#include <QStringList>

namespace wavelorn {

// How "Scan for speakers" searches: SSDP first, then a probe of the speaker port across the
// networks. Development speakers on this machine (127.0.0.x) are reached by naming their
// networks, which the probe then covers instead of this computer's own.
struct SpeakerSearch
{
    koru::DiscoverOptions discover;
    koru::ScanOptions scan;
    int scanThreads = 64;
    double scanTimeoutSeconds = 1.0;
};

// A search that also probes these networks ("127.0.0.0/30"); none: the default search.
SpeakerSearch speakerSearchFor(const QStringList &networks);

extern const Provider<SpeakerSearch> speakerSearchProvider;

} // namespace wavelorn
