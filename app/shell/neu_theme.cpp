/*
 * Blends the shown colours towards a target that follows the tokens, the theme mode and the system
 * palette. Each of these sources updates its input and calls retarget, which starts the animation;
 * its steps pass through show, which rebuilds both themes and emits changed. m_from, m_current and
 * m_target hold the start, the colours on screen and the goal.
 */
#include "shell/neu_theme.h"

#include "account/account_providers.h"
#include "config/config_providers.h"
#include "core/qml_registry.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPalette>
#include <QVariantAnimation>

namespace wavelorn {

namespace {

NeuThemeMode toNeuMode(ThemeMode mode)
{
    switch (mode) {
    case ThemeMode::Light:
        return NeuThemeMode::Light;
    case ThemeMode::Dark:
        return NeuThemeMode::Dark;
    case ThemeMode::System:
        break;
    }
    return NeuThemeMode::System;
}

QColor systemWindowColor()
{
    return QGuiApplication::palette().color(QPalette::Window);
}

} // namespace

NeuTheme::NeuTheme(Registry &registry, QObject *parent) : QObject(parent), m_animation(new QVariantAnimation(this))
{
    // The animation runs over the share from 0 to 1, and the colours are mixed from it in the
    // valueChanged handler.
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(m_transitionMs);
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &t) { show(NeuColors::lerp(m_from, m_target, t.toDouble())); });
    // Showing the target itself ends on its exact colours, not on an interpolated result.
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        show(m_target);
        Q_EMIT transitioningChanged();
    });

    // The first colours are set directly, so the theme starts without a transition.
    m_tokens = registry.read(neuTokensProvider);
    m_mode = toNeuMode(registry.read(themeModeProvider));
    m_target = NeuColors::of(m_tokens, resolveBrightness(m_mode, systemWindowColor()));
    show(m_target);

    m_tokensSubscription = registry.listen(neuTokensProvider, [this](const std::optional<NeuTokens> &, const NeuTokens &next) {
        m_tokens = next;
        retarget();
    });
    m_modeSubscription = registry.listen(themeModeProvider, [this](const std::optional<ThemeMode> &, const ThemeMode &next) {
        m_mode = toNeuMode(next);
        retarget();
    });
    if (qApp)
        qApp->installEventFilter(this);
}

NeuTheme::~NeuTheme()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

NeuTheme *NeuTheme::create(QQmlEngine *, QJSEngine *jsEngine)
{
    // Made without a parent, as the QML engine takes ownership of the singleton it gets from
    // create.
    return new NeuTheme(requireRegistry(jsEngine));
}

bool NeuTheme::eventFilter(QObject *watched, QEvent *event)
{
    // The window colour matters only while the mode follows the system. The event is passed on in
    // either case.
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange && m_mode == NeuThemeMode::System)
        retarget();
    return QObject::eventFilter(watched, event);
}

void NeuTheme::retarget()
{
    const NeuColors next = NeuColors::of(m_tokens, resolveBrightness(m_mode, systemWindowColor()));
    // Compared with the goal, not the colours on screen, so a repeated request does not restart a
    // running blend.
    if (next == m_target)
        return;
    // Read before stop(), so that replacing one running transition with another does not report a
    // change of state.
    const bool wasRunning = transitioning();
    m_animation->stop();
    // Starts from what is on screen: a switch halfway from light to dark goes back from the middle
    // tone without a jump.
    m_from = m_current;
    m_target = next;
    if (m_transitionMs <= 0) {
        show(m_target);
        if (wasRunning)
            Q_EMIT transitioningChanged();
        return;
    }
    m_animation->setDuration(m_transitionMs);
    m_animation->start();
    if (!wasRunning)
        Q_EMIT transitioningChanged();
}

void NeuTheme::show(const NeuColors &colors)
{
    m_current = colors;
    m_theme = buildNeuTheme(colors);
    m_accentTheme = buildOnAccentTheme(colors);
    Q_EMIT changed();
}

bool NeuTheme::transitioning() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

void NeuTheme::setTransitionMs(int ms)
{
    if (ms == m_transitionMs)
        return;
    m_transitionMs = ms;
    // Zero or less turns transitions off and completes a running one. A positive value takes
    // effect at the next retarget.
    if (ms <= 0)
        finishTransition();
    Q_EMIT transitioningChanged();
}

void NeuTheme::finishTransition()
{
    if (!transitioning())
        return;
    // Stopping early does not emit finished, so the target is shown and the change reported here.
    m_animation->stop();
    show(m_target);
    Q_EMIT transitioningChanged();
}

QColor NeuTheme::alpha(const QColor &color, int alpha) const
{
    QColor c = color;
    // Clamped to the valid range: 300 becomes 255 and -5 becomes 0.
    c.setAlpha(qBound(0, alpha, 255));
    return c;
}

} // namespace wavelorn
