#pragma once

#include "devservice_harness.h"

#include <QByteArray>
#include <QSet>
#include <QStringList>

#include <functional>

namespace wavelorn::testing {

// Whether a mount has a source: Icecast answers 404 until its feeder connects.
bool mountIsLive(DevService &service, const QUrl &url);

// Reads an endless stream until `done` says so, the stream ends or 30 s pass; whether `done` said
// so. `opened` points at the stream while it is read (for its headers).
bool readStream(DevService &service, const QUrl &url, const HttpHeaders &headers, HttpStream **opened,
                const std::function<bool(const QByteArray &)> &done);

// Splits an ICY stream into audio and the StreamTitle of each metadata block.
class IcyReader
{
public:
    explicit IcyReader(int metaint) : m_metaint(metaint), m_untilMeta(metaint) {}
    void feed(const QByteArray &bytes);

    QByteArray audio; // the first 64 KiB
    QStringList titles;

private:
    int m_metaint;
    int m_untilMeta;
    QByteArray m_pending;
};

// The titles a feeder announced, without the placeholder shout2send sends on connecting.
QSet<QString> announced(const QStringList &titles);

// Whether the bytes hold an MPEG-1 Layer III frame header of that bitrate index (9: 128 kbit/s).
bool hasMp3Frame(const QByteArray &audio, int bitrateIndex = 9);

} // namespace wavelorn::testing
