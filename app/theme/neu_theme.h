/*
 * Offers QML a singleton, Neu, whose read-only properties read from one stored NeuTokens value.
 * Ink, paper and tab strip come from the palette that m_dark selects; the other colours and the
 * sizes come straight from the tokens. The engine gets its instance through create(), which finds
 * the registry, and the constructor then subscribes to the tokens.
 */
#pragma once

#include "core/registry.h"
#include "theme/neu_tokens.h"

#include <QColor>
#include <QObject>
#include <QQmlEngine>

namespace wavelorn {

// The resolved colours and sizes every screen draws with, following the configuration's tokens.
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
public:
    explicit NeuTheme(Registry &registry, QObject *parent = nullptr);
    // QML_SINGLETON calls this factory because the class has no default constructor; the engine
    // owns the object it returns.
    static NeuTheme *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);

    QColor ink() const { return palette().ink; }
    QColor paper() const { return palette().paper; }
    QColor tabStrip() const { return palette().tabStrip; }
    QColor accent() const { return m_tokens.accent; }
    QColor accent2() const { return m_tokens.accent2; }
    QColor accent3() const { return m_tokens.accent3; }
    QColor error() const { return m_tokens.error; }
    QColor onAccent() const { return m_tokens.onAccent; }
    QColor playerBarBackground() const { return m_tokens.playerBarBackground; }
    double borderWidth() const { return m_tokens.borderWidth; }
    double shadowOffset() const { return m_tokens.shadowOffset; }
    double radius() const { return m_tokens.radius; }
    double radiusLarge() const { return m_tokens.radiusLarge; }
    bool dark() const { return m_dark; }

    // The colour with this alpha (0-255), for hints, overlays and dividers.
    Q_INVOKABLE QColor alpha(const QColor &color, int alpha) const;

Q_SIGNALS:
    // Doesn't say which token moved, so a new radius also re-evaluates the colour bindings.
    void changed();

private:
    const NeuPalette &palette() const { return m_dark ? m_tokens.dark : m_tokens.light; }

    // Holds the built-in token values until the subscription's callback assigns others.
    NeuTokens m_tokens;
    bool m_dark = false;
    // Declared after m_tokens and so destroyed before it, as the callback writes to m_tokens.
    Subscription m_tokensSubscription;
};

} // namespace wavelorn
