#pragma once

#include "api/api_base.h"

namespace wavelorn {

// The configuration endpoint. Sent without a session: the document is the same for everyone.
class ConfigApi : public ApiBase
{
public:
    using ApiBase::ApiBase;

    // GET /api/config: the raw document, decoded by the caller with its fetch time.
    QCoro::Task<QJsonObject> fetch(QString appVersion, QString platform) const;

    // Raises FormatError "config payload is not an object" for anything but a JSON object.
    static QJsonObject parsePayload(const QByteArray &body);
};

} // namespace wavelorn
