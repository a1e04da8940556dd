#pragma once

#include "core/registry.h"

#include <QObject>

namespace wavelorn {

enum class AppLifecycleState { Resumed, Inactive, Paused, Hidden, Detached };

AppLifecycleState lifecycleStateFor(Qt::ApplicationState state);

// The application's foreground/background state as the desktop reports it.
extern const StateProvider<AppLifecycleState> appLifecycleProvider;

// Follows Qt's application state into appLifecycleProvider.
class LifecycleObserver : public QObject
{
    Q_OBJECT
public:
    explicit LifecycleObserver(Registry &registry, QObject *parent = nullptr);
    void apply(Qt::ApplicationState state);

private:
    Registry &m_registry;
};

} // namespace wavelorn
