/*
 * Translates Qt's application state into the app's own enum and stores it in a registry provider,
 * where other code can read or listen to it. The signal connected in the constructor calls apply
 * for each change.
 */
#include "shell/lifecycle.h"

#include <QGuiApplication>

namespace wavelorn {

// Resumed holds until the first state change is reported.
const StateProvider<AppLifecycleState> appLifecycleProvider{QStringLiteral("appLifecycle"),
                                                            [](Ref &) { return AppLifecycleState::Resumed; }};

AppLifecycleState lifecycleStateFor(Qt::ApplicationState state)
{
    switch (state) {
    case Qt::ApplicationActive:
        return AppLifecycleState::Resumed;
    case Qt::ApplicationInactive:
        return AppLifecycleState::Inactive;
    case Qt::ApplicationHidden:
        return AppLifecycleState::Hidden;
    case Qt::ApplicationSuspended:
        return AppLifecycleState::Paused;
    }
    // Reached only by a value outside the four cases above.
    return AppLifecycleState::Detached;
}

LifecycleObserver::LifecycleObserver(Registry &registry, QObject *parent) : QObject(parent), m_registry(registry)
{
    // Without a QGuiApplication the cast gives null and nothing is connected; apply can still be
    // called directly.
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::applicationStateChanged, this, &LifecycleObserver::apply);
}

void LifecycleObserver::apply(Qt::ApplicationState state)
{
    m_registry.read(appLifecycleProvider.notifier()).setState(lifecycleStateFor(state));
}

} // namespace wavelorn
