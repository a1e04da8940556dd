#pragma once

#include "recording/recording.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace wavelorn {

class FolderTree;

// What the recordings screen lists for one folder or one search: pure, so that the rules can be
// checked without a screen.
struct RecordingsListing
{
    struct Hit
    {
        Recording recording;
        QString snippet;
    };

    QList<RecordingFolder> folders; // none while searching
    QList<Recording> matches;
    QList<Hit> extraHits;           // the service's hits that no local match covers

    bool isEmpty() const { return folders.isEmpty() && matches.isEmpty() && extraHits.isEmpty(); }
};

// The filter as typed (not trimmed): empty matches everything; otherwise a case-insensitive
// substring of the station, title, artist, album, file name or one of the tags. The notes are
// searched by the service only.
bool recordingMatchesFilter(const Recording &recording, const QString &filter);

// Searching (a non-blank filter): every match in all folders; otherwise the open folder's
// recordings and its subfolders. hits count only while hitsQuery is the filter.
RecordingsListing composeRecordingsListing(const QList<Recording> &all, const FolderTree &tree,
                                           const std::optional<QString> &folder, const QString &filter,
                                           RecordingSort sort, const QList<RecordingSearchHit> &hits,
                                           const QString &hitsQuery);

// Recordings in the folder and every folder below it.
int recordingsInSubtree(const QList<Recording> &all, const FolderTree &tree, const QString &folderId);

// "3m 7s · 1.2 MB · 2026-12-16 08:05": the known parts only.
QString recordingDetailsText(const Recording &recording);
// The service marks matches with "**": rich text with those parts bold, everything escaped.
QString snippetRichText(const QString &snippet);

// The service's reason inside a failure's text (the API puts the answer's body there):
// the first "error" field's text; none when there is none.
std::optional<QString> serviceReason(const QString &failure);

// "1 recording", "3 recordings".
QString recordingCountText(int count);

} // namespace wavelorn
