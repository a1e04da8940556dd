/*
 * Supplies the built-in palettes and finds token fields by name. The lookups return pointers into
 * the object they are called on, so a caller can overwrite a field in place, but must not keep the
 * pointer longer than that object.
 */
#include "theme/neu_tokens.h"

namespace wavelorn {

NeuPalette NeuPalette::defaultLight()
{
    // Order is ink, paper, tabStrip, each as 0xAARRGGBB: 0xFFEAE8E0 is opaque with red 234, green
    // 232, blue 224.
    return {QColor::fromRgba(0xFF000000), QColor::fromRgba(0xFFFFFDF5), QColor::fromRgba(0xFFEAE8E0)};
}

NeuPalette NeuPalette::defaultDark()
{
    return {QColor::fromRgba(0xFFF4F0E6), QColor::fromRgba(0xFF1B1B1F), QColor::fromRgba(0xFF383840)};
}

const QStringList &NeuPalette::keys()
{
    static const QStringList names{QStringLiteral("ink"), QStringLiteral("paper"), QStringLiteral("tabStrip")};
    return names;
}

QColor *NeuPalette::colorNamed(QStringView key)
{
    // The match is exact and case-sensitive: "Ink" ends in null.
    if (key == QLatin1String("ink"))
        return &ink;
    if (key == QLatin1String("paper"))
        return &paper;
    if (key == QLatin1String("tabStrip"))
        return &tabStrip;
    return nullptr;
}

const QStringList &NeuTokens::colorTokenNames()
{
    static const QStringList names{QStringLiteral("accent"),  QStringLiteral("accent2"),
                                   QStringLiteral("accent3"), QStringLiteral("error"),
                                   QStringLiteral("onAccent"), QStringLiteral("playerBarBackground")};
    return names;
}

const QStringList &NeuTokens::sizeTokenNames()
{
    static const QStringList names{QStringLiteral("borderWidth"), QStringLiteral("shadowOffset"),
                                   QStringLiteral("radius"), QStringLiteral("radiusLarge")};
    return names;
}

QColor *NeuTokens::colorToken(QStringView name)
{
    // Must keep the order of colorTokenNames(): "error" has index 3 and gives &error. A name added
    // there alone would index past this array.
    QColor *const fields[] = {&accent, &accent2, &accent3, &error, &onAccent, &playerBarBackground};
    const qsizetype index = colorTokenNames().indexOf(name);
    return index < 0 ? nullptr : fields[index];
}

double *NeuTokens::sizeToken(QStringView name)
{
    // Paired by position with sizeTokenNames() in the same way: "radius" has index 2.
    double *const fields[] = {&borderWidth, &shadowOffset, &radius, &radiusLarge};
    const qsizetype index = sizeTokenNames().indexOf(name);
    return index < 0 ? nullptr : fields[index];
}

} // namespace wavelorn
