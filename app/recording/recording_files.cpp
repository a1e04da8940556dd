/*
 * Writes one capture as a series of files and turns each one worth keeping into a Recording.
 * beginFile() opens the next file before it lets go of the previous one, write() appends to the
 * open file and counts its bytes, and closeCurrent() ends the series. Both ways of ending a file
 * lead to closeAndReport(), which deletes it or stages and reports it. Callbacks run inside these
 * calls, not later.
 */
#include "recording/recording_files.h"

#include "recording/recording_file_namer.h"
#include "recording/recording_logging.h"
#include "recording/recording_staging.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

namespace wavelorn {

// The clock is kept by reference and must outlive this object: even the destructor reads it.
RecordingFiles::RecordingFiles(Settings settings, const Clock &clock, Callbacks callbacks)
    : m_settings(std::move(settings)), m_clock(clock), m_callbacks(std::move(callbacks))
{
}

RecordingFiles::~RecordingFiles()
{
    // Whoever wanted the reports has gone: the file is still closed, and kept or deleted by the
    // same rule, with its sidecar, so that it can be sent later.
    m_callbacks = {};
    closeCurrent();
}

QString RecordingFiles::freePath(const QString &title, bool ogg) const
{
    const QDir dir(m_settings.outputDir);
    const QString ext = recordingFileNamer::extension(m_settings.codec, ogg);
    const QString name = recordingFileNamer::fileName(m_settings.stationName, title, m_clock.nowMs(), ext);
    // If "a_b_5.ogg" exists, "a_b_5-2.ogg" is tried, then "-3", until a name is free.
    QString path = dir.filePath(name);
    // Two titles that read the same once sanitised, in the same millisecond.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = dir.filePath(name.chopped(ext.size() + 1) + QStringLiteral("-%1.").arg(n) + ext);
    return path;
}

bool RecordingFiles::beginFile(const QString &title, QByteArrayView headers, bool ogg)
{
    OpenFile next{std::make_unique<QFile>(freePath(title, ogg)), title, m_clock.now(), 0};
    // NewOnly fails if the file has appeared since freePath() looked, so an existing recording is
    // not overwritten.
    if (!next.file->open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        m_error = next.file->errorString();
        qCWarning(lcRecording).noquote() << "StreamRecorder: cannot open" << next.file->fileName() << m_error;
        return false;
    }
    if (!headers.isEmpty()) {
        if (next.file->write(headers.data(), headers.size()) != headers.size()) {
            m_error = next.file->errorString();
            next.file->close();
            next.file->remove();
            return false;
        }
        // Headers count towards the size that closeAndReport() tests and stores.
        next.bytes = headers.size();
    }
    const QString path = next.file->fileName();
    // Swapped only once the new file is open and holds its headers: after a failure above, the
    // previous file is still current.
    std::optional<OpenFile> previous = std::exchange(m_current, std::move(next));
    // The new file is announced before the old one is reported as finished.
    if (m_callbacks.fileOpened)
        m_callbacks.fileOpened(path, title);
    if (previous)
        closeAndReport(std::move(*previous));
    return true;
}

bool RecordingFiles::write(QByteArrayView bytes)
{
    if (!m_current)
        return false;
    // A short write counts as a failure, and its bytes are not added to the count.
    if (m_current->file->write(bytes.data(), bytes.size()) != bytes.size()) {
        m_error = m_current->file->errorString();
        return false;
    }
    m_current->bytes += bytes.size();
    return true;
}

void RecordingFiles::closeCurrent()
{
    // m_current is emptied before the report, so a callback that calls back in finds no file to
    // close twice.
    if (std::optional<OpenFile> current = std::exchange(m_current, std::nullopt))
        closeAndReport(std::move(*current));
}

void RecordingFiles::closeAndReport(OpenFile open)
{
    const QString path = open.file->fileName();
    // Closing flushes what QFile still buffers, so whoever gets the report can read the whole
    // file.
    open.file->close();
    const QDateTime now = m_clock.now();
    // A file open for 1999 ms is deleted, one of 2000 ms is kept.
    if (open.bytes <= 0 || open.startedAt.msecsTo(now) < shortestMs) {
        QFile::remove(path);
        return;
    }
    Recording recording;
    recording.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    recording.filePath = path;
    recording.stationName = m_settings.stationName;
    recording.stationuuid = m_settings.stationuuid;
    recording.trackTitle = open.title;
    recording.codec = m_settings.codec;
    recording.streamContentType = m_settings.streamContentType;
    recording.bitrate = m_settings.bitrate;
    recording.startedAt = open.startedAt;
    recording.endedAt = now;
    recording.fileSize = open.bytes;
    recording.source = RecordingSource::stream;
    // A missing sidecar is only logged; the recording is still handed on below.
    if (!RecordingStaging(m_settings.outputDir).stage(recording))
        qCWarning(lcRecording).noquote() << "StreamRecorder: could not write the sidecar of" << path;
    if (m_callbacks.finished)
        m_callbacks.finished(recording);
}

} // namespace wavelorn
