/*
 * Reads, writes and applies a set of theme values given as JSON. fromJson() asks only for names
 * the theme knows and drops each entry that does not parse or is out of range, so one bad value
 * does not cost the rest. applyTo() writes what was kept over a copy of the tokens, and toJson()
 * gives the shape fromJson() reads. Colours pass through parseColorText() and colorText(), so the
 * two must agree on the text form.
 */
#include "config/theme_override.h"

#include <QRegularExpression>

#include <cmath>

namespace wavelorn {

namespace {

// Asks for each known key instead of walking the object, so an unknown key is ignored; a missing
// one reads as undefined, which is not a string and yields no colour.
QMap<QString, QColor> paletteFromJson(const QJsonValue &json)
{
    QMap<QString, QColor> colors;
    if (!json.isObject())
        return colors;
    const QJsonObject object = json.toObject();
    for (const QString &key : NeuPalette::keys())
        if (auto color = parseColorText(object.value(key)))
            colors.insert(key, *color);
    return colors;
}

QJsonObject colorsToJson(const QMap<QString, QColor> &colors)
{
    QJsonObject object;
    for (auto it = colors.cbegin(); it != colors.cend(); ++it)
        object.insert(it.key(), colorText(it.value()));
    return object;
}

void applyPalette(NeuPalette &palette, const QMap<QString, QColor> &colors)
{
    // A name for which the palette gives no slot is skipped.
    for (auto it = colors.cbegin(); it != colors.cend(); ++it)
        if (QColor *slot = palette.colorNamed(it.key()))
            *slot = it.value();
}

} // namespace

std::optional<QColor> parseColorText(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("#([0-9a-fA-F]{6}|[0-9a-fA-F]{8})")));
    const QString text = value.toString();
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    // The pattern has left 6 or 8 hex digits, which fit in 32 bits, so the conversion needs no
    // error check. "#102030" gives 0x00102030; its 7 characters show that alpha is missing, and it
    // becomes 0xFF102030.
    quint32 argb = QStringView(text).mid(1).toUInt(nullptr, 16);
    if (text.size() == 7)
        argb |= 0xFF000000u;
    return QColor::fromRgba(argb);
}

QString colorText(const QColor &color)
{
    // Padding to 8 digits matters when alpha is below 16: 0x0A102030 would otherwise print 7
    // digits, which parseColorText() rejects.
    return QStringLiteral("#%1").arg(color.rgba(), 8, 16, QLatin1Char('0')).toUpper();
}

// fromJson() drops a size token that has no entry here.
std::optional<std::pair<double, double>> ThemeOverride::sizeRange(const QString &name)
{
    static const QMap<QString, std::pair<double, double>> ranges{
        {QStringLiteral("borderWidth"), {0.0, 8.0}},
        {QStringLiteral("shadowOffset"), {0.0, 12.0}},
        {QStringLiteral("radius"), {0.0, 40.0}},
        {QStringLiteral("radiusLarge"), {0.0, 60.0}},
    };
    if (const auto it = ranges.constFind(name); it != ranges.cend())
        return *it;
    return std::nullopt;
}

// Changes only its own copy of the tokens. Ranges are not checked again, so a size put straight
// into sizeTokens is applied as it is.
NeuTokens ThemeOverride::applyTo(NeuTokens tokens) const
{
    for (auto it = colorTokens.cbegin(); it != colorTokens.cend(); ++it)
        if (QColor *slot = tokens.colorToken(it.key()))
            *slot = it.value();
    for (auto it = sizeTokens.cbegin(); it != sizeTokens.cend(); ++it)
        if (double *slot = tokens.sizeToken(it.key()))
            *slot = it.value();
    applyPalette(tokens.light, light);
    applyPalette(tokens.dark, dark);
    return tokens;
}

ThemeOverride ThemeOverride::fromJson(const QJsonValue &json)
{
    ThemeOverride theme;
    if (!json.isObject())
        return theme;
    const QJsonObject object = json.toObject();
    const QJsonValue tokens = object.value(QLatin1String("tokens"));
    if (tokens.isObject()) {
        const QJsonObject map = tokens.toObject();
        for (const QString &name : NeuTokens::colorTokenNames())
            if (auto color = parseColorText(map.value(name)))
                theme.colorTokens.insert(name, *color);
        for (const QString &name : NeuTokens::sizeTokenNames()) {
            const QJsonValue value = map.value(name);
            const auto range = sizeRange(name);
            if (!value.isDouble() || !range)
                continue;
            const double size = value.toDouble();
            // Both ends count and nothing is clamped: a radius of 40 is kept, 40.5 is dropped.
            if (std::isfinite(size) && size >= range->first && size <= range->second)
                theme.sizeTokens.insert(name, size);
        }
    }
    theme.light = paletteFromJson(object.value(QLatin1String("light")));
    theme.dark = paletteFromJson(object.value(QLatin1String("dark")));
    return theme;
}

QJsonObject ThemeOverride::toJson() const
{
    QJsonObject object;
    // Colours and sizes share one object, as fromJson() expects. Empty sections are left out, so
    // an empty override gives an empty object.
    QJsonObject tokens = colorsToJson(colorTokens);
    for (auto it = sizeTokens.cbegin(); it != sizeTokens.cend(); ++it)
        tokens.insert(it.key(), it.value());
    if (!tokens.isEmpty())
        object.insert(QLatin1String("tokens"), tokens);
    if (!light.isEmpty())
        object.insert(QLatin1String("light"), colorsToJson(light));
    if (!dark.isEmpty())
        object.insert(QLatin1String("dark"), colorsToJson(dark));
    return object;
}

} // namespace wavelorn
