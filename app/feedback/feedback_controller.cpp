/*
 * Sends one feedback form at a time: send() checks the text, marks the controller busy and starts
 * a coroutine that reports back by signal.
 */
#include "feedback/feedback_controller.h"

#include "platform/platform_name.h"
#include "core/logging.h"
#include "feedback/feedback_api.h"
#include "platform/platform_providers.h"

#include <QCoro/QCoroTask>
#include <QPointer>

namespace wavelorn {

void FeedbackController::send(const QString &message, const QString &contact)
{
    // Trimmed before the cut, so outer blanks do not use up the 5000 characters.
    const QString text = message.trimmed().left(maxMessageLength);
    if (text.isEmpty()) {
        Q_EMIT rejected(tr("Please enter a message."));
        return;
    }
    if (m_sending || !registry())
        return;
    setSending(true);
    const PackageInfo package = registry()->read(packageInfoProvider);
    // Version 1.2.0 with build 34 is sent as 1.2.0+34.
    const QString version = package.version + QLatin1Char('+') + package.buildNumber;
    // Captures nothing: the lambda object dies when send() returns, while parameters are kept in
    // the coroutine frame until the reply.
    auto run = [](QPointer<FeedbackController> self, std::shared_ptr<FeedbackApi> api, QString version,
                  QString contact, QString text) -> QCoro::Task<> {
        bool ok = true;
        try {
            co_await api->submit(version, contact, runningPlatformName(), text, runningPlatformDisplayName());
        } catch (...) {
            ok = false;
        }
        if (!self)
            co_return;
        // Cleared before the signals so that a handler can send again at once.
        self->setSending(false);
        if (ok)
            Q_EMIT self->sent(tr("Thanks for your feedback!"));
        else
            Q_EMIT self->failed(tr("Could not send feedback. Please try again."));
    };
    run(this, registry()->read(feedbackApiProvider), version, contact.trimmed(), text);
}

void FeedbackController::setSending(bool on)
{
    if (on == m_sending)
        return;
    m_sending = on;
    Q_EMIT sendingChanged();
}

} // namespace wavelorn
