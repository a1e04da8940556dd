/*
 * Turns the loaded recordings, the folder tree and the service's hits into what the recordings
 * screen lists, and formats the texts shown with them. composeRecordingsListing either browses one
 * folder or searches them all through recordingMatchesFilter, then adds the service hits that the
 * local search missed. Nothing is kept between calls, so a caller composes again whenever the
 * recordings, folder, filter or hits change.
 */
#include "recording/recordings_view.h"

#include "recording/folder_tree.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace wavelorn {

namespace {

bool containsFolded(const QString &haystack, const QString &needle)
{
    return haystack.contains(needle, Qt::CaseInsensitive);
}

} // namespace

bool recordingMatchesFilter(const Recording &recording, const QString &filter)
{
    if (filter.isEmpty())
        return true;
    // A list of pointers, so that the five strings are not copied for each recording tested.
    for (const QString *field : {&recording.stationName, &recording.trackTitle, &recording.artist, &recording.album,
                                 &recording.originalFilename})
        if (containsFolded(*field, filter))
            return true;
    for (const QString &tag : recording.tags)
        if (containsFolded(tag, filter))
            return true;
    return false;
}

RecordingsListing composeRecordingsListing(const QList<Recording> &all, const FolderTree &tree,
                                           const std::optional<QString> &folder, const QString &filter,
                                           RecordingSort sort, const QList<RecordingSearchHit> &hits,
                                           const QString &hitsQuery)
{
    RecordingsListing listing;
    // Trimming only decides the mode: a filter of spaces browses the folder, while " jazz"
    // searches with its space kept.
    const bool searching = !filter.trimmed().isEmpty();
    for (const Recording &recording : all) {
        // Both sides are optional, so with no folder open this picks the recordings that have no
        // folder.
        if (searching ? recordingMatchesFilter(recording, filter) : recording.folderId == folder)
            listing.matches.append(recording);
    }
    sortRecordings(listing.matches, sort);
    if (!searching)
        listing.folders = tree.children(folder);
    // Hits for an earlier filter may still be held while the user types on; they must not mix with
    // the new matches.
    if (searching && hitsQuery == filter) {
        QSet<QString> shown;
        for (const Recording &recording : std::as_const(listing.matches))
            shown.insert(recording.id);
        for (const RecordingSearchHit &hit : hits) {
            // Ids are added below as well, so a hit that occurs twice is listed once.
            if (shown.contains(hit.id))
                continue;
            // The service sends only id and snippet here; a hit whose id is not among the loaded
            // recordings is dropped.
            for (const Recording &recording : all) {
                if (recording.id == hit.id) {
                    listing.extraHits.append({recording, hit.snippet});
                    shown.insert(hit.id);
                    break;
                }
            }
        }
    }
    return listing;
}

int recordingsInSubtree(const QList<Recording> &all, const FolderTree &tree, const QString &folderId)
{
    const QSet<QString> ids = tree.subtree(folderId);
    int count = 0;
    for (const Recording &recording : all)
        if (recording.folderId && ids.contains(*recording.folderId))
            ++count;
    return count;
}

QString recordingDetailsText(const Recording &recording)
{
    QStringList parts;
    if (const auto duration = recording.durationMs(); duration && *duration >= 0) {
        // Whole seconds, the rest cut off: 187900 ms gives 187 s, shown as "3m 7s".
        const qint64 seconds = *duration / 1000;
        parts.append(QStringLiteral("%1m %2s").arg(seconds / 60).arg(seconds % 60));
    }
    if (recording.fileSize > 0)
        parts.append(QStringLiteral("%1 MB").arg(double(recording.fileSize) / 1048576.0, 0, 'f', 1));
    // The listener's own clock: the service keeps instants in UTC.
    if (recording.startedAt.isValid())
        parts.append(recording.startedAt.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")));
    return parts.join(QStringLiteral(" · "));
}

QString snippetRichText(const QString &snippet)
{
    // Pieces at odd positions stood after an opening marker: "a **b** c" splits into "a ", "b" and
    // " c". A leading marker yields an empty first piece, which keeps the count right.
    const QStringList pieces = snippet.split(QStringLiteral("**"));
    QString html;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (pieces[i].isEmpty())
            continue;
        // Escaped before the tags are added, or the bold tags themselves would show as text.
        const QString escaped = pieces[i].toHtmlEscaped();
        html += (i % 2 == 1) ? QStringLiteral("<b>%1</b>").arg(escaped) : escaped;
    }
    return html;
}

std::optional<QString> serviceReason(const QString &failure)
{
    static const QRegularExpression pattern(QStringLiteral("\"error\"\\s*:\\s*\"([^\"]+)\""));
    const QRegularExpressionMatch match = pattern.match(failure);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

QString recordingCountText(int count)
{
    return count == 1 ? QCoreApplication::translate("Recordings", "1 recording")
                      : QCoreApplication::translate("Recordings", "%1 recordings").arg(count);
}

} // namespace wavelorn
