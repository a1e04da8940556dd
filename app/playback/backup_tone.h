#pragma once

#include <QByteArray>
#include <QUrl>

#include <optional>

namespace wavelorn {

// The alarm's backup tone: a short beep-beep as a WAV file, made once per run in the cache
// directory so that the one audio engine plays it like any other source. None when nothing
// could be written.
std::optional<QUrl> backupToneUrl();
QByteArray backupToneWav();

} // namespace wavelorn
