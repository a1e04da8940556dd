#pragma once

#include "core/clock.h"
#include "recording/recording.h"
#include "recording/stream_capture.h"

#include <QFile>

#include <functional>
#include <memory>

namespace wavelorn {

// The files of one capture on disk. Each file is closed when the next one is open (or the capture
// stops) and then reported: a file under two seconds or without bytes is a sliver and deleted;
// any other gets its Recording, written beside it as a sidecar, and handed on.
class RecordingFiles final : public CaptureSink
{
public:
    struct Settings
    {
        QString outputDir;
        QString stationName;
        QString stationuuid;
        QString codec;
        QString streamContentType;
        int bitrate = 0;
    };
    struct Callbacks
    {
        std::function<void(const QString &path, const QString &title)> fileOpened;
        std::function<void(const Recording &)> finished;
    };

    RecordingFiles(Settings settings, const Clock &clock, Callbacks callbacks);
    ~RecordingFiles() override;

    bool beginFile(const QString &title, QByteArrayView headers, bool ogg) override;
    bool write(QByteArrayView bytes) override;
    // Closes and reports the open file, if any.
    void closeCurrent();

    // Why the last open or write failed.
    const QString &errorText() const { return m_error; }

    static constexpr qint64 shortestMs = 2000;

private:
    struct OpenFile
    {
        std::unique_ptr<QFile> file;
        QString title;
        QDateTime startedAt;
        qint64 bytes = 0;
    };
    void closeAndReport(OpenFile file);
    QString freePath(const QString &title, bool ogg) const;

    Settings m_settings;
    const Clock &m_clock;
    Callbacks m_callbacks;
    std::optional<OpenFile> m_current;
    QString m_error;
};

} // namespace wavelorn
