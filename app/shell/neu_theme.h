/*
 * Gives QML one consistent picture of the theme as the singleton Neu: flat properties for single
 * values, beside the whole colour and theme objects they are read from. Colours, widths and radii
 * come from m_current, weights and text sizes from m_theme, so a binding sees the state being
 * shown while target() holds the one being approached. The value properties share the changed()
 * signal, so one emission makes the bindings on them evaluate again. Only transitioning and
 * transitionMs report through a signal of their own.
 */
#pragma once

#include "core/registry.h"
#include "theme/neu_colors.h"
#include "theme/neu_theme_data.h"

#include <QColor>
#include <QObject>
#include <QQmlEngine>

// The header holds the animation by pointer only, so a declaration is enough and its users need
// not include the class.
class QVariantAnimation;

namespace wavelorn {

// The resolved colours and sizes every screen draws with, following the configuration's tokens
// and the listener's theme mode. A change of either moves over 200 ms: colours blend, tokens and
// brightness switch half-way.
class NeuTheme : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Neu)
    QML_SINGLETON
    Q_PROPERTY(QColor ink READ ink NOTIFY changed)
    Q_PROPERTY(QColor paper READ paper NOTIFY changed)
    Q_PROPERTY(QColor tabStrip READ tabStrip NOTIFY changed)
    Q_PROPERTY(QColor accent READ accent NOTIFY changed)
    Q_PROPERTY(QColor accent2 READ accent2 NOTIFY changed)
    Q_PROPERTY(QColor accent3 READ accent3 NOTIFY changed)
    Q_PROPERTY(QColor error READ error NOTIFY changed)
    Q_PROPERTY(QColor onAccent READ onAccent NOTIFY changed)
    Q_PROPERTY(QColor playerBarBackground READ playerBarBackground NOTIFY changed)
    Q_PROPERTY(double borderWidth READ borderWidth NOTIFY changed)
    Q_PROPERTY(double shadowOffset READ shadowOffset NOTIFY changed)
    Q_PROPERTY(double radius READ radius NOTIFY changed)
    Q_PROPERTY(double radiusLarge READ radiusLarge NOTIFY changed)
    Q_PROPERTY(bool dark READ dark NOTIFY changed)
    Q_PROPERTY(wavelorn::NeuColors colors READ colors NOTIFY changed)
    Q_PROPERTY(wavelorn::NeuThemeData theme READ theme NOTIFY changed)
    Q_PROPERTY(wavelorn::NeuThemeData accentTheme READ accentTheme NOTIFY changed)
    Q_PROPERTY(int displayWeight READ displayWeight NOTIFY changed)
    Q_PROPERTY(int headlineWeight READ headlineWeight NOTIFY changed)
    Q_PROPERTY(int titleWeight READ titleWeight NOTIFY changed)
    Q_PROPERTY(int bodyWeight READ bodyWeight NOTIFY changed)
    Q_PROPERTY(int labelWeight READ labelWeight NOTIFY changed)
    Q_PROPERTY(int labelLargeWeight READ labelLargeWeight NOTIFY changed)
    Q_PROPERTY(int titleSize READ titleSize NOTIFY changed)
    Q_PROPERTY(int bodySize READ bodySize NOTIFY changed)
    Q_PROPERTY(int headlineSize READ headlineSize NOTIFY changed)
    Q_PROPERTY(bool transitioning READ transitioning NOTIFY transitioningChanged)
    Q_PROPERTY(int transitionMs READ transitionMs WRITE setTransitionMs NOTIFY transitioningChanged)
