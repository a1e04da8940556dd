#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace wavelorn::admintext {

// A text of the administration screens, ready for translation.
QString tr(const char *text);

// 1234567 -> "1,234,567".
QString count(qint64 value);
// "{n} min ago" under an hour, "{n} h ago" under 48 hours, else "{n} days ago"; "never" without
// a time.
QString ago(const std::optional<QDateTime> &time, const QDateTime &now);
// The local time to the minute.
QString localMinute(const std::optional<QDateTime> &time);
// A number without ".0" when it is whole.
QString number(double value);

} // namespace wavelorn::admintext
