/*
 * Synthesises a two-beep alarm sound as a 16-bit mono WAV in memory and keeps a copy on disk for
 * playback by URL. The bytes are built only when no earlier file is left, so normally one write
 * serves the whole run. The remembered URL is the only state shared between calls.
 */
#include "playback/backup_tone.h"

#include "core/logging.h"

#include <QDir>
#include <QSaveFile>
#include <QStandardPaths>
#include <QtEndian>

#include <cmath>

namespace wavelorn {

namespace {

constexpr int sampleRate = 22050;

void appendLe32(QByteArray &out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

void appendLe16(QByteArray &out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

} // namespace

QByteArray backupToneWav()
{
    // Two 880 Hz beeps of 0.2 s, 0.1 s apart, then silence: 1.5 s in all.
    const int total = sampleRate * 3 / 2;
    QByteArray samples;
    samples.reserve(total * 2);
    for (int i = 0; i < total; ++i) {
        const double t = double(i) / sampleRate;
        const bool on = (t < 0.2) || (t >= 0.3 && t < 0.5);
        // Short fades at each edge keep the beeps from clicking.
        const double local = t < 0.2 ? t : t - 0.3;
        // The gain rises over 10 ms and falls over 10 ms: at t = 0.305, local is 0.005, so edge is
        // 0.5 and the amplitude is halved.
        const double edge = std::min({ 1.0, local / 0.01, (0.2 - local) / 0.01 });
        const double value = on ? 0.6 * std::max(0.0, edge) * std::sin(2 * M_PI * 880.0 * t) : 0.0;
        appendLe16(samples, quint16(qint16(std::lround(value * 32767))));
    }
    QByteArray wav;
    wav.append("RIFF", 4);
    // RIFF counts everything after its first 8 bytes: 36 header bytes plus 33075 samples of 2
    // bytes, 66186 in all.
    appendLe32(wav, quint32(36 + samples.size()));
    wav.append("WAVEfmt ", 8);
    appendLe32(wav, 16);
    appendLe16(wav, 1); // PCM
    appendLe16(wav, 1); // mono
    appendLe32(wav, sampleRate);
    appendLe32(wav, sampleRate * 2);
    appendLe16(wav, 2);
    appendLe16(wav, 16);
    wav.append("data", 4);
    appendLe32(wav, quint32(samples.size()));
    wav.append(samples);
    return wav;
}

std::optional<QUrl> backupToneUrl()
{
    static std::optional<QUrl> written;
    if (written && QFile::exists(written->toLocalFile()))
        return written;
    QString dir = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (dir.isEmpty() || !QDir().mkpath(dir))
        dir = QDir::tempPath();
    QSaveFile file(QDir(dir).filePath(QStringLiteral("alarm-backup-tone.wav")));
    if (!file.open(QIODevice::WriteOnly) || file.write(backupToneWav()) < 0 || !file.commit()) {
        qCWarning(lcPlayback).noquote() << "the backup tone could not be written:" << file.errorString();
        return std::nullopt;
    }
    // Remembered only after commit() succeeded, so a failed write is tried again on the next call.
    written = QUrl::fromLocalFile(file.fileName());
    return written;
}

} // namespace wavelorn
