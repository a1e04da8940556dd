#pragma once

#include <QByteArray>

#include <cstddef>
#include <string>

namespace wavelorn::devservice {

class PodcastFetchPolicy;
class ServiceClock;

struct PodcastFetchLimits
{
    std::size_t maxBytes = 5 * 1024 * 1024;
    int seconds = 15;
    int redirects = 3;
};

struct FetchedDocument
{
    std::string url; // after redirects
    std::string contentType;
    QByteArray body;
};

// GETs feeds, OPML-listed feeds and transcripts for callers, within the limits and only where the
// policy allows (every redirect is checked too). Throws ApiError: 400 for an address that is not
// fetched (nothing is sent then), 422 for a body over the size cap, 502 when the host cannot be
// reached, answers with an error or redirects too often, 504 past the time cap. The time cap runs
// on the service clock, which tests move forward.
class PodcastFetcher
{
public:
    PodcastFetcher(const PodcastFetchPolicy &policy, const ServiceClock &clock, PodcastFetchLimits limits = {})
        : m_policy(policy), m_clock(clock), m_limits(limits)
    {
    }

    // `what` names the document in error texts ("feed", "transcript").
    FetchedDocument fetch(const std::string &address, const std::string &what) const;
    const PodcastFetchLimits &limits() const { return m_limits; }

private:
    const PodcastFetchPolicy &m_policy;
    const ServiceClock &m_clock;
    PodcastFetchLimits m_limits;
};

} // namespace wavelorn::devservice
