#pragma once

#include "theme/neu_tokens.h"

#include <QColor>
#include <QJsonObject>
#include <QMap>

#include <optional>

namespace wavelorn {

// "#RRGGBB" (opaque) or "#AARRGGBB"; anything else is not a colour.
std::optional<QColor> parseColorText(const QJsonValue &value);
// "#AARRGGBB", upper case.
QString colorText(const QColor &color);

// The tokens and palette colours the service replaces in the built-in theme.
struct ThemeOverride
{
    QMap<QString, QColor> colorTokens; // "accent", "accent2", ...
    QMap<QString, double> sizeTokens;  // "borderWidth", "radius", ... within their ranges
    QMap<QString, QColor> light;       // "ink", "paper", "tabStrip"
    QMap<QString, QColor> dark;

    bool isEmpty() const { return colorTokens.isEmpty() && sizeTokens.isEmpty() && light.isEmpty() && dark.isEmpty(); }

    // The inclusive range a size token must lie in; none for a name that is not a size token.
    static std::optional<std::pair<double, double>> sizeRange(const QString &name);

    // The built-in tokens with the override's values in place.
    NeuTokens applyTo(NeuTokens tokens) const;

    static ThemeOverride fromJson(const QJsonValue &json);
    QJsonObject toJson() const;

    friend bool operator==(const ThemeOverride &, const ThemeOverride &) = default;
};

} // namespace wavelorn
