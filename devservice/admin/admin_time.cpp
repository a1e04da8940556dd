/*
 * Turns epoch seconds into the admin JSON time text, with zero and negative values both becoming
 * null.
 */
#include "admin/admin_time.h"

#include <QDateTime>

namespace wavelorn::devservice {

QJsonValue isoTime(std::int64_t seconds)
{
    if (seconds <= 0)
        return QJsonValue(QJsonValue::Null);
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).toString(Qt::ISODate);
}

} // namespace wavelorn::devservice