public:
    explicit NeuTheme(Registry &registry, QObject *parent = nullptr);
    ~NeuTheme() override;
    // The factory the QML engine calls for the singleton: the constructor needs a registry, so the
    // engine cannot build the object by itself.
    static NeuTheme *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);

    QColor ink() const { return m_current.ink; }
    QColor paper() const { return m_current.paper; }
    QColor tabStrip() const { return m_current.tabStrip; }
    // Though a colour, this is part of the tokens, which NeuColors::lerp copies whole: in a blend
    // it keeps the old value below t = 0.5 and has the new one from there on, while ink, paper and
    // tabStrip move gradually.
    QColor accent() const { return m_current.tokens.accent; }
    QColor accent2() const { return m_current.tokens.accent2; }
    QColor accent3() const { return m_current.tokens.accent3; }
    QColor error() const { return m_current.tokens.error; }
    QColor onAccent() const { return m_current.tokens.onAccent; }
    QColor playerBarBackground() const { return m_current.tokens.playerBarBackground; }
    double borderWidth() const { return m_current.tokens.borderWidth; }
    double shadowOffset() const { return m_current.tokens.shadowOffset; }
    double radius() const { return m_current.tokens.radius; }
    double radiusLarge() const { return m_current.tokens.radiusLarge; }
    // Follows the brightness of the colours shown, not of the target: in a blend from light to
    // dark it is still false at t = 0.4, when paper has already darkened.
    bool dark() const { return m_current.dark(); }

    // A reference to the member, whose content changes with the theme: C++ callers that need the
    // colours of one moment must copy them.
    const NeuColors &colors() const { return m_current; }
    const NeuThemeData &theme() const { return m_theme; }
    const NeuThemeData &accentTheme() const { return m_accentTheme; }
    int displayWeight() const { return m_theme.displayWeight; }
    int headlineWeight() const { return m_theme.headlineWeight; }
    int titleWeight() const { return m_theme.titleWeight; }
    int bodyWeight() const { return m_theme.bodyWeight; }
    int labelWeight() const { return m_theme.labelWeight; }
    int labelLargeWeight() const { return m_theme.labelLargeWeight; }
    // The short names each stand for one step of a text scale: title is the large one, body the
    // medium one and headline the small one.
    int titleSize() const { return m_theme.titleLargeSize; }
    int bodySize() const { return m_theme.bodyMediumSize; }
    int headlineSize() const { return m_theme.headlineSmallSize; }

    // The colours the theme is heading for (the current ones once no change is running).
    const NeuColors &target() const { return m_target; }
    bool transitioning() const;
    int transitionMs() const { return m_transitionMs; }
    // 0 switches at once.
    void setTransitionMs(int ms);
    // Jumps a running change to its end (tests, and screens that must not wait).
    Q_INVOKABLE void finishTransition();

    // The colour with this alpha (0-255), for hints, overlays and dividers.
    Q_INVOKABLE QColor alpha(const QColor &color, int alpha) const;
    // The colours for content on a surface of that colour (OnAccentTheme).
    Q_INVOKABLE wavelorn::NeuColors on(const QColor &surface) const { return m_current.on(surface); }

Q_SIGNALS:
    void changed();
    // Serves both transitioning and transitionMs, so a handler has to read the properties to learn
    // which one moved.
    void transitioningChanged();

protected:
    // QObject's hook for events of the objects this one is installed on; returning true would keep
    // an event from its receiver.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void retarget();
    void show(const NeuColors &colors);

    NeuTokens m_tokens;
    // Light and Dark settle the brightness alone; with System, resolveBrightness decides from the
    // platform's window colour.
    NeuThemeMode m_mode = NeuThemeMode::System;
    // A blend needs a fixed start beside its result. From 0 to 100, t = 0.75 gives 75 from the
    // start, but 87.5 if measured from the 50 already reached at t = 0.5.
    NeuColors m_from;
    NeuColors m_target;
    NeuColors m_current;
    // Has to match m_current whenever changed() is emitted, since bindings on both are evaluated
    // again on that signal.
    NeuThemeData m_theme;
    NeuThemeData m_accentTheme;
    QVariantAnimation *m_animation = nullptr;
    int m_transitionMs = 200;
    // Declared after the colours and tokens, so the subscriptions are destroyed before them:
    // members go in reverse order.
    Subscription m_tokensSubscription;
    Subscription m_modeSubscription;
};

} // namespace wavelorn
