#pragma once

#include "api/api_base.h"
#include "core/registry.h"

#include <QCoro/QCoroTask>

namespace wavelorn {

// Sends the listener's feedback to the service.
class FeedbackApi : public ApiBase
{
public:
    using ApiBase::ApiBase;

    // POST /api/feedback. Only 201 counts: any other status raises HttpError "Feedback
    // submission failed (HTTP {status})". An empty contact is left out of the body.
    QCoro::Task<> submit(QString appVersion, QString contact, QString deviceInfo, QString message,
                         QString platform) const;
};

// The feedback client, rebuilt on every change of the account store so that its bearer token is
// the current access token.
extern const Provider<std::shared_ptr<FeedbackApi>> feedbackApiProvider;

} // namespace wavelorn
