#pragma once

#include <QJsonValue>

#include <cstdint>

namespace wavelorn::devservice {

// Times on the admin wire: ISO 8601 in UTC ("2027-01-03T21:35:37Z"); null for 0 (never).
QJsonValue isoTime(std::int64_t seconds);

} // namespace wavelorn::devservice
