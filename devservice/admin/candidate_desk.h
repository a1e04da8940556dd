#pragma once

#include "admin/candidate_store.h"
#include "admin/station_curation.h"
#include "admin/stream_probe.h"
#include "catalogue/catalogue_store.h"

#include <QJsonObject>

namespace wavelorn::devservice {

// The actions on a candidate: each answers the updated candidate or throws ApiError (404 for an
// unknown fid, 409 when its state does not allow the action).
class CandidateDesk
{
public:
    CandidateDesk(CandidateStore &candidates, CatalogueStore &catalogue, StationCuration &curation, StreamProbe &probe)
        : m_candidates(candidates), m_catalogue(catalogue), m_curation(curation), m_probe(probe)
    {
    }

    QJsonObject reject(std::int64_t fid, const std::string &notes, const std::string &by);
    // Matches the stream against the catalogue, else probes it: live and naming the call sign is
    // added, live otherwise is held for review, anything else waits for its next try.
    QJsonObject resolve(std::int64_t fid, const std::string &by);
    QJsonObject setWebsite(std::int64_t fid, const std::string &url, const std::string &by);
    // Verifies the stream live, then adds the candidate (or matches it with the station that has it).
    QJsonObject setStream(std::int64_t fid, const std::string &url, const std::string &by);
    // Held candidates only; the stream is probed again first.
    QJsonObject promote(std::int64_t fid, const std::string &by);

private:
    QJsonObject require(std::int64_t fid);
    QJsonObject requireUnlinked(std::int64_t fid);
    // Matched when a catalogue station streams from it, else a new catalogue row.
    QJsonObject link(std::int64_t fid, const QJsonObject &candidate, const ProbeResult &probe, const std::string &by,
                     const std::string &event);

    CandidateStore &m_candidates;
    CatalogueStore &m_catalogue;
    StationCuration &m_curation;
    StreamProbe &m_probe;
};

} // namespace wavelorn::devservice
