/*
 * Posts one feedback message as JSON and finishes without a value, so success is simply the
 * absence of an exception. The provider hands out clients with the base URL, HTTP client and token
 * already set.
 */
#include "feedback/feedback_api.h"
#include <QCoreApplication>

#include "account/account_providers.h"
#include "account/auth_providers.h"
#include "api/api_providers.h"
#include "core/core_providers.h"

namespace wavelorn {

QCoro::Task<> FeedbackApi::submit(QString appVersion, QString contact, QString deviceInfo, QString message,
                                  QString platform) const
{
    QJsonObject body{
        {QStringLiteral("message"), message},
        {QStringLiteral("appVersion"), appVersion},
        {QStringLiteral("platform"), platform},
        {QStringLiteral("deviceInfo"), deviceInfo},
    };
    if (!contact.isEmpty())
        body.insert(QStringLiteral("contact"), contact);
    // Named before the wait so that the co_await expression holds no temporaries for them;
    // MyStationsApi::store() gives the compiler reason.
    const QByteArray method = "POST";
    const QUrl url = uri(QStringLiteral("/api/feedback"));
    const std::optional<QString> json = jsonBody(body);
    const HttpResponse response = co_await send(method, url, json);
    if (response.status != 201)
        throw HttpError(response.status,
                        QCoreApplication::translate("FeedbackScreen", "Feedback submission failed (HTTP %1)")
                            .arg(response.status));
}

const Provider<std::shared_ptr<FeedbackApi>> feedbackApiProvider{
    QStringLiteral("feedbackApi"), [](Ref &ref) {
        const VaultlineState store = ref.watch(storeProvider);
        // Shared ownership lets a submission under way keep its client while an account change
        // builds a new one.
        auto api = std::make_shared<FeedbackApi>(ref.watch(serviceBaseUrlProvider), ref.watch(authClientProvider));
        api->setBearerToken(store.accessToken);
        return api;
    }};

} // namespace wavelorn
