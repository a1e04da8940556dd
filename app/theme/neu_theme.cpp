/*
 * Keeps a copy of the registry's tokens for QML to bind to: each update replaces m_tokens, then
 * one changed() makes the bindings read again.
 */
#include "theme/neu_theme.h"

#include "config/config_providers.h"
#include "core/qml_registry.h"

namespace wavelorn {

NeuTheme::NeuTheme(Registry &registry, QObject *parent) : QObject(parent)
{
    m_tokensSubscription = registry.listen(
        neuTokensProvider,
        [this](const std::optional<NeuTokens> &, const NeuTokens &next) {
            // Stored before the signal, because bindings call the getters while changed() runs.
            m_tokens = next;
            Q_EMIT changed();
        },
        true);
}

NeuTheme *NeuTheme::create(QQmlEngine *, QJSEngine *jsEngine)
{
    return new NeuTheme(requireRegistry(jsEngine));
}

QColor NeuTheme::alpha(const QColor &color, int alpha) const
{
    QColor c = color;
    // Out-of-range input is clamped: 300 becomes 255, -5 becomes 0.
    c.setAlpha(qBound(0, alpha, 255));
    return c;
}

} // namespace wavelorn
