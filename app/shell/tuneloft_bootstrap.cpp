#include "shell/tuneloft_bootstrap.h"

#include "account/account_providers.h"
#include "config/config_providers.h"
#include "core/errors.h"
#include "core/logging.h"
#include "recording/recordings_providers.h"

namespace wavelorn {

QList<StartupStep> defaultStartupSteps()
{
    return {
        {QStringLiteral("account store"),
         [](Registry &registry) { return registry.read(storeProvider.notifier())->hydrate(); }},
        {QStringLiteral("recordings library"),
         [](Registry &registry) -> QCoro::Task<> {
             // Made here, both load themselves (and the library sends leftover recordings) as
             // soon as the listener is signed in, now or once the account store has hydrated;
             // loading here as well would fetch both lists twice.
             registry.read(recordingsLibraryProvider.notifier());
             registry.read(foldersProvider.notifier());
             co_return;
         }},
        {QStringLiteral("remote configuration"),
         [](Registry &registry) { return registry.read(remoteConfigProvider.notifier())->init(); }},
    };
}

namespace {

QCoro::Task<> runStep(StartupStep step, Registry &registry)
{
    try {
        co_await step.run(registry);
    } catch (...) {
        qCWarning(lcShell).noquote() << QStringLiteral("start-up step %1 failed: %2")
                                            .arg(step.name, errorText(std::current_exception()));
    }
}

} // namespace

void TuneloftBootstrap::start(Registry &registry)
{
    for (const auto &step : std::as_const(m_steps))
        runStep(step, registry);
}

} // namespace wavelorn
