#pragma once

#include "core/registry.h"

#include <QCoro/QCoroTask>

#include <functional>

namespace wavelorn {

struct StartupStep
{
    QString name;
    std::function<QCoro::Task<>(Registry &)> run;
};

// The app's one-time start-up steps in their fixed order: the account store's hydration, the
// recordings library's load, the remote configuration. Each subsystem adds its step here.
QList<StartupStep> defaultStartupSteps();

// Starts every step in order without waiting for any: a slow or failing step neither holds up
// the others nor the app root; each reports its own failure in its own state.
class TuneloftBootstrap
{
public:
    explicit TuneloftBootstrap(QList<StartupStep> steps = defaultStartupSteps()) : m_steps(std::move(steps)) {}
    void start(Registry &registry);

private:
    QList<StartupStep> m_steps;
};

} // namespace wavelorn
