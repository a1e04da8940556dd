#pragma once

#include <QString>

namespace wavelorn::devspeaker {

// Also appends every line to this file from now on; false when it cannot be opened.
bool openLogFile(const QString &path);
// One whole line on stderr (and the log file) per call, from any thread.
void logLine(const QString &line);

} // namespace wavelorn::devspeaker
