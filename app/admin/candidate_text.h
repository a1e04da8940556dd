#pragma once

#include "admin/admin_records.h"
#include "catalogue/radio_station.h"

#include <QSet>
#include <QVariantMap>

namespace wavelorn::candidatetext {

// The colour role of a status chip: "tertiary", "primary", "error" or "outline".
QString statusTone(const StationCandidate &candidate);
// The card's texts, ready to display.
QVariantMap card(const StationCandidate &candidate, bool listened, const CandidateSites &sites = {});
// "Listen before adding: ..." for a held candidate not listened to; "" otherwise.
QString listenWarning(const StationCandidate &candidate);
// The text of the "Add without listening?" dialog.
QString addWithoutListeningText(const StationCandidate &candidate);
// The temporary station a candidate without a catalogue station plays as.
RadioStation temporaryStation(const StationCandidate &candidate);
// "{stream URL} · {codec} · {bitrate}k", the parts that are known.
QString streamDetail(const StationCandidate &candidate);
// A candidate's history as text, one entry a line.
QString historyText(const QList<CandidateLogEntry> &entries);
QVariantList historyRows(const QList<CandidateLogEntry> &entries);
// "{done} {ok}{ · skipped k (fid: error; ...)}" after a bulk action.
QString bulkSummary(const QString &action, const BulkResult &result);
// The count labels of the filter chips: "Held for review (12)".
QString filterLabel(const QString &status, const QList<CandidateStat> &stats, bool statsKnown);

} // namespace wavelorn::candidatetext
